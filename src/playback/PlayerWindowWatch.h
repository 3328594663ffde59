#pragma once

#include <QString>

namespace songrack {

// Is this top-level window title the player's window? Its first four
// characters are "PLAY", case-sensitive. Only the first 255 characters of a
// title count, as the window listing hands them over.
bool isPlayerWindowTitle(const QString& title);

} // namespace songrack
