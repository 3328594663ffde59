// Playing a list with the built program, the real stand-in player and a real
// window manager, driven by clicks on the window as a person makes them.
//
// The player's event log (CHARTPLAY_LOG, tools/chartplay/EventLog.h) is the
// record of what the program asked for: every quit and play command it
// started, which song each player showed and how each song ended. Nothing
// here measures time; the waits are bounded and allow for the end-of-song
// watch's fallback, which looks for the PLAY window every 2.5 seconds.

#include "support/RuntimeFolder.h"
#include "support/Monotonic.h"
#include "support/Desktop.h"
#include "support/PlayerLog.h"
#include "support/ListFixture.h"

#include "songlist/Cp932.h"
#include "songlist/SongListFile.h"
#include "songlist/SongRecord.h"
#include "ui/ControlTable.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRect>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <csignal>
#include <sys/stat.h>

namespace songrack {
namespace {

// The buttons of the compact window, in client pixels of the main window.
const QRect PreviousButton = controls::Previous.pixels();
const QRect PlayButton = controls::Play.pixels();
const QRect NextButton = controls::Next.pixels();
const QRect StopButton = controls::Stop.pixels();
const QRect LoopButton = controls::Loop.pixels();

constexpr int WatchMs = 2500;
// Longer than one rhythm of the watch: a wait of this length sees a tick.
constexpr int OneTickMs = WatchMs + 500;

const QString MainTitle = QStringLiteral("^Songrack$");

// ------------------------------------------------------------ the player log

using LogLine = PlayerEvent;

// One chartplay.exe process that the program started: a quit command or a
// play command, with what it logged.
struct PlayerRun {
    long pid = 0;
    bool play = false;
    QString chartPath; // the play command's last argument, as received
    QList<LogLine> lines;

    // The detail of the first line with this event, or a null string.
    QString detailOf(const QString& event) const
    {
        for (const LogLine& l : lines)
            if (l.event == event)
                return l.detail;
        return {};
    }
    bool has(const QString& event) const { return !detailOf(event).isNull(); }
    // How the song ended: "finished", "quit <pid>", "replaced <pid>" ...;
    // null while it plays.
    QString end() const { return detailOf(QStringLiteral("end")); }
    QString shownTitle() const { return detailOf(QStringLiteral("shown")); }
    // What a quit command found: quit-none, quit-ok, quit-ignored; empty
    // while it runs.
    QString quitResult() const
    {
        for (const LogLine& l : lines)
            if (l.event.startsWith(QLatin1String("quit-")) && l.event != QLatin1String("quit-request"))
                return l.event;
        return {};
    }
    bool done() const { return play ? !end().isNull() || has(QStringLiteral("error")) : !quitResult().isEmpty(); }
};

int pidMax()
{
    QFile f(QStringLiteral("/proc/sys/kernel/pid_max"));
    const int value = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toInt() : 0;
    return value > 0 ? value : 32768;
}

class PlayerLog {
public:
    static PlayerLog parse(const QString& text)
    {
        PlayerLog log;
        log.text_ = text;
        QMap<long, PlayerRun> byPid;
        long firstPid = 0;
        for (const LogLine& l : parsePlayerLog(text)) {
            if (firstPid == 0)
                firstPid = l.pid;
            PlayerRun& run = byPid[l.pid];
            if (run.lines.isEmpty()) {
                run.pid = l.pid;
                run.play = l.event == QLatin1String("play");
                if (run.play)
                    run.chartPath = l.detail;
            }
            run.lines << l;
        }
        // The program starts a quit and a play back to back and either may
        // log first, so the order of starts is the order of pids. Pids wrap
        // at pid_max; every process of one test is handed out within a few
        // thousand pids of the first one that logged.
        const long wrap = pidMax();
        const long base = firstPid - 1000;
        log.runs_ = byPid.values();
        std::stable_sort(log.runs_.begin(), log.runs_.end(), [&](const PlayerRun& a, const PlayerRun& b) {
            return ((a.pid - base) % wrap + wrap) % wrap < ((b.pid - base) % wrap + wrap) % wrap;
        });
        return log;
    }

