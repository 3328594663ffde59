#pragma once

#include <QString>

namespace songrack {

// Makes linkPath a symbolic link to player (made absolute), replacing any
// file or link there in one step: a new link under a temporary name in the
// same folder is renamed over the old one, so a player being started
// meanwhile finds either the old link or the new one, never none. The
// folder is made when it is missing. Choosing linkPath itself keeps the
// player it leads to. Empty on success; otherwise why the
// link could not be made, in the user's words, with nothing left behind.
QString linkPlayer(const QString& player, const QString& linkPath);

} // namespace songrack
