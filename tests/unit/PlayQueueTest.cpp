/*
 * Checks PlayQueue, whose positions index a play order; recordIndexAt maps a position to a record
 * index, through order() while shuffle is on. The tests cover next and previous with loop on and
 * off, what load resets and keeps, the size of the order mirrored after a load, and shuffle as a
 * permutation kept across toggles.
 */
#include "playback/PlayQueue.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using namespace songrack;

namespace {

using Step = PlayQueue::Step;

TEST(PlayQueue, StepsForwardAndBackThroughTheList)
{
    // From a position, with loop on or off: where a step forward lands and
    // what it did, and where a step back lands.
    const struct {
        // next from the last position lands on 0 either way and reports WrappedToStart with loop
        // and EndOfList without. previous from 0 stays at 0.
        int songCount, from;
        bool loop;
        int afterNext;
        Step step;
        int afterPrevious;
    } cases[] = {
        { 3, 0, true, 1, Step::Moved, 0 },
        { 3, 1, true, 2, Step::Moved, 0 },
        { 3, 2, true, 0, Step::WrappedToStart, 1 },
        { 3, 2, false, 0, Step::EndOfList, 1 },
        { 1, 0, true, 0, Step::WrappedToStart, 0 },
        { 1, 0, false, 0, Step::EndOfList, 0 },
        { 999, 998, false, 0, Step::EndOfList, 997 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.songCount) + " songs from " + std::to_string(c.from) + (c.loop ? " loop" : ""));
        PlayQueue q;
        q.load(c.songCount);
        // Loop is on after load, so one toggle turns it off.
        if (!c.loop)
            q.toggleLoop();
        q.setPosition(c.from);
        EXPECT_EQ(q.next(), c.step);
        EXPECT_EQ(q.position(), c.afterNext);
        q.setPosition(c.from);
        q.previous();
        EXPECT_EQ(q.position(), c.afterPrevious);
    }
}

TEST(PlayQueue, ALoadStartsInFileOrderWithLoopOnAndKeepsAPositionTheListStillHas)
{
    // The position survives a load only when it is below the new count: 5 of 7 is kept, 7 of 7 and
    // 9 of 3 reset to 0.
    const struct {
        int before, positionBefore, after, positionAfter;
    } cases[] = {
        { 10, 5, 7, 5 },
        { 10, 7, 7, 0 },
        { 10, 9, 3, 0 },
        { 3, 2, 999, 2 },
    };
    for (const auto& c : cases) {
        PlayQueue q;
        q.load(c.before);
        // Shuffle and loop are flipped before the reload to show that load brings back loop on,
        // shuffle off and file order.
        q.toggleShuffle();
        q.toggleLoop();
        q.setPosition(c.positionBefore);
        q.load(c.after);
        EXPECT_EQ(q.position(), c.positionAfter) << c.before << " -> " << c.after;
        EXPECT_TRUE(q.loop());
        EXPECT_FALSE(q.shuffle());
        EXPECT_EQ(q.songCount(), c.after);
        for (int p = 0; p < c.after; ++p)
            ASSERT_EQ(q.recordIndexAt(p), p);
    }
}

// loadedSlots is songCount + 1, and that last slot holds its own index: for 999 songs it is 1000,
// with order()[999] == 999.
TEST(PlayQueue, TheOrderMirroredAfterALoadReachesOnePastTheCountAtMostTheWholeOrder)
{
    const struct {
        int songCount, slots;
    } cases[] = { { 1, 2 }, { 3, 4 }, { 998, 999 }, { 999, 1000 } };
    for (const auto& c : cases) {
        PlayQueue q;
        q.load(c.songCount);
        EXPECT_EQ(q.loadedSlots(), c.slots) << c.songCount;
        EXPECT_EQ(q.order()[static_cast<size_t>(c.slots - 1)], c.slots - 1) << c.songCount;
    }
}

TEST(PlayQueue, ShuffleMapsPositionsToEveryRecordOnceAndEachTurnShufflesFurther)
{
    PlayQueue q;
    q.load(20);
    q.toggleShuffle();
    std::vector<int> first;
    for (int p = 0; p < 20; ++p)
        first.push_back(q.recordIndexAt(p));
    // Twenty distinct indexes among twenty positions means each record appears exactly once.
    EXPECT_EQ(std::set<int>(first.begin(), first.end()).size(), 20u) << "a permutation";
    EXPECT_NE(first, std::vector<int>({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 }));

    q.setPosition(4);
    EXPECT_EQ(q.currentRecordIndex(), first[4]);
    // Outside the list, recordIndexAt returns the position itself: -1 gives -1 and 20 gives 20.
    EXPECT_EQ(q.recordIndexAt(-1), -1) << "outside the list a position names no shuffled record";
    EXPECT_EQ(q.recordIndexAt(20), 20);

    // Turning shuffle off makes currentRecordIndex equal the position, while order() keeps the
    // shuffled entries.
    q.toggleShuffle();
    EXPECT_EQ(q.currentRecordIndex(), 4) << "shuffle off plays in file order";
    EXPECT_EQ(q.order()[4], first[4]) << "the shuffled order is kept while off";

    q.toggleShuffle();
    std::vector<int> second;
    for (int p = 0; p < 20; ++p)
        second.push_back(q.recordIndexAt(p));
    EXPECT_NE(second, first) << "the next turn shuffles the order further";
}

} // namespace
