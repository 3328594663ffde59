#pragma once

#include <QtGlobal>

namespace songrack {

// Whether the song last launched is still playing, from what each watch
// tick sees. A song is over only once its player's window has been seen
// since that launch and is gone again: a player that takes longer than a
// tick to show its window (a Windows player whose Wine starts cold or makes
// its prefix, a slow disk, a window manager busy reparenting) is starting,
// not finished.
class LaunchWatch {
public:
    // How long a player may take to show its window: long enough for Wine to
    // make a fresh prefix.
    static constexpr qint64 StartLimitMs = 60000;

    enum class Verdict {
        Starting,   // no window yet, within the limit
        Playing,    // the window is there
        Over,       // the window was there and is gone
        NeverShown, // no window within the limit
    };

    // A launch was asked for; the player starts once the quit before it has
    // ended (launchStarted). Windows seen until then are the last song's.
    void launchRequested(qint64 nowMs);
    void launchStarted() { pending_ = false; }
    // Between ticks a quick look found the window: a short song, or one
    // closed by hand, may be gone again before the next tick.
    void windowSeen();
    // Whether quick looks are still wanted: the player has been started and
    // its window has not been seen.
    bool awaitingWindow() const { return !pending_ && !shown_; }
    Verdict tick(bool playerWindowThere, qint64 nowMs);

private:
    qint64 requestedAtMs_ = 0;
    bool pending_ = false;
    bool shown_ = false;
};

} // namespace songrack
