/*
 * Exercises the main window's playback controls through a harness that records each process launch
 * as a text line and fakes the window lister, clock, launcher and dialogs. A test starts the
 * window on a generated list, clicks buttons or calls checkPlayerWindow to run one watch tick by
 * hand, then compares the drained launch lines with the expected quit and play commands.
 * takeStartLines empties the recorded launches, so tests call it after each step to see only the
 * next step's lines. Table-driven tests build a fresh harness per case, so no case inherits
 * another's playing state.
 */
#include "support/MainWindowHarness.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// Expected quit lines, differing only in their leading field: QuitMinimized comes before every
// play, and QuitNormal comes from Stop or from running off the end with loop off.
const QString QuitMinimized = QStringLiteral("2 /opt/songrack/chartplay.exe -q");
const QString QuitNormal = QStringLiteral("1 /opt/songrack/chartplay.exe -q");
// The Play button's tooltip from a launch until a window whose title begins with PLAY has been
// seen.
const QString StartingTip = QStringLiteral("この曲の始めから (プレイヤーの起動を待っています)");

// The defaults match both switches in their starting state, and the chart goes last, after the
// picture and score options; e.g. playLine(chartOf(2), "-a-", "-w-") is the line expected once
// both switches are clicked.
QString playLine(const QString& chart, const QString& picture = "-a+", const QString& score = "-w+")
{
    return QStringLiteral("1 /opt/songrack/chartplay.exe -p -s %1 %2 %3").arg(picture, score, chart);
}

class Playback : public ::testing::Test {
protected:
    void startWithSongs(int n)
    {
        // startWith returns std::nullopt when the window came up on the list; any other value
        // fails the assertion.
        ASSERT_EQ(h.startWith(ListFixture::numbered(n)), std::nullopt);
    }
    // The numbered list's relative chart path, read against the list's folder.
    QString chartOf(int n) const { return h.pathOf(QStringLiteral("charts/song%1.bms").arg(n)); }
    MainWindow& w() { return h.w(); }
    // Owns the window under test together with the fakes the tests read and set: launcher, window
    // lister, clock and dialogs.
    MainWindowHarness h;
};

TEST_F(Playback, PlayQuitsThePlayerThenLaunchesTheCurrentSong)
{
    // The first press of Play queues the quit, then the play of row 0, whose chart is song1.
    startWithSongs(3);
    w().ui().playButton->click();
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(1)) }));
    EXPECT_TRUE(h.engine().playing());
    EXPECT_TRUE(w().ui().watchTimer->isActive());
    // The watch tick runs every 2500 ms while playing.
    EXPECT_EQ(w().ui().watchTimer->interval(), 2500);
    EXPECT_EQ(w().ui().playButton->toolTip(), StartingTip) << "until the player's window shows";
    // A lister title beginning with PLAY, then one tick run by hand, marks the player's window as
    // seen without waiting for the timer.
    h.windows.titles = { QStringLiteral("PLAY song1.bms") };
    w().checkPlayerWindow();
    EXPECT_EQ(w().ui().playButton->toolTip(), QStringLiteral("この曲の始めから"));
    // The stored player command is the play line without its leading field.
    EXPECT_EQ(h.engine().playerCommand().join(u' '),
              QStringLiteral("/opt/songrack/chartplay.exe -p -s -a+ -w+ ") + chartOf(1));

    w().ui().playButton->click(); // while playing: the same song from its start
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(1)) }));
    EXPECT_EQ(w().ui().playButton->toolTip(), StartingTip);
}

TEST_F(Playback, StopAlwaysSendsTheQuitAndGoesBackToTheFirstRowNextTime)
{
    startWithSongs(4);
    w().ui().stopButton->click(); // while stopped
    // Stop sends the quit even with nothing playing, and leaves the plain Play tooltip.
    EXPECT_EQ(h.takeStartLines(), QStringList { QuitNormal });
    EXPECT_EQ(w().ui().playButton->toolTip(), QStringLiteral("再生"));

    // While stopped, two Next presses move to row 2 and launch nothing; Play then starts there.
    w().ui().nextButton->click();
    w().ui().nextButton->click();
    w().ui().playButton->click();
    h.takeStartLines();
    w().ui().stopButton->click();
    EXPECT_EQ(h.takeStartLines(), QStringList { QuitNormal });
    EXPECT_FALSE(h.engine().playing());
    EXPECT_FALSE(w().ui().watchTimer->isActive());
    // Stop resets the queue to its first entry while the row and label still show the third song;
    // the label counts from 1.
    EXPECT_EQ(h.engine().queue().position(), 0);
    EXPECT_EQ(w().ui().songList->currentRow(), 2) << "Stop leaves the selection";
    EXPECT_EQ(w().ui().positionLabel->text(), QStringLiteral("3")) << "and the position label";

    w().ui().playButton->click();
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(1)) }));
    // The reset shows only at the next Play, which starts song 1 and moves the selection and label
    // back.
    EXPECT_EQ(w().ui().songList->currentRow(), 0);
    EXPECT_EQ(w().ui().positionLabel->text(), QStringLiteral("1"));
}

