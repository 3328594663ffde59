// The stand-in player on a real display with a window manager: what the front
// end relies on (a "PLAY" window for the song's length, a quit that ends it),
// the back-to-back quit and play the front end sends, and bad starts.
//
// The player's event log (CHARTPLAY_LOG, format in tools/chartplay/EventLog.h)
// tells which process ended which song, without any timing in the tests.

#include "support/RuntimeFolder.h"
#include "support/Desktop.h"
#include "support/PlayerLog.h"

#include "songlist/Cp932.h"

#include <QColor>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace songrack {
namespace {

const QString Player = QStringLiteral("chartplay.exe");

using LogEvent = PlayerEvent;

QList<LogEvent> parseLog(const QString& text) { return parsePlayerLog(text); }

// A chart of the given length in whole measures at 240 BPM (one second
// each), Shift-JIS like the charts people have.
void writeChart(const QString& path, const QString& title, int seconds, const QString& extraHeaders = {})
{
    QString text = QStringLiteral("#TITLE %1\r\n#ARTIST テスト\r\n#BPM 240\r\n%2").arg(title, extraHeaders);
    for (int m = 0; m < seconds; ++m)
        text += QStringLiteral("#%1011:01010101\r\n#%1016:01000000\r\n").arg(m, 3, 10, QLatin1Char('0'));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(encodeCp932(text));
}

class ChartplayTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        // The first RunningProgram takes the shared desktop for this process;
        // its folder and environment serve every player of the test.
        anchor_ = std::make_unique<RunningProgram>(Player);
        runtime_ = makeRuntimeFolder(anchor_->workDir());
        anchor_->setEnv(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
    }

    void TearDown() override
    {
        for (const pid_t pid : spawned_)
            if (::waitpid(pid, nullptr, WNOHANG) == 0)
                ::kill(pid, SIGKILL);
        for (const pid_t pid : spawned_)
            ::waitpid(pid, nullptr, 0);
    }

    QString work(const QString& name) const { return QDir(anchor_->workDir()).filePath(name); }

    // A player run through the shared harness, in this test's session.
    std::unique_ptr<RunningProgram> player()
    {
        auto p = std::make_unique<RunningProgram>(Player);
        const QProcessEnvironment env = anchor_->environment();
        for (const QString& name : env.keys())
            p->setEnv(name, env.value(name));
        return p;
    }

    // Starts a player directly, for starts that must follow each other as
    // closely as the front end's do.
    pid_t spawn(const QStringList& arguments)
    {
        std::vector<QByteArray> args{QFile::encodeName(QDir(binDir()).filePath(Player))};
        for (const QString& a : arguments)
            args.push_back(QFile::encodeName(a));
        std::vector<char*> argv;
        for (QByteArray& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (envBytes_.empty()) {
            for (const QString& entry : anchor_->environment().toStringList())
                envBytes_.push_back(entry.toLocal8Bit());
        }
        std::vector<char*> envp;
        for (QByteArray& e : envBytes_)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), envp.data());
        EXPECT_EQ(rc, 0) << "cannot start the player";
        if (rc == 0)
            spawned_.push_back(pid);
        return pid;
    }

    // The exit status, or -1 when the process did not end normally in time.
    static int waitExit(pid_t pid, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        int status = 0;
        while (::waitpid(pid, &status, WNOHANG) == 0) {
            if (timer.elapsed() > timeoutMs)
                return -1;
            QThread::msleep(5);
        }
        if (WIFSIGNALED(status))
            ADD_FAILURE() << "process " << pid << " ended by signal " << WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    QList<LogEvent> events() const { return parseLog(anchor_->playerLog()); }

    // Waits (bounded) for an event of a process.
    bool waitForEvent(long pid, const QString& event, int timeoutMs = 10000) const
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            for (const LogEvent& e : events())
                if (e.pid == pid && e.event == event)
                    return true;
            QThread::msleep(10);
        }
        return false;
    }

    static std::optional<LogEvent> find(const QList<LogEvent>& log, long pid, const QString& event)
    {
        for (const LogEvent& e : log)
            if (e.pid == pid && e.event == event)
                return e;
        return std::nullopt;
    }

    // Every window titled "PLAY <title>" on the display, mapped or not, of
    // any process.
    static QList<quint64> playWindows(const QString& title)
    {
        QList<quint64> ids;
        const ToolResult r = runTool(QStringLiteral("xdotool"),
                                     {QStringLiteral("search"), QStringLiteral("--name"), QStringLiteral("^PLAY %1$").arg(title)});
        for (const QByteArray& line : r.out.split('\n'))
            if (const quint64 id = line.trimmed().toULongLong())
                ids << id;
        return ids;
    }

    static QString dump(const QList<LogEvent>& log)
    {
        QString text;
        for (const LogEvent& e : log)
            text += QStringLiteral("%1 %2 %3 %4\n").arg(e.ms, 0, 'f', 3).arg(e.pid).arg(e.event, e.detail);
        return text;
    }

    std::unique_ptr<RunningProgram> anchor_;
    QString runtime_;
    std::vector<pid_t> spawned_;
    std::vector<QByteArray> envBytes_;
};

