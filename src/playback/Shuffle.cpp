/*
 * Scrambles a song order in place with a repeatable number stream whose state carries over from
 * one shuffle to the next.
 */
#include "playback/Shuffle.h"

#include <cstddef>
#include <utility>

namespace songrack {

double ShuffleRandom::next()
{
    // splitmix64; the top 53 bits make the double.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Dividing the 53-bit value by 2^53 keeps the result below 1.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

void shuffleOrder(std::array<std::int16_t, 1000>& order, int songCount, ShuffleRandom& random)
{
    if (songCount <= 0 || songCount > static_cast<int>(order.size()))
        return;
    for (int pass = 0; pass < 6; ++pass) {
        for (int j = 0; j < songCount; ++j) {
            // Because u is below 1, k stays within 0..songCount-1: u 0.75 with 8 songs gives k 6.
            const int k = static_cast<int>(random.next() * songCount);
            std::swap(order[static_cast<std::size_t>(j)], order[static_cast<std::size_t>(k)]);
        }
    }
}

} // namespace songrack