    // The processes in the order the program started them.
    const QList<PlayerRun>& runs() const { return runs_; }
    QList<PlayerRun> plays() const
    {
        QList<PlayerRun> p;
        for (const PlayerRun& r : runs_)
            if (r.play)
                p << r;
        return p;
    }
    // "q p q p q": the kinds of the commands in the order they were started.
    QString kinds() const
    {
        QStringList k;
        for (const PlayerRun& r : runs_)
            k << (r.play ? QStringLiteral("p") : QStringLiteral("q"));
        return k.join(u' ');
    }
    bool allDone() const
    {
        return std::all_of(runs_.begin(), runs_.end(), [](const PlayerRun& r) { return r.done(); });
    }
    const QString& text() const { return text_; }

private:
    QList<PlayerRun> runs_;
    QString text_;
};

// The log with its text, for failure messages.
std::string shown(const PlayerLog& log) { return "\nplayer log:\n" + log.text().toStdString(); }

// ------------------------------------------------------------ processes

struct ChildProcess {
    long pid = 0;
    char state = '?';
    QString name;
};

// The processes whose parent is pid, from /proc (what `ps --ppid` shows).
QList<ChildProcess> childrenOf(qint64 parent)
{
    QList<ChildProcess> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool ok = false;
        const long pid = entry.toLong(&ok);
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray stat = f.readAll();
        // "pid (name) S ppid ...": the name may hold blanks and parentheses.
        const qsizetype open = stat.indexOf('(');
        const qsizetype close = stat.lastIndexOf(')');
        if (open < 0 || close < open)
            continue;
        const QList<QByteArray> rest = stat.mid(close + 2).split(' ');
        if (rest.size() < 2 || rest[1].toLongLong() != parent)
            continue;
        children << ChildProcess{pid, rest[0].isEmpty() ? '?' : rest[0][0],
                                 QString::fromLocal8Bit(stat.mid(open + 1, close - open - 1))};
    }
    return children;
}

std::string describe(const QList<ChildProcess>& children)
{
    std::string text;
    for (const ChildProcess& c : children)
        text += " " + std::to_string(c.pid) + " " + c.state + " " + c.name.toStdString() + ";";
    return text;
}

// The argument vector of a running process; empty once it has ended.
QStringList commandLineOf(long pid)
{
    QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = f.readAll();
    if (bytes.endsWith('\0'))
        bytes.chop(1);
    QStringList args;
    for (const QByteArray& a : bytes.split('\0'))
        args << QFile::decodeName(a);
    return bytes.isEmpty() ? QStringList() : args;
}

// Every top-level window whose title begins with "PLAY", of any process.
QList<quint64> playWindows()
{
    const ToolResult result = runTool(QStringLiteral("xdotool"), {QStringLiteral("search"), QStringLiteral("--name"),
                                                                  QStringLiteral("^PLAY")});
    QList<quint64> ids;
    for (const QByteArray& line : result.out.split('\n')) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

// ------------------------------------------------------------ lists

// A chart of whole seconds: measures at 240 BPM, Shift-JIS like the charts
// people have. The PLAY window is titled "PLAY <title>".
QString writeChart(const QString& path, const QString& title, int seconds)
{
    QString text = QStringLiteral("#TITLE %1\r\n#ARTIST テスト\r\n#BPM 240\r\n").arg(title);
    for (int m = 0; m < seconds; ++m)
        text += QStringLiteral("#%1011:01010101\r\n").arg(m, 3, 10, QLatin1Char('0'));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly)) << "cannot write " << path.toStdString();
    f.write(encodeCp932(text));
    return path;
}

struct ListedSong {
    QString title;     // the record's title field, filling spaces included
    QString chartPath; // the record's chart path without its filling spaces
};

// The songs of a list file as the program reads them.
QList<ListedSong> songsOf(const QString& listPath)
{
    QList<ListedSong> songs;
    SongListFile file;
    EXPECT_TRUE(file.open(listPath).isEmpty()) << listPath.toStdString();
    SongRecord record;
    for (int n = 1; file.read(n, &record); ++n)
        songs << ListedSong{record.title, trimTrailingSpaces(record.chartPath)};
    return songs;
}

QString shortList() { return QDir(binDir()).filePath(QStringLiteral("../demo/short.spq")); }

// ------------------------------------------------------------ fixture

