/*
 * Decodes a chart's sound files into stereo float frames at the bank's output rate, either on
 * worker threads or in the calling thread. Workers share the request list through the atomic next_
 * index: each claims one request, decodes it or leaves it out, and decrements remaining_. Before
 * reading, a decode reserves its full decoded size in bytes_ against the cap and returns the
 * reservation on every failure path. A sound's frames are stored before its state is published
 * with release, and ready() and sound() read that state with acquire. The destructor sets
 * stopping_, which makes the remaining requests be left out without a reason.
 */
#include "SoundBank.h"

#include <QCoreApplication>
#include <QFile>

#include <sndfile.h>
#include <soxr.h>

#include <algorithm>
#include <cmath>

namespace songrack {
namespace {

// Deleter for the file handle, so every early return closes the file.
struct SndFileCloser {
    void operator()(SNDFILE* f) const { sf_close(f); }
};

// Frames read at a time: the stop flag is looked at between reads, so a
// huge file does not hold a quit up.
constexpr sf_count_t ChunkFrames = 1 << 16;

// Each decoding thread keeps its resampler for the next file of the same
// rate: making one designs its filter, which took longer than resampling a
// short keysound.
struct Resampler {
    double inRate = 0;
    double outRate = 0;
    soxr_t soxr = nullptr;
    ~Resampler()
    {
        if (soxr)
            soxr_delete(soxr);
    }
};
// One resampler per thread, the calling thread included for decodeAll; it is freed when that
// thread exits.
thread_local Resampler resampler;

// Returns empty on success, with done set to the frames made. A resampler for other rates is
// rebuilt; a matching one is cleared, so the last file's tail cannot leak into this one.
QString resample(double inRate, double outRate, const float* in, size_t inFrames, float* out, size_t outFrames,
                 size_t* done)
{
    if (!resampler.soxr || resampler.inRate != inRate || resampler.outRate != outRate) {
        if (resampler.soxr)
            soxr_delete(resampler.soxr);
        const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
        const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_HQ, 0);
        soxr_error_t error = nullptr;
        resampler.soxr = soxr_create(inRate, outRate, 2, &error, &io, &quality, nullptr);
        if (error || !resampler.soxr) {
            resampler.soxr = nullptr;
            return QString::fromLocal8Bit(error ? error : "soxr");
        }
        resampler.inRate = inRate;
        resampler.outRate = outRate;
    } else {
        soxr_clear(resampler.soxr);
    }
    size_t used = 0, made = 0;
    // The whole input goes in one call; the filter's delay keeps some output back.
    if (soxr_error_t error = soxr_process(resampler.soxr, in, inFrames, &used, out, outFrames, &made))
        return QString::fromLocal8Bit(error);
    // The end of the input: what the filter still holds.
    for (;;) {
        size_t tail = 0;
        if (made >= outFrames)
            break;
        // A null input asks soxr for the held-back tail; repeated until nothing more comes or the
        // output is full.
        if (soxr_error_t error = soxr_process(resampler.soxr, nullptr, 0, nullptr, out + made * 2, outFrames - made, &tail))
            return QString::fromLocal8Bit(error);
        if (tail == 0)
            break;
        made += tail;
    }
    *done = made;
    return {};
}

} // namespace

SoundBank::SoundBank(int outputRate, int threads, std::int64_t capBytes)
    : rate_(outputRate), threadCount_(threads), cap_(capBytes)
{
    // Zero or negative picks the core count clamped to 1..4; an unknown count (0) gives 1.
    if (threadCount_ <= 0)
        threadCount_ = int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
    // Every sound starts Decoded with no frames, so a sound never requested reads as ready and
    // sound() gives nullptr.
    for (auto& s : state_)
        s.store(Decoded, std::memory_order_relaxed);
}

SoundBank::~SoundBank()
{
    stopping_ = true;
    for (std::thread& t : threads_)
        t.join();
}

void SoundBank::start(std::vector<Request> requests)
{
    requests_ = std::move(requests);
    for (const Request& r : requests_)
        state_[size_t(r.sound)].store(Pending, std::memory_order_relaxed);
    remaining_ = int(requests_.size());
    // At most one thread per request. With no requests, no thread starts and done() is true at
    // once.
    const int count = std::min<int>(threadCount_, int(requests_.size()));
    for (int i = 0; i < count; ++i)
        threads_.emplace_back([this] { work(); });
}

void SoundBank::decodeAll(std::vector<Request> requests)
{
    requests_ = std::move(requests);
    for (const Request& r : requests_)
        state_[size_t(r.sound)].store(Pending, std::memory_order_relaxed);
    remaining_ = int(requests_.size());
    // Runs on the caller, and threads_ stays empty, so waitUntilDone returns at once afterwards.
    work();
}

void SoundBank::waitUntilDone()
{
    for (std::thread& t : threads_)
        t.join();
    threads_.clear();
}

void SoundBank::work()
{
    for (;;) {
        // fetch_add gives each index to exactly one worker.
        const size_t i = next_.fetch_add(1);
        if (i >= requests_.size())
            return;
        const Request& request = requests_[i];
        if (stopping_)
            leaveOut(request, {});
        else
            decode(request);
        remaining_.fetch_sub(1, std::memory_order_release);
    }
}

