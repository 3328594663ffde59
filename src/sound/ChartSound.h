#pragma once

#include "SoundBank.h"
#include "SoundStarts.h"
#include "VoiceMixer.h"

#include <memory>

namespace songrack {

// A chart's sound, made ready to mix: the starts by the autoplay rules, the
// files found by the chart's name rules and decoded at the output rate in
// the order of their first use, and the mixer over them. The player and the
// renderer both play a chart through this.
class ChartSound {
public:
    ChartSound(const ChartFile& chart, const QString& chartFolder, int outputRate, int decodeThreads = 0);

    // The rate of the first sound the song plays (its file's header, read
    // alone), or fallbackRate when there is none or it cannot be read. A
    // chart's keysounds nearly always share one rate: a song mixed at it
    // decodes them without resampling, and the sound server resamples the
    // one mixed stream to the card's rate as it plays, at far less cost than
    // resampling every keysound at load.
    static int songRate(const ChartFile& chart, const QString& chartFolder, int fallbackRate);

    // Starts decoding on the bank's threads.
    void startDecoding();
    // Decodes everything in the calling thread.
    void decodeHere();

    bool hasSounds() const { return hasSounds_; }
    SoundBank& bank() { return *bank_; }
    const SoundBank& bank() const { return *bank_; }
    VoiceMixer& mixer() { return *mixer_; }
    int rate() const { return rate_; }

    // The sounds that cannot be played: those whose file is not there, once
    // known, and those left out.
    int leftOutCount() const { return bank_->leftOutCount(); }

private:
    int rate_;
    bool hasSounds_ = false;
    std::vector<SoundBank::Request> requests_;
    std::unique_ptr<SoundBank> bank_;
    std::unique_ptr<VoiceMixer> mixer_;
};

} // namespace songrack
