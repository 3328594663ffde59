#pragma once

#include <QString>

namespace songrack {

// Looks at one top-level window title for the player's window: its first
// four characters are "PLAY", case-sensitive. Marks found and returns true so
// that every window is visited, also after a match.
bool FindPlayerWindow(const QString& title, bool* found);

} // namespace songrack
