#pragma once

#include <QProcess>
#include <QString>
#include <memory>
#include <vector>

// What the test desktop's sound server plays, as a person would hear it: a
// recording of the null sink's monitor (parec), and the few measures the
// sound tests compare it by.

namespace songrack {

// Mono float samples at a known rate.
struct Recording {
    int rate = 48000;
    std::vector<float> samples;
    double seconds() const { return rate > 0 ? double(samples.size()) / rate : 0.0; }
};

// Records the monitor of a sink (the session's null sink by default) from
// start() to stop(). The recording starts with the server's own latency of
// silence; the comparisons below align by content, never by the clock.
class MonitorRecorder {
public:
    explicit MonitorRecorder(QString sink = QStringLiteral("ci_null"));
    ~MonitorRecorder();
    // False (with the reason in error()) when parec cannot start.
    bool start();
    Recording stop();
    QString error() const { return error_; }

private:
    QString sink_;
    QString error_;
    std::unique_ptr<QProcess> process_;
};

// A sound file read whole and mixed to mono (libsndfile: WAV, FLAC, Ogg).
Recording readSoundFile(const QString& path, QString* error = nullptr);

// The loudness in blocks of blockSeconds (root mean square).
std::vector<double> envelope(const Recording& r, double blockSeconds);

// Where sound starts after at least quietSeconds below threshold (RMS of
// 5 ms blocks), in seconds from the recording's start.
std::vector<double> soundOnsets(const Recording& r, double threshold, double quietSeconds);

// How well two envelopes of equal block length agree once the second is
// shifted by its best lag within maxLagBlocks: the correlation coefficient
// (1 is the same shape), and the lag found through bestLag.
double envelopeMatch(const std::vector<double>& reference, const std::vector<double>& other, int maxLagBlocks,
                     int* bestLag = nullptr);

} // namespace songrack