TEST_F(Playback, SwitchesChangeTheNextLaunchAndTheirColourOnly)
{
    startWithSongs(2);
    w().ui().playButton->click();
    h.takeStartLines();
    w().ui().scoreButton->click();
    w().ui().pictureButton->click();
    // Switches only change the options for the next launch.
    EXPECT_TRUE(h.launcher.starts.isEmpty()) << "a switch does not restart the song";
    // Both switches start on; each click turns one off and dims its colour, a second click
    // restores the bright colour.
    EXPECT_EQ(backColour(w().ui().scoreButton), QColor(50, 50, 50));
    EXPECT_EQ(backColour(w().ui().pictureButton), QColor(60, 60, 40));
    w().ui().nextButton->click();
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(2), "-a-", "-w-") }));
    w().ui().scoreButton->click();
    w().ui().pictureButton->click();
    EXPECT_EQ(backColour(w().ui().scoreButton), QColor(180, 180, 180));
    EXPECT_EQ(backColour(w().ui().pictureButton), QColor(212, 220, 125));
    // The stored options keep a leading space, so they can be appended to a command as they are.
    EXPECT_EQ(h.engine().scoreOption(), QStringLiteral(" -w+"));
    EXPECT_EQ(h.engine().pictureOption(), QStringLiteral(" -a+"));
}

TEST_F(Playback, TheCaptionBecomesTheUntrimmedTitleOnlyInTheCompactWindow)
{
    ListFixture list;
    list.add(FixtureRecord::song("  Lead"));
    list.add(FixtureRecord::song("Second"));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    w().ui().playButton->click();
    // The caption keeps the title's leading spaces and is padded to 50 characters: 6 characters of
    // "  Lead" plus 44 spaces.
    EXPECT_EQ(w().windowTitle(), QStringLiteral("  Lead") + QString(44, u' '));

    // With either panel out, or the title bar removed, moving to "Second" must leave the caption
    // on "  Lead".
    w().ui().playerPanelButton->click(); // player panel out: caption stays
    w().ui().nextButton->click();
    EXPECT_TRUE(w().windowTitle().startsWith(QLatin1String("  Lead")));
    w().ui().playerPanelButton->click();
    w().ui().listPanelButton->click(); // list panel out
    // Previous then Next lands on "Second" again, so the caption is tested after a real song
    // change.
    w().ui().previousButton->click();
    w().ui().nextButton->click();
    EXPECT_TRUE(w().windowTitle().startsWith(QLatin1String("  Lead")));
    w().ui().listPanelButton->click();
    w().ui().titleBarItem->trigger(); // title bar removed
    w().ui().nextButton->click();
    EXPECT_TRUE(w().windowTitle().startsWith(QLatin1String("  Lead")));
}

TEST_F(Playback, PreviousStopsAtTheFirstRow)
{
    startWithSongs(3);
    w().ui().previousButton->click();
    // At row 0 Previous stays at 0 and, while stopped, launches nothing.
    EXPECT_EQ(h.engine().queue().position(), 0);
    EXPECT_TRUE(h.launcher.starts.isEmpty()) << "moves while stopped launch nothing";
    w().ui().playButton->click();
    h.takeStartLines();
    w().ui().previousButton->click();
    // While playing, Previous at row 0 relaunches song 1 from its start.
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(1)) }));
}

