/*
 * Each case gets a PlayerSandbox: a temporary folder with a runtime folder, a log path and a small
 * chart, plus a copy of the environment that points the player at them. spawn starts the player
 * binary beside this executable with that environment, and waitForEvent polls the shared log for a
 * line naming that pid and event. The play case subtracts its own monotonicMs reading taken before
 * the spawn from the logged time, so it depends on both being on the same clock. Each iteration
 * then spawns a quit and reaps both children, so every play starts with no player running. The
 * parse case builds one large chart in memory and times only ChartFile::parse.
 */
#include "support/RuntimeFolder.h"
#include "support/Monotonic.h"
#include "chart/ChartFile.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <ctime>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

// The stand-in player as the front end sees it: how long from starting the
// play command until its PLAY window is on the screen (the player logs
// "shown" at the window's first expose), and what a quit costs when no
// player runs. Both need an X display ($DISPLAY).

namespace {

// Resolves /proc/self/exe to this benchmark binary and returns chartplay.exe in the same folder,
// whatever the working directory.
QString playerPath()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).dir().filePath(QStringLiteral("chartplay.exe"));
}

class PlayerSandbox {
public:
    PlayerSandbox()
    {
        runtime_ = songrack::makeRuntimeFolder(dir_.path());
        log_ = dir_.filePath(QStringLiteral("log"));
        // Drops the three variables set below from the inherited environment, so each appears once
        // and carries the sandbox's value.
        for (char** e = environ; *e; ++e) {
            const QByteArray entry(*e);
            if (!entry.startsWith("QT_QPA_PLATFORM=") && !entry.startsWith("XDG_RUNTIME_DIR=")
                && !entry.startsWith("CHARTPLAY_LOG="))
                env_.push_back(entry);
        }
        // xcb, so the player opens a real X window rather than the offscreen platform main() sets
        // for this process.
        env_.push_back("QT_QPA_PLATFORM=xcb");
        env_.push_back("XDG_RUNTIME_DIR=" + QFile::encodeName(runtime_));
        env_.push_back("CHARTPLAY_LOG=" + QFile::encodeName(log_));

        chart_ = dir_.filePath(QStringLiteral("bench.bms"));
        QFile f(chart_);
        if (f.open(QIODevice::WriteOnly)) {
            f.write("#TITLE bench\n#BPM 60\n#STAGEFILE none.png\n");
            // Eight measure lines numbered by rightJustified: m = 5 gives "#005".
            for (int m = 0; m < 8; ++m)
                f.write(QByteArray("#") + QByteArray::number(m).rightJustified(3, '0') + "11:0101010101010101\n");
        }
    }

    pid_t spawn(const std::vector<QByteArray>& arguments)
    {
        // argv[0] must be the full path, because posix_spawn, unlike posix_spawnp, does not search
        // PATH.
        std::vector<QByteArray> args{QFile::encodeName(playerPath())};
        args.insert(args.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv, envp;
        // The pointers borrow the buffers of args and env_, which outlive the posix_spawn call;
        // both arrays end with the null entry it requires.
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        for (QByteArray& e : env_)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        // -1 on failure, so callers can test for a positive pid.
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0)
            return -1;
        return pid;
    }

    // The log time of an event of pid, or a negative number after 10 s.
    double waitForEvent(pid_t pid, const QByteArray& event) const
    {
        // The needle is " <pid> <event>" with a leading space, so pid 2 cannot match inside a line
        // for pid 42. The time is the text before the first space: "1234.5 42 shown" gives 1234.5.
        const QByteArray needle = ' ' + QByteArray::number(pid) + ' ' + event;
        const double start = songrack::monotonicMs();
        while (songrack::monotonicMs() - start < 10000) {
            QFile f(log_);
            if (f.open(QIODevice::ReadOnly)) {
                for (const QByteArray& line : f.readAll().split('\n'))
                    if (line.contains(needle))
                        return line.left(line.indexOf(' ')).toDouble();
            }
            // The poll interval only delays noticing the event; the returned time comes from the
            // log line itself.
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return -1;
    }

    QString chart() const { return chart_; }

private:
    QTemporaryDir dir_;
    QString runtime_, log_, chart_;
    std::vector<QByteArray> env_;
};

void BM_ChartplayPlayToWindowShown(benchmark::State& state)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs an X display ($DISPLAY)");
        return;
    }
    PlayerSandbox sandbox;
    const QByteArray chart = QFile::encodeName(sandbox.chart());
    for (auto _ : state) {
        const double start = songrack::monotonicMs();
        const pid_t play = sandbox.spawn({"-p", "-s", "-a+", "-w+", chart});
        // A failed spawn is treated like a player that never logs "shown".
        const double shown = play > 0 ? sandbox.waitForEvent(play, "shown") : -1;
        if (shown < 0) {
            state.SkipWithError("the player did not show its window");
            if (play > 0)
                ::kill(play, SIGKILL), ::waitpid(play, nullptr, 0);
            return;
        }
        // Manual time in seconds: start 1000.0 ms and shown 1180.5 ms give 0.1805.
        state.SetIterationTime((shown - start) / 1000.0);
        // The quit ends the running player, and waiting on both reaps them before the next spawn.
        const pid_t quit = sandbox.spawn({"-q"});
        ::waitpid(quit, nullptr, 0);
        ::waitpid(play, nullptr, 0);
    }
}
BENCHMARK(BM_ChartplayPlayToWindowShown)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ChartplayQuitWithNoneRunning(benchmark::State& state)
{
    PlayerSandbox sandbox;
    for (auto _ : state) {
        const pid_t quit = sandbox.spawn({"-q"});
        ::waitpid(quit, nullptr, 0);
    }
}
BENCHMARK(BM_ChartplayQuitWithNoneRunning)->Unit(benchmark::kMillisecond);

// A large chart: 999 measures, 16 channels of 32 slots each.
void BM_ChartFileParseLarge(benchmark::State& state)
{
    QByteArray text = "#TITLE big\n#BPM 150\n";
    for (int m = 0; m < 999; ++m)
        for (const char* ch : {"11", "12", "13", "14", "15", "16", "18", "19", "21", "22", "23", "24", "25", "26", "01", "03"})
            text += "#" + QByteArray::number(m).rightJustified(3, '0') + ch + ":"
                + QByteArray("0100020003000400").repeated(4) + "\n";
    for (auto _ : state) {
        songrack::ChartFile chart;
        chart.parse(text);
        benchmark::DoNotOptimize(chart.lengthSeconds());
    }
    // The text is 15,984 lines of 72 bytes plus a 20-byte header, 1,150,868 bytes per iteration.
    state.SetBytesProcessed(state.iterations() * text.size());
}
BENCHMARK(BM_ChartFileParseLarge)->Unit(benchmark::kMillisecond);

} // namespace
