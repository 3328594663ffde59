// Setting up from the window: folders of charts as song lists (the start-up
// argument, the menu, a drop), and the player chosen in a file dialog.

#include "app/MprisService.h"
#include "songlist/Cp932.h"
#include "support/ChartFolder.h"
#include "support/MainWindowHarness.h"
#include "support/ScopedEnv.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace songrack;

namespace {

// Waits up to 20 seconds for the window's folder scan to end and gives false on timeout, so
// callers assert on it rather than read a half-filled list.
bool scanDone(MainWindowHarness& h)
{
    return QTest::qWaitFor([&] { return !h.w().folderScanRunning(); }, 20000);
}

// The label's text, compared as a string such as "3".
QString countShown(MainWindowHarness& h) { return h.w().ui().songCountLabel->text(); }

// What a file manager hands over when something is dropped onto the window.
void dropOnto(MainWindowHarness& h, const QString& path)
{
    QMimeData data;
    data.setUrls({ QUrl::fromLocalFile(path) });
    const QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&h.w(), &enter);
    // The enter is accepted for any local path, even a plain chart file; such a file is refused
    // only after the drop, by a message.
    ASSERT_TRUE(enter.isAccepted()) << "a local file or folder is welcome";
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&h.w(), &drop);
    EXPECT_TRUE(drop.isAccepted());
    QApplication::processEvents(); // the open follows the drop's end
}

// Every chart under the folder, at any depth and in any case of extension,
// in path order, and nothing else: the records songrack-mklist would write.
TEST(FolderList, AFolderAtStartUpShowsTheWindowAtOnceAndThenItsChartsInPathOrder)
{
    MainWindowHarness h;
    QTemporaryDir charts;
    // Written out of path order, with a text file among them, so the order below comes from
    // sorting paths: a/one.bme, b/deep/er/two.BMS, c.pms give One, Two, Three.
    writeChart(charts.path(), QStringLiteral("b/deep/er/two.BMS"), QStringLiteral("Two"));
    const QString first = writeChart(charts.path(), QStringLiteral("a/one.bme"), QStringLiteral("One"));
    writeChart(charts.path(), QStringLiteral("c.pms"), QStringLiteral("Three"));
    writeChart(charts.path(), QStringLiteral("b/notes.txt"), QStringLiteral("no chart"));

    ASSERT_EQ(h.start({ charts.path() }), std::nullopt);
    EXPECT_TRUE(h.w().isVisible()) << "the window does not wait for the charts";
    // Still running right after start, so the charts are read in the background.
    EXPECT_TRUE(h.w().folderScanRunning());
    ASSERT_TRUE(scanDone(h));

    EXPECT_EQ(h.displayRows(), (QStringList { "One", "Two", "Three" }));
    EXPECT_EQ(countShown(h), QStringLiteral("3"));
    EXPECT_EQ(h.w().ui().titleField->text(), QStringLiteral("One"));
    // The folder itself, not a list file, is recorded as the song list.
    EXPECT_EQ(h.state().songListPath, charts.path());
    EXPECT_TRUE(h.dialogs.messages.isEmpty()) << h.dialogs.messages.join(u'|').toStdString();
    EXPECT_TRUE(h.endRequests.isEmpty());

    // Play reads the record in memory as it reads one from a file.
    h.w().ui().playButton->click();
    ASSERT_FALSE(h.launcher.starts.isEmpty());
    // The chart is played by its full path, the last argument the launcher was given.
    EXPECT_EQ(h.launcher.starts.last().arguments.last(), first);
    EXPECT_EQ(h.w().windowTitle().trimmed(), QStringLiteral("One"));
}