TEST_F(Playback, NextAtTheEndWrapsAndWithLoopOffStops)
{
    startWithSongs(2);
    w().ui().playButton->click();
    w().ui().nextButton->click();
    h.takeStartLines();
    // Loop starts on.
    w().ui().nextButton->click(); // loop on: wraps and plays the first
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(1)) }));
    EXPECT_EQ(w().ui().songList->currentRow(), 0);

    w().ui().loopButton->click(); // loop off
    // Loop off shows the darker green; turning it back on shows full green.
    EXPECT_EQ(backColour(w().ui().loopButton), QColor(0, 128, 0));
    // With loop off, the first Next plays song 2 and the second runs past the end: only
    // QuitNormal, play stops, and selection and label return to row 0 and "1".
    w().ui().nextButton->click();
    h.takeStartLines();
    w().ui().nextButton->click();
    EXPECT_EQ(h.takeStartLines(), QStringList { QuitNormal });
    EXPECT_FALSE(h.engine().playing());
    EXPECT_FALSE(w().ui().watchTimer->isActive());
    EXPECT_EQ(w().ui().songList->currentRow(), 0);
    EXPECT_EQ(w().ui().positionLabel->text(), QStringLiteral("1"));

    w().ui().nextButton->click(); // stopped: no launch
    w().ui().nextButton->click(); // wraps with loop off: the quit even though nothing plays
    EXPECT_EQ(h.takeStartLines(), QStringList { QuitNormal });
    w().ui().loopButton->click();
    EXPECT_EQ(backColour(w().ui().loopButton), QColor(0, 255, 0));
    EXPECT_TRUE(h.engine().queue().loop());
}

TEST_F(Playback, OneSongWithLoopPlaysItAgain)
{
    // With one song and loop on, Next wraps onto the same song and relaunches it.
    startWithSongs(1);
    w().ui().playButton->click();
    h.takeStartLines();
    w().ui().nextButton->click();
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(1)) }));
    EXPECT_TRUE(h.engine().playing());
}

TEST_F(Playback, ADoubleClickChoosesTheSongAndLaunchesOnlyWhilePlaying)
{
    startWithSongs(5);
    w().ui().songList->setCurrentRow(3);
    // A double-click while stopped only moves the queue to row 3; Play then launches song 4, since
    // rows count from 0 and chart numbers from 1.
    w().songDoubleClicked();
    EXPECT_EQ(h.engine().queue().position(), 3);
    EXPECT_TRUE(h.launcher.starts.isEmpty());
    w().ui().playButton->click();
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(4)) }));
    w().ui().songList->setCurrentRow(1);
    w().songDoubleClicked();
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(2)) }));

    // After the rebuild no row is current (row -1), so the double-click neither moves the queue
    // from 1 nor launches.
    w().ui().shuffleButton->click(); // no row selected after a rebuild
    w().songDoubleClicked();
    EXPECT_TRUE(h.launcher.starts.isEmpty());
    EXPECT_EQ(h.engine().queue().position(), 1);
}

TEST_F(Playback, TheWatchAdvancesOnlyWhenNoTitleBeginsWithPlay)
{
    // Only a title starting with exactly "PLAY" holds the song: lowercase, or a leading space,
    // lets it end, as does an empty list.
    const struct {
        QStringList titles;
        bool advances;
    } cases[] = {
        { { "PLAY song" }, false },
        { { "Terminal", "PLAY" }, false },
        { { "PLAYlist editor" }, false },
        { { "play song", " PLAY song", "Songrack" }, true },
        { {}, true },
    };
    for (const auto& c : cases) {
        MainWindowHarness g;
        ASSERT_EQ(g.startWith(ListFixture::numbered(3)), std::nullopt);
        g.w().ui().playButton->click();
        g.takeStartLines();
        // A song can end only after its window was seen, so each case first shows a PLAY window.
        g.windows.titles = { QStringLiteral("PLAY song1.bms") };
        g.w().checkPlayerWindow(); // the player's window has shown
        g.windows.titles = c.titles;
        g.w().checkPlayerWindow();
        EXPECT_EQ(g.w().ui().playerWindowSeenBox->isChecked(), !c.advances) << c.titles.join('|').toStdString();
        EXPECT_EQ(g.engine().queue().position(), c.advances ? 1 : 0) << c.titles.join('|').toStdString();
        // An advance launches the next song: one quit line plus one play line.
        EXPECT_EQ(g.takeStartLines().size(), c.advances ? 2 : 0);
    }
}

