#include "support/RuntimeFolder.h"
#include "support/Monotonic.h"
#include "ui/ControlTable.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

// The built program as a person uses it, on a real display with a window
// manager (run inside scripts/desktop-session.sh): the time from a click on
// Play to the player's PLAY window on the screen, the processor time the
// program takes while a long song plays, and its resident memory with the
// demo list.
//
// The player's event log (CHARTPLAY_LOG) gives the moment its window was
// first exposed, on CLOCK_MONOTONIC, the clock read here.

namespace {

const QRect PlayButton = songrack::controls::Play.pixels();
const QRect StopButton = songrack::controls::Stop.pixels();

QString binDir()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

QByteArray runTool(const QString& program, const QStringList& arguments, bool* ok = nullptr)
{
    QProcess p;
    p.start(program, arguments);
    const bool done = p.waitForStarted(5000) && p.waitForFinished(10000);
    if (ok)
        *ok = done && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (ok && !*ok)
        std::fprintf(stderr, "%s: %s\n", qPrintable(program), p.readAllStandardError().constData());
    return p.readAllStandardOutput();
}

// One run of songrack on a list, in a private player session and log.
class ProgramRun {
public:
    explicit ProgramRun(const QString& listPath)
    {
        const QString runtime = songrack::makeRuntimeFolder(dir_.path());
        log_ = dir_.filePath(QStringLiteral("player.log"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("CHARTPLAY_LOG"), log_);
        env_ = env;
        program_.setProcessEnvironment(env);
        program_.setStandardOutputFile(QProcess::nullDevice());
        program_.setStandardErrorFile(QProcess::nullDevice());
        program_.start(QDir(binDir()).filePath(QStringLiteral("songrack")), {listPath});
        if (!program_.waitForStarted(10000)) {
            error_ = "songrack did not start";
            return;
        }
        QElapsedTimer timer;
        timer.start();
        while (window_.isEmpty() && timer.elapsed() < 10000) {
            const QByteArray out = runTool(QStringLiteral("xdotool"),
                                           {QStringLiteral("search"), QStringLiteral("--all"),
                                            QStringLiteral("--onlyvisible"), QStringLiteral("--pid"),
                                            QString::number(program_.processId()), QStringLiteral("--name"),
                                            QStringLiteral("^Songrack$")});
            window_ = QString::fromUtf8(out.split('\n').first().trimmed());
            if (window_.isEmpty())
                QThread::msleep(25);
        }
        if (window_.isEmpty()) {
            error_ = "no window titled Songrack";
            return;
        }
        // The window manager places the window after it is mapped.
        QThread::msleep(500);
    }

    ~ProgramRun()
    {
        program_.kill();
        program_.waitForFinished(5000);
        // Ends the player of this session, if one still plays.
        QProcess quit;
        quit.setProcessEnvironment(env_);
        quit.start(QDir(binDir()).filePath(QStringLiteral("chartplay.exe")), {QStringLiteral("-q")});
        quit.waitForFinished(5000);
    }

    const char* error() const { return error_; }
    qint64 pid() const { return program_.processId(); }
    QString workDir() const { return dir_.path(); }

    // Brings the window to the front (outside any measured span).
    void activate() const
    {
        runTool(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QStringLiteral("--sync"), window_});
    }

    // Clicks the middle of a button; returns the moment the click was sent.
    double click(const QRect& button) const
    {
        const QString info = QString::fromUtf8(runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), window_}));
        const auto field = [&](const char* name) {
            const auto m = QRegularExpression(QStringLiteral("%1:\\s*(-?\\d+)").arg(QLatin1String(name))).match(info);
            return m.hasMatch() ? m.captured(1).toInt() : 0;
        };
        const int x = field("Absolute upper-left X") + button.center().x();
        const int y = field("Absolute upper-left Y") + button.center().y();
        runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y),
                                            QStringLiteral("click"), QStringLiteral("--delay"), QStringLiteral("0"),
                                            QStringLiteral("1")});
        // xdotool sends the release as its last request before it ends (its
        // click otherwise waits 100 ms after the release before ending).
        return songrack::monotonicMs();
    }

    // Log times of every line of an event, in the order written.
    QList<double> eventTimes(const QByteArray& event) const
    {
        QList<double> times;
        QFile f(log_);
        if (!f.open(QIODevice::ReadOnly))
            return times;
        for (const QByteArray& line : f.readAll().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() >= 3 && parts[2] == event)
                times << parts[0].toDouble();
        }
        return times;
    }

    // Waits until the event has been logged count times; the time of the
    // last one, or a negative number after the timeout.
    double waitForEvent(const QByteArray& event, int count, int timeoutMs = 10000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            const QList<double> times = eventTimes(event);
            if (times.size() >= count)
                return times[count - 1];
            QThread::usleep(500);
        }
        return -1;
    }

