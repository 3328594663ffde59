#include "ui/PngImage.h"
#include "ui/StandardIcons.h"

#include <QApplication>
#include <QBuffer>
#include <QColorSpace>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// Whatever the icon theme, the window's icons are the style's own, pixel
// for pixel, at every size a button may ask for.
TEST(StandardIcons, AreTheStylesOwnWithAndWithoutTheFallbackTheme)
{
    const QString before = QIcon::themeName();
    for (const char* theme : { "hicolor", "" }) {
        SCOPED_TRACE(theme);
        QIcon::setThemeName(QString::fromLatin1(theme));
        for (QStyle::StandardPixmap which : { QStyle::SP_MediaSkipBackward, QStyle::SP_MediaPlay,
                                              QStyle::SP_MediaSkipForward, QStyle::SP_MediaStop,
                                              QStyle::SP_DialogOpenButton }) {
            const QIcon ours = standardIcon(QApplication::style(), which);
            const QIcon styles = QApplication::style()->standardIcon(which);
            ASSERT_FALSE(ours.isNull()) << which;
            for (int size : { 12, 16, 24, 32 })
                EXPECT_EQ(ours.pixmap(size, size).toImage(), styles.pixmap(size, size).toImage())
                    << "icon " << which << " at " << size;
        }
    }
    QIcon::setThemeName(before);
}

// The icons read without the toolkit's reader are the toolkit's reading,
// pixel for pixel and with its colour space; what this reader does not
// handle the same way is refused, so the caller reads it with the toolkit.
TEST(PngImage, ReadsAsTheToolkitDoesOrNotAtAll)
{
    applicationIcon(); // registers the program's own pictures
    for (const char* file : { ":/songrack/songrack-32.png", ":/songrack/songrack-128.png",
                              ":/qt-project.org/styles/commonstyle/images/media-play-16.png",
                              ":/qt-project.org/styles/commonstyle/images/standardbutton-open-128.png" }) {
        const QImage ours = readPng(QString::fromLatin1(file));
        const QImage toolkits(QString::fromLatin1(file));
        ASSERT_FALSE(ours.isNull()) << file;
        EXPECT_EQ(ours.convertToFormat(QImage::Format_ARGB32), toolkits.convertToFormat(QImage::Format_ARGB32))
            << file;
        EXPECT_EQ(ours.colorSpace(), toolkits.colorSpace()) << file;
    }

    QTemporaryDir dir;
    QImage withGamma(4, 4, QImage::Format_ARGB32);
    withGamma.fill(QColor(10, 20, 30, 128));
    withGamma.setColorSpace(QColorSpace(QColorSpace::Primaries::SRgb, 1.8f));
    ASSERT_TRUE(withGamma.save(dir.filePath("gamma.png"), "PNG"));
    EXPECT_TRUE(readPng(dir.filePath("gamma.png")).isNull()) << "a gamma of its own is left to the toolkit";
    QFile notPng(dir.filePath("not.png"));
    ASSERT_TRUE(notPng.open(QIODevice::WriteOnly));
    notPng.write("GIF89a not a png at all");
    notPng.close();
    EXPECT_TRUE(readPng(notPng.fileName()).isNull());
    EXPECT_TRUE(readPng(dir.filePath("missing.png")).isNull());
}

// The window's icon comes in the two sizes the desktop asks for.
TEST(StandardIcons, TheApplicationIconHasItsTwoSizes)
{
    const QIcon icon = applicationIcon();
    EXPECT_EQ(icon.availableSizes(), (QList<QSize> { QSize(32, 32), QSize(128, 128) }));
}

} // namespace