// An end heard from the player's window and process shows in the window as
// an end seen by a tick: the next row and number, the check box, the focus.
TEST_F(Playback, AnEndHeardAtOnceShowsAsATickWouldShowIt)
{
    startWithSongs(3);
    // Activating the window lets focus checks mean something offscreen.
    MainWindowHarness::activate(&w());
    w().ui().playButton->click();
    h.windows.titles = { QStringLiteral("PLAY song1.bms") };
    w().checkPlayerWindow();
    ASSERT_TRUE(w().ui().playerWindowSeenBox->isChecked());
    h.takeStartLines();
    w().ui().songList->setFocus();

    // The window vanishes and the player process ends without any tick; the window must still show
    // the same end a tick would.
    h.windows.titles.clear();
    h.windowEvents.change();
    h.launcher.endProcess(h.launcher.lastPid);
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(2)) }));
    EXPECT_EQ(w().ui().songList->currentRow(), 1);
    EXPECT_EQ(w().ui().positionLabel->text(), QStringLiteral("2"));
    EXPECT_FALSE(w().ui().playerWindowSeenBox->isChecked());
    EXPECT_EQ(w().ui().playButton->toolTip(), StartingTip);
    // Focus returns to the index list even though the song list held it before the end.
    EXPECT_EQ(QApplication::focusWidget(), w().ui().indexList);
}

TEST_F(Playback, TheWatchRunsOnTheTimerAndTheProgramsOwnCaptionCanHoldIt)
{
    ListFixture list;
    list.add(FixtureRecord::song("PLAY ME"));
    list.add(FixtureRecord::song("Other"));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    w().ui().playButton->click();
    h.takeStartLines();
    // The window's own caption is "PLAY ME" padded, so it begins with PLAY and holds the song like
    // a player's window.
    h.windows.titles = { w().windowTitle() }; // the lister sees every window, this one too
    // 2700 ms passes the 2500 ms interval, so the timer has ticked at least once.
    QTest::qWait(2700);
    EXPECT_GE(h.windows.scans, 1);
    EXPECT_EQ(h.engine().queue().position(), 0);
    h.windows.titles.clear();
    w().checkPlayerWindow();
    EXPECT_EQ(h.engine().queue().position(), 1);
}

TEST_F(Playback, ShuffleRebuildsTheListsAndLaunchesThroughTheIndexList)
{
    ListFixture list;
    // Titles carry a leading space and a chart each, so the shown rows can be checked for
    // trimming.
    for (int i = 1; i <= 8; ++i)
        list.add(FixtureRecord::song(QStringLiteral(" Song %1").arg(i), chartOf(i)));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    const QStringList fileOrder = h.displayRows();

    w().ui().shuffleButton->click();
    EXPECT_TRUE(h.engine().queue().shuffle());
    EXPECT_EQ(backColour(w().ui().shuffleButton), QColor(255, 0, 255));
    // The rebuild leaves no current row, yet the song list stays visible.
    EXPECT_EQ(w().ui().songList->currentRow(), -1);
    EXPECT_TRUE(w().ui().songList->isVisible());
    const QStringList shuffledIndexes = h.indexRows();
    ASSERT_EQ(shuffledIndexes.size(), 8);
    EXPECT_NE(shuffledIndexes, (QStringList { "0", "1", "2", "3", "4", "5", "6", "7" }));
    // Index row r names record index i, the queue order holds i at r, and display row r shows "
    // Song (i+1)" padded to 50 characters.
    for (int r = 0; r < 8; ++r) {
        const int index = shuffledIndexes[r].toInt();
        EXPECT_EQ(h.engine().queue().order()[r], index);
        EXPECT_EQ(h.displayRows()[r], QStringLiteral(" Song %1").arg(index + 1).leftJustified(50))
            << "rebuilt rows keep the whole title field";
    }

    w().ui().playButton->click();
    const int first = shuffledIndexes[0].toInt();
    // Play launches the first shuffled entry; record index i maps to chartOf(i + 1).
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(first + 1)) }));
    w().ui().songList->setCurrentRow(5);
    // Selecting display row 5 shows the details of the record that index row 5 names.
    EXPECT_TRUE(w().ui().titleField->text().endsWith(QString::number(shuffledIndexes[5].toInt() + 1)))
        << "details show the record the index list names";

    w().ui().shuffleButton->click();
    EXPECT_FALSE(h.engine().queue().shuffle());
    EXPECT_EQ(backColour(w().ui().shuffleButton), QColor(128, 0, 128));
    EXPECT_EQ(h.indexRows(), (QStringList { "0", "1", "2", "3", "4", "5", "6", "7" }));
    // The rows read at load lack the title's leading space and padding, so the expected rebuilt
    // rows add both back.
    QStringList untrimmed;
    for (const QString& t : fileOrder)
        untrimmed.append((u' ' + t).leftJustified(50));
    EXPECT_EQ(h.displayRows(), untrimmed);
    // Turning shuffle off restores file order on screen but leaves the queue's order table as it
    // was.
    EXPECT_EQ(h.engine().queue().order()[0], first) << "switching off keeps the order table";

    w().ui().shuffleButton->click(); // on again: shuffles from the last order
    // Turning it on again shuffles from that kept order, so the result differs from the first
    // shuffle.
    EXPECT_NE(h.indexRows(), shuffledIndexes);
}