private:
    QTemporaryDir dir_;
    QString log_;
    QProcessEnvironment env_;
    QProcess program_;
    QString window_;
    const char* error_ = nullptr;
};

// A list of one chart of the given length, plain ASCII.
QString writeLongList(const QString& folder, int seconds)
{
    const QString chart = QDir(folder).filePath(QStringLiteral("long.bms"));
    QByteArray text = "#TITLE long song\n#ARTIST bench\n#BPM 240\n";
    for (int m = 0; m < seconds; ++m)
        text += "#" + QByteArray::number(m).rightJustified(3, '0') + "11:0101010101010101\n";
    const QString description = QDir(folder).filePath(QStringLiteral("long.tsv"));
    for (const auto& [path, bytes] : {std::pair{chart, text},
                                      std::pair{description, QByteArray("long song\tbench\tbench\t1\t1\t240\t1\t0\t0\tlong.bms\n")}}) {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            return {};
    }
    const QString list = QDir(folder).filePath(QStringLiteral("long.spq"));
    bool ok = false;
    runTool(QDir(binDir()).filePath(QStringLiteral("songrack-mklist")),
            {QStringLiteral("--force"), QStringLiteral("--from-description"), description, QStringLiteral("-o"), list},
            &ok);
    return ok ? list : QString();
}

bool haveDisplay(benchmark::State& state)
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY"))
        return true;
    state.SkipWithError("needs an X display: run inside scripts/desktop-session.sh");
    return false;
}

// Click on Play to the PLAY window's first expose. Argument 0: from the
// stopped state (the quit finds no player); 1: while the song plays (Play
// restarts it: the quit ends the running player, the new one takes over).
void BM_PlayClickToPlayWindow(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const bool whilePlaying = state.range(0) == 1;
    QTemporaryDir folder;
    const QString list = writeLongList(folder.path(), 60);
    if (list.isEmpty()) {
        state.SkipWithError("songrack-mklist could not make the list");
        return;
    }
    ProgramRun run(list);
    if (run.error()) {
        state.SkipWithError(run.error());
        return;
    }
    int shownCount = 0;
    if (whilePlaying) {
        run.activate();
        run.click(PlayButton);
        if (run.waitForEvent("shown", ++shownCount) < 0) {
            state.SkipWithError("the first song never showed");
            return;
        }
    }
    std::vector<double> samples;
    for (auto _ : state) {
        run.activate();
        const double clicked = run.click(PlayButton);
        const double shown = run.waitForEvent("shown", ++shownCount);
        if (shown < 0) {
            state.SkipWithError("no PLAY window after the click");
            return;
        }
        state.SetIterationTime((shown - clicked) / 1000.0);
        samples.push_back(shown - clicked);
        if (!whilePlaying) {
            state.PauseTiming();
            run.activate();
            run.click(StopButton);
            run.waitForEvent("end", shownCount);
            state.ResumeTiming();
        }
    }
    std::sort(samples.begin(), samples.end());
    if (!samples.empty()) {
        state.counters["min_ms"] = samples.front();
        state.counters["median_ms"] = samples[samples.size() / 2];
        state.counters["max_ms"] = samples.back();
    }
}
BENCHMARK(BM_PlayClickToPlayWindow)
    ->ArgName("whilePlaying")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(15);

// utime + stime of a process in clock ticks (/proc/<pid>/stat fields 14, 15).
long long cpuTicks(qint64 pid)
{
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray stat = f.readAll();
    const QList<QByteArray> rest = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // rest[0] is field 3 (state): utime is field 14, stime field 15.
    if (rest.size() < 13)
        return -1;
    return rest[11].toLongLong() + rest[12].toLongLong();
}

