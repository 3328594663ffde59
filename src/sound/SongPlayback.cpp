#include "SongPlayback.h"

#include "SoundStarts.h"

#include <chrono>
#include <thread>
#include <time.h>

namespace songrack {
namespace {

// A quit fades the sound out over this long.
constexpr double StopFadeSeconds = 0.005;

double monotonicMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

} // namespace

SongPlayback::SongPlayback(const ChartFile& chart, const QString& chartFolder) : chart_(chart), folder_(chartFolder)
{
    for (const SoundStart& s : soundStartsOf(chart)) {
        if (!chart.wavFile(s.sound).isEmpty()) {
            hasSounds_ = true;
            break;
        }
    }
}

SongPlayback::~SongPlayback()
{
    // The stream first: its thread calls into the mixer.
    output_.close();
}

QString SongPlayback::prepare()
{
    if (const QString error = output_.connect("chartplay"); !error.isEmpty())
        return error;
    sound_ = std::make_unique<ChartSound>(chart_, folder_, ChartSound::songRate(chart_, folder_, output_.serverRate()));
    sound_->startDecoding();
    return {};
}

QString SongPlayback::start()
{
    if (!sound_)
        return {};
    started_ = true;
    return output_.start(sound_->rate(), [this](float* out, int frames) { fill(out, frames); });
}

void SongPlayback::fill(float* out, int frames)
{
    const int played = sound_->mixer().mix(out, frames);
    if (played > 0 && firstSoundMs_.load(std::memory_order_relaxed) < 0)
        firstSoundMs_.store(monotonicMs(), std::memory_order_release);
}

double SongPlayback::heardSeconds() const
{
    if (!sound_ || !started_)
        return 0.0;
    const double mixed = double(sound_->mixer().position()) / sound_->rate();
    double heard = std::max(0.0, mixed - output_.latencySeconds());
    // Timing updates from the server may nudge the estimate back a little;
    // the song's time never goes back.
    double last = lastHeard_.load(std::memory_order_relaxed);
    if (heard < last)
        heard = last;
    else
        lastHeard_.store(heard, std::memory_order_relaxed);
    return heard;
}

bool SongPlayback::over() const
{
    if (!sound_ || !started_)
        return false;
    const VoiceMixer& mixer = sound_->mixer();
    return mixer.finished() && heardSeconds() * sound_->rate() >= double(mixer.endFrame());
}

void SongPlayback::stop()
{
    if (!sound_ || !started_ || output_.failed()) {
        output_.close();
        return;
    }
    VoiceMixer& mixer = sound_->mixer();
    mixer.fadeOut(int(StopFadeSeconds * sound_->rate()));
    // The sound thread fades on its next turn, within one buffer's time.
    for (int i = 0; i < 100 && !mixer.fadedOut() && !output_.failed(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    output_.endWrites();
    // What the server holds plays out, ending in the fade: closing the
    // stream with sound still in it would cut it off with a click.
    output_.drain(150);
    output_.close();
}

} // namespace songrack
