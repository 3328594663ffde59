// The bundled player's sound through the test desktop's sound server: what
// the server's monitor records holds each keysound at its time in the chart,
// and the status line's count and standard error name the sound left out.

#include "support/Desktop.h"
#include "support/PlayerLog.h"
#include "support/RuntimeFolder.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <sndfile.h>

#include <cmath>
#include <numbers>

namespace songrack {
namespace {

constexpr int Rate = 44100;

void writeTone(const QString& path, double frequency)
{
    SF_INFO info{};
    info.samplerate = Rate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(f, nullptr);
    std::vector<float> samples(size_t(0.2 * Rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.5f * float(std::sin(2 * std::numbers::pi * frequency * double(i) / Rate));
    sf_writef_float(f, samples.data(), sf_count_t(samples.size()));
    sf_close(f);
}

double level(const std::vector<float>& mono, size_t first, size_t n, double frequency)
{
    const double k = 2 * std::cos(2 * std::numbers::pi * frequency / Rate);
    double s1 = 0, s2 = 0;
    for (size_t i = first; i < first + n && i < mono.size(); ++i) {
        const double s = mono[i] + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    return 2 * std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - k * s1 * s2)) / double(n);
}

// Where a tone of the frequency first sounds in the recording, in seconds; -1 if never.
double onsetOf(const std::vector<float>& mono, double frequency)
{
    const size_t step = Rate / 200, window = Rate / 50;
    for (size_t at = 0; at + window < mono.size(); at += step)
        if (level(mono, at, window, frequency) > 0.05)
            return double(at) / Rate;
    return -1;
}

class ChartplaySound : public DesktopTest {};

TEST_F(ChartplaySound, TheServerHearsEachKeysoundAtItsTime)
{
    const QString parec = QStandardPaths::findExecutable(QStringLiteral("parec"));
    if (parec.isEmpty() || qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        GTEST_SKIP() << "needs the test desktop's sound server (scripts/desktop-session.sh) and parec";

    RunningProgram player(QStringLiteral("chartplay.exe"));
    player.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), makeRuntimeFolder(player.workDir()));
    const QDir dir(player.workDir());
    writeTone(dir.filePath(QStringLiteral("a.wav")), 440);
    writeTone(dir.filePath(QStringLiteral("b.wav")), 880);
    writeTone(dir.filePath(QStringLiteral("c.wav")), 660);
    QFile chart(dir.filePath(QStringLiteral("song.bms")));
    ASSERT_TRUE(chart.open(QIODevice::WriteOnly));
    // One second a measure: 440 Hz at 1 s, 880 Hz at 1.5 s, 660 Hz at 2 s,
    // and a sound whose file is not there at 2.5 s.
    chart.write("#TITLE Tones\n#BPM 240\n#WAV01 a.wav\n#WAV02 b.wav\n#WAV03 c.wav\n#WAV04 gone.wav\n"
                "#00101:0102\n#00201:0304\n");
    chart.close();

    QProcess recorder;
    const QString recording = dir.filePath(QStringLiteral("monitor.raw"));
    recorder.setStandardOutputFile(recording);
    recorder.start(parec, {QStringLiteral("-d"), QStringLiteral("@DEFAULT_MONITOR@"), QStringLiteral("--format=float32le"),
                           QStringLiteral("--rate=44100"), QStringLiteral("--channels=1"), QStringLiteral("--latency-msec=20")});
    ASSERT_TRUE(recorder.waitForStarted());
    QThread::msleep(300);

    ASSERT_TRUE(player.start({QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a-"), QStringLiteral("-w-"),
                              chart.fileName()}));
    ASSERT_TRUE(player.waitForWindow(QStringLiteral("^PLAY Tones$")));
    // The song's own three seconds, and the test server's slow first take of
    // a new stream (up to two seconds).
    ASSERT_TRUE(player.waitForExit(15000));
    QThread::msleep(300);
    recorder.terminate();
    recorder.waitForFinished();

    QFile raw(recording);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    std::vector<float> mono(size_t(bytes.size()) / sizeof(float));
    std::memcpy(mono.data(), bytes.constData(), mono.size() * sizeof(float));

    const double a = onsetOf(mono, 440), b = onsetOf(mono, 880), c = onsetOf(mono, 660);
    ASSERT_GE(a, 0) << "440 Hz never sounded";
    EXPECT_NEAR(b - a, 0.5, 0.03);
    EXPECT_NEAR(c - a, 1.0, 0.03);

    bool firstSound = false, finished = false;
    for (const PlayerEvent& e : parsePlayerLog(player.playerLog())) {
        firstSound = firstSound || e.event == u"first-sound";
        finished = finished || (e.event == u"end" && e.detail == u"finished");
    }
    EXPECT_TRUE(firstSound);
    EXPECT_TRUE(finished);
    EXPECT_TRUE(player.standardError().contains(QStringLiteral("gone.wav"))) << player.standardError().toStdString();
}

} // namespace
} // namespace songrack