TEST(FolderList, WhileAFolderIsReadTheWindowAnswersAndPlayWaitsForTheList)
{
    MainWindowHarness h;
    QTemporaryDir charts;
    // Forty charts give the scan enough work to be caught running just after start.
    writeNumberedCharts(charts.path(), 40);
    ASSERT_EQ(h.start({ charts.path() }), std::nullopt);
    ASSERT_TRUE(h.w().folderScanRunning());
    // Nothing is counted until the scan hands its list over.
    EXPECT_EQ(countShown(h), QStringLiteral("0"));

    h.w().ui().listPanelButton->click();
    EXPECT_TRUE(h.w().ui().listPanelItem->isChecked()) << "the panels fold out meanwhile";
    h.w().ui().playButton->click();
    EXPECT_TRUE(h.launcher.starts.isEmpty()) << "nothing to play yet, and nothing to complain about";
    EXPECT_TRUE(h.dialogs.messages.isEmpty());

    ASSERT_TRUE(scanDone(h));
    EXPECT_EQ(countShown(h), QStringLiteral("40"));
    EXPECT_TRUE(h.w().ui().listPanelItem->isChecked()) << "the list fills the window as the person left it";
}

// A new open, whatever it opens, cancels a folder still being read: only
// what was opened last is shown, and the cancelled scan says nothing.
TEST(FolderList, ANewOpenCancelsAScanStillRunning)
{
    QTemporaryDir charts;
    // 300 charts keep the first scan busy long enough for the second open to find it running.
    writeNumberedCharts(charts.path(), 300);
    QTemporaryDir other;
    writeChart(other.path(), QStringLiteral("x.bml"), QStringLiteral("Other"));

    // In one pass the second open is a folder of one chart, in the other a list file of five
    // songs.
    for (const bool byList : { false, true }) {
        MainWindowHarness h;
        ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
        h.w().openChosenPath(charts.path());
        ASSERT_TRUE(h.w().folderScanRunning());
        const QString next = byList ? ListFixture::numbered(5).writeTo(h.pathOf("next.spq")) : other.path();
        h.w().openChosenPath(next);
        // After a list file no scan may be running any more; the wait then only confirms that the
        // cancelled scan has ended.
        ASSERT_TRUE(scanDone(h));
        QTest::qWait(100); // time for a cancelled scan to speak, if it would
        EXPECT_EQ(h.displayRows().size(), byList ? 5 : 1) << (byList ? "a list file" : "another folder");
        // The path recorded is the one opened last, not the cancelled folder.
        EXPECT_EQ(h.state().songListPath, next);
        EXPECT_EQ(countShown(h), byList ? QStringLiteral("5") : QStringLiteral("1"));
        EXPECT_TRUE(h.dialogs.messages.isEmpty()) << h.dialogs.messages.join(u'|').toStdString();
    }
}

TEST(FolderList, AFolderWithoutChartsEndsStartUpWithStatusOneButLaterKeepsTheList)
{
    QTemporaryDir empty;
    // The only file has no chart extension, so the walk finds nothing to list.
    writeChart(empty.path(), QStringLiteral("sub/readme.txt"), QStringLiteral("no chart"));
    {
        MainWindowHarness h;
        ASSERT_EQ(h.start({ empty.path() }), std::nullopt);
        ASSERT_TRUE(scanDone(h));
        // At start-up an empty folder asks for an end with status 1 and gives one message naming
        // the folder.
        EXPECT_EQ(h.endRequests, QList<int> { 1 });
        ASSERT_EQ(h.dialogs.messages.size(), 1);
        EXPECT_TRUE(h.dialogs.messages[0].contains(empty.path())) << h.dialogs.messages[0].toStdString();
        EXPECT_TRUE(h.dialogs.messages[0].contains(QStringLiteral("譜面がありません")));
    }
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(3)), std::nullopt);
    // Queued for the harness's folder dialog, which the menu item then opens once.
    h.dialogs.folderAnswers << empty.path();
    h.w().ui().openFolderItem->trigger();
    EXPECT_EQ(h.dialogs.folderDialogs, 1);
    EXPECT_TRUE(h.w().ui().openFolderItem->toolTip().contains(QStringLiteral("フォルダー")));
    ASSERT_TRUE(scanDone(h));
    // Opened from the menu, the same empty folder asks for no end; its message still names it, and
    // the three-song list stays.
    EXPECT_TRUE(h.endRequests.isEmpty());
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.dialogs.messages[0].contains(empty.path()));
    EXPECT_EQ(h.displayRows().size(), 3) << "the list in use stays";
    EXPECT_EQ(countShown(h), QStringLiteral("3"));
}

