#include "playback/PlaybackEngine.h"
#include "songlist/SongRecord.h"
#include "support/FakeClock.h"
#include "support/FakeWindowEvents.h"
#include "support/FakeWindowLister.h"
#include "support/RecordingLauncher.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// The engine over the fakes, on a list of four songs whose charts are
// charts/song<n>.bms. Window ids are the lister's: 1 for its first title.
class Engine : public ::testing::Test {
protected:
    Engine()
    {
        engine.load(
            4,
            [](int index, SongRecord* record) {
                record->chartPath = QStringLiteral("charts/song%1.bms").arg(index + 1);
                return true;
            },
            QStringLiteral("list.spq"));
    }

    // Play, and the first song's player shows its window (seen by a tick).
    void playAndShow(const QString& title = QStringLiteral("PLAY song1.bms"))
    {
        engine.play();
        windows.titles = { title };
        engine.tick();
        ASSERT_EQ(engine.phase(), PlaybackEngine::Phase::Shown);
        launcher.starts.clear();
    }
    // The charts of the play commands started since, in order.
    QStringList playedCharts() const
    {
        QStringList charts;
        for (const RecordingLauncher::Start& s : launcher.starts)
            if (s.arguments.value(0) == QLatin1String("-p"))
                charts.append(s.arguments.last());
        return charts;
    }
    // Lets the settle run out (or be cut short): the engine is then no
    // longer settling.
    void waitOutSettle()
    {
        QTest::qWait(PlaybackEngine::SettleMs);
        QTRY_VERIFY_WITH_TIMEOUT(!engine.settling(), 10000);
    }

    RecordingLauncher launcher;
    FakeWindowLister windows;
    FakeWindowEvents events;
    FakeClock clock;
    PlaybackEngine engine { launcher, windows, events, clock, QStringLiteral("/opt/songrack") };
    const QStringList secondSong { QStringLiteral("charts/song2.bms") };
};

TEST_F(Engine, PlayQuitsFirstThenStartsTheSongAndWatchesItsWindowAndProcess)
{
    engine.play();
    ASSERT_EQ(launcher.starts.size(), 2);
    EXPECT_EQ(launcher.starts[0].arguments, QStringList { QStringLiteral("-q") });
    EXPECT_EQ(launcher.starts[1].arguments,
              (QStringList { "-p", "-s", "-a+", "-w+", "charts/song1.bms" }));
    EXPECT_EQ(engine.phase(), PlaybackEngine::Phase::Starting);

    windows.titles = { QStringLiteral("other"), QStringLiteral("PLAY song1.bms") };
    engine.tick();
    EXPECT_EQ(events.watched, 2u);
    EXPECT_EQ(launcher.watchedProcesses(), QList<qint64> { launcher.lastPid })
        << "the launched process, as the window names none";
}

// However the window's end and its process's end come, play moves on as soon
// as both are in, without waiting for a tick or the settle.
TEST_F(Engine, MovesOnAtOnceWhenTheWindowHasGoneAndItsProcessHasEnded)
{
    const struct {
        const char* name;
        qint64 windowPid; // the window's _NET_WM_PID; 0: none, the launched process counts
        bool processEndsFirst;
        QString lastTitle; // what the watched window shows at its end ("" : gone)
    } cases[] = {
        { "gone, then the launched process ends", 0, false, {} },
        { "the launched process ends, then the window goes", 0, true, {} },
        { "the window's own process ends, then it goes", 4242, true, {} },
        { "gone, then the window's own process ends", 4242, false, {} },
        { "retitled, then its process ends", 0, false, QStringLiteral("chartplay") },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingLauncher launcher;
        FakeWindowLister windows;
        FakeWindowEvents events;
        FakeClock clock;
        PlaybackEngine engine { launcher, windows, events, clock, QStringLiteral("/opt/songrack") };
        engine.load(4, [](int i, SongRecord* r) { r->chartPath = QString::number(i + 1); return true; }, {});
        QSignalSpy looked(&engine, &PlaybackEngine::playerWindowLooked);
        if (c.windowPid)
            events.pids[1] = c.windowPid;
        engine.play();
        const qint64 player = c.windowPid ? c.windowPid : launcher.lastPid;
        windows.titles = { QStringLiteral("PLAY 1") };
        engine.tick();
        ASSERT_EQ(launcher.watchedProcesses(), QList<qint64> { player });
        launcher.starts.clear();

        const auto windowGoes = [&] {
            windows.titles = c.lastTitle.isEmpty() ? QStringList {} : QStringList { c.lastTitle };
            events.change();
        };
        if (c.processEndsFirst) {
            launcher.endProcess(player);
            EXPECT_TRUE(launcher.starts.isEmpty()) << "its window is still there";
            windowGoes();
        } else {
            windowGoes();
            EXPECT_TRUE(launcher.starts.isEmpty()) << "its process still runs";
            launcher.endProcess(player);
        }
        ASSERT_EQ(launcher.starts.size(), 2) << "the quit, then the next song";
        EXPECT_EQ(launcher.starts[0].arguments, QStringList { QStringLiteral("-q") });
        EXPECT_EQ(launcher.starts[1].arguments.last(), QStringLiteral("2"));
        EXPECT_EQ(engine.queue().position(), 1);
        EXPECT_FALSE(engine.settling());
        EXPECT_EQ(looked.last().first().toBool(), false) << "the check box says what a tick would";
    }
}

