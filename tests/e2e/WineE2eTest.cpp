// The Windows stand-in player (tools/winplay) under real Wine, started by the
// real launcher on a real display with a window manager: Windows players and
// the user's own player, as a Linux desktop runs them.
//
// All cases share one Wine prefix made for this run (WinePrefix); the
// figures printed (prefix creation, start to PLAY window with the wineserver
// down and up) are for bench/README.md and are never asserted.

#include "support/Desktop.h"
#include "support/PlayerLog.h"
#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"
#include "support/WinePrefix.h"

#include "platform/PosixProcessLauncher.h"
#include "platform/WineSupport.h"
#include "platform/XcbWindowLister.h"
#include "playback/PlayerCommand.h"
#include "playback/PlayerLocation.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <iostream>
#include <memory>

namespace songrack {
namespace {

// Wine's path for a Unix path: Z: is the root of the Unix file system.
QString driveZ(const QString& unixPath)
{
    QString path = unixPath;
    path.replace(u'/', u'\\');
    return QStringLiteral("Z:") + path;
}

QString bracketed(const QStringList& arguments)
{
    QStringList parts;
    for (const QString& a : arguments)
        parts << u'[' + a + u']';
    return parts.join(u' ');
}

bool hasPlayWindow(const QStringList& titles)
{
    return std::any_of(titles.begin(), titles.end(), [](const QString& t) { return t.startsWith(u"PLAY "); });
}

const auto* const releasePrefix = ::testing::AddGlobalTestEnvironment(new WinePrefixRelease);

class WineE2eTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString unavailable = WinePrefix::unavailableReason();
        if (!unavailable.isEmpty())
            GTEST_SKIP() << unavailable.toStdString();
        // Takes the shared desktop for this process, like every end-to-end test.
        RunningProgram desktopTaken(QStringLiteral("chartplay.exe"));
        const bool made = !prefixReported_;
        prefix_ = &WinePrefix::shared();
        ASSERT_EQ(prefix_->error(), QString());
        if (made) {
            prefixReported_ = true;
            std::cout << "figure: a new Wine prefix took " << prefix_->creationMs() << " ms to make" << std::endl;
        }
        ASSERT_TRUE(work_.isValid());
        logPath_ = work_.filePath(QStringLiteral("player.log"));
        log_ = std::make_unique<ScopedEnv>("CHARTPLAY_LOG", QFile::encodeName(logPath_).constData());
        seconds_ = std::make_unique<ScopedEnv>("CHARTPLAY_SECONDS", "60");
        noPlayer_ = std::make_unique<ScopedEnv>("SONGRACK_PLAYER", nullptr);
    }

    void TearDown() override
    {
        // Nothing of one case may still play in the next.
        if (prefix_ && hasPlayWindow(lister_.topLevelTitles())) {
            launcher_.start(WinePrefix::windowsPlayer(), {QStringLiteral("-q")}, ShowMinimized);
            desktop::eventually([&] { return !hasPlayWindow(lister_.topLevelTitles()); }, 30000);
        }
    }

    QString work(const QString& name) const { return work_.filePath(name); }

    QList<PlayerEvent> events() const
    {
        QFile file(logPath_);
        return file.open(QIODevice::ReadOnly) ? parsePlayerLog(QString::fromUtf8(file.readAll())) : QList<PlayerEvent>();
    }

    QStringList details(const QString& event) const
    {
        QStringList found;
        for (const PlayerEvent& e : events())
            if (e.event == event)
                found << unescapePlayerDetail(e.detail);
        return found;
    }

    // Milliseconds until a window of this title is there; -1 when it never
    // comes (a first start in a new prefix can take many seconds).
    qint64 waitForTitle(const QString& title, int timeoutMs = 90000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (lister_.topLevelTitles().contains(title))
                return timer.elapsed();
            QTest::qWait(5);
        }
        return -1;
    }

    // Tells the player to quit as the front end does, and waits, as it will,
    // for that command to end.
    void quitPlayer(const QString& program)
    {
        ASSERT_EQ(launcher_.start(program, {QStringLiteral("-q")}, ShowMinimized), QString());
        bool ended = false;
        launcher_.afterLastStartEnds(30000, [&] { ended = true; });
        ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 40000));
        EXPECT_TRUE(desktop::eventually([&] { return !hasPlayWindow(lister_.topLevelTitles()); }, 10000))
            << "the PLAY window stayed after the quit";
    }

    static inline bool prefixReported_ = false;
    WinePrefix* prefix_ = nullptr;
    QTemporaryDir work_;
    QString logPath_;
    std::unique_ptr<ScopedEnv> log_, seconds_, noPlayer_;
    PosixProcessLauncher launcher_;
    XcbWindowLister lister_;
};

