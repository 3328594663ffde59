#include "app/Messages.h"

#include <cstdio>

namespace songrack {

void printError(const QString& line)
{
    std::fprintf(stderr, "songrack: %s\n", line.toLocal8Bit().constData());
    std::fflush(stderr);
}

} // namespace songrack
