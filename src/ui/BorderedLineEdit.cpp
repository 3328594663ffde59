#include "ui/BorderedLineEdit.h"

#include <QPainter>

namespace songrack {

BorderedLineEdit::BorderedLineEdit(const QString& text, QWidget* parent)
    : QLineEdit(text, parent)
{
    setFrame(false);
    // The border's pixel and the room beside the text.
    setTextMargins(2, 1, 2, 1);
}

void BorderedLineEdit::paintEvent(QPaintEvent* event)
{
    QLineEdit::paintEvent(event);
    QPainter painter(this);
    painter.setPen(QColor(0x80, 0x80, 0x80));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace songrack
