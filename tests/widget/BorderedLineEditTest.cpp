/*
 * Checks pixel for pixel that BorderedLineEdit looks the same as a plain QLineEdit given a
 * one-pixel grey border and one-pixel side padding by a style sheet. It tries every mix of
 * read-only state, box size and sample text, all in one shown window with a fixed small font.
 */
#include "ui/BorderedLineEdit.h"

#include <QApplication>
#include <QImage>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// The window's text boxes once had their border from a style sheet; they
// draw it themselves now and must look exactly as before.
TEST(BorderedLineEdit, LooksAsTheStyleSheetDid)
{
    QWidget window;
    QFont font;
    font.setFamilies({ QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic") });
    font.setPixelSize(11);
    window.setFont(font);
    window.show();
    const char* texts[] = { "0123456789", "春の曲 ABC", "", "145.5" };
    const QSize sizes[] = { QSize(177, 19), QSize(177, 18), QSize(41, 18), QSize(17, 18) };
    for (const bool readOnly : { true, false }) {
        for (const QSize size : sizes) {
            for (const char* text : texts) {
                QLineEdit sheet(QString::fromUtf8(text), &window);
                // The style-sheet box gets zero text margins, so only the sheet's padding places
                // its text.
                sheet.setTextMargins(0, 0, 0, 0);
                sheet.setStyleSheet(QStringLiteral("QLineEdit { padding: 0px 1px; border: 1px solid #808080; }"));
                BorderedLineEdit drawn(QString::fromUtf8(text), &window);
                for (QLineEdit* box : std::initializer_list<QLineEdit*> { &sheet, &drawn }) {
                    box->setReadOnly(readOnly);
                    box->resize(size);
                    box->show();
                }
                // Both boxes share size, font, parent and text, so any difference between the two
                // grabbed images comes from how border and text are drawn.
                EXPECT_EQ(drawn.grab().toImage(), sheet.grab().toImage())
                    << text << " in " << size.width() << "x" << size.height() << (readOnly ? ", read-only" : "");
            }
        }
    }
}

} // namespace
