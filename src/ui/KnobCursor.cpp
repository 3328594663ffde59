/*
 * Paints the volume knob's 16-pixel pointer on each call: a magenta bar outlined in black, with
 * white arrowheads to its left and right, and the hotspot inside the bar.
 */
#include "ui/KnobCursor.h"

#include <QPainter>
#include <QPixmap>

namespace songrack {

QCursor knobCursor()
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(QColor(192, 0, 192));
    painter.drawRect(6, 1, 3, 13);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(1, 8, 4, 5);
    painter.drawLine(1, 8, 4, 11);
    painter.drawLine(14, 8, 11, 5);
    painter.drawLine(14, 8, 11, 11);
    painter.end();
    return QCursor(pixmap, 7, 8);
}

} // namespace songrack
