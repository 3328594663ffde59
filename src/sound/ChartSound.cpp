/*
 * Prepares a chart's audio. The constructor turns the chart's sound starts into output-rate
 * frames, queues one decode request for each distinct sound named by a #WAV line, and builds the
 * mixer over the bank. Decoding waits until startDecoding or decodeHere hands the queued requests
 * to the bank. songRate picks a mixing rate by reading sound file headers.
 */
#include "ChartSound.h"

#include "SoundFiles.h"

#include <QFile>

#include <sndfile.h>

#include <cmath>

namespace songrack {

ChartSound::ChartSound(const ChartFile& chart, const QString& chartFolder, int outputRate, int decodeThreads)
    : rate_(outputRate), bank_(std::make_unique<SoundBank>(outputRate, decodeThreads))
{
    const std::vector<SoundStart> starts = soundStartsOf(chart);
    std::vector<VoiceMixer::Start> frames;
    frames.reserve(starts.size());
    // s.sound indexes this vector, so sound numbers must stay below SoundBank::MaxSounds.
    std::vector<bool> requested(SoundBank::MaxSounds, false);
    SoundFiles files(chartFolder);
    for (const SoundStart& s : starts) {
        const QString named = chart.wavFile(s.sound);
        if (named.isEmpty())
            continue; // no #WAVxx for it: nothing to play, nothing wrong
        // At 44100 Hz, a start at 1.5 s becomes frame 66150.
        frames.push_back({std::llround(s.seconds * outputRate), s.sound});
        if (!requested[size_t(s.sound)]) {
            requested[size_t(s.sound)] = true;
            // Each named sound is requested once, at its first start, even when locate finds no
            // file.
            requests_.push_back({s.sound, files.locate(named), named});
        }
    }
    hasSounds_ = !requests_.empty();
    // The chart's length in seconds, converted to frames at the output rate, marks where the mixer
    // ends.
    const auto end = std::llround(chart.lengthSeconds() * outputRate);
    mixer_ = std::make_unique<VoiceMixer>(*bank_, std::move(frames), end, chartVolumeOf(chart));
}

int ChartSound::songRate(const ChartFile& chart, const QString& chartFolder, int fallbackRate)
{
    // The server takes 1 Hz to 384 kHz; what a keysound claims beyond a
    // sound card's usual rates is more likely a broken header.
    constexpr int LowestRate = 8000, HighestRate = 192000;
    SoundFiles files(chartFolder);
    for (const SoundStart& s : soundStartsOf(chart)) {
        const QString named = chart.wavFile(s.sound);
        if (named.isEmpty())
            continue;
        const QString path = files.locate(named);
        if (path.isEmpty())
            continue;
        SF_INFO info{};
        // Only the header is read, and the file is closed at once.
        SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
        if (!file)
            continue;
        sf_close(file);
        // An unreadable file or a rate outside 8000 to 192000 Hz moves the search on to the next
        // sound.
        if (info.samplerate >= LowestRate && info.samplerate <= HighestRate)
            return info.samplerate;
    }
    return fallbackRate;
}

void ChartSound::startDecoding()
{
    // A moved-from vector's contents are unspecified, so it is cleared, and a second call then
    // passes no requests.
    bank_->start(std::move(requests_));
    requests_.clear();
}

void ChartSound::decodeHere()
{
    bank_->decodeAll(std::move(requests_));
    requests_.clear();
}

} // namespace songrack
