#pragma once

#include <QString>

namespace songrack {

// One line on standard error, "songrack: <line>".
void printError(const QString& line);

// Why a player cannot be started, said the same way at launch and when one is chosen.
QString cannotStartPlayer(const QString& program, const QString& reason);

} // namespace songrack
