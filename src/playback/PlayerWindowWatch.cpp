/*
 * Recognizes the player's window by a case-sensitive title prefix; titles shorter than the prefix
 * never match.
 */
#include "playback/PlayerWindowWatch.h"

namespace songrack {

bool isPlayerWindowTitle(const QString& title)
{
    return QStringView(title).left(255).startsWith(QLatin1String("PLAY"), Qt::CaseSensitive);
}

} // namespace songrack
