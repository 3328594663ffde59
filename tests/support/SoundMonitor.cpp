/*
 * Captures what a sink plays by running parec on its monitor as raw mono float32 at 48000 Hz,
 * reads sound files to mono through libsndfile, and compares sounds by RMS envelopes. start()
 * launches parec and leaves its output in the QProcess buffer; stop() ends it and turns every
 * buffered byte into samples, so the whole recording is read only at stop(). envelope() feeds both
 * soundOnsets(), which finds sound after quiet, and envelopeMatch(), which finds the lag of best
 * correlation.
 */
#include "support/SoundMonitor.h"

#include <QFile>

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numeric>

namespace songrack {

MonitorRecorder::MonitorRecorder(QString sink) : sink_(std::move(sink)) {}

MonitorRecorder::~MonitorRecorder()
{
    // A parec still running when stop() was never called is killed here so it does not outlive the
    // test.
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(2000);
    }
}

bool MonitorRecorder::start()
{
    // Each start() makes a new QProcess that replaces any earlier one.
    process_ = std::make_unique<QProcess>();
    // Small fragments: the recording keeps up with the sink at once, so the
    // first sound is not held back in a large capture buffer.
    process_->start(QStringLiteral("parec"),
                    {QStringLiteral("--device=%1.monitor").arg(sink_), QStringLiteral("--raw"),
                     QStringLiteral("--format=float32le"), QStringLiteral("--rate=48000"),
                     QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=10")});
    if (!process_->waitForStarted(5000)) {
        error_ = QStringLiteral("parec did not start: %1").arg(process_->errorString());
        return false;
    }
    return true;
}

Recording MonitorRecorder::stop()
{
    Recording r;
    if (!process_)
        return r;
    // terminate() first so parec can end on its own; kill() only if it has not ended after 5 s.
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
    const QByteArray bytes = process_->readAllStandardOutput();
    // The byte count is cut down to whole floats: 10 bytes give 2 samples and the last 2 bytes are
    // dropped. The rate keeps its default of 48000, which matches --rate.
    r.samples.resize(size_t(bytes.size()) / sizeof(float));
    std::memcpy(r.samples.data(), bytes.constData(), r.samples.size() * sizeof(float));
    // An empty recording records parec's stderr in error_, but the empty Recording is still
    // returned.
    if (r.samples.empty())
        error_ = QStringLiteral("parec recorded nothing: %1").arg(QString::fromLocal8Bit(process_->readAllStandardError()));
    process_.reset();
    return r;
}

Recording readSoundFile(const QString& path, QString* error)
{
    Recording r;
    SF_INFO info{};
    // On failure, sf_strerror(nullptr) gives the reason for the failed open, and an empty
    // Recording is returned.
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_READ, &info);
    if (!file) {
        if (error)
            *error = QString::fromLocal8Bit(sf_strerror(nullptr));
        return r;
    }
    r.rate = info.samplerate;
    // Room for every interleaved frame; max(channels, 1) keeps the size from being zero or
    // negative when channels is not positive.
    std::vector<float> frames(size_t(info.frames) * size_t(std::max(info.channels, 1)));
    const sf_count_t read = sf_readf_float(file, frames.data(), info.frames);
    sf_close(file);
    // A negative read count becomes 0 samples; otherwise there is one mono sample for each frame
    // read.
    r.samples.resize(size_t(std::max<sf_count_t>(read, 0)));
    for (size_t i = 0; i < r.samples.size(); ++i) {
        float sum = 0.0f;
        // Each mono sample is the mean of its frame's channels: stereo (0.5, -0.5) gives 0.
        for (int c = 0; c < info.channels; ++c)
            sum += frames[i * size_t(info.channels) + size_t(c)];
        r.samples[i] = sum / float(info.channels);
    }
    return r;
}

std::vector<double> envelope(const Recording& r, double blockSeconds)
{
    // Samples per block, at least 1 so the loop always advances: 0.005 s at 48000 Hz is 240
    // samples.
    const size_t block = std::max<size_t>(1, size_t(std::lround(blockSeconds * r.rate)));
    std::vector<double> out;
    out.reserve(r.samples.size() / block + 1);
    for (size_t start = 0; start < r.samples.size(); start += block) {
        const size_t end = std::min(r.samples.size(), start + block);
        double sum = 0.0;
        for (size_t i = start; i < end; ++i)
            sum += double(r.samples[i]) * r.samples[i];
        // The last block may be shorter, and it is divided by its own length, not by block.
        out.push_back(std::sqrt(sum / double(end - start)));
    }
    return out;
}

std::vector<double> soundOnsets(const Recording& r, double threshold, double quietSeconds)
{
    constexpr double Block = 0.005;
    const std::vector<double> env = envelope(r, Block);
    std::vector<double> onsets;
    // Quiet starts full, so sound in the very first block counts as an onset.
    double quiet = quietSeconds; // the start counts as after a quiet
    for (size_t i = 0; i < env.size(); ++i) {
        if (env[i] < threshold) {
            quiet += Block;
            continue;
        }
        // Quiet grows by 5 ms per block below the threshold: with quietSeconds 0.1, twenty such
        // blocks must come first, and sound in block 40 is reported at 0.2 s.
        if (quiet >= quietSeconds)
            onsets.push_back(double(i) * Block);
        quiet = 0.0;
    }
    return onsets;
}

double envelopeMatch(const std::vector<double>& reference, const std::vector<double>& other, int maxLagBlocks,
                     int* bestLag)
{
    const auto correlation = [&](int lag) {
        // other[i + lag] against reference[i], over the reference's length.
        double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
        size_t n = 0;
        for (size_t i = 0; i < reference.size(); ++i) {
            const long j = long(i) + lag;
            // Positions outside other count as silence, so the sums always run over the
            // reference's whole length and n equals reference.size().
            const double y = j >= 0 && size_t(j) < other.size() ? other[size_t(j)] : 0.0;
            const double x = reference[i];
            sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
            ++n;
        }
        if (n == 0)
            return 0.0;
        // Pearson correlation from running sums; a flat envelope on either side has no variance
        // and scores 0.
        const double cov = sxy - sx * sy / double(n);
        const double vx = sxx - sx * sx / double(n), vy = syy - sy * sy / double(n);
        return vx > 0 && vy > 0 ? cov / std::sqrt(vx * vy) : 0.0;
    };
    // Starting below -1 lets the first lag always win. Because the comparison is strict, a tie
    // keeps the earlier, more negative lag.
    double best = -2.0;
    int lagOfBest = 0;
    for (int lag = -maxLagBlocks; lag <= maxLagBlocks; ++lag) {
        const double c = correlation(lag);
        if (c > best) {
            best = c;
            lagOfBest = lag;
        }
    }
    if (bestLag)
        *bestLag = lagOfBest;
    return best;
}

} // namespace songrack