class PlaybackE2eTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        // A session folder of its own: players of other tests (or of a
        // person's own session) never meet the players of this run.
        runtime_ = makeRuntimeFolder(app.workDir());
        app.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    }

    QString work(const QString& name) const { return QDir(app.workDir()).filePath(name); }

    // Starts the program on a list and waits until its window stands still
    // where the window manager put it, so a click lands where it is aimed.
    void startOn(RunningProgram& program, const QString& listPath)
    {
        ASSERT_TRUE(program.start({listPath}));
        window_ = program.waitForWindow(MainTitle);
        ASSERT_NE(window_, 0u) << "no main window; stderr: " << program.standardError().toStdString();
        desktop::frameExtents(window_);
        desktop::waitUntilStill(window_);
    }

    // A click in the middle of a button, on the main window brought to the
    // front first (a player's window may have opened over it).
    void press(const QRect& button)
    {
        desktop::activate(window_);
        desktop::click(window_, button.center().x(), button.center().y());
    }

    PlayerLog log() const { return PlayerLog::parse(app.playerLog()); }

    // Waits (bounded) until the player log satisfies done; returns the log
    // as last read.
    PlayerLog waitForLog(const std::function<bool(const PlayerLog&)>& done, int timeoutMs)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            PlayerLog now = log();
            if (done(now) || timer.elapsed() > timeoutMs || !app.running())
                return now;
            QThread::msleep(50);
        }
    }

    PlayerLog waitForRuns(int count, int timeoutMs)
    {
        return waitForLog([count](const PlayerLog& l) { return l.runs().size() >= count && l.allDone(); }, timeoutMs);
    }

    // The newest play command's window is up.
    PlayerLog waitForShown(int plays, int timeoutMs = 10000)
    {
        return waitForLog(
            [plays](const PlayerLog& l) {
                const QList<PlayerRun> p = l.plays();
                return p.size() >= plays && !p.last().shownTitle().isNull();
            },
            timeoutMs);
    }

    // Waits until the watch, ticking every 2.5 s from rhythmMs (monotonic
    // clock, ms), is a little past a tick and well before the next one.
    static void waitUntilEarlyInRhythm(double rhythmMs)
    {
        for (;;) {
            const double phase = std::fmod(monotonicMs() - rhythmMs, double(WatchMs));
            if (phase >= 300 && phase <= 1200)
                return;
            QThread::msleep(20);
        }
    }

    // The watch gets at least one tick; nothing new may be started meanwhile.
    void expectNothingStartedForATick(const PlayerLog& before)
    {
        QThread::msleep(OneTickMs);
        const PlayerLog after = log();
        EXPECT_EQ(after.runs().size(), before.runs().size())
            << "the program started players after it stopped" << shown(after);
    }

    void expectNoChildrenLeft()
    {
        QList<ChildProcess> children;
        QElapsedTimer timer;
        timer.start();
        do {
            children = childrenOf(app.pid());
            if (children.isEmpty())
                break;
            QThread::msleep(50);
        } while (timer.elapsed() < 5000);
        for (const ChildProcess& c : children)
            EXPECT_NE(c.state, 'Z') << "zombie child " << c.pid << " " << c.name.toStdString();
        EXPECT_TRUE(children.isEmpty()) << "children of songrack left:" << describe(children);
    }

    RunningProgram app;
    QString runtime_;
    quint64 window_ = 0;
};

// ------------------------------------------------------------ a whole list

struct WholeListCase {
    const char* name;
    int songs; // 0: the short list made at build time
};

void PrintTo(const WholeListCase& c, std::ostream* os) { *os << c.name; }

class PlaybackWholeListTest : public PlaybackE2eTest, public ::testing::WithParamInterface<WholeListCase> {
protected:
    // One-second charts of their own titles, one list record each; the file
    // names are Japanese, as the list's Shift-JIS paths often are.
    QString writeOneSecondList(int songs)
    {
        ListFixture list;
        for (int i = 1; i <= songs; ++i) {
            const QString chart = writeChart(work(QStringLiteral("一秒 %1.bms").arg(i)),
                                             QStringLiteral("一秒の曲 %1").arg(i), 1);
            list.add(FixtureRecord::song(QStringLiteral("連続 %1").arg(i), chart));
        }
        return list.writeTo(work(QStringLiteral("one-second.spq")));
    }
};

