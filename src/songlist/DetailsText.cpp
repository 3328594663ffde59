/*
 * Formats a BPM for display, naming NaN and the infinities in words and printing exponents with an
 * uppercase E.
 */
#include "songlist/DetailsText.h"

#include <cmath>

namespace songrack {

QString bpmText(float bpm)
{
    if (std::isnan(bpm))
        return QStringLiteral("NaN");
    if (std::isinf(bpm))
        return bpm > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    QString text = QString::number(static_cast<double>(bpm), 'g', 7);
    text.replace(u'e', u'E');
    return text;
}

} // namespace songrack
