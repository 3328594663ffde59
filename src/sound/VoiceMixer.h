#pragma once

#include "SoundBank.h"

#include <atomic>
#include <cstdint>
#include <vector>

namespace songrack {

// Mixes a song's keysounds into stereo float frames, each sound starting on
// the exact frame its time falls on.
//
// One voice per #WAVxx: a sound started again while it still plays cuts its
// earlier voice, which fades out over a millisecond or two rather than
// clicking. The sum is scaled by the chart's #VOLWAV and a fixed headroom,
// then goes through a soft limiter, so dense moments round off instead of
// clipping harshly.
//
// mix() runs on the sound thread: it allocates nothing and takes no lock.
// When the next sound to start is not decoded yet, the song waits: the rest
// of the block is silence and the song's position stays where it is.
class VoiceMixer {
public:
    struct Start {
        std::int64_t frame = 0;
        int sound = 0;
    };
    static constexpr float Headroom = 0.5f; // -6 dB: several loud sounds at once still fit
    static constexpr int MaxVoices = 256;

    // starts in time order; endFrame: the end of the chart's last measure.
    VoiceMixer(const SoundBank& bank, std::vector<Start> starts, std::int64_t endFrame, float volume);

    // Writes frames stereo frames to out. Returns how many of them were song
    // (the position moved by that much); the rest, when fewer, is silence
    // while a sound is awaited.
    int mix(float* out, int frames);

    // The song frame the next mix() begins at.
    std::int64_t position() const { return position_.load(std::memory_order_acquire); }
    // The chart's last measure has passed and every sound has ended.
    bool finished() const { return finished_.load(std::memory_order_acquire); }
    // Once finished: the frame the song ends on, the later of the chart's
    // end and its last sound's end (the last block mixed may reach past it).
    std::int64_t endFrame() const { return std::max(endFrame_, lastSoundEnd_); }
    // Fades everything out over frames frames, then only silence follows.
    void fadeOut(int frames) { fadeRequest_.store(std::max(frames, 1), std::memory_order_release); }
    bool fadedOut() const { return fadedOut_.load(std::memory_order_acquire); }

    static float limit(float x);

private:
    struct Voice {
        const float* samples = nullptr;
        std::int64_t frames = 0;
        std::int64_t at = 0;
        int sound = -1;
        float gain = 1.0f;
        float gainStep = 0.0f; // negative while fading out
    };
    void mixVoices(float* out, int frames);
    void startVoice(int sound, std::int64_t frame);

    const SoundBank& bank_;
    std::vector<Start> starts_;
    size_t nextStart_ = 0;
    std::int64_t endFrame_;
    std::int64_t lastSoundEnd_ = 0;
    float gain_;
    std::vector<Voice> voices_;
    std::vector<int> voiceOfSound_;
    int activeVoices_ = 0;
    std::atomic<std::int64_t> position_{0};
    std::atomic<bool> finished_{false};
    std::atomic<int> fadeRequest_{0};
    float masterGain_ = 1.0f;
    float masterStep_ = 0.0f;
    std::atomic<bool> fadedOut_{false};
};

} // namespace songrack
