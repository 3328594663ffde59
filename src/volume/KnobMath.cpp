#include "volume/KnobMath.h"

#include <QString>
#include <cmath>

namespace songrack {

float toSevenDigits(float value)
{
    return QString::number(static_cast<double>(value), 'g', 7).toFloat();
}

float knobPositionForLevel(std::int32_t word)
{
    // The left channel goes through hexadecimal text: the last four digits
    // of the word, read back unsigned. That is the low 16 bits.
    const std::uint32_t v = static_cast<std::uint32_t>(word) & 0xFFFFu;
    const float x = static_cast<float>(v / 65535.0 * knob::TrackLength);
    return static_cast<float>(x + knob::ZeroPosition);
}

std::optional<std::int32_t> levelForKnobPosition(float position)
{
    const float test = toSevenDigits(static_cast<float>((position - knob::ZeroPosition) * knob::UnitsPerPixel));
    if (test < 0.0f || test > 65535.0f)
        return std::nullopt;
    const float d = toSevenDigits(static_cast<float>(position - knob::ZeroPosition));
    // Ties go to the even neighbour, as the hexadecimal conversion rounds.
    const double value = std::nearbyint(static_cast<double>(d) * knob::UnitsPerPixel);
    const std::uint32_t k = static_cast<std::uint32_t>(static_cast<std::int64_t>(value)) & 0xFFFFu;
    return static_cast<std::int32_t>((k << 16) | k);
}

} // namespace songrack
