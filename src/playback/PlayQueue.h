#pragma once

#include "playback/Shuffle.h"

#include <array>
#include <cstdint>

namespace songrack {

// The play order of the open song list: the current position, the song
// count, loop and shuffle, and the shuffled order. Positions count from 0 in
// play order; record indexes count from 0 in file order.
class PlayQueue {
public:
    // The most songs a list can show.
    static constexpr int MaxSongs = 999;

    // What a step forward did.
    enum class Step {
        Moved,      // to the next position
        WrappedToStart, // past the last song, loop on: back to the first
        EndOfList,  // past the last song, loop off: back to the first, and play must stop
    };

    // A newly loaded list of songCount songs, in file order. Shuffle goes
    // off and loop on; the position stays where the list still has a song
    // there, else it goes back to the first. The shuffled order of earlier
    // lists stays in the slots above the count.
    void load(int songCount);

    int songCount() const { return songCount_; }
    int position() const { return position_; }
    bool loop() const { return loop_; }
    bool shuffle() const { return shuffle_; }

    bool holds(int position) const { return position >= 0 && position < songCount_; }
    // The record played at a position: its own index in file order, or the
    // shuffled order's entry while shuffle is on.
    int recordIndexAt(int position) const;
    int currentRecordIndex() const { return recordIndexAt(position_); }
    // How many slots of the order the hidden index list mirrors right after
    // a load: one past the count (the row the load's end-of-file read made),
    // at most the order's size.
    int loadedSlots() const;
    // The order, slots above the count included.
    const std::array<std::int16_t, MaxSongs + 1>& order() const { return order_; }

    void setPosition(int position) { position_ = position; }
    void rewind() { position_ = 0; }
    // One back, never before the first song.
    void previous();
    Step next();

    void toggleLoop() { loop_ = !loop_; }
    // Turning shuffle on shuffles the order further from where the last
    // shuffle left it, so each turn gives a new order; turning it off plays
    // in file order again.
    void toggleShuffle();

private:
    std::array<std::int16_t, MaxSongs + 1> order_ {};
    int songCount_ = 0;
    int position_ = 0;
    bool loop_ = true;
    bool shuffle_ = false;
    ShuffleRandom random_;
};

} // namespace songrack