TEST_F(ChartplayTest, QuitWithNoPlayerEndsAtOnceAndSucceeds)
{
    auto quit = player();
    ASSERT_TRUE(quit->start({QStringLiteral("-q")}));
    const qint64 pid = quit->pid();
    ASSERT_TRUE(quit->waitForExit(5000));
    EXPECT_EQ(quit->exitCode(), 0);
    EXPECT_EQ(quit->standardError(), QString());
    const QList<LogEvent> log = events();
    ASSERT_TRUE(find(log, pid, QStringLiteral("quit-none"))) << dump(log).toStdString();
}

TEST_F(ChartplayTest, BadStartsSayWhyOnOneLineAndShowNothing)
{
    QDir().mkpath(work(QStringLiteral("a folder.bms")));
    {
        QFile f(work(QStringLiteral("words.bms")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no chart in here\n");
    }
    writeChart(work(QStringLiteral("good.bms")), QStringLiteral("good"), 1);
    struct Case {
        const char* name;
        QStringList arguments;
        QString mentions; // what the one line must name
    };
    const QString missing = work(QStringLiteral("no such chart.bms"));
    const Case cases[] = {
        {"missing chart", {"-p", "-s", "-a+", "-w+", missing}, missing + QStringLiteral(": No such file or directory")},
        {"a folder", {"-p", "-s", "-a+", "-w+", work(QStringLiteral("a folder.bms"))}, QStringLiteral("Is a directory")},
        {"not a chart", {"-p", "-s", "-a-", "-w-", work(QStringLiteral("words.bms"))}, QStringLiteral("holds no chart lines")},
        {"no arguments", {}, QStringLiteral("no command")},
        {"no chart path", {"-p", "-s", "-a+", "-w+"}, QStringLiteral("no chart path")},
        {"unknown option", {"-p", "-x", work(QStringLiteral("good.bms"))}, QStringLiteral("unknown option \"-x\"")},
        {"neither play nor quit", {"-s", "-a+", "-w+", work(QStringLiteral("good.bms"))}, QStringLiteral("neither -p nor -q")},
        {"quit with more", {"-q", "extra"}, QStringLiteral("unknown option \"-q\"")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto p = player();
        ASSERT_TRUE(p->start(c.arguments));
        const qint64 pid = p->pid();
        ASSERT_TRUE(p->waitForExit(5000));
        EXPECT_NE(p->exitCode(), 0);
        const QString err = p->standardError();
        EXPECT_EQ(err.count(u'\n'), 1) << err.toStdString();
        EXPECT_TRUE(err.startsWith(QStringLiteral("chartplay.exe: "))) << err.toStdString();
        EXPECT_TRUE(err.contains(c.mentions)) << err.toStdString();
        EXPECT_FALSE(find(events(), pid, QStringLiteral("shown")));
    }
}

// The chart path reaches the player as one argument, whatever it holds.
TEST_F(ChartplayTest, PlaysTheWholeSongInAPlayWindowThenEnds)
{
    const QString path = work(QStringLiteral(" it's \"odd\" ; $(touch pwned) & `x`.bms"));
    const QString title = QStringLiteral("  短い曲 ; $(記号)");
    writeChart(path, title, 2);
    auto p = player();
    ASSERT_TRUE(p->start({QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a+"), QStringLiteral("-w+"), path}));
    const qint64 pid = p->pid();
    const quint64 window = p->waitForWindow(QStringLiteral("^PLAY"));
    ASSERT_NE(window, 0u) << p->standardError().toStdString();
    EXPECT_EQ(desktop::windowName(window), QStringLiteral("PLAY ") + title);

    ASSERT_TRUE(p->waitForExit(10000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(work(QStringLiteral("pwned"))));
    const QList<LogEvent> log = events();
    const auto play = find(log, pid, QStringLiteral("play"));
    const auto shown = find(log, pid, QStringLiteral("shown"));
    const auto end = find(log, pid, QStringLiteral("end"));
    ASSERT_TRUE(play && shown && end) << dump(log).toStdString();
    EXPECT_EQ(play->detail, path);
    EXPECT_EQ(shown->detail, QStringLiteral("PLAY ") + title);
    EXPECT_EQ(find(log, pid, QStringLiteral("length"))->detail, QStringLiteral("2.000"));
    EXPECT_EQ(end->detail, QStringLiteral("finished"));
    EXPECT_LT(play->ms, shown->ms);
    EXPECT_LT(shown->ms, end->ms);
}

// The picture option shows the stage picture, the score option the lanes
// with their red judge line: look at the window as a person would.
TEST_F(ChartplayTest, PictureAndScoreOptionsShowOrHideTheirPanels)
{
    QImage stage(64, 48, QImage::Format_RGB32);
    const QColor green(0, 200, 0);
    stage.fill(green);
    ASSERT_TRUE(stage.save(work(QStringLiteral("stage.png"))));
    const QString chart = work(QStringLiteral("panels.bms"));
    writeChart(chart, QStringLiteral("panels"), 8, QStringLiteral("#STAGEFILE stage.png\r\n"));
    const QColor judgeLine(220, 60, 60);

    using desktop::countColour;

    for (const bool picture : {true, false}) {
        for (const bool score : {true, false}) {
            SCOPED_TRACE(QStringLiteral("picture %1, score %2").arg(picture).arg(score).toStdString());
            auto p = player();
            ASSERT_TRUE(p->start({QStringLiteral("-p"), QStringLiteral("-s"), picture ? QStringLiteral("-a+") : QStringLiteral("-a-"),
                                  score ? QStringLiteral("-w+") : QStringLiteral("-w-"), chart}));
            const quint64 window = p->waitForWindow(QStringLiteral("^PLAY"));
            ASSERT_NE(window, 0u);
            // The picture is read once the window is up: look until what
            // should be there is, then check what should not be.
            QImage shot;
            QElapsedTimer timer;
            timer.start();
            for (;;) {
                QThread::msleep(picture || score ? 100 : 500);
                ASSERT_TRUE(desktop::screenshotOuter(window, work(QStringLiteral("shot.png"))));
                shot.load(work(QStringLiteral("shot.png")));
                const bool asExpected = (countColour(shot, green) > 0) == picture && (countColour(shot, judgeLine) > 0) == score;
                if (asExpected || timer.elapsed() > 4000)
                    break;
            }
            EXPECT_EQ(countColour(shot, green) > 0, picture);
            EXPECT_EQ(countColour(shot, judgeLine) > 0, score);

            auto quit = player();
            ASSERT_TRUE(quit->start({QStringLiteral("-q")}));
            ASSERT_TRUE(quit->waitForExit(5000));
            ASSERT_TRUE(p->waitForExit(5000));
        }
    }
}

TEST_F(ChartplayTest, QuitEndsTheRunningPlayerAndItsWindow)
{
    const QString title = QStringLiteral("quit%1").arg(QRandomGenerator::global()->generate());
    writeChart(work(QStringLiteral("long.bms")), title, 8);
    auto p = player();
    ASSERT_TRUE(p->start({QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a+"), QStringLiteral("-w+"),
                          work(QStringLiteral("long.bms"))}));
    const qint64 pid = p->pid();
    ASSERT_NE(p->waitForWindow(QStringLiteral("^PLAY")), 0u);

    auto quit = player();
    ASSERT_TRUE(quit->start({QStringLiteral("-q")}));
    const qint64 quitPid = quit->pid();
    ASSERT_TRUE(quit->waitForExit(5000));
    EXPECT_EQ(quit->exitCode(), 0);
    // Once the quit command has returned, the window is gone, hidden or not.
    EXPECT_TRUE(playWindows(title).isEmpty());
    ASSERT_TRUE(p->waitForExit(5000));
    EXPECT_EQ(p->exitCode(), 0);

    const QList<LogEvent> log = events();
    const auto end = find(log, pid, QStringLiteral("end"));
    ASSERT_TRUE(end) << dump(log).toStdString();
    EXPECT_EQ(end->detail, QStringLiteral("quit %1").arg(quitPid));
    EXPECT_TRUE(find(log, quitPid, QStringLiteral("quit-ok")));
}

TEST_F(ChartplayTest, ClosingTheWindowEndsTheSongEarly)
{
    writeChart(work(QStringLiteral("long.bms")), QStringLiteral("long"), 8);
    auto p = player();
    ASSERT_TRUE(p->start({QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a-"), QStringLiteral("-w-"),
                          work(QStringLiteral("long.bms"))}));
    const qint64 pid = p->pid();
    const quint64 window = p->waitForWindow(QStringLiteral("^PLAY"));
    ASSERT_NE(window, 0u);
    // The window manager's close, as the title bar's close button sends it.
    ASSERT_TRUE(runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(window)}).ok());
    ASSERT_TRUE(p->waitForExit(5000));
    EXPECT_EQ(p->exitCode(), 0);
    const auto end = find(events(), pid, QStringLiteral("end"));
    ASSERT_TRUE(end) << dump(events()).toStdString();
    EXPECT_EQ(end->detail, QStringLiteral("closed"));
}

// The front end starts the quit command and the next play command back to
// back, and either may run first: the quit must end the song before, never
// the one it precedes.
TEST_F(ChartplayTest, QuitStartedJustBeforePlayNeverCutsTheNewSong)
{
    writeChart(work(QStringLiteral("three.bms")), QStringLiteral("three"), 3);
    writeChart(work(QStringLiteral("one.bms")), QStringLiteral("one"), 1);
    constexpr int Rounds = 12;
    std::vector<pid_t> quits, plays;
    for (int round = 0; round < Rounds; ++round) {
        const QString chart = work(round + 1 == Rounds ? QStringLiteral("one.bms") : QStringLiteral("three.bms"));
        quits.push_back(spawn({QStringLiteral("-q")}));
        plays.push_back(spawn({QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a+"), QStringLiteral("-w+"), chart}));
        ASSERT_TRUE(waitForEvent(plays.back(), QStringLiteral("shown"))) << dump(events()).toStdString();
        // Let the next pair come at a different moment of the song each time.
        QThread::msleep(QRandomGenerator::global()->bounded(150));
    }
    for (const pid_t pid : plays)
        EXPECT_EQ(waitExit(pid), 0);
    for (const pid_t pid : quits)
        EXPECT_EQ(waitExit(pid), 0);

    const QList<LogEvent> log = events();
    SCOPED_TRACE(dump(log).toStdString());
    for (int round = 0; round < Rounds; ++round) {
        const auto end = find(log, plays[round], QStringLiteral("end"));
        ASSERT_TRUE(end) << "round " << round;
        if (round + 1 == Rounds) {
            EXPECT_EQ(end->detail, QStringLiteral("finished"));
            continue;
        }
        // Ended by the next round's quit or play, never by its own quit.
        const QStringList byNext{QStringLiteral("quit %1").arg(quits[round + 1]),
                                 QStringLiteral("replaced %1").arg(plays[round + 1])};
        EXPECT_TRUE(byNext.contains(end->detail)) << "round " << round << ": " << end->detail.toStdString();
    }
}

// Play and then, at once, quit (a Stop right after Play): the quit came
// after the player started, so the song ends, even when the quit runs
// before the player could listen for it.
TEST_F(ChartplayTest, QuitStartedJustAfterPlayEndsThatSong)
{
    writeChart(work(QStringLiteral("three.bms")), QStringLiteral("three"), 3);
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        const pid_t play = spawn({QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a+"), QStringLiteral("-w+"),
                                  work(QStringLiteral("three.bms"))});
        const pid_t quit = spawn({QStringLiteral("-q")});
        EXPECT_EQ(waitExit(quit), 0);
        EXPECT_EQ(waitExit(play), 0);
        const QList<LogEvent> log = events();
        const auto end = find(log, play, QStringLiteral("end"));
        ASSERT_TRUE(end) << dump(log).toStdString();
        EXPECT_EQ(end->detail, QStringLiteral("quit %1").arg(quit)) << dump(log).toStdString();
    }
}

} // namespace
} // namespace songrack
