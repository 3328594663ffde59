#pragma once

#include "playback/PlayQueue.h"
#include "songlist/SongListFile.h"
#include "songlist/SongRecord.h"

#include <QString>
#include <QStringList>

namespace songrack {

// Everything the main window keeps between events.
struct MainState {
    SongListFile songListFile;
    QString songListPath;
    QString listExtension;
    QString programDirectory;
    // The play command of the last launch, or the quit command of the last
    // Stop or window close: program followed by its arguments.
    QStringList playerCommand;
    // The record read last, whoever read it: the title bar shows its title.
    SongRecord lastRecord;
    PlayQueue queue;
    bool playing = false;
    // The player's option words, each with its leading blank (" -a+", " -w-").
    QString pictureOption;
    QString scoreOption;
    bool knobDragging = false;
    // The knob's left edge in client pixels; start-up can give it a fraction.
    float knobLeft = 56.0f;
    // What the open dialog returned last; a cancelled dialog gives it again.
    QString lastDialogFile;
};

} // namespace songrack