// Two fresh processes switch shuffle on right after loading the same list
// and get the same order.
TEST(ShuffleDeterminism, TwoRunsGetTheSameOrder)
{
    // Set only in the child runs below: the child loads 30 songs, turns shuffle on, prints the
    // index order and returns.
    if (qEnvironmentVariableIsSet("SONGRACK_PRINT_SHUFFLE")) {
        MainWindowHarness h;
        ASSERT_EQ(h.startWith(ListFixture::numbered(30)), std::nullopt);
        h.w().ui().shuffleButton->click();
        std::printf("ORDER %s\n", qPrintable(h.indexRows().join(u',')));
        return;
    }
    QStringList orders;
    // The parent runs its own binary twice, filtered to this test and on the offscreen platform,
    // and keeps each "ORDER ..." line.
    for (int run = 0; run < 2; ++run) {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("SONGRACK_PRINT_SHUFFLE", "1");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(),
                    { "--gtest_filter=ShuffleDeterminism.TwoRunsGetTheSameOrder" });
        ASSERT_TRUE(child.waitForFinished(30000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        const qsizetype at = out.indexOf("ORDER ");
        ASSERT_GE(at, 0) << out.toStdString();
        // When no newline follows, the negative length makes mid take the rest of the output.
        orders.append(out.mid(at, out.indexOf(u'\n', at) - at));
    }
    // Both runs must agree, and the order must not be the identity, so shuffling is repeatable
    // across processes yet does reorder.
    EXPECT_EQ(orders[0], orders[1]);
    EXPECT_NE(orders[0], QStringLiteral("ORDER 0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,"
                                        "25,26,27,28,29"));
}

TEST_F(Playback, APlayerThatCannotStartIsNamedOnceAndPlayStops)
{
    startWithSongs(3);
    // Every launch fails with this error until failWith is given an empty message.
    h.launcher.failWith(QStringLiteral("No such file or directory"));
    w().ui().playButton->click();
    // One dialog names both the player path and the error, and play stops with the plain tooltip.
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.dialogs.messages[0].contains(QLatin1String("/opt/songrack/chartplay.exe")));
    EXPECT_TRUE(h.dialogs.messages[0].contains(QLatin1String("No such file or directory")));
    EXPECT_FALSE(h.engine().playing());
    EXPECT_FALSE(w().ui().watchTimer->isActive());
    EXPECT_EQ(w().ui().playButton->toolTip(), QStringLiteral("再生"));

    // A failure in the middle of a playing list stops there too.
    h.launcher.failWith({});
    w().ui().playButton->click();
    h.windows.titles = { QStringLiteral("PLAY song1.bms") };
    w().checkPlayerWindow();
    // The failure hits the launch of song 2 that follows the tick seeing song 1's window gone.
    h.launcher.failWith(QStringLiteral("Permission denied"));
    h.windows.titles.clear();
    w().checkPlayerWindow();
    EXPECT_EQ(h.dialogs.messages.size(), 2);
    EXPECT_FALSE(h.engine().playing());
    EXPECT_FALSE(w().ui().watchTimer->isActive());
}

TEST_F(Playback, ASongWhoseRecordWasCutFromTheFileIsNotLaunchedAndPlayStops)
{
    // The list is loaded from a file so the file can be cut while playing.
    const QString path = ListFixture::numbered(4).writeTo(h.pathOf("cut.spq"));
    ASSERT_EQ(h.start({ path }), std::nullopt);
    w().ui().playButton->click();
    h.takeStartLines();
    // Cut to 538 bytes, which the test expects leaves songs 1 and 2 whole and songs 3 and 4 not.
    QFile::resize(path, 219 * 2 + 100); // records 3 and 4 gone or partial
    w().ui().nextButton->click();
    EXPECT_EQ(h.takeStartLines().size(), 2) << "song 2 is still whole";
    w().ui().nextButton->click();
    // Only the quit goes out for song 3; the dialog names the list file and play stops.
    EXPECT_EQ(h.takeStartLines(), QStringList { QuitMinimized }) << "no play command without a whole record";
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.dialogs.messages[0].contains(path)) << h.dialogs.messages[0].toStdString();
    EXPECT_FALSE(h.engine().playing());
    EXPECT_FALSE(w().ui().watchTimer->isActive());
}

