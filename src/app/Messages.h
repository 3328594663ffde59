#pragma once

#include <QString>

namespace songrack {

// One line on standard error, "songrack: <line>".
void printError(const QString& line);

} // namespace songrack
