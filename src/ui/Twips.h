#pragma once

#include <QColor>
#include <QRect>
#include <cmath>
#include <cstdint>

namespace songrack {

// The window's layout is measured in twips: 1440 per inch, 15 per pixel at
// 96 dots per inch.
constexpr int TwipsPerPixel = 15;

inline int twipsToPixels(double twips)
{
    return static_cast<int>(std::lround(twips / TwipsPerPixel));
}

inline QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// A colour written 0x00BBGGRR, red in the low byte.
inline QColor bgrColour(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

} // namespace songrack