TEST_F(Engine, ARunningPlayerWithoutAPlayWindowMovesOnAfterTheSettle)
{
    playAndShow();
    windows.titles.clear();
    events.change();
    EXPECT_TRUE(engine.settling());
    EXPECT_TRUE(playedCharts().isEmpty()) << "not before the settle";
    waitOutSettle();
    EXPECT_EQ(playedCharts(), secondSong);
}

TEST_F(Engine, APlayWindowBuiltAgainWithinTheSettleKeepsTheSong)
{
    playAndShow();
    windows.titles = { QStringLiteral("being rebuilt") };
    events.change();
    EXPECT_TRUE(engine.settling());
    windows.titles = { QStringLiteral("being rebuilt"), QStringLiteral("PLAY song1.bms") };
    waitOutSettle();
    EXPECT_TRUE(playedCharts().isEmpty()) << "the song goes on";
    EXPECT_EQ(events.watched, 2u) << "the new window is watched";

    // The new window's end is an end like any other.
    windows.titles = { QStringLiteral("being rebuilt") };
    events.change();
    launcher.endProcess(launcher.lastPid);
    EXPECT_EQ(playedCharts(), secondSong);
}

TEST_F(Engine, OneEndMovesOnOnceWhateverSeesItFirst)
{
    const struct {
        const char* name;
        bool eventFirst;
    } cases[] = { { "the event, then a tick", true }, { "a tick, then the event and the process", false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine.stop();
        playAndShow();
        const qint64 player = launcher.lastPid;
        const FakeWindowEvents::WindowId watched = events.watched;
        windows.titles.clear();
        if (c.eventFirst) {
            launcher.endProcess(player);
            events.change();
            engine.tick();
        } else {
            engine.tick();
            launcher.endProcess(player);
            events.change();
        }
        waitOutSettle();
        engine.tick();
        EXPECT_EQ(playedCharts(), secondSong);
        EXPECT_EQ(engine.queue().position(), 1);
        EXPECT_NE(events.watched, watched) << "the ended song's window is no longer watched";
    }
}

TEST_F(Engine, StopDuringTheSettleStops)
{
    playAndShow();
    windows.titles.clear();
    events.change();
    ASSERT_TRUE(engine.settling());
    engine.stop();
    EXPECT_FALSE(engine.settling());
    QTest::qWait(PlaybackEngine::SettleMs + 50);
    ASSERT_EQ(launcher.starts.size(), 1);
    EXPECT_EQ(launcher.starts[0].arguments, QStringList { QStringLiteral("-q") });
    EXPECT_FALSE(engine.playing());
    EXPECT_EQ(engine.queue().position(), 0);
    EXPECT_EQ(events.watched, 0u);
    EXPECT_TRUE(launcher.processWatches.isEmpty()) << "nothing is watched while stopped";
}

// Events missed, or a player nobody here started: the tick sees the end.
TEST_F(Engine, TheTickStillMovesOnWithoutEvents)
{
    playAndShow();
    windows.titles.clear();
    engine.tick();
    EXPECT_EQ(playedCharts(), secondSong);
}

// A play still waiting for its quit is dropped when the song after it cannot
// be played: play has stopped, and nothing starts behind the message.
TEST_F(Engine, APlayWaitingForItsQuitIsDroppedWhenTheNextSongFails)
{
    engine.load(
        4,
        [](int index, SongRecord* record) {
            record->chartPath = QStringLiteral("charts/song%1.bms").arg(index + 1);
            return index == 0; // the file was cut short after the first record
        },
        QStringLiteral("list.spq"));
    QStringList failures;
    QObject::connect(&engine, &PlaybackEngine::failed, [&](const QString& m) { failures << m; });
    launcher.holdWaits = true;
    engine.play();
    engine.next();
    ASSERT_EQ(failures.size(), 1);
    launcher.releaseWaits();
    EXPECT_TRUE(playedCharts().isEmpty());
    EXPECT_FALSE(engine.playing());
}

// A list opened while another is still being read out of a folder holds the
// ticks twice; the fallback tick must come back once both are done.
TEST_F(Engine, NestedHoldsLetTheTicksGoOnOnlyAfterTheLastResume)
{
    playAndShow();
    ASSERT_TRUE(engine.watchTimer()->isActive());
    engine.holdTicks();
    engine.holdTicks();
    EXPECT_FALSE(engine.watchTimer()->isActive());
    engine.resumeTicks();
    EXPECT_FALSE(engine.watchTimer()->isActive()) << "the outer hold still stands";
    engine.resumeTicks();
    EXPECT_TRUE(engine.watchTimer()->isActive());
    engine.resumeTicks(); // one too many changes nothing
    EXPECT_TRUE(engine.watchTimer()->isActive());
}

// The media controls can ask for play before any list is in.
TEST(EngineWithoutList, PlayStartsNothing)
{
    RecordingLauncher launcher;
    FakeWindowLister windows;
    FakeWindowEvents events;
    FakeClock clock;
    PlaybackEngine engine { launcher, windows, events, clock, QStringLiteral("/opt/songrack") };
    engine.play();
    EXPECT_TRUE(launcher.starts.isEmpty());
    EXPECT_FALSE(engine.playing());
}

} // namespace