// A list made on Windows: the player here is no Windows program, so a drive
// path goes to it under the folder the Wine prefix gives the drive, and a
// drive the prefix lacks stops play as a player that cannot start does.
TEST_F(Playback, DrivePathsReachALinuxPlayerThroughTheWinePrefix)
{
    const QString prefix = h.pathOf("prefix");
    // Builds a prefix whose dosdevices/d: links to /media/charts; no q: entry exists.
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/media/charts"), prefix + QStringLiteral("/dosdevices/d:")));
    const ScopedEnv winePrefix("WINEPREFIX", QFile::encodeName(prefix).constData());
    ListFixture list;
    // Traced from the expected line: d: leads through the link, backslashes become slashes, giving
    // /media/charts/BMS/曲/a.bms.
    list.add(FixtureRecord::song(QStringLiteral("mapped"), QStringLiteral("d:\\BMS\\曲\\a.bms")));
    list.add(FixtureRecord::song(QStringLiteral("unmapped"), QStringLiteral("Q:/BMS/b.bms")));
    ASSERT_EQ(h.startWith(list), std::nullopt);

    w().ui().playButton->click();
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(QStringLiteral("/media/charts/BMS/曲/a.bms")) }));
    EXPECT_TRUE(h.engine().playing());

    w().ui().nextButton->click();
    // The unmapped Q: drive sends only the quit, and the dialog names the lowercase q: path the
    // prefix would need.
    EXPECT_EQ(h.takeStartLines(), QStringList { QuitMinimized }) << "nothing is launched for an unmapped drive";
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    const QString& text = h.dialogs.messages[0];
    EXPECT_TRUE(text.contains(QStringLiteral("ドライブ Q:"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("winecfg の「ドライブ」タブ"))) << text.toStdString();
    EXPECT_TRUE(text.contains(prefix + QStringLiteral("/dosdevices/q:"))) << text.toStdString();
    EXPECT_FALSE(h.engine().playing());
    EXPECT_FALSE(w().ui().watchTimer->isActive());
    EXPECT_EQ(w().ui().playButton->toolTip(), QStringLiteral("再生"));
}

TEST_F(Playback, ButtonsLeaveTheFocusOnTheIndexList)
{
    startWithSongs(3);
    MainWindowHarness::activate(&w());
    // Each of the ten buttons is clicked with the mouse, the events are processed, and focus must
    // land on the index list.
    for (QPushButton* b : { w().ui().shuffleButton, w().ui().listPanelButton, w().ui().loopButton, w().ui().playButton, w().ui().previousButton, w().ui().nextButton,
                            w().ui().stopButton, w().ui().playerPanelButton, w().ui().scoreButton, w().ui().pictureButton }) {
        QTest::mouseClick(b, Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(QApplication::focusWidget(), w().ui().indexList) << b->objectName().toStdString();
    }
}

} // namespace

