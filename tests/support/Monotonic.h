#pragma once

#include <ctime>

namespace songrack {

// CLOCK_MONOTONIC in milliseconds: the clock of the stand-in player's event
// log, so a test or benchmark can set its own moments beside the player's.
inline double monotonicMs()
{
    timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}

} // namespace songrack
