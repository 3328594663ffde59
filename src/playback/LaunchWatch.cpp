/*
 * Turns the state of the last launch into a verdict on each tick; launchRequested resets it,
 * launchStarted and windowSeen move it on, and tick reads it.
 */
#include "playback/LaunchWatch.h"

namespace songrack {

void LaunchWatch::launchRequested(qint64 nowMs)
{
    requestedAtMs_ = nowMs;
    pending_ = true;
    shown_ = false;
}

void LaunchWatch::windowSeen()
{
    if (!pending_)
        shown_ = true;
}

LaunchWatch::Verdict LaunchWatch::tick(bool playerWindowThere, qint64 nowMs)
{
    // While the launch is pending, a window seen is the last song's, so it is never counted.
    if (!pending_ && playerWindowThere) {
        shown_ = true;
        return Verdict::Playing;
    }
    if (shown_)
        return Verdict::Over;
    if (nowMs - requestedAtMs_ >= StartLimitMs)
        return Verdict::NeverShown;
    return Verdict::Starting;
}

} // namespace songrack
