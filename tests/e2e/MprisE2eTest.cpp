// The built program driven through the desktop's media controls: playerctl on
// the session's bus, the stand-in player's event log telling what it played
// and who ended it.

#include "support/Desktop.h"
#include "support/PlayerLog.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>
#include <algorithm>
#include <optional>

namespace songrack {
namespace {

constexpr int WaitMs = 15000;
constexpr int PollMs = 50;

using LogLine = PlayerEvent;

QList<LogLine> parseLog(const QString& text) { return parsePlayerLog(text); }

class MprisE2eTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        // A base class that has already skipped leaves app unstarted, so nothing else may run
        // here.
        if (IsSkipped())
            return;
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "no session bus (DBUS_SESSION_BUS_ADDRESS unset): run through scripts/test.sh";
        if (QStandardPaths::findExecutable(QStringLiteral("playerctl")).isEmpty())
            GTEST_SKIP() << "playerctl is not installed";
    }

    // Two charts of a minute each, so a song is still playing whenever the
    // test looks.
    QString writeLongList()
    {
        const QDir dir(app.workDir());
        for (int n = 1; n <= 2; ++n) {
            // Each chart has 60 measures of four beats at 240 BPM, one second per measure, so it
            // lasts a minute.
            QByteArray chart = "#TITLE Long " + QByteArray::number(n) + "\r\n#BPM 240\r\n";
            for (int m = 0; m < 60; ++m)
                chart += QStringLiteral("#%1011:01010101\r\n").arg(m, 3, 10, QLatin1Char('0')).toLatin1();
            QFile f(dir.filePath(QStringLiteral("long%1.bms").arg(n)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(chart);
        }
        QFile description(dir.filePath(QStringLiteral("long.tsv")));
        EXPECT_TRUE(description.open(QIODevice::WriteOnly));
        // Tab-separated records whose first field is the title and third the artist, which the
        // test later reads back as "First Long" and "Tester One"; the last field names the chart
        // beside the description.
        description.write("First Long\tTest\tTester One\t3\t2\t240\t1\t0\t0\tlong1.bms\n"
                          "Second Long\tTest\tTester Two\t4\t2\t240\t1\t0\t0\tlong2.bms\n");
        description.close();
        const QString list = dir.filePath(QStringLiteral("long.spq"));
        const ToolResult made = runTool(QDir(binDir()).filePath(QStringLiteral("songrack-mklist")),
                                        { QStringLiteral("--force"), QStringLiteral("--from-description"),
                                          description.fileName(), QStringLiteral("-o"), list },
                                        20000);
        EXPECT_TRUE(made.ok()) << made.err.toStdString();
        return list;
    }

    ToolResult playerctl(const QStringList& arguments)
    {
        // "-p songrack" addresses only this player, whatever other media players the session
        // holds.
        return runTool(QStringLiteral("playerctl"), QStringList { QStringLiteral("-p"), QStringLiteral("songrack") } + arguments);
    }

    // Polls (bounded) until the answer is the expected one; returns the last answer.
    QString waitForAnswer(const QStringList& arguments, const QString& expected)
    {
        QElapsedTimer timer;
        timer.start();
        QString answer;
        do {
            answer = playerctl(arguments).text();
            if (answer == expected)
                break;
            QThread::msleep(PollMs);
        } while (timer.elapsed() < WaitMs);
        // On timeout the last answer is returned rather than a flag, so the caller's EXPECT_EQ
        // prints what the program actually said.
        return answer;
    }

    // Polls the player's log (bounded) for a line that satisfies match.
    template <typename Match>
    std::optional<LogLine> waitForLog(Match match)
    {
        QElapsedTimer timer;
        timer.start();
        do {
            // The whole log is parsed again on each poll, and the earliest matching line wins, so
            // a match for an older process satisfies a loose predicate.
            for (const LogLine& l : parseLog(app.playerLog()))
                if (match(l))
                    return l;
            QThread::msleep(PollMs);
        } while (timer.elapsed() < WaitMs);
        return std::nullopt;
    }

    // The program owns the plain name on the session bus (a fresh session
    // holds no other Songrack).
    long busNameOwnerPid()
    {
        const ToolResult r = runTool(
            QStringLiteral("dbus-send"),
            { QStringLiteral("--session"), QStringLiteral("--print-reply=literal"),
              QStringLiteral("--dest=org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
              QStringLiteral("org.freedesktop.DBus.GetConnectionUnixProcessID"),
              QStringLiteral("string:org.mpris.MediaPlayer2.songrack") });
        // The pid is the last blank-separated word of the literal reply; a failed call yields 0 so
        // the comparison with app.pid() fails visibly.
        return r.ok() ? r.text().section(u' ', -1).toLong() : 0;
    }

    RunningProgram app;
};

TEST_F(MprisE2eTest, PlayerctlPlaysNamesMovesOnAndStops)
{
    const QString list = writeLongList();
    const QString first = QDir(app.workDir()).filePath(QStringLiteral("long1.bms"));
    const QString second = QDir(app.workDir()).filePath(QStringLiteral("long2.bms"));
    ASSERT_TRUE(app.start({ list }));
    ASSERT_NE(app.waitForWindow(QStringLiteral("^Songrack$")), 0u) << app.standardError().toStdString();

    // Answering Stopped at all proves the program registered on the bus; up to about 300 polls of
    // 50 ms are allowed.
    ASSERT_EQ(waitForAnswer({ QStringLiteral("status") }, QStringLiteral("Stopped")), QStringLiteral("Stopped"))
        << "the program never answered on the bus; stderr: " << app.standardError().toStdString();
    // Checks that the name is owned by this process, not by another Songrack left on the bus.
    EXPECT_EQ(busNameOwnerPid(), app.pid());
    EXPECT_EQ(playerctl({ QStringLiteral("metadata"), QStringLiteral("title") }).text(), QStringLiteral("First Long"));
    EXPECT_EQ(playerctl({ QStringLiteral("loop") }).text(), QStringLiteral("Playlist"));
    EXPECT_EQ(playerctl({ QStringLiteral("shuffle") }).text(), QStringLiteral("Off"));

    // Play: the first song goes to the stand-in player.
    ASSERT_TRUE(playerctl({ QStringLiteral("play") }).ok());
    // The matching play line carries the player's pid, which ties the later "shown" and "end"
    // lines to this very song.
    const auto played = waitForLog([&](const LogLine& l) { return l.event == "play" && l.detail == first; });
    ASSERT_TRUE(played) << "log:\n" << app.playerLog().toStdString();
    ASSERT_TRUE(waitForLog([&](const LogLine& l) { return l.event == "shown" && l.pid == played->pid; }))
        << "log:\n" << app.playerLog().toStdString();
    EXPECT_EQ(playerctl({ QStringLiteral("status") }).text(), QStringLiteral("Playing"));
    EXPECT_EQ(playerctl({ QStringLiteral("metadata"), QStringLiteral("title") }).text(), QStringLiteral("First Long"));
    EXPECT_EQ(playerctl({ QStringLiteral("metadata"), QStringLiteral("artist") }).text(), QStringLiteral("Tester One"));
    // The URL is compared fully encoded, so any character that needs escaping in the work folder's
    // path must match byte for byte.
    EXPECT_EQ(playerctl({ QStringLiteral("metadata"), QStringLiteral("xesam:url") }).text(),
              QUrl::fromLocalFile(first).toString(QUrl::FullyEncoded));

    // Next: the second song replaces the first.
    ASSERT_TRUE(playerctl({ QStringLiteral("next") }).ok());
    const auto next = waitForLog([&](const LogLine& l) { return l.event == "play" && l.detail == second; });
    ASSERT_TRUE(next) << "log:\n" << app.playerLog().toStdString();
    // Only the first player's own "end" line counts, proving the Next launch ended it rather than
    // letting it run on.
    EXPECT_TRUE(waitForLog([&](const LogLine& l) { return l.pid == played->pid && l.event == "end"; }))
        << "the first song never ended; log:\n" << app.playerLog().toStdString();
    // The title is polled, not read once, because the play line can appear before the bus metadata
    // changes.
    EXPECT_EQ(waitForAnswer({ QStringLiteral("metadata"), QStringLiteral("title") }, QStringLiteral("Second Long")),
              QStringLiteral("Second Long"));
    EXPECT_EQ(playerctl({ QStringLiteral("status") }).text(), QStringLiteral("Playing"));

    // Stop: the quit command ends the second song.
    const auto quitRequests = [](const QList<LogLine>& log) {
        return std::count_if(log.cbegin(), log.cend(), [](const LogLine& l) { return l.event == "quit-request"; });
    };
    // Counting quit requests before Stop lets the later comparison prove that Stop sent a new one,
    // not that an earlier launch's quit is being counted.
    const auto quitsBefore = quitRequests(parseLog(app.playerLog()));
    ASSERT_TRUE(playerctl({ QStringLiteral("stop") }).ok());
    // The second player's end detail must begin with "quit", so a song that finished by itself
    // would not pass.
    const auto ended = waitForLog([&](const LogLine& l) { return l.pid == next->pid && l.event == "end" && l.detail.startsWith("quit"); });
    EXPECT_TRUE(ended) << "log:\n" << app.playerLog().toStdString();
    EXPECT_GT(quitRequests(parseLog(app.playerLog())), quitsBefore);
    EXPECT_EQ(waitForAnswer({ QStringLiteral("status") }, QStringLiteral("Stopped")), QStringLiteral("Stopped"));
    // After Stop, the current row goes back to the first song, while the program itself keeps
    // running.
    EXPECT_EQ(playerctl({ QStringLiteral("metadata"), QStringLiteral("title") }).text(), QStringLiteral("First Long"))
        << "Stop goes back to the first row";
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace songrack
