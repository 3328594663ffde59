#include "ui/PngImage.h"

#include <QColorSpace>
#include <QFile>
#include <QSysInfo>

#include <png.h>

namespace songrack {
namespace {

enum class ColourInfo { None, SRgb, Other };

// What the file says of its colours, as the toolkit's reader takes it: an
// sRGB chunk marks the image sRGB; a profile or a gamma of its own would
// need converting, which this reader leaves to the toolkit.
ColourInfo colourInfo(const QByteArray& bytes)
{
    ColourInfo info = ColourInfo::None;
    qsizetype at = 8; // past the signature
    while (at + 8 <= bytes.size()) {
        const auto byte = [&](qsizetype i) { return static_cast<quint32>(static_cast<uchar>(bytes[at + i])); };
        const quint32 length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
        const QByteArray type = bytes.mid(at + 4, 4);
        if (type == "IDAT")
            break;
        if (type == "iCCP" || type == "gAMA" || type == "cHRM")
            info = ColourInfo::Other;
        else if (type == "sRGB" && info == ColourInfo::None)
            info = ColourInfo::SRgb;
        at += 12 + static_cast<qsizetype>(length);
    }
    return info;
}

} // namespace

QImage readPng(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();

    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&png, bytes.constData(), static_cast<size_t>(bytes.size())))
        return {};
    const ColourInfo colours = colourInfo(bytes);
    if (colours == ColourInfo::Other) {
        png_image_free(&png);
        return {};
    }
    // QImage::Format_ARGB32 holds each pixel as one 0xAARRGGBB word.
    png.format = QSysInfo::ByteOrder == QSysInfo::LittleEndian ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_ARGB32);
    if (image.isNull()) {
        png_image_free(&png);
        return {};
    }
    // libpng frees its reading state itself once the pixels are read.
    if (!png_image_finish_read(&png, nullptr, image.bits(), static_cast<png_int_32>(image.bytesPerLine()), nullptr))
        return {};
    if (colours == ColourInfo::SRgb)
        image.setColorSpace(QColorSpace::SRgb);
    return image;
}

} // namespace songrack
