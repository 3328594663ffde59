#pragma once

#include "platform/Clock.h"

namespace songrack {

// Stands in for the monotonic clock: it stands still until a test moves it.
class FakeClock : public Clock {
public:
    qint64 nowMs() override { return now; }
    void advance(qint64 ms) { now += ms; }

    qint64 now = 1000000;
};

} // namespace songrack
