/*
 * Gives a button its colour through a style sheet and keeps that colour in a dynamic property so
 * it can be read back.
 */
#include "ui/ButtonColour.h"

#include <QWidget>

namespace songrack {

void setBackColour(QWidget* widget, const QColor& colour)
{
    widget->setProperty("backColor", colour);
    // A light colour gets a darker border and a dark one a lighter border, so the edge always
    // shows.
    const QColor border = colour.lightness() > 128 ? colour.darker(160) : colour.lighter(170);
    widget->setStyleSheet(QStringLiteral("QPushButton { background-color: %1; border: 1px solid %2; "
                                         "border-radius: 2px; padding: 0px; }"
                                         "QPushButton:pressed { background-color: %3; }")
                              .arg(colour.name(), border.name(), colour.darker(130).name()));
}

QColor backColour(const QWidget* widget)
{
    // A widget never coloured here has no such property and gives an invalid QColor.
    return widget->property("backColor").value<QColor>();
}

} // namespace songrack