// First, while the prefix's wineserver has just gone: the cold starts.
TEST_F(WineE2eTest, StartsToThePlayWindowColdAndWarm)
{
    ScopedEnv shortSong("CHARTPLAY_SECONDS", "0.3");
    const QString chart = work(QStringLiteral("short.bms"));
    QFile(chart).open(QIODevice::WriteOnly);
    QList<qint64> cold, warm;
    for (int round = 0; round < 3; ++round) {
        ASSERT_TRUE(prefix_->waitUntilIdle());
        for (QList<qint64>* figures : {&cold, &warm}) {
            ASSERT_EQ(launcher_.start(WinePrefix::windowsPlayer(),
                                      {QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a+"),
                                       QStringLiteral("-w+"), chart},
                                      ShowNormal),
                      QString());
            const qint64 ms = waitForTitle(QStringLiteral("PLAY short.bms"));
            ASSERT_GE(ms, 0) << "no PLAY window";
            *figures << ms;
            ASSERT_TRUE(desktop::eventually([&] { return !hasPlayWindow(lister_.topLevelTitles()); }, 20000));
            // The next start waits for this player to be gone: on a busy
            // machine a window can drop out of one listing while its player
            // still runs, and two players at once would share one song's log.
            bool ended = false;
            launcher_.afterLastStartEnds(30000, [&] { ended = true; });
            ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }, 40000));
        }
    }
    const auto line = [](const QList<qint64>& figures) {
        QStringList text;
        for (qint64 ms : figures)
            text << QString::number(ms);
        return text.join(QStringLiteral(", ")).toStdString();
    };
    std::cout << "figure: start to PLAY window, wineserver down (ms): " << line(cold) << std::endl;
    std::cout << "figure: start to PLAY window, wineserver up (ms): " << line(warm) << std::endl;
    EXPECT_EQ(details(QStringLiteral("end")).count(QStringLiteral("finished")), 6);
}

struct PathCase {
    const char* name;
    const char* folder;
    const char* file;
    bool drivePath; // the chart named as Z:\... rather than as a Unix path
};

class WineE2eTestPaths : public WineE2eTest, public ::testing::WithParamInterface<PathCase> {};

