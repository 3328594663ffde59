#pragma once

#include "support/Desktop.h"

#include <QStringList>

namespace songrack {

// Writes count one-second charts (one measure of four beats at 240 BPM,
// Shift-JIS) and a song list of them into folder; returns the list's path.
// titles receives the charts' titles, in list order, as their PLAY windows
// show them after "PLAY ".
QString writeOneSecondSongs(const QString& folder, int count, QStringList* titles);

// Waits (bounded) until the program's players have shown as many PLAY
// windows as there are titles, then checks that they came in that order
// ("PLAY " and the title) and that the songs before the last one played to
// their end: the end-of-song watch moved play on song after song. Fails
// the test (with the player log) otherwise.
void expectSongsInARow(RunningProgram& app, const QStringList& titles, int timeoutMs = 30000);

} // namespace songrack
