#pragma once

#include <QColor>

class QWidget;

namespace songrack {

// Graphical buttons draw their background in their own colour; the switches
// show their state by it alone. The colour is kept in the "backColor"
// property so it can be read back.
void setBackColour(QWidget* widget, const QColor& colour);
QColor backColour(const QWidget* widget);

} // namespace songrack
