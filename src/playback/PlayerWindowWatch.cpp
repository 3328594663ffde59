#include "playback/PlayerWindowWatch.h"

namespace songrack {

bool FindPlayerWindow(const QString& title, bool* found)
{
    // The lister hands over at most 255 characters, as a 256-character buffer would hold.
    const QString text = title.left(255);
    if (text.isEmpty())
        return true;
    if (text.startsWith(QLatin1String("PLAY"), Qt::CaseSensitive))
        *found = true;
    return true;
}

} // namespace songrack
