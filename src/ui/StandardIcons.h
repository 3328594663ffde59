#pragma once

#include <QIcon>
#include <QStyle>

namespace songrack {

// The style's standard icon, as QStyle::standardIcon gives it, without its
// costly search where that search cannot succeed. Without a desktop icon
// theme the toolkit reports "hicolor", the freedesktop fallback theme: the
// style then looks through every hicolor folder (about 3 ms an icon) and
// finds no media icons there, so it takes the toolkit's own pictures. Those
// are taken at once here. With a desktop theme the style is asked as usual.
QIcon standardIcon(const QStyle* style, QStyle::StandardPixmap which);

// Songrack's own icon, at the sizes it comes in (32 and 128 pixels).
QIcon applicationIcon();

} // namespace songrack