// Play with LOOP off: every song is played to its end and the next one starts
// once its window and its process are gone; past the last song Next wraps and
// Stop sends one more quit. Each launch is a quit followed by the play of
// that song, and the quit never cuts the song that follows it short.
TEST_P(PlaybackWholeListTest, PlaysEverySongToItsEndThenStops)
{
    const WholeListCase c = GetParam();
    const QString list = c.songs == 0 ? shortList() : writeOneSecondList(c.songs);
    const QList<ListedSong> songs = songsOf(list);
    ASSERT_FALSE(songs.isEmpty());
    ASSERT_NO_FATAL_FAILURE(startOn(app, list));

    press(LoopButton);
    press(PlayButton);

    // A launch at Play and after each song's end, then the Stop.
    const int commands = 2 * int(songs.size()) + 1;
    const PlayerLog played = waitForRuns(commands, (int(songs.size()) + 1) * WatchMs + 15000);
    ASSERT_TRUE(app.running()) << "stderr: " << app.standardError().toStdString();

    QStringList expectedKinds;
    for (int i = 0; i < songs.size(); ++i)
        expectedKinds << QStringLiteral("q p");
    expectedKinds << QStringLiteral("q");
    ASSERT_EQ(played.kinds(), expectedKinds.join(u' ')) << shown(played);

    const QList<PlayerRun> plays = played.plays();
    for (int i = 0; i < songs.size(); ++i) {
        SCOPED_TRACE("song " + std::to_string(i + 1));
        const PlayerRun& p = plays[i];
        // One argument, exactly the record's path: blanks, quotes and shell
        // characters included.
        EXPECT_EQ(p.chartPath, songs[i].chartPath);
        EXPECT_FALSE(p.shownTitle().isNull()) << "no PLAY window" << shown(played);
        EXPECT_EQ(p.end(), QStringLiteral("finished")) << "the song was cut short" << shown(played);
    }
    // No quit found a player of a song to end.
    for (const PlayerRun& r : played.runs())
        if (!r.play)
            EXPECT_NE(r.quitResult(), QStringLiteral("quit-ok")) << "pid " << r.pid << shown(played);

    // The compact window with its title bar took each title as its caption,
    // filling spaces included; the Stop at the end leaves the last one.
    EXPECT_EQ(desktop::windowName(window_), songs.last().title);

    expectNothingStartedForATick(played);
    expectNoChildrenLeft();
    EXPECT_TRUE(app.running());
}