QStringList SoundBank::problems() const
{
    std::lock_guard lock(problemsMutex_);
    return problems_;
}

void SoundBank::leaveOut(const Request& request, const QString& reason)
{
    if (!reason.isEmpty()) {
        leftOut_.fetch_add(1);
        std::lock_guard lock(problemsMutex_);
        problems_ << QStringLiteral("%1: %2").arg(request.named.isEmpty() ? request.path : request.named, reason);
    }
    // An empty reason, used when stopping, marks the sound without counting or listing it.
    state_[size_t(request.sound)].store(LeftOut, std::memory_order_release);
}

void SoundBank::decode(const Request& request)
{
    if (request.path.isEmpty()) {
        leaveOut(request, QCoreApplication::translate("songrack::SoundBank", "no such file"));
        return;
    }
    SF_INFO info{};
    std::unique_ptr<SNDFILE, SndFileCloser> file(sf_open(QFile::encodeName(request.path).constData(), SFM_READ, &info));
    if (!file) {
        leaveOut(request, QString::fromLocal8Bit(sf_strerror(nullptr)));
        return;
    }
    if (info.frames <= 0 || info.channels <= 0 || info.samplerate <= 0) {
        leaveOut(request, QCoreApplication::translate("songrack::SoundBank", "holds no sound"));
        return;
    }
    // The decoded size is known before decoding: a chart naming a huge file
    // never takes the machine's memory.
    const double ratio = double(rate_) / info.samplerate;
    // Sixteen extra frames leave room for the resampler's tail. Example: 44100 frames at 44100 Hz
    // for 48000 Hz output: ceil(48000) + 16 = 48016 frames, × 8 = 384128 bytes.
    const std::int64_t outFrames = std::int64_t(std::ceil(double(info.frames) * ratio)) + 16;
    const std::int64_t wanted = outFrames * 2 * std::int64_t(sizeof(float));
    // The reservation is made atomically first, so threads decoding at once each see the others'
    // share; one that would pass the cap takes its share back.
    if (bytes_.fetch_add(wanted) + wanted > cap_) {
        bytes_.fetch_sub(wanted);
        leaveOut(request, QCoreApplication::translate("songrack::SoundBank", "left out: the decoded sounds would take more than %1 MB")
                                .arg(cap_ >> 20));
        return;
    }

    auto sound = std::make_unique<Sound>();
    const bool sameRate = info.samplerate == rate_;
    // Stereo at the file's rate; read straight into place when no resampling follows.
    std::unique_ptr<float[]> stereo(new float[size_t(info.frames) * 2]);
    if (sameRate)
        sound->samples = std::move(stereo);
    float* const target = sameRate ? sound->samples.get() : stereo.get();
    // Needed only for channel counts other than two; stereo files read straight into place.
    std::vector<float> chunk(info.channels == 2 ? 0 : size_t(ChunkFrames) * size_t(info.channels));
    sf_count_t got = 0;
    while (got < info.frames) {
        // Checked between chunks; the reservation is returned before leaving.
        if (stopping_) {
            bytes_.fetch_sub(wanted);
            leaveOut(request, {});
            return;
        }
        const sf_count_t want = std::min(ChunkFrames, info.frames - got);
        sf_count_t n;
        if (info.channels == 2) {
            n = sf_readf_float(file.get(), target + got * 2, want);
        } else {
            n = sf_readf_float(file.get(), chunk.data(), want);
            float* out = target + got * 2;
            const int c = info.channels;
            for (sf_count_t f = 0; f < n; ++f) {
                // Mono plays on both sides; of more channels, the first two.
                out[2 * f] = chunk[size_t(f * c)];
                // c = 1 copies chunk[f] to both sides; c = 6 takes chunk[6f] and chunk[6f + 1].
                out[2 * f + 1] = chunk[size_t(f * c + (c > 1 ? 1 : 0))];
            }
        }
        if (n <= 0)
            break; // a file shorter than its header says: keep what was read
        got += n;
    }
    if (got == 0) {
        bytes_.fetch_sub(wanted);
        leaveOut(request, QCoreApplication::translate("songrack::SoundBank", "holds no sound"));
        return;
    }
    if (sameRate) {
        sound->frames = got;
    } else {
        sound->samples.reset(new float[size_t(outFrames) * 2]);
        size_t done = 0;
        if (const QString error = resample(info.samplerate, rate_, stereo.get(), size_t(got), sound->samples.get(),
                                           size_t(outFrames), &done);
            !error.isEmpty()) {
            bytes_.fetch_sub(wanted);
            leaveOut(request, error);
            return;
        }
        // done may fall short of outFrames; bytes_ keeps the full reservation.
        sound->frames = std::int64_t(done);
    }
    // Stored before the release store below, so a reader that sees Decoded also sees the frames.
    sounds_[size_t(request.sound)] = std::move(sound);
    state_[size_t(request.sound)].store(Decoded, std::memory_order_release);
}

} // namespace songrack
