/*
 * Keeps the play position and order over the open list: load resets to file order, next and
 * previous move the position, and toggleShuffle reshuffles the order that recordIndexAt reads
 * while shuffle is on.
 */
#include "playback/PlayQueue.h"

#include <algorithm>

namespace songrack {

void PlayQueue::load(int songCount)
{
    songCount_ = songCount;
    for (int i = 0; i < loadedSlots(); ++i)
        order_[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i);
    shuffle_ = false;
    loop_ = true;
    if (position_ >= songCount_)
        position_ = 0;
}

int PlayQueue::loadedSlots() const
{
    return std::min(songCount_ + 1, static_cast<int>(order_.size()));
}

int PlayQueue::recordIndexAt(int position) const
{
    if (shuffle_ && holds(position))
        return order_[static_cast<std::size_t>(position)];
    return position;
}

void PlayQueue::previous()
{
    position_ -= 1;
    if (position_ == -1)
        position_ = 0;
}

PlayQueue::Step PlayQueue::next()
{
    position_ += 1;
    // With 3 songs, next from position 2 reaches 3, which goes back to 0.
    if (position_ != songCount_)
        return Step::Moved;
    position_ = 0;
    return loop_ ? Step::WrappedToStart : Step::EndOfList;
}

void PlayQueue::toggleShuffle()
{
    shuffle_ = !shuffle_;
    if (shuffle_)
        shuffleOrder(order_, songCount_, random_);
}

} // namespace songrack
