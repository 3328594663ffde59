#pragma once

#include "playback/Shuffle.h"
#include "songlist/SongListFile.h"
#include "songlist/SongRecord.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace songrack {

// Everything the main window keeps between events. Positions and counts are
// whole numbers; the flags keep the values the handlers compare against.
struct MainState {
    SongListFile songListFile;
    QString songListPath;
    QString listExtension;
    QString programDirectory;
    // The play command of the last launch, or the quit command of the last
    // Stop or window close: program followed by its arguments.
    QStringList playerCommand;
    // The record read last, whoever read it.
    SongRecord recordBuffer;
    // Record indexes in play order; slots above the song count keep their values.
    std::array<std::int16_t, 1000> orderTable {};
    int songCount = 0;
    int currentPosition = 0;
    std::int32_t playing = 0;
    int shuffle = 0;
    int loop = 0;
    QString pictureOption;
    QString scoreOption;
    // -1 while the volume knob is dragged, 0 otherwise.
    std::int16_t knobDrag = 0;
    // The knob's left edge in client pixels; start-up can give it a fraction.
    float knobLeft = 56.0f;
    // What the open dialog returned last; a cancelled dialog gives it again.
    QString lastDialogFile;
    ShuffleRandom random;
};

} // namespace songrack
