#include "ui/StandardIcons.h"

#include <QApplication>
#include <QImage>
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

} // namespace
