/*
 * Mixes keysound voices into interleaved stereo float blocks. mix cuts each block into segments
 * that end on start frames, calls startVoice for each start that is due and mixVoices for each
 * segment, then applies the chart gain, the master fade and the limiter. voices_ is a fixed pool,
 * voiceOfSound_ maps a sound to its one uncut voice, and activeVoices_ counts the occupied slots.
 * The atomics pass position, finish and fade between the sound thread and other threads.
 */
#include "VoiceMixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace songrack {
namespace {

// A cut voice fades out over this many frames (1.5 ms at 44.1 kHz).
constexpr int CutFadeFrames = 64;
// The limiter passes everything below this level untouched.
constexpr float LimiterKnee = 0.75f;

} // namespace

// Sound indexes must lie below SoundBank::MaxSounds; -1 marks a sound with no voice.
VoiceMixer::VoiceMixer(const SoundBank& bank, std::vector<Start> starts, std::int64_t endFrame, float volume)
    : bank_(bank), starts_(std::move(starts)), endFrame_(endFrame), gain_(volume * Headroom),
      voices_(MaxVoices), voiceOfSound_(SoundBank::MaxSounds, -1)
{
}

float VoiceMixer::limit(float x)
{
    // Linear up to the knee, then a tanh curve that meets it with the same
    // slope and never passes full scale.
    const float a = std::fabs(x);
    // At the knee the output is 0.75; an input of 1.0 gives 0.75 + 0.25 * tanh(1), about 0.94;
    // larger inputs approach 1.
    if (a <= LimiterKnee)
        return x;
    const float room = 1.0f - LimiterKnee;
    const float y = LimiterKnee + room * std::tanh((a - LimiterKnee) / room);
    return x < 0 ? -y : y;
}

void VoiceMixer::startVoice(int sound, std::int64_t frame)
{
    const SoundBank::Sound* s = bank_.sound(sound);
    if (!s || s->frames <= 0)
        return;
    // The cut voice keeps its slot until mixVoices brings its gain to 0, which takes 64 frames
    // from full gain.
    if (const int old = voiceOfSound_[size_t(sound)]; old >= 0) {
        voices_[size_t(old)].gainStep = -1.0f / CutFadeFrames;
        voiceOfSound_[size_t(sound)] = -1;
    }
    int slot = -1;
    std::int64_t oldest = -1;
    // The first empty slot wins; otherwise the voice with the largest at, the one that has played
    // the most frames.
    for (int i = 0; i < MaxVoices; ++i) {
        const Voice& v = voices_[size_t(i)];
        if (!v.samples) {
            slot = i;
            break;
        }
        if (v.at > oldest) {
            oldest = v.at;
            slot = i;
        }
    }
    // With every voice taken, the one that has played longest gives way.
    Voice& v = voices_[size_t(slot)];
    if (v.samples) {
        // A voice that has been cut is already unmapped and may not be its sound's voice any more.
        if (voiceOfSound_[size_t(v.sound)] == slot)
            voiceOfSound_[size_t(v.sound)] = -1;
        --activeVoices_;
    }
    v = Voice{s->samples.get(), s->frames, 0, sound, 1.0f, 0.0f};
    // Kept for endFrame().
    lastSoundEnd_ = std::max(lastSoundEnd_, frame + s->frames);
    voiceOfSound_[size_t(sound)] = slot;
    ++activeVoices_;
}

void VoiceMixer::mixVoices(float* out, int frames)
{
    if (activeVoices_ == 0)
        return;
    for (int i = 0; i < MaxVoices; ++i) {
        Voice& v = voices_[size_t(i)];
        if (!v.samples)
            continue;
        // The frames this voice still has, at most one block's worth.
        const int n = int(std::min<std::int64_t>(frames, v.frames - v.at));
        const float* in = v.samples + v.at * 2;
        // The voice ends when its samples run out inside this block.
        bool ended = n < frames || v.at + n >= v.frames;
        if (v.gainStep == 0.0f) {
            // Samples are interleaved, so n frames are 2 * n floats.
            for (int f = 0; f < 2 * n; ++f)
                out[f] += in[f];
        } else {
            float g = v.gain;
            int f = 0;
            // The loop stops once the gain reaches 0; the rest of the segment gets nothing from
            // this voice.
            for (; f < n && g > 0.0f; ++f) {
                out[2 * f] += in[2 * f] * g;
                out[2 * f + 1] += in[2 * f + 1] * g;
                g += v.gainStep;
            }
            v.gain = g;
            if (g <= 0.0f)
                ended = true;
        }
        v.at += n;
        if (ended) {
            if (voiceOfSound_[size_t(v.sound)] == i)
                voiceOfSound_[size_t(v.sound)] = -1;
            v.samples = nullptr;
            --activeVoices_;
        }
    }
}

int VoiceMixer::mix(float* out, int frames)
{
    // Zeroed first so voices can add into it, and so the rest of a waiting block is silence.
    std::memset(out, 0, size_t(frames) * 2 * sizeof(float));
    if (fadedOut_.load(std::memory_order_relaxed))
        return frames;
    // exchange takes each request once; a later request restarts the fade from the current master
    // gain.
    if (const int fade = fadeRequest_.exchange(0, std::memory_order_acq_rel); fade > 0)
        masterStep_ = -1.0f / float(fade);

    std::int64_t pos = position_.load(std::memory_order_relaxed);
    int done = 0;
    while (done < frames) {
        // The next start inside this block, if any.
        int segment = frames - done;
        if (nextStart_ < starts_.size()) {
            const Start& s = starts_[nextStart_];
            // Several starts on one frame are all taken before any mixing, through continue.
            if (s.frame <= pos) {
                if (!bank_.ready(s.sound))
                    break; // the song waits for its sound
                startVoice(s.sound, pos);
                ++nextStart_;
                continue;
            }
            // The segment stops on the next start's frame: at pos 1000 with a start at 1030, the
            // first segment is 30 frames.
            segment = int(std::min<std::int64_t>(segment, s.frame - pos));
        }
        mixVoices(out + done * 2, segment);
        done += segment;
        pos += segment;
    }

    const float gain = gain_;
    for (int f = 0; f < done; ++f) {
        float g = gain;
        if (masterStep_ != 0.0f) {
            // A fade of 100 frames gives a step of -0.01 and silence after 100 frames.
            masterGain_ = std::max(0.0f, masterGain_ + masterStep_);
            g *= masterGain_;
        }
        out[2 * f] = limit(out[2 * f] * g);
        out[2 * f + 1] = limit(out[2 * f + 1] * g);
    }
    // A fade asked for while the song waits has nothing left to fade.
    if (masterStep_ != 0.0f && (masterGain_ <= 0.0f || done < frames))
        fadedOut_.store(true, std::memory_order_release);
    position_.store(pos, std::memory_order_release);
    // All starts must be used, every voice must have ended and the chart end must be passed.
    if (nextStart_ >= starts_.size() && activeVoices_ == 0 && pos >= endFrame_)
        finished_.store(true, std::memory_order_release);
    // Fewer than frames only while a sound is awaited.
    return done;
}

} // namespace songrack
