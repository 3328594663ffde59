#pragma once

#include <cstdint>
#include <optional>

namespace songrack {

// The volume knob's track: position 56 is level 0, 188 is full scale. The two
// directions use different scales (65535 / 132 on the way in, 496 per pixel
// on the way out), so a knob at 188 sets 65472, not 65535.
namespace knob {
constexpr float ZeroPosition = 56.0f;
constexpr int TrackLength = 132;
constexpr int UnitsPerPixel = 496;
} // namespace knob

// Where start-up puts the knob for a level word: the left channel (low 16
// bits) on the 0 ... 132 track, in single precision.
float knobPositionForLevel(std::int32_t word);

// The level word a release at this position sets (the same level in both
// halves), or nothing when the position is off the track (the range message).
std::optional<std::int32_t> levelForKnobPosition(float position);

// A single-precision value taken to at most 7 significant digits, as it
// reads back from its decimal text.
float toSevenDigits(float value);

} // namespace songrack
