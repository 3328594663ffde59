#pragma once

#include <QImage>
#include <QString>

namespace songrack {

// Reads a PNG file (a resource path works too) with libpng directly, into a
// non-premultiplied ARGB32 image with the pixels and colour space that the
// toolkit's reader gives; a null image when the file cannot be read, is no
// PNG, or carries a colour profile or gamma of its own (read those with the
// toolkit). The toolkit's reader loads every image-format plugin it has the
// first time it reads anything: a few hundred kilobytes and some
// milliseconds for the window's handful of small icons.
QImage readPng(const QString& path);

} // namespace songrack