// Every argument reaches the Windows program as one argument, untouched, and
// the chart it names opens; the quit then closes the song.
TEST_P(WineE2eTestPaths, ArgumentsArriveWholeAndTheChartOpens)
{
    const PathCase& c = GetParam();
    const QString folder = work(QString::fromUtf8(c.folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString unixPath = QDir(folder).filePath(QString::fromUtf8(c.file));
    QFile chart(unixPath);
    ASSERT_TRUE(chart.open(QIODevice::WriteOnly));
    chart.write("#TITLE test\r\n");
    chart.close();
    const QString chartArgument = c.drivePath ? driveZ(unixPath) : unixPath;

    const QStringList arguments{QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a-"),
                                QStringLiteral("say \"hi\" `id` $(id); 'x' \\\"q\\\" 曲"), QStringLiteral("-w+"),
                                chartArgument};
    ASSERT_EQ(launcher_.start(WinePrefix::windowsPlayer(), arguments, ShowNormal), QString());
    ASSERT_GE(waitForTitle(QStringLiteral("PLAY ") + QString::fromUtf8(c.file)), 0)
        << "titles: " << lister_.topLevelTitles().join(QStringLiteral(" | ")).toStdString();

    EXPECT_EQ(details(QStringLiteral("args")), QStringList{bracketed(arguments)});
    EXPECT_EQ(details(QStringLiteral("opened")), QStringList{chartArgument});
    EXPECT_EQ(details(QStringLiteral("missing")), QStringList());

    quitPlayer(WinePrefix::windowsPlayer());
    EXPECT_EQ(details(QStringLiteral("end")), QStringList{QStringLiteral("closed")});
    EXPECT_EQ(details(QStringLiteral("quit-ok")), QStringList{QStringLiteral("1")});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WineE2eTestPaths,
    ::testing::Values(PathCase{"UnixPath", "譜面 'フォルダ'; $(x)", "春の曲 [Another] ; $(id) `x`.bms", false},
                      PathCase{"DrivePath", "譜面 'フォルダ'; $(x)", "春の曲 [Another] ; $(id) `x`.bms", true},
                      PathCase{"PlainDrivePath", "charts", "song.bms", true}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

TEST_F(WineE2eTest, ThirtyTwoBitPlayerWithoutThirtyTwoBitWineIsRefused)
{
    const QString wine = findProgramInPath(QStringLiteral("wine"));
    if (hasThirtyTwoBitWine(QFileInfo(wine).canonicalFilePath(), WineProbe().thirtyTwoBitLoaders))
        GTEST_SKIP() << "32-bit Wine is installed here";

    // The 64-bit stand-in marked as a 32-bit program (its COFF machine field).
    QFile original(WinePrefix::windowsPlayer());
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    QByteArray bytes = original.readAll();
    ASSERT_GT(bytes.size(), 0x40);
    const quint32 peOffset = quint32(quint8(bytes[0x3C])) | quint32(quint8(bytes[0x3D])) << 8
        | quint32(quint8(bytes[0x3E])) << 16 | quint32(quint8(bytes[0x3F])) << 24;
    ASSERT_EQ(bytes.mid(peOffset, 4), QByteArray("PE\0\0", 4));
    bytes[peOffset + 4] = 0x4C;
    bytes[peOffset + 5] = 0x01;
    const QString program = work(QStringLiteral("chartplay.exe"));
    QFile copy(program);
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly));
    copy.write(bytes);
    copy.close();

    EXPECT_EQ(launcher_.start(program, {QStringLiteral("-q")}, ShowNormal),
              QStringLiteral("it is a 32-bit Windows program and 32-bit Wine is not installed "
                             "(Debian: dpkg --add-architecture i386 && apt install wine32)"));
    EXPECT_EQ(launcher_.pendingChildren(), 0);
    EXPECT_EQ(launcher_.lastPid(), 0);
    EXPECT_FALSE(QFile::exists(logPath_)) << "something ran";
}

struct OwnPlayerCase {
    const char* name;
    bool throughVariable; // else a link in the config folder
};

class WineE2eTestOwnPlayer : public WineE2eTest, public ::testing::WithParamInterface<OwnPlayerCase> {};

// The user's own Windows player: what PlayerLocation picks is what plays and
// what quits, run in its own folder wherever the name pointed from.
TEST_P(WineE2eTestOwnPlayer, IsWhatPlaysAndQuits)
{
    const QString programFolder = work(QStringLiteral("songrack")); // nothing beside the program
    const QString playerFolder = work(QStringLiteral("Games/ゲーム プレイヤー"));
    ASSERT_TRUE(QDir().mkpath(programFolder));
    ASSERT_TRUE(QDir().mkpath(playerFolder));
    const QString player = QDir(playerFolder).filePath(QStringLiteral("chartplay.exe"));
    ASSERT_TRUE(QFile::copy(WinePrefix::windowsPlayer(), player));

    std::unique_ptr<ScopedEnv> variable, configHome;
    QString expected = player;
    if (GetParam().throughVariable) {
        variable = std::make_unique<ScopedEnv>("SONGRACK_PLAYER", QFile::encodeName(player).constData());
    } else {
        const QString config = work(QStringLiteral("config"));
        ASSERT_TRUE(QDir().mkpath(config + QStringLiteral("/songrack")));
        expected = config + QStringLiteral("/songrack/chartplay.exe");
        ASSERT_TRUE(QFile::link(player, expected));
        configHome = std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", QFile::encodeName(config).constData());
    }
    const QString chart = work(QStringLiteral("song.bms"));
    QFile(chart).open(QIODevice::WriteOnly);

    const PlayerCommand play = playCommand(programFolder, QStringLiteral("-a+"), QStringLiteral("-w+"), chart);
    ASSERT_EQ(play.program, expected);
    ASSERT_EQ(launcher_.start(play.program, play.arguments, ShowNormal), QString());
    ASSERT_GE(waitForTitle(QStringLiteral("PLAY song.bms")), 0);
    EXPECT_EQ(details(QStringLiteral("start")),
              QStringList{driveZ(QFileInfo(playerFolder).canonicalFilePath())});
    EXPECT_EQ(details(QStringLiteral("opened")), QStringList{chart});

    const PlayerCommand quit = quitCommand(programFolder);
    ASSERT_EQ(quit.program, expected);
    quitPlayer(quit.program);
    EXPECT_EQ(details(QStringLiteral("end")), QStringList{QStringLiteral("closed")});
}

INSTANTIATE_TEST_SUITE_P(Cases, WineE2eTestOwnPlayer,
                         ::testing::Values(OwnPlayerCase{"SongrackPlayerVariable", true},
                                           OwnPlayerCase{"ConfigFolderLink", false}),
                         [](const ::testing::TestParamInfo<OwnPlayerCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace songrack