INSTANTIATE_TEST_SUITE_P(Lists, PlaybackWholeListTest,
                         ::testing::Values(WholeListCase{"ShortListOfThree", 0}, WholeListCase{"SixInARow", 6}),
                         [](const ::testing::TestParamInfo<WholeListCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------ one argument

// The second song of the short list lives at a path with blanks, quotes, ';',
// '$(...)' and '&': the player is given it as its one last argument, as it
// stands, and plays it.
TEST_F(PlaybackE2eTest, AwkwardChartPathReachesThePlayerAsOneArgument)
{
    const QList<ListedSong> songs = songsOf(shortList());
    ASSERT_GE(songs.size(), 2);
    const QString odd = songs[1].chartPath;
    for (const char* piece : {" ", "'", "\"", ";", "$(", "&"})
        ASSERT_TRUE(odd.contains(QLatin1String(piece))) << odd.toStdString() << " lacks " << piece;
    ASSERT_TRUE(QFileInfo::exists(odd)) << odd.toStdString();
    ASSERT_NO_FATAL_FAILURE(startOn(app, shortList()));

    press(NextButton); // stopped: only moves to the second row
    press(PlayButton);

    // The argument vector is read while the player runs; the song lasts a
    // second after the player starts listening.
    QStringList arguments;
    const PlayerLog started = waitForLog(
        [&](const PlayerLog& l) {
            const QList<PlayerRun> p = l.plays();
            if (p.isEmpty())
                return false;
            if (arguments.isEmpty())
                arguments = commandLineOf(p.first().pid);
            return !p.first().shownTitle().isNull() || p.first().done();
        },
        10000);
    ASSERT_EQ(started.plays().size(), 1) << shown(started);
    const PlayerRun play = started.plays().first();
    EXPECT_EQ(play.chartPath, odd);
    EXPECT_EQ(play.detailOf(QStringLiteral("length")), QStringLiteral("1.000")) << "the chart was not read"
                                                                               << shown(started);
    EXPECT_TRUE(play.shownTitle().startsWith(QLatin1String("PLAY "))) << shown(started);
    if (!arguments.isEmpty()) {
        ASSERT_EQ(arguments.size(), 6) << arguments.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(arguments.mid(1, 4), (QStringList{"-p", "-s", "-a+", "-w+"}));
        EXPECT_EQ(arguments[5], odd);
    } else {
        ADD_FAILURE() << "the player ended before its command line could be read" << shown(started);
    }
    press(StopButton);
}

// ------------------------------------------------------------ moves

// Next and Previous while a song plays launch the other song at once (the
// playing song is ended by the launch, long before its end); Previous on the
// first row and Play start the song again; a PLAY window closed by hand ends
// the song and the watch goes on, past the last row to the first with LOOP
// on. Stop quits the player, its PLAY window goes and the watch stops; Stop
// while stopped still sends the quit, and the next Play starts the first row.
TEST_F(PlaybackE2eTest, NextPreviousAndStopWhilePlaying)
{
    ListFixture list;
    const QStringList titles{QStringLiteral("長い曲 A"), QStringLiteral("長い曲 B"), QStringLiteral("長い曲 C")};
    for (int i = 0; i < titles.size(); ++i)
        list.add(FixtureRecord::song(titles[i], writeChart(work(QStringLiteral("long %1.bms").arg(i + 1)), titles[i], 30)));
    ASSERT_NO_FATAL_FAILURE(startOn(app, list.writeTo(work(QStringLiteral("long.spq")))));

    // A launch by a button while the watch runs leaves the watch on its
    // rhythm, and between the end of the old PLAY window and the new one's
    // appearance a tick would find none and advance once more, as it is
    // meant to. So every move is made early in a rhythm, far from the next
    // tick; the rhythm is known from launches made at a tick or at Play,
    // whose quit command logs its start within milliseconds of it.
    struct Step {
        const char* name;
        const QRect* button; // null: close the PLAY window by hand
        int song;            // index of the song that plays afterwards
        bool setsRhythm;     // the launch happens at the watch's start or at a tick
    };
    const Step steps[] = {{"Play", &PlayButton, 0, true},
                          {"Next", &NextButton, 1, false},
                          {"Previous", &PreviousButton, 0, false},
                          {"Previous on the first row", &PreviousButton, 0, false},
                          {"Next", &NextButton, 1, false},
                          {"Next to the last row", &NextButton, 2, false},
                          {"PLAY window closed by hand on the last row", nullptr, 0, true},
                          {"Next", &NextButton, 1, false},
                          {"Play while playing", &PlayButton, 1, false}};
    int plays = 0;
    double rhythm = -1;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (rhythm >= 0)
            waitUntilEarlyInRhythm(rhythm);
        if (step.button) {
            press(*step.button);
        } else {
            // A person closes a window that has been up for a while: at least
            // one of the program's quick looks (every 100 ms) has seen it, so
            // the song counts as shown and its window's end ends it.
            QThread::msleep(300);
            const QList<quint64> windows = playWindows();
            ASSERT_EQ(windows.size(), 1);
            ASSERT_TRUE(runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"),
                                                           QString::number(windows.first())})
                            .ok());
        }
        ++plays;
        const PlayerLog now = waitForShown(plays);
        ASSERT_EQ(now.plays().size(), plays) << shown(now);
        EXPECT_EQ(now.plays().last().shownTitle(), QStringLiteral("PLAY ") + titles[step.song]) << shown(now);
        // The quit comes first, then the play of the new song.
        ASSERT_EQ(now.runs().size(), 2 * plays) << shown(now);
        EXPECT_TRUE(now.kinds().endsWith(QLatin1String("q p"))) << shown(now);
        if (!step.button)
            EXPECT_EQ(now.plays()[plays - 2].end(), QStringLiteral("closed")) << shown(now);
        if (step.setsRhythm)
            rhythm = now.runs()[2 * plays - 2].lines.first().ms;
    }

    press(StopButton);
    PlayerLog stopped = waitForRuns(2 * plays + 1, 10000);
    ASSERT_EQ(stopped.runs().size(), 2 * plays + 1) << shown(stopped);
    {
        const PlayerRun& quit = stopped.runs().last();
        EXPECT_FALSE(quit.play);
        EXPECT_EQ(quit.quitResult(), QStringLiteral("quit-ok")) << shown(stopped);
        EXPECT_EQ(stopped.plays().last().end(), QStringLiteral("quit %1").arg(quit.pid)) << shown(stopped);
    }
    // Every song was ended by the next launch, by hand or by the Stop, none
    // by its end.
    for (const PlayerRun& p : stopped.plays())
        EXPECT_NE(p.end(), QStringLiteral("finished")) << "pid " << p.pid << shown(stopped);

    QElapsedTimer timer;
    timer.start();
    while (!playWindows().isEmpty() && timer.elapsed() < 5000)
        QThread::msleep(50);
    EXPECT_TRUE(playWindows().isEmpty()) << "a PLAY window stayed after Stop";
    expectNothingStartedForATick(stopped);

    press(StopButton);
    stopped = waitForRuns(2 * plays + 2, 10000);
    ASSERT_EQ(stopped.runs().size(), 2 * plays + 2) << "Stop while stopped sends no quit" << shown(stopped);
    EXPECT_FALSE(stopped.runs().last().play);
    EXPECT_EQ(stopped.runs().last().quitResult(), QStringLiteral("quit-none")) << shown(stopped);

    // Stopped on the second row; Play starts the first.
    press(PlayButton);
    const PlayerLog again = waitForShown(plays + 1);
    ASSERT_EQ(again.plays().size(), plays + 1) << shown(again);
    EXPECT_EQ(again.plays().last().shownTitle(), QStringLiteral("PLAY ") + titles[0]) << shown(again);
    press(StopButton);
    const PlayerLog end = waitForRuns(2 * plays + 5, 10000);
    EXPECT_EQ(end.kinds().right(7), QStringLiteral("q q p q")) << shown(end);
    EXPECT_TRUE(end.allDone()) << shown(end);
    expectNoChildrenLeft();
}

