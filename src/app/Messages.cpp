/*
 * Writes each error as one "songrack:"-prefixed line on standard error, and words the refusal to
 * start a player.
 */
#include "app/Messages.h"

#include <cstdio>

namespace songrack {

void printError(const QString& line)
{
    std::fprintf(stderr, "songrack: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

QString cannotStartPlayer(const QString& program, const QString& reason)
{
    return QStringLiteral("Cannot start the player %1: %2").arg(program, reason);
}

} // namespace songrack
