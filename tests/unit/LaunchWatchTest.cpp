/*
 * Checks LaunchWatch, which is fed launchRequested(time), launchStarted(), windowSeen() and
 * tick(windowThere, nowMs), and answers each tick with a Verdict. Each case replays a sequence of
 * looks after a launch at time 0. A song is Over only once its window has been seen and is then
 * gone. Without a window, ticks say Starting until 60000 ms, when they say NeverShown. Windows
 * seen before launchStarted do not count for the new song.
 */
#include "playback/LaunchWatch.h"

#include <gtest/gtest.h>
#include <vector>

using namespace songrack;

namespace {

using Verdict = LaunchWatch::Verdict;

// What the watch says, look by look, after a launch at time 0.
TEST(LaunchWatch, ASongIsOverOnlyAfterItsWindowWasSeenAndTheStartHasALimit)
{
    // Started calls launchStarted; QuickLook calls windowSeen only when windowThere is set; Tick
    // checks the verdict, which is ignored for the other kinds.
    struct Look {
        enum Kind { Tick, QuickLook, Started } kind;
        bool windowThere;
        qint64 atMs;
        Verdict verdict; // for ticks
    };
    const struct {
        const char* name;
        std::vector<Look> looks;
    } cases[] = {
        { "shows, plays, ends",
          { { Look::Started, false, 0, {} },
            { Look::Tick, true, 2500, Verdict::Playing },
            { Look::Tick, true, 5000, Verdict::Playing },
            { Look::Tick, false, 7500, Verdict::Over } } },
        { "slow to show",
          { { Look::Started, false, 0, {} },
            { Look::Tick, false, 2500, Verdict::Starting },
            { Look::Tick, false, 57500, Verdict::Starting },
            { Look::Tick, true, 59999, Verdict::Playing },
            { Look::Tick, false, 62500, Verdict::Over } } },
        { "never shows",
          { { Look::Started, false, 0, {} },
            { Look::Tick, false, 59999, Verdict::Starting },
            { Look::Tick, false, 60000, Verdict::NeverShown } } },
        { "windows seen before the player started are the last song's",
          { { Look::Tick, true, 1000, Verdict::Starting },
            { Look::QuickLook, true, 1100, {} },
            { Look::Started, false, 1200, {} },
            { Look::Tick, false, 3500, Verdict::Starting } } },
        { "a window seen by a quick look between ticks counts",
          { { Look::Started, false, 0, {} },
            { Look::QuickLook, true, 100, {} },
            { Look::Tick, false, 2500, Verdict::Over } } },
    };
    // A fresh watch per case, with launchRequested(0) before the looks, so every atMs is counted
    // from that launch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LaunchWatch watch;
        watch.launchRequested(0);
        for (const Look& look : c.looks) {
            switch (look.kind) {
            case Look::Started: watch.launchStarted(); break;
            case Look::QuickLook:
                if (look.windowThere)
                    watch.windowSeen();
                break;
            case Look::Tick:
                EXPECT_EQ(watch.tick(look.windowThere, look.atMs), look.verdict) << "at " << look.atMs;
                break;
            }
        }
    }
}

TEST(LaunchWatch, QuickLooksAreWantedFromTheStartUntilTheWindowShows)
{
    LaunchWatch watch;
    watch.launchRequested(0);
    EXPECT_FALSE(watch.awaitingWindow()) << "the quit before it is still running";
    watch.launchStarted();
    EXPECT_TRUE(watch.awaitingWindow());
    watch.windowSeen();
    EXPECT_FALSE(watch.awaitingWindow());
    // A second launch clears the seen window, so awaitingWindow turns true again after its start.
    watch.launchRequested(5000);
    watch.launchStarted();
    EXPECT_TRUE(watch.awaitingWindow()) << "every launch waits for its own window";
}

} // namespace
