#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace songrack {

// The decoded sounds of one chart, as stereo float frames at the output
// rate, ready for the mixer.
//
// Each file is decoded (libsndfile: WAV, FLAC, Ogg Vorbis, Opus, MP3) and
// resampled (soxr) once, on a few threads of its own, in the order the song
// first uses them, so the song can start as soon as its first sounds are in.
// A sound is marked ready when its frames are complete (or when it was left
// out), and never changes after that: the mixer reads ready sounds with no
// lock.
//
// A file that is missing, empty, unreadable or not audio is left out, and so
// is a sound that would take the decoded audio past the memory cap; each is
// counted with its reason.
class SoundBank {
public:
    static constexpr int MaxSounds = 36 * 36; // #WAV00 to #WAVZZ
    static constexpr std::int64_t DefaultCapBytes = std::int64_t(1) << 30;

    struct Sound {
        // Stereo, interleaved. Not a vector: filling hundreds of megabytes
        // with zeros only to overwrite them took a tenth of the decoding.
        std::unique_ptr<float[]> samples;
        std::int64_t frames = 0;
    };
    struct Request {
        int sound = 0;    // the #WAVxx index
        QString path;     // empty: the named file is not there
        QString named;    // as the chart names it, for messages
    };

    explicit SoundBank(int outputRate, int threads = 0, std::int64_t capBytes = DefaultCapBytes);
    ~SoundBank();
    SoundBank(const SoundBank&) = delete;
    SoundBank& operator=(const SoundBank&) = delete;

    // Starts decoding, in the order given (call once).
    void start(std::vector<Request> requests);
    // Decodes in the calling thread, in the order given, with no pool (the
    // benchmarks' and the renderer's way when threads do not help).
    void decodeAll(std::vector<Request> requests);
    void waitUntilDone();

    int outputRate() const { return rate_; }
    // True once the sound is decoded or left out; a sound never requested
    // counts as ready (there is nothing to wait for).
    bool ready(int sound) const
    {
        return sound < 0 || sound >= MaxSounds || state_[size_t(sound)].load(std::memory_order_acquire) != Pending;
    }
    // The decoded sound, or nullptr when it is not ready or was left out.
    const Sound* sound(int sound) const
    {
        if (sound < 0 || sound >= MaxSounds || state_[size_t(sound)].load(std::memory_order_acquire) != Decoded)
            return nullptr;
        return sounds_[size_t(sound)].get();
    }

    bool done() const { return remaining_.load(std::memory_order_acquire) == 0; }
    int leftOutCount() const { return leftOut_.load(); }
    // "name: reason" for each sound left out so far.
    QStringList problems() const;
    std::int64_t decodedBytes() const { return bytes_.load(); }

private:
    enum State : int { Pending, Decoded, LeftOut };
    void work();
    void decode(const Request& request);
    void leaveOut(const Request& request, const QString& reason);

    int rate_;
    int threadCount_;
    std::int64_t cap_;
    std::vector<Request> requests_;
    std::array<std::atomic<int>, MaxSounds> state_{};
    std::array<std::unique_ptr<Sound>, MaxSounds> sounds_;
    std::atomic<size_t> next_{0};
    std::atomic<int> remaining_{0};
    std::atomic<int> leftOut_{0};
    std::atomic<std::int64_t> bytes_{0};
    std::atomic<bool> stopping_{false};
    mutable std::mutex problemsMutex_;
    QStringList problems_;
    std::vector<std::thread> threads_;
};

} // namespace songrack