namespace {

// The watch's verdicts after a launch, tick by tick: what the lister shows
// and how far the clock has moved since the launch.
TEST_F(Playback, ASongIsOverOnlyOnceItsWindowHasShownAndTheStartHasALimit)
{
    // One watch tick: whether the lister shows a PLAY window, and the fake clock's time since
    // Play.
    struct Tick {
        bool playWindow;
        qint64 atMs; // since Play
    };
    const struct {
        const char* name;
        std::vector<Tick> ticks;
        int position;  // after the last tick
        bool playing;
        int messages;
    } cases[] = {
        { "slow start, then the song ends", { { false, 2500 }, { false, 5000 }, { true, 7500 }, { false, 10000 } }, 1, true, 0 },
        { "still starting just inside the limit", { { false, 2500 }, { false, 59999 } }, 0, true, 0 },
        { "no window within the limit", { { false, 2500 }, { false, 60000 } }, 0, false, 1 },
        { "a window at the limit's edge counts", { { true, 60000 }, { true, 62500 } }, 0, true, 0 },
        { "a song that ends at once after showing", { { true, 2500 }, { false, 5000 } }, 1, true, 0 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MainWindowHarness g;
        ASSERT_EQ(g.startWith(ListFixture::numbered(3)), std::nullopt);
        g.w().ui().playButton->click();
        // Ticks set the fake clock relative to the time read right after Play.
        const qint64 start = g.clock.now;
        for (const Tick& t : c.ticks) {
            g.clock.now = start + t.atMs;
            g.windows.titles = t.playWindow ? QStringList { QStringLiteral("PLAY song") } : QStringList {};
            g.w().checkPlayerWindow();
        }
        EXPECT_EQ(g.engine().queue().position(), c.position);
        EXPECT_EQ(g.engine().playing(), c.playing);
        EXPECT_EQ(g.w().ui().watchTimer->isActive(), c.playing);
        ASSERT_EQ(g.dialogs.messages.size(), c.messages);
        if (c.messages) {
            EXPECT_TRUE(g.dialogs.messages[0].contains(QLatin1String("/opt/songrack/chartplay.exe")))
                << g.dialogs.messages[0].toStdString();
            EXPECT_TRUE(g.dialogs.messages[0].contains(QStringLiteral("60 秒")));
            EXPECT_EQ(g.w().ui().playButton->toolTip(), QStringLiteral("再生"));
        }
    }
}

TEST_F(Playback, AWindowThatCameAndWentBetweenTicksStillEndsTheSong)
{
    startWithSongs(3);
    w().ui().playButton->click();
    h.takeStartLines();
    h.windows.titles = { QStringLiteral("PLAY song1.bms") }; // a one-second song
    // The 2000 ms limit ends before the 2500 ms timer's first tick, so the window must be noticed
    // by something other than a tick.
    QTRY_COMPARE_WITH_TIMEOUT(w().ui().playButton->toolTip(), QStringLiteral("この曲の始めから"), 2000);
    EXPECT_EQ(h.engine().queue().position(), 0) << "a quick look never moves play on";
    h.windows.titles.clear();
    w().checkPlayerWindow();
    EXPECT_EQ(h.engine().queue().position(), 1);
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, playLine(chartOf(2)) }));
}

TEST_F(Playback, EveryLaunchWaitsForItsOwnWindowAgain)
{
    startWithSongs(3);
    w().ui().playButton->click();
    h.windows.titles = { QStringLiteral("PLAY song1.bms") };
    w().checkPlayerWindow();
    // Next starts song 2, so song 1's seen window must not count for it.
    w().ui().nextButton->click(); // song 2 starts; song 1's window may still be up
    h.takeStartLines();
    h.windows.titles.clear();
    w().checkPlayerWindow();
    // No PLAY window has been seen since the new launch, so an empty lister does not end song 2.
    EXPECT_EQ(h.engine().queue().position(), 1) << "song 2 has not shown its window yet";
    EXPECT_TRUE(h.takeStartLines().isEmpty());
}

TEST_F(Playback, ThePlayStartsOnlyOnceTheQuitBeforeItHasEnded)
{
    startWithSongs(3);
    // Waits for a quit stay open until releaseWaits, so the play after it is held back.
    h.launcher.holdWaits = true;
    w().ui().playButton->click();
    EXPECT_EQ(h.takeStartLines(), QStringList { QuitMinimized }) << "the play waits for the quit";
    // An ordinary player's quit is waited on for up to 5000 ms.
    EXPECT_EQ(h.launcher.waitLimits, QList<int> { 5000 });
    EXPECT_TRUE(h.engine().playing());

    // A PLAY window seen before the play line went out belongs to the old player and must not mark
    // this song's window as seen.
    h.windows.titles = { QStringLiteral("PLAY the last song's window") };
    w().checkPlayerWindow();
    EXPECT_NE(w().ui().playButton->toolTip(), QStringLiteral("この曲の始めから"))
        << "a window seen before the play started is not this song's";

    h.launcher.releaseWaits();
    EXPECT_EQ(h.takeStartLines(), QStringList { playLine(chartOf(1)) });

    // Next twice while the quits run: only the last song starts.
    w().ui().nextButton->click();
    w().ui().nextButton->click();
    h.launcher.releaseWaits();
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, QuitMinimized, playLine(chartOf(3)) }));

    // Stop while a quit runs: nothing starts afterwards.
    w().ui().previousButton->click();
    w().ui().stopButton->click();
    h.launcher.releaseWaits();
    EXPECT_EQ(h.takeStartLines(), (QStringList { QuitMinimized, QuitNormal }));
}

