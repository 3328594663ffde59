#pragma once

#include "ChartSound.h"

#include <functional>

namespace songrack {

// Plays a chart offline, as fast as it decodes and mixes, through the same
// rules and mixer as the player: for the tests, and for anyone who wants a
// chart as a sound file.
class FileRenderer {
public:
    static constexpr int DefaultRate = 44100;

    // The whole mix, stereo frames interleaved, until the last measure has
    // passed and the last sound has ended.
    static std::vector<float> render(ChartSound& sound);

    // Renders the chart at chartPath into outPath; the kind of file follows
    // outPath's ending: .wav (16-bit), .flac (16-bit) or .ogg (Vorbis).
    // Empty on success, else the reason. problems lists the sounds left out.
    static QString renderToFile(const QString& chartPath, const QString& outPath, QStringList* problems,
                                int rate = DefaultRate);

    // The libsndfile format for an output file's ending; 0 for none known.
    static int formatFor(const QString& outPath);

private:
    static void renderInto(ChartSound& sound, const std::function<bool(const float*, int)>& sink);
};

} // namespace songrack