// ------------------------------------------------------------ signals

struct SignalCase {
    const char* name;
    int number;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

class PlaybackSignalTest : public PlaybackE2eTest, public ::testing::WithParamInterface<SignalCase> {
protected:
    // A song that plays for longer than any test waits, with its window up.
    void startPlayingALongSong()
    {
        ListFixture list;
        const QString title = QStringLiteral("長い曲");
        list.add(FixtureRecord::song(title, writeChart(work(QStringLiteral("long.bms")), title, 30)));
        ASSERT_NO_FATAL_FAILURE(startOn(app, list.writeTo(work(QStringLiteral("long.spq")))));
        press(PlayButton);
        const PlayerLog playing = waitForShown(1);
        ASSERT_EQ(playing.plays().size(), 1) << shown(playing);
    }
};

// Ctrl+C, kill and a session's end leave no player behind: the program tells
// it to quit, as closing the window does, and ends with status 0.
TEST_P(PlaybackSignalTest, SignalQuitsThePlayerAndEndsWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(startPlayingALongSong());

    ASSERT_EQ(::kill(pid_t(app.pid()), GetParam().number), 0);
    ASSERT_TRUE(app.waitForExit(10000)) << "still running after " << GetParam().name;
    EXPECT_FALSE(app.crashed());
    EXPECT_EQ(app.exitCode(), 0) << "stderr: " << app.standardError().toStdString();

    // The program has ended: the player logs on its own time.
    PlayerLog ended;
    desktop::eventually([&] {
        ended = log();
        return ended.runs().size() >= 3 && ended.allDone();
    }, 10000);
    ASSERT_EQ(ended.kinds(), QStringLiteral("q p q")) << shown(ended);
    const PlayerRun& quit = ended.runs().last();
    EXPECT_EQ(quit.quitResult(), QStringLiteral("quit-ok")) << shown(ended);
    EXPECT_EQ(ended.plays().last().end(), QStringLiteral("quit %1").arg(quit.pid)) << shown(ended);
}

INSTANTIATE_TEST_SUITE_P(Signals, PlaybackSignalTest,
                         ::testing::Values(SignalCase{"SIGINT", SIGINT}, SignalCase{"SIGTERM", SIGTERM},
                                           SignalCase{"SIGHUP", SIGHUP}),
                         [](const ::testing::TestParamInfo<SignalCase>& info) { return std::string(info.param.name); });

// A second signal while the program is quitting ends it at once, with that
// signal, whatever the quitting is waiting for. Stopped, the program cannot
// handle the first before the second arrives: both are delivered together
// when it goes on, before its event loop runs again.
TEST_F(PlaybackE2eTest, SecondSignalWhileQuittingEndsTheProgramAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startOn(app, shortList()));
    const pid_t pid = pid_t(app.pid());
    ASSERT_EQ(::kill(pid, SIGSTOP), 0);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    ASSERT_EQ(::kill(pid, SIGINT), 0);
    ASSERT_EQ(::kill(pid, SIGCONT), 0);
    ASSERT_TRUE(app.waitForExit(10000)) << "still running after two signals";
    EXPECT_TRUE(app.crashed()) << "ended by the second signal, not by its own exit; status " << app.exitCode();
    // The first signal's quit never ran.
    QThread::msleep(500);
    EXPECT_FALSE(app.playerLog().contains(QStringLiteral("quit-request"))) << app.playerLog().toStdString();
}