TEST(FolderList, MoreThan999ChartsLoadTheFirst999AndSayHowManyWereLeftOut)
{
    MainWindowHarness h;
    QTemporaryDir charts;
    // 1002 charts against a cap of 999: 1002 - 999 = 3 are left out, the number the message must
    // give.
    writeNumberedCharts(charts.path(), 1002);
    ASSERT_EQ(h.start({ charts.path() }), std::nullopt);
    ASSERT_TRUE(scanDone(h));
    EXPECT_EQ(h.displayRows().size(), 999);
    // The 999th in path order is the last one kept, so the cut falls right after it.
    EXPECT_EQ(h.displayRows().last(), QStringLiteral("Chart 0999"));
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    const QString& text = h.dialogs.messages[0];
    EXPECT_TRUE(text.contains(QStringLiteral("残りの 3 曲は外しました"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QLatin1String("songrack-mklist"))) << text.toStdString();
    EXPECT_TRUE(h.endRequests.isEmpty());
}

// A named pipe bearing a chart's name would block whoever opens it, and a
// link back into the folder would send the walk round for ever: both are
// passed over, the charts around them load, and the message counts them.
TEST(FolderList, PipesAndLinkLoopsArePassedOverAndCounted)
{
    MainWindowHarness h;
    QTemporaryDir charts;
    writeChart(charts.path(), QStringLiteral("a/one.bms"), QStringLiteral("One"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(charts.path() + QStringLiteral("/a/pipe.bms")).constData(), 0600), 0);
    // A link from a/back to the root, so following it would enter the same folder again.
    ASSERT_TRUE(QFile::link(charts.path(), charts.path() + QStringLiteral("/a/back")));
    ASSERT_EQ(h.start({ charts.path() }), std::nullopt);
    ASSERT_TRUE(scanDone(h));
    EXPECT_EQ(h.displayRows(), QStringList { QStringLiteral("One") });
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    const QString& text = h.dialogs.messages[0];
    // Two places passed over: the pipe and the link.
    EXPECT_TRUE(text.contains(QLatin1Char('2'))) << text.toStdString();
    EXPECT_TRUE(text.contains(charts.path())) << text.toStdString();
    EXPECT_TRUE(h.endRequests.isEmpty());
}

// A place with a chart's name that cannot be read as one is passed over,
// and the message counts them in a sentence of its own for one and for many.
TEST(FolderList, PlacesPassedOverAreCountedAndTheChartsStillLoad)
{
    const struct {
        int pipes;
        const char* says;
    } cases[] = { { 1, " の下の 1 か所を飛ばしました" }, { 3, " の下の 3 か所を飛ばしました" } };
    for (const auto& c : cases) {
        // Failures name the pipe count of their case.
        SCOPED_TRACE(c.pipes);
        MainWindowHarness h;
        QTemporaryDir charts;
        writeChart(charts.path(), QStringLiteral("good.bms"), QStringLiteral("Good"));
        for (int i = 0; i < c.pipes; ++i)
            ASSERT_EQ(::mkfifo(QFile::encodeName(charts.filePath(QStringLiteral("pipe%1.bms").arg(i))).constData(), 0600), 0);
        ASSERT_EQ(h.start({ charts.path() }), std::nullopt);
        ASSERT_TRUE(scanDone(h));
        EXPECT_EQ(h.displayRows(), QStringList { "Good" });
        ASSERT_EQ(h.dialogs.messages.size(), 1);
        const QString& text = h.dialogs.messages[0];
        EXPECT_TRUE(text.startsWith(charts.path() + QString::fromUtf8(c.says))) << text.toStdString();
        EXPECT_TRUE(h.endRequests.isEmpty());
    }
}

// A folder deep under a Japanese path (150 bytes and more in Shift-JIS, far
// past what a record holds) opens with every chart, and each plays with its
// whole path.
TEST(FolderList, AFolderUnderALongJapanesePathOpensWithAllItsChartsAndPlaysThemWhole)
{
    MainWindowHarness h;
    QTemporaryDir root;
    // 65 '曲' at two bytes each in Shift-JIS make 130 bytes, and アーティスト adds 6 × 2 = 12 more,
    // before the temporary root and the file names are counted.
    const QString deep = root.filePath(QString(65, QChar(u'曲')) + QStringLiteral("/アーティスト"));
    const QStringList charts { writeChart(deep, QStringLiteral("a.bms"), QStringLiteral("One")),
                               writeChart(deep, QStringLiteral("b/two.bme"), QStringLiteral("Two")),
                               writeChart(deep, QStringLiteral("c.pms"), QStringLiteral("Three")) };
    // Asserts the fixture really is that long, so the test cannot pass on a short path.
    ASSERT_GE(encodeCp932(charts[0]).size(), 150);

    ASSERT_EQ(h.start({ deep }), std::nullopt);
    ASSERT_TRUE(scanDone(h));
    EXPECT_EQ(h.displayRows(), (QStringList { "One", "Two", "Three" }));
    EXPECT_EQ(countShown(h), QStringLiteral("3"));
    EXPECT_TRUE(h.dialogs.messages.isEmpty()) << h.dialogs.messages.join(u'|').toStdString();

    // The media controls name the same file; no bus is needed to ask them.
    const MprisService media(h.w(), QDBusConnection(QStringLiteral("songrack-no-bus")));
    for (int i = 0; i < 3; ++i) {
        h.launcher.starts.clear();
        // Play for the first chart, then Next for each after it; starts are cleared each time, so
        // last() is this press's launch.
        if (i == 0)
            h.w().ui().playButton->click();
        else
            h.w().ui().nextButton->click();
        ASSERT_FALSE(h.launcher.starts.isEmpty()) << i;
        EXPECT_EQ(h.launcher.starts.last().arguments.last(), charts[i]);
        // The track URL is the chart's path as a fully encoded file URL, so the Japanese folder
        // names appear percent-encoded.
        EXPECT_EQ(media.currentTrack().url, QUrl::fromLocalFile(charts[i]).toString(QUrl::FullyEncoded));
    }
}

// A list written beside deep charts holds their paths relative to itself: they
// play from the list's folder, not from wherever Songrack was started.
TEST(FolderList, AListsRelativeChartPathsPlayFromItsOwnFolder)
{
    MainWindowHarness h;
    QTemporaryDir root;
    const QString deep = root.filePath(QString(50, QChar(u'曲')));
    const QString chart = writeChart(deep, QStringLiteral("譜面/a.bms"), QStringLiteral("A"));
    ListFixture list;
    // The record holds only a path relative to the list file's folder.
    list.add(FixtureRecord::song(QStringLiteral("A"), QStringLiteral("譜面/a.bms")));
    // The working folder must differ, or resolving against it would give the same path.
    ASSERT_NE(QDir::currentPath(), deep);
    ASSERT_EQ(h.start({ list.writeTo(deep + QStringLiteral("/list.spq")) }), std::nullopt);

    h.w().ui().playButton->click();
    ASSERT_FALSE(h.launcher.starts.isEmpty());
    EXPECT_EQ(h.launcher.starts.last().arguments.last(), chart);
    // The resolved path names a real file, not just an equal string.
    EXPECT_TRUE(QFileInfo(h.launcher.starts.last().arguments.last()).isFile());
}

// Every chart a folder's list leaves out, and every place passed over, is
// told in one message by reason, each with its first paths; the count is
// that of the songs loaded.
TEST(FolderList, OneMessageNamesEveryReasonWithTheFirstPaths)
{
    MainWindowHarness h;
    QTemporaryDir charts;
    // 1001 readable numbered charts plus an empty one that cannot be read: 999 load, and 1001 -
    // 999 = 2 are left out, a/1000.bms and a/1001.bms.
    writeNumberedCharts(charts.path(), 1001);
    QFile empty(charts.filePath(QStringLiteral("0-empty.bms")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // One pipe, the single place passed over.
    ASSERT_EQ(::mkfifo(QFile::encodeName(charts.filePath(QStringLiteral("pipe.bms"))).constData(), 0600), 0);

    ASSERT_EQ(h.start({ charts.path() }), std::nullopt);
    ASSERT_TRUE(scanDone(h));
    EXPECT_EQ(countShown(h), QStringLiteral("999"));
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    const QString& text = h.dialogs.messages[0];
    // The parts in the order the message must give them: the overflow, the unreadable chart with
    // its reason after ": ", then the place passed over, each followed by its paths.
    const QString says[] = {
        QStringLiteral("残りの 2 曲は外しました"),
        QStringLiteral("  ") + charts.filePath(QStringLiteral("a/1000.bms")),
        QStringLiteral("  ") + charts.filePath(QStringLiteral("a/1001.bms")),
        charts.path() + QStringLiteral(" の下の譜面 1 曲は読めなかったので外しました:"),
        QStringLiteral("  ") + charts.filePath(QStringLiteral("0-empty.bms")) + QStringLiteral(": "),
        charts.path() + QStringLiteral(" の下の 1 か所を飛ばしました"),
        QStringLiteral("  ") + charts.filePath(QStringLiteral("pipe.bms")),
    };
    qsizetype from = 0;
    for (const QString& part : says) {
        const qsizetype at = text.indexOf(part, from);
        EXPECT_GE(at, from) << "in order: " << part.toStdString() << "\n" << text.toStdString();
        // A missing part gives at = -1; max keeps from where it was, so one miss fails once and
        // the later parts are still searched from the last place found.
        from = std::max(from, at);
    }
    EXPECT_TRUE(h.endRequests.isEmpty());
}

TEST(FolderList, AFolderOrAListDroppedOntoTheWindowOpensAndAnythingElseIsRefused)
{
    MainWindowHarness h;
    // Begins from a two-song list, so each refusal can be checked against it staying.
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    QTemporaryDir charts;
    writeChart(charts.path(), QStringLiteral("song.bms"), QStringLiteral("Dropped"));

    dropOnto(h, charts.path());
    ASSERT_TRUE(scanDone(h));
    EXPECT_EQ(h.displayRows(), QStringList { "Dropped" });

    // An upper-case .SDT extension still counts as a list file.
    dropOnto(h, ListFixture::numbered(4).writeTo(h.pathOf("dropped.SDT")));
    EXPECT_EQ(h.displayRows().size(), 4);
    EXPECT_TRUE(h.dialogs.messages.isEmpty()) << h.dialogs.messages.join(u'|').toStdString();

    // A lone chart file is refused by message, not opened.
    dropOnto(h, charts.filePath("song.bms"));
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.dialogs.messages[0].contains(charts.filePath("song.bms")));
    EXPECT_EQ(h.displayRows().size(), 4) << "the list in use stays";
    EXPECT_TRUE(h.endRequests.isEmpty());
}

// ---------------------------------------------------------------- the player

class PlayerChoice : public ::testing::Test {
protected:
    // The player lies under a folder whose name has a space and is only an empty file; whether it
    // is fit is up to the harness's launcher.
    void SetUp() override
    {
        ASSERT_TRUE(config.isValid());
        player = config.filePath("games/my player/chartplay.exe");
        QDir().mkpath(QFileInfo(player).path());
        QFile file(player);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    }
    // Where a chosen player is expected to be linked, under the configuration folder.
    QString link() const { return config.filePath("songrack/chartplay.exe"); }
    QString tip() { return h.w().ui().choosePlayerItem->toolTip(); }
    // Queues the answer the harness's open dialog will give, then triggers the menu item that asks
    // for it; an empty answer stands for a cancel.
    void choose(const QString& answer)
    {
        h.dialogs.openAnswers << answer;
        h.w().ui().choosePlayerItem->trigger();
    }

    // Declared before configHome, which reads its path.
    QTemporaryDir config;
    // Points the configuration home at the temporary folder for the fixture's life, so a chosen
    // player's link lands under it.
    ScopedEnv configHome { "XDG_CONFIG_HOME", config.path().toLocal8Bit().constData() };
    // Unset for every test unless a test sets it again itself.
    ScopedEnv noVariable { "SONGRACK_PLAYER", nullptr };
    QString player;
    // Last member, so the harness is built after both variables are set and destroyed before they
    // are put back.
    MainWindowHarness h;
};

TEST_F(PlayerChoice, TheChosenPlayerIsLinkedAndPlayedAndTheTipNamesIt)
{
    // Before any choice, the tip names the player path used by default.
    EXPECT_TRUE(tip().contains(QLatin1String("/opt/songrack/chartplay.exe"))) << tip().toStdString();
    choose(player);
    ASSERT_FALSE(h.dialogs.filters.isEmpty());
    EXPECT_TRUE(h.dialogs.filters.last().contains(QLatin1String("*.exe")));
    // The harness's launcher was asked once about exactly this file.
    EXPECT_EQ(h.launcher.checked, QStringList { player });
    EXPECT_EQ(QFile::symLinkTarget(link()), player);
    EXPECT_TRUE(h.dialogs.messages.isEmpty()) << h.dialogs.messages.join(u'|').toStdString();
    EXPECT_TRUE(tip().contains(player)) << tip().toStdString();
    EXPECT_TRUE(h.w().ui().contextMenu->toolTipsVisible());

    h.w().ui().playButton->click();
    ASSERT_FALSE(h.launcher.starts.isEmpty());
    // Play runs the link, not the file it points at.
    EXPECT_EQ(h.launcher.starts.last().program, link());
}

TEST_F(PlayerChoice, AFileThatCannotBeAPlayerIsNamedAsAtLaunchAndNothingIsLinked)
{
    // Makes the harness's launcher turn the file down with this reason; it is cleared again below.
    h.launcher.unfitAnswer = QStringLiteral("it is not a program: the file is empty");
    choose(player);
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_EQ(h.dialogs.messages[0],
              QStringLiteral("プレイヤー %1 を起動できません: it is not a program: the file is empty").arg(player));
    EXPECT_FALSE(QFileInfo(link()).isSymLink());
    // Not even the songrack folder is made when the file is refused.
    EXPECT_FALSE(QFileInfo::exists(config.filePath("songrack")));

    h.launcher.unfitAnswer.clear();
    choose(QString()); // cancelled
    EXPECT_FALSE(QFileInfo(link()).isSymLink());
    // Still one message: a cancel says nothing.
    EXPECT_EQ(h.dialogs.messages.size(), 1);
}

TEST_F(PlayerChoice, WithSongrackPlayerSetTheTipAndTheChoiceSayTheVariableWins)
{
    // Set after the harness started, so the tip has to be described again by hand.
    const ScopedEnv variable("SONGRACK_PLAYER", "/opt/elsewhere/player");
    h.w().describePlayerInUse();
    EXPECT_TRUE(tip().contains(QLatin1String("SONGRACK_PLAYER"))) << tip().toStdString();
    EXPECT_TRUE(tip().contains(QLatin1String("/opt/elsewhere/player")));

    choose(player);
    EXPECT_EQ(QFile::symLinkTarget(link()), player) << "the choice is kept for when the variable goes";
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.dialogs.messages[0].contains(QLatin1String("SONGRACK_PLAYER"))) << h.dialogs.messages[0].toStdString();
    h.w().ui().playButton->click();
    // The variable's player runs, not the linked choice.
    EXPECT_EQ(h.launcher.starts.last().program, QStringLiteral("/opt/elsewhere/player"));
}

} // namespace
