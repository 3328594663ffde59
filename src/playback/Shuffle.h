#pragma once

#include <array>
#include <cstdint>

namespace songrack {

// Uniform numbers in [0, 1) from a fixed start state, never seeded: every run
// of the program draws the same sequence, so the first shuffle after start-up
// gives the same order for the same song list. The draws use no library
// distribution, so the order is the same on every build.
class ShuffleRandom {
public:
    double next();

private:
    std::uint64_t state_ = 0x5EED5EED12345678ull;
};

// Six passes over the first songCount slots; in each pass every slot j swaps
// with slot k = whole part of (u * songCount).
void shuffleOrder(std::array<std::int16_t, 1000>& order, int songCount, ShuffleRandom& random);

} // namespace songrack