// ------------------------------------------------------------ no player

// A program folder without the player: Play tells which program could not be
// started and why, in a box the person dismisses; play stops there (the watch
// does not race on through the list) and the program goes on.
TEST_F(PlaybackE2eTest, MissingPlayerIsReportedAndPlayStops)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("songrack"));
    ASSERT_TRUE(QFile::copy(QDir(binDir()).filePath(QStringLiteral("songrack")), copy));
    const QString player = folder.filePath(QStringLiteral("chartplay.exe"));
    ASSERT_FALSE(QFileInfo::exists(player));

    RunningProgram lonely(copy);
    lonely.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    ASSERT_NO_FATAL_FAILURE(startOn(lonely, shortList()));
    const quint64 main = window_;

    const auto waitForBox = [&] {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            for (const quint64 id : lonely.windows(QStringLiteral("."), true))
                if (id != main)
                    return id;
            if (timer.elapsed() > 10000 || !lonely.running())
                return quint64(0);
            QThread::msleep(50);
        }
    };
    const auto dismiss = [](quint64 box) { EXPECT_TRUE(desktop::dismissBox(box)) << "the box stayed after Return"; };

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("Play number " + std::to_string(round));
        press(PlayButton);
        const quint64 box = waitForBox();
        ASSERT_NE(box, 0u) << "no message box; stderr: " << lonely.standardError().toStdString();
        EXPECT_TRUE(desktop::property(box, QStringLiteral("_NET_WM_WINDOW_TYPE")).contains(QLatin1String("DIALOG")));
        const QString err = lonely.standardError();
        EXPECT_TRUE(err.contains(player)) << "the player is not named: " << err.toStdString();
        EXPECT_TRUE(err.contains(QLatin1String("No such file or directory"))) << err.toStdString();
        dismiss(box);

        // A tick of a watch left running would try the next song and fail again.
        QThread::msleep(OneTickMs);
        EXPECT_TRUE(lonely.running());
        QList<quint64> others = lonely.windows(QStringLiteral("."), true);
        others.removeAll(main);
        EXPECT_TRUE(others.isEmpty()) << "another box came without a press";
        const QString message = QStringLiteral("プレイヤー %1 を起動できません").arg(player);
        EXPECT_EQ(lonely.standardError().count(message), round) << lonely.standardError().toStdString();
    }

    // Closing the window still ends the program in order, though its quit
    // command cannot be started either.
    ASSERT_TRUE(runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(main)}).ok());
    ASSERT_TRUE(lonely.waitForExit(10000)) << "still running after its window was closed";
    EXPECT_FALSE(lonely.crashed());
    EXPECT_EQ(lonely.exitCode(), 0);
}

} // namespace
} // namespace songrack
