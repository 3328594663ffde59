#pragma once

#include "ChartSound.h"
#include "PulseOutput.h"

#include <atomic>
#include <memory>

namespace songrack {

// A chart heard through the desktop's sound server, in time with the
// window: the song's clock is the sound that has been heard (frames mixed
// minus what still waits in the server's buffer), so the falling notes and
// the time follow the ears, and the song waits while a sound it needs is
// still being decoded.
class SongPlayback {
public:
    SongPlayback(const ChartFile& chart, const QString& chartFolder);
    ~SongPlayback();

    // Whether the chart names any sound to play.
    bool hasSounds() const { return hasSounds_; }

    // Connects to the sound server and starts decoding at its rate. Empty on
    // success; else why the song will be silent.
    QString prepare();
    // Opens the stream: the song starts as soon as its first sounds are in.
    QString start();

    // Song time as heard, in seconds; never goes back.
    double heardSeconds() const;
    // The chart's last measure has passed and its last sound has faded, as heard.
    bool over() const;
    // Stops at once with a fade of a few milliseconds, never a click.
    void stop();

    // When the first frame of the song went to the server (CLOCK_MONOTONIC,
    // milliseconds), or a negative number before it.
    double firstSoundMs() const { return firstSoundMs_.load(std::memory_order_acquire); }
    int leftOutCount() const { return sound_ ? sound_->leftOutCount() : 0; }
    QStringList problems() const { return sound_ ? sound_->bank().problems() : QStringList(); }
    bool failed() const { return output_.failed(); }
    bool decodingDone() const { return sound_ && sound_->bank().done(); }
    std::int64_t decodedBytes() const { return sound_ ? sound_->bank().decodedBytes() : 0; }
    int underruns() const { return output_.underruns(); }

private:
    void fill(float* out, int frames);

    const ChartFile& chart_;
    QString folder_;
    bool hasSounds_ = false;
    bool started_ = false;
    std::unique_ptr<ChartSound> sound_;
    PulseOutput output_;
    std::atomic<double> firstSoundMs_{-1.0};
    mutable std::atomic<double> lastHeard_{0.0};
};

} // namespace songrack
