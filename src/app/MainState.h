#pragma once

#include "songlist/SongListFile.h"
#include "songlist/SongRecord.h"

#include <QString>
#include <QStringList>

namespace songrack {

// Everything the main window keeps between events; what plays is the
// engine's (PlaybackEngine).
struct MainState {
    SongListFile songListFile;
    QString songListPath;
    // The record read last, whoever read it: the title bar shows its title.
    SongRecord lastRecord;
    bool knobDragging = false;
    // The knob's left edge in client pixels; start-up can give it a fraction.
    float knobLeft = 56.0f;
    // What the open dialog returned last; a cancelled dialog gives it again.
    QString lastDialogFile;
};

} // namespace songrack