TEST_F(Playback, AMissingPlayerIsNamedWithHowToNameAnother)
{
    startWithSongs(2);
    h.launcher.failWith(QStringLiteral("No such file or directory"));
    w().ui().playButton->click();
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    const QString& text = h.dialogs.messages[0];
    EXPECT_TRUE(text.startsWith(QStringLiteral("プレイヤー /opt/songrack/chartplay.exe を起動できません: No such file"))) << text.toStdString();
    // The dialog also names the SONGRACK_PLAYER variable, which chooses another player.
    EXPECT_TRUE(text.contains(QLatin1String("SONGRACK_PLAYER"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("songrack/chartplay.exe"))) << text.toStdString();
}

// On a Windows player's first run the quit makes Wine's prefix first, which
// takes longer than the usual wait.
TEST(QuitWait, IsLongerForAWindowsPlayer)
{
    QTemporaryDir dir;
    // The bytes built here are the case named a Windows program; the other case is a file starting
    // with a shell line.
    QByteArray pe(0x200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3C] = char(0x80);
    pe.replace(0x80, 6, QByteArray("PE\0\0\x64\x86", 6));
    const struct {
        const char* name;
        QByteArray bytes;
        int limitMs;
    } cases[] = {
        { "a Windows program", pe, 60000 },
        { "a script", QByteArray("#!/bin/sh\n"), 5000 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file name carries the limit, so the two cases write different files.
        const QString player = dir.filePath(QStringLiteral("player-%1.exe").arg(c.limitMs));
        QFile f(player);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // SONGRACK_PLAYER names the written file, which must be the program of the last launch.
        ScopedEnv named("SONGRACK_PLAYER", QFile::encodeName(player).constData());
        MainWindowHarness g;
        ASSERT_EQ(g.startWith(ListFixture::numbered(2)), std::nullopt);
        g.w().ui().playButton->click();
        EXPECT_EQ(g.launcher.waitLimits, QList<int> { c.limitMs });
        EXPECT_EQ(g.launcher.starts.last().program, player);
    }
}

TEST_F(Playback, APlayThatFailsAfterWaitingForTheQuitStopsPlay)
{
    startWithSongs(3);
    h.launcher.holdWaits = true;
    w().ui().playButton->click();
    int changes = 0;
    // Connected after Play, so only the changes that follow the failed play are counted.
    QObject::connect(&w(), &MainWindow::stateChanged, [&] { ++changes; });
    h.launcher.failWith(QStringLiteral("No such file or directory"));
    h.launcher.releaseWaits();
    EXPECT_FALSE(h.engine().playing());
    EXPECT_FALSE(w().ui().watchTimer->isActive());
    EXPECT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_GE(changes, 1) << "the media controls hear that play stopped";
}

TEST_F(Playback, WhileThePlayWindowStaysATickAsksItAloneAndScansAgainOnceItGoes)
{
    startWithSongs(3);
    w().ui().playButton->click();
    // The first tick scans all windows and finds the PLAY one among the others.
    h.windows.titles = { QStringLiteral("Terminal"), QStringLiteral("PLAY song1.bms"), QStringLiteral("Editor") };
    w().checkPlayerWindow();
    ASSERT_EQ(h.windows.scans, 1);
    for (int i = 0; i < 5; ++i)
        w().checkPlayerWindow();
    EXPECT_EQ(h.windows.scans, 1) << "the PLAY window was asked alone";
    EXPECT_EQ(h.windows.titleAsks, 5);
    EXPECT_EQ(h.engine().queue().position(), 0);

    // Its title changes: a scan finds another PLAY window, or none.
    h.windows.titles = { QStringLiteral("PLAY song1.bms"), QStringLiteral("Terminal") };
    w().checkPlayerWindow();
    EXPECT_EQ(h.windows.scans, 2);
    EXPECT_EQ(h.engine().queue().position(), 0);
    h.windows.titles = { QStringLiteral("Terminal") };
    w().checkPlayerWindow();
    EXPECT_EQ(h.engine().queue().position(), 1) << "gone: the song is over";
}

TEST_F(Playback, TheHiddenWindowSeenBoxChangesOnlyWhenTheWatchSeesAChange)
{
    startWithSongs(3);
    w().ui().playButton->click();
    int toggles = 0;
    QObject::connect(w().ui().playerWindowSeenBox, &QCheckBox::toggled, [&] { ++toggles; });
    h.windows.titles = { QStringLiteral("PLAY song1.bms") };
    for (int i = 0; i < 4; ++i)
        w().checkPlayerWindow();
    // Four ticks seeing the same window toggle the hidden box once.
    EXPECT_EQ(toggles, 1);
    EXPECT_TRUE(w().ui().playerWindowSeenBox->isChecked());
}

} // namespace
