#pragma once

#include "support/Desktop.h"

#include <QStringList>

namespace songrack {

// Writes a chart of one measure of four beats at 240 BPM, a song of one
// second, titled title (in Shift-JIS); returns its path.
QString writeOneSecondChart(const QString& path, const QString& title);

// Waits (bounded) until the program's players have shown as many PLAY
// windows as there are titles, then checks that they came in that order
// ("PLAY " and the title) and that the songs before the last one played to
// their end: the end-of-song watch moved play on song after song. Fails
// the test (with the player log) otherwise.
void expectSongsInARow(RunningProgram& app, const QStringList& titles, int timeoutMs = 30000);

} // namespace songrack