// Time on a processor of every thread of a process, in nanoseconds
// (/proc/<pid>/task/*/schedstat, first field): finer than the clock ticks.
double cpuNs(qint64 pid)
{
    double total = 0;
    const QString tasks = QStringLiteral("/proc/%1/task").arg(pid);
    for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile f(tasks + u'/' + task + QStringLiteral("/schedstat"));
        if (f.open(QIODevice::ReadOnly))
            total += f.readAll().split(' ').first().toDouble();
    }
    return total;
}

// The player's pid: the process that logged the song's window.
qint64 playerPid(const ProgramRun& run)
{
    QFile f(QDir(run.workDir()).filePath(QStringLiteral("player.log")));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    qint64 pid = 0;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() >= 3 && parts[2] == "shown")
            pid = parts[1].toLongLong();
    }
    return pid;
}

// Processor time of songrack over a span while a 60-second song plays (the
// watch looks for the PLAY window every 2.5 s) and, for comparison, while
// it is stopped. Reported as per cent of one core; the player's own share
// beside it.
void BM_IdleCpuWhilePlaying(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const bool playing = state.range(0) == 1;
    const int spanMs = int(state.range(1));
    QTemporaryDir folder;
    const QString list = writeLongList(folder.path(), 60);
    ProgramRun run(list);
    if (list.isEmpty() || run.error()) {
        state.SkipWithError(run.error() ? run.error() : "no list");
        return;
    }
    if (playing) {
        run.activate();
        run.click(PlayButton);
        if (run.waitForEvent("shown", 1) < 0) {
            state.SkipWithError("the song never showed");
            return;
        }
        QThread::msleep(500); // past the player's start
    }
    const qint64 player = playing ? playerPid(run) : 0;
    const double ticksPerSecond = double(::sysconf(_SC_CLK_TCK));
    for (auto _ : state) {
        const long long before = cpuTicks(run.pid());
        const long long playerBefore = player ? cpuTicks(player) : 0;
        const double nsBefore = cpuNs(run.pid());
        const double start = songrack::monotonicMs();
        QThread::msleep(spanMs);
        const double seconds = (songrack::monotonicMs() - start) / 1000.0;
        const long long used = cpuTicks(run.pid()) - before;
        const double ns = cpuNs(run.pid()) - nsBefore;
        const long long playerUsed = player ? cpuTicks(player) - playerBefore : 0;
        state.SetIterationTime(seconds);
        state.counters["songrack_cpu_%"] = 100.0 * double(used) / ticksPerSecond / seconds;
        state.counters["songrack_ticks"] = double(used);
        state.counters["songrack_cpu_ms"] = ns / 1e6;
        state.counters["songrack_cpu_ppm"] = 1e6 * ns / 1e9 / seconds;
        if (player)
            state.counters["player_cpu_%"] = 100.0 * double(playerUsed) / ticksPerSecond / seconds;
    }
}
BENCHMARK(BM_IdleCpuWhilePlaying)
    ->ArgNames({"playing", "spanMs"})
    ->Args({1, 20000})
    ->Args({0, 10000})
    ->UseManualTime()
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

long long statusKb(qint64 pid, const QByteArray& field)
{
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field + ':'))
            return line.mid(field.size() + 1).trimmed().split(' ').first().toLongLong();
    return -1;
}

// Resident memory of songrack with the demo list (twelve songs) loaded and
// its window shown, and again after one song was started and stopped.
void BM_ResidentMemoryDemoList(benchmark::State& state)
{
    if (!haveDisplay(state))
        return;
    const QString list = QDir(binDir()).filePath(QStringLiteral("../demo/demo.spq"));
    ProgramRun run(list);
    if (run.error()) {
        state.SkipWithError(run.error());
        return;
    }
    for (auto _ : state) {
        QThread::msleep(500);
        state.counters["rss_kB"] = double(statusKb(run.pid(), "VmRSS"));
        state.counters["rss_anon_kB"] = double(statusKb(run.pid(), "RssAnon"));
        run.activate();
        run.click(PlayButton);
        run.waitForEvent("shown", 1);
        run.activate();
        run.click(StopButton);
        run.waitForEvent("end", 1);
        QThread::msleep(500);
        state.counters["rss_after_play_kB"] = double(statusKb(run.pid(), "VmRSS"));
        state.counters["peak_rss_kB"] = double(statusKb(run.pid(), "VmHWM"));
    }
}
BENCHMARK(BM_ResidentMemoryDemoList)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
