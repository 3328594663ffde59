#pragma once

#include "chart/ChartFile.h"

#include <vector>

namespace songrack {

// One keysound starting: the #WAVxx index (1 to 1295) at its time from the
// start of the song.
struct SoundStart {
    double seconds = 0.0;
    int sound = 0;
};

// The sounds of a chart played by itself, in time order (starts at one time
// in file order):
// - every object of channel 01 sounds, each #xxx01 line of a measure a lane
//   of its own, so several may start at one moment;
// - the visible notes (11-19, 21-29) sound as if hit perfectly, but a note
//   holding the #LNOBJ value ends the long note before it and is silent;
// - the long-note channels (51-59, 61-69) pair their objects start, end,
//   start, end... in each channel: only the starts sound;
// - hidden notes (31-49), mines (D1-E9) and every other channel are silent
//   (an empty slot, 00, never sounds: #WAV00 is a mine's sound).
std::vector<SoundStart> soundStartsOf(const ChartFile& chart);

// #VOLWAV n as a gain of n / 100 for the whole chart; 1 without a valid one.
float chartVolumeOf(const ChartFile& chart);

} // namespace songrack
