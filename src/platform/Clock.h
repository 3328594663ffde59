#pragma once

#include <QDeadlineTimer>

namespace songrack {

// A monotonic clock in milliseconds: how long a player has taken to show
// its window. Tests pass a clock they move by hand.
class Clock {
public:
    virtual ~Clock() = default;
    virtual qint64 nowMs() = 0;
};

class SteadyClock : public Clock {
public:
    qint64 nowMs() override { return QDeadlineTimer::current().deadline(); }
};

} // namespace songrack
