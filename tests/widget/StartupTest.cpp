/*
 * Drives the main window through a harness that fakes the launcher, dialogs, mixer and window
 * manager, and checks start-up, exit and reopening a song list. Each test builds a
 * MainWindowHarness, starts it with a fixture list or an argument list, then reads back the
 * window's controls, the engine's queue and what the fakes recorded. start and startWith return
 * nullopt while the program keeps running and an exit status once it has ended, so each test
 * asserts on that result before reading anything else. Reopen tests start first, change some
 * state, then click the open button and compare the state afterwards.
 */
#include "support/MainWindowHarness.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QPushButton>
#include <QScopeGuard>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// The line the launcher must be asked to start when the window is closed; the Exit tests compare
// startLines with it exactly.
const QString QuitLine = QStringLiteral("1 /opt/songrack/chartplay.exe -q");

TEST(Startup, LoadsEveryTitleTrimmedAndShowsTheFirstSong)
{
    MainWindowHarness h;
    ListFixture list;
    // Leading and trailing spaces are trimmed for the list row and the title field, so "  One  "
    // shows as "One".
    list.add(FixtureRecord::song("  One  "));
    list.add(FixtureRecord::song("Two"));
    list.add(FixtureRecord::song("Three"));
    ASSERT_EQ(h.startWith(list), std::nullopt);

    EXPECT_TRUE(h.w().isVisible());
    EXPECT_EQ(h.w().windowTitle(), QStringLiteral("Songrack"));
    EXPECT_EQ(h.displayRows(), (QStringList { "One", "Two", "Three" }));
    EXPECT_EQ(h.indexRows(), (QStringList { "0", "1", "2", "3" })) << "the index list keeps one row more";
    EXPECT_EQ(h.engine().queue().songCount(), 3);
    EXPECT_EQ(h.w().ui().songCountLabel->text(), QStringLiteral("3"));
    EXPECT_EQ(h.w().ui().songList->currentRow(), 0);
    // positionLabel counts from one, so row 0 shows as 1.
    EXPECT_EQ(h.w().ui().positionLabel->text(), QStringLiteral("1"));
    EXPECT_EQ(h.w().ui().titleField->text(), QStringLiteral("One"));
    EXPECT_TRUE(h.engine().queue().loop());
    EXPECT_FALSE(h.engine().queue().shuffle());
    // Both options default to on, and each text begins with a space.
    EXPECT_EQ(h.engine().pictureOption(), QStringLiteral(" -a+"));
    EXPECT_EQ(h.engine().scoreOption(), QStringLiteral(" -w+"));
    EXPECT_TRUE(h.w().ui().titleBarItem->isChecked());
    EXPECT_FALSE(h.w().ui().playerPanelItem->isChecked());
    EXPECT_FALSE(h.w().ui().listPanelItem->isChecked());
    EXPECT_EQ(h.w().ui().songList->height(), 40);
    // Outer size in twips with both panels folded and the title bar shown. At 15 twips a pixel
    // that is about 231 by 77 pixels, the same compact entry the WindowModes table uses.
    EXPECT_EQ(h.w().outerWidthTwips(), 3460);
    EXPECT_EQ(h.w().outerHeightTwips(), 1160);
    EXPECT_TRUE(h.launcher.starts.isEmpty()) << "start-up sends nothing to the player";
}

// The window sets the application's font while it makes its controls (so no
// face is loaded only for the text boxes' first layout): afterwards the
// application's font, which dialogs, tool tips and the menu use, is as before.
TEST(Startup, TheControlsTakeTheWindowsFontAndTheApplicationsFontStaysAsItWas)
{
    // A desktop theme gives menus a font of their own, as this one does.
    QFont menuFont = QApplication::font();
    // The menu font is three points larger than the default, so a menu left on the default font
    // would fail the contextMenu check below.
    menuFont.setPointSize(menuFont.pointSize() + 3);
    QApplication::setFont(menuFont, "QMenu");
    // Runs whenever the test leaves scope, including an early return from a failed ASSERT.
    const auto restore = qScopeGuard([] { QApplication::setFont(QApplication::font()); });

    // Taken after the per-class menu font is set, so this compares only the default font.
    const QFont before = QApplication::font();
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    EXPECT_EQ(QApplication::font(), before);
    EXPECT_EQ(QApplication::font("QMenu"), menuFont);
    EXPECT_EQ(h.w().ui().contextMenu->font(), menuFont);
    // The three line edits must share the main window's own font, not the application's default.
    for (const QLineEdit* box : { h.w().ui().titleField, h.w().ui().playerField, h.w().ui().levelField })
        EXPECT_EQ(box->font(), h.w().font()) << box->objectName().toStdString();
}

TEST(Startup, TheWholeArgumentTextIsThePathSoSpacesNeedNoQuotes)
{
    MainWindowHarness h;
    const QString path = ListFixture::numbered(2).writeTo(h.pathOf("my list.spq"));
    // The written path holds one space, so splitting it gives two arguments. The ASSERT also
    // requires the rest of the path to contain no space.
    const QStringList words = path.split(u' ');
    ASSERT_EQ(words.size(), 2);
    // Neither word alone names a file, so loading only succeeds if the arguments are joined back
    // into one path.
    EXPECT_EQ(h.start(words), std::nullopt);
    EXPECT_EQ(h.engine().queue().songCount(), 2);
}

TEST(Startup, AcceptsTheTwoExtensionsInAnyCaseAndEndsQuietlyOnOthers)
{
    // Any letter case loads. A longer or shorter extension, a name that is only the extension, and
    // a name wrapped in quotes all end before the window shows.
    const struct {
        const char* name;
        bool loads;
    } cases[] = {
        { "LIST.SDT", true }, { "list.Spq", true }, { "a.sdt", true },     { "list.sdtx", false },
        { "list.sd", false }, { "spq", false },     { "list.txt", false }, { "\"list.spq\"", false },
    };
    for (const auto& c : cases) {
        MainWindowHarness h;
        const QString path = ListFixture::numbered(1).writeTo(h.pathOf(QString::fromUtf8(c.name)));
        // A value here means the program stopped instead of showing its window.
        const std::optional<int> ended = h.start({ path });
        EXPECT_EQ(!ended.has_value(), c.loads) << c.name;
        if (ended) {
            EXPECT_NE(*ended, 0) << c.name;
            EXPECT_FALSE(h.w().isVisible()) << c.name;
            EXPECT_TRUE(h.dialogs.messages.isEmpty()) << "a wrong extension gets no message box: " << c.name;
        }
    }
}

TEST(Startup, WithoutAPathTheOpenDialogAsksAndACancelEndsQuietly)
{
    MainWindowHarness h;
    // With no argument the open dialog is shown; the fake has no answer, which counts as a cancel,
    // and start returns status 0.
    EXPECT_EQ(h.start({}), 0);
    EXPECT_FALSE(h.w().isVisible());
    // A single entry in filters means the dialog was shown exactly once.
    ASSERT_EQ(h.dialogs.filters.size(), 1);
    EXPECT_EQ(h.dialogs.filters[0],
              QStringLiteral("*.sdt;*.spq(BMSﾘｽﾄ)|*.sdt;*.spq|*.sdt(BMSﾃﾞｰﾀﾍﾞｰｽﾌｧｲﾙ)|*.sdt|"
                             "*.spq(Songrackﾘｽﾄﾌｧｲﾙ)|*.spq"));
}

TEST(Startup, AFileThatCannotBeLoadedIsNamedWithItsReasonAndEndsWithStatusOne)
{
    // setup only provides the directory for the files the cases point at; each case then runs in a
    // harness of its own.
    MainWindowHarness setup;
    QFile empty(setup.pathOf("empty.spq"));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    // A file holding only what appendStray writes and no song; it must fail with the same reason
    // as the zero-byte file.
    const QString partial = ListFixture().appendStray(218).writeTo(setup.pathOf("partial.sdt"));
    // A directory whose name passes the extension check, so the failure comes from reading it.
    QDir(setup.dir.path()).mkdir("folder.spq");

    const struct {
        QString path;
        const char* reason;
    } cases[] = {
        { setup.pathOf("missing.spq"), "No such file or directory" },
        { setup.pathOf("folder.spq"), "Is a directory" },
        { empty.fileName(), "曲がありません" },
        { partial, "曲がありません" },
    };
    for (const auto& c : cases) {
        MainWindowHarness h;
        // Unlike the quiet end after a wrong extension, this path shows exactly one message naming
        // both the file and the reason.
        EXPECT_EQ(h.start({ c.path }), 1) << c.reason;
        EXPECT_FALSE(h.w().isVisible());
        ASSERT_EQ(h.dialogs.messages.size(), 1);
        EXPECT_TRUE(h.dialogs.messages[0].contains(c.path)) << h.dialogs.messages[0].toStdString();
        EXPECT_TRUE(h.dialogs.messages[0].contains(QString::fromUtf8(c.reason))) << h.dialogs.messages[0].toStdString();
    }
}

TEST(Startup, AListShowsAtMost999SongsAndSaysHowManyWereLeftOut)
{
    // 999 records fit exactly and give no message; 1000 leave one out and 1003 leave four out.
    const struct {
        int records;
        const char* message; // nullptr: no message
    } cases[] = {
        { 999, nullptr },
        { 1000, "最後の 1 曲を外しました" },
        { 1003, "最後の 4 曲を外しました" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        MainWindowHarness h;
        ASSERT_EQ(h.startWith(ListFixture::numbered(c.records)), std::nullopt);
        EXPECT_EQ(h.engine().queue().songCount(), 999);
        EXPECT_EQ(h.w().ui().songList->count(), 999);
        EXPECT_EQ(h.w().ui().songList->item(998)->text(), QStringLiteral("Song 999"));
        EXPECT_EQ(h.w().ui().songCountLabel->text(), QStringLiteral("999"));
        EXPECT_EQ(h.engine().queue().order()[999], 999) << "the pass that finds the end (or record 1000) writes slot 999";
        // The index list keeps its one extra row here as well: 999 songs give 1000 rows.
        EXPECT_EQ(h.indexRows().size(), 1000);
        if (!c.message) {
            EXPECT_TRUE(h.dialogs.messages.isEmpty());
            continue;
        }
        ASSERT_EQ(h.dialogs.messages.size(), 1);
        EXPECT_TRUE(h.dialogs.messages[0].contains(QString::fromUtf8(c.message))) << h.dialogs.messages[0].toStdString();
    }
}

TEST(Startup, TheListHasTheKeyboardFocusAndUpDownShowEachSong)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(3)), std::nullopt);
    // The window is activated first so that focusWidget reports the list.
    MainWindowHarness::activate(&h.w());
    EXPECT_EQ(QApplication::focusWidget(), h.w().ui().songList);
    QTest::keyClick(h.w().ui().songList, Qt::Key_Down);
    EXPECT_EQ(h.w().ui().titleField->text(), QStringLiteral("Song 2"));
    QTest::keyClick(h.w().ui().songList, Qt::Key_Down);
    EXPECT_EQ(h.w().ui().titleField->text(), QStringLiteral("Song 3"));
    QTest::keyClick(h.w().ui().songList, Qt::Key_Up);
    EXPECT_EQ(h.w().ui().titleField->text(), QStringLiteral("Song 2"));
    EXPECT_EQ(h.w().ui().positionLabel->text(), QStringLiteral("1")) << "a selection is not the current position";
}

TEST(Exit, ClosingTheWindowSendsTheQuitCommandAndEnds)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    h.w().close();
    // Closing sends exactly one line through the launcher and asks to end with status 0.
    EXPECT_EQ(h.startLines(), QStringList { QuitLine });
    EXPECT_EQ(h.endRequests, QList<int> { 0 });
}

TEST(Exit, ClosingStillEndsWhenThePlayerCannotBeStarted)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    // From here on every launch fails with this reason; closing must still end the program and
    // show nothing.
    h.launcher.failWith(QStringLiteral("No such file or directory"));
    h.w().close();
    EXPECT_EQ(h.endRequests, QList<int> { 0 });
    EXPECT_TRUE(h.dialogs.messages.isEmpty());
}

TEST(Exit, TheMenuExitEndsAtOnceWithoutTheQuitCommand)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    // The exit item ends the program without going through the close path that launches the quit
    // line.
    h.w().ui().exitItem->trigger();
    EXPECT_TRUE(h.launcher.starts.isEmpty());
    EXPECT_EQ(h.endRequests, QList<int> { 0 });
}

TEST(Reopen, KeepsThePositionAndLoadsTheNewFile)
{
    MainWindowHarness h;
    h.dialogs.openAnswers = { ListFixture::numbered(8).writeTo(h.pathOf("a.spq")) };
    // Started with no argument, so a.spq comes from the open dialog and a reopen will show the
    // dialog again.
    ASSERT_EQ(h.start({}), std::nullopt);
    for (int i = 0; i < 5; ++i)
        h.w().ui().nextButton->click();
    // Five clicks of next from row 0 give position 5 of the eight songs.
    ASSERT_EQ(h.engine().queue().position(), 5);

    ListFixture other;
    for (int i = 1; i <= 7; ++i)
        other.add(FixtureRecord::song(QStringLiteral("Other %1").arg(i)));
    h.dialogs.openAnswers = { other.writeTo(h.pathOf("b.sdt")) };
    h.w().ui().openListButton->click();
    EXPECT_TRUE(h.w().isVisible());
    // Row 5 is kept in the new list of seven songs: the label shows 6, counted from one, and the
    // title is the sixth new song.
    EXPECT_EQ(h.w().ui().songList->currentRow(), 5);
    EXPECT_EQ(h.w().ui().positionLabel->text(), QStringLiteral("6"));
    EXPECT_EQ(h.w().ui().titleField->text(), QStringLiteral("Other 6"));
    EXPECT_EQ(h.engine().queue().songCount(), 7);
}

TEST(Reopen, ACancelledDialogLoadsTheFileChosenLast)
{
    MainWindowHarness h;
    h.dialogs.openAnswers = { ListFixture::numbered(4).writeTo(h.pathOf("a.spq")) };
    ASSERT_EQ(h.start({}), std::nullopt);
    // The single answer was used at start-up, so this second dialog gets none and counts as a
    // cancel; the second entry in filters shows that it was opened.
    h.w().ui().openListButton->click(); // dialog cancelled
    EXPECT_EQ(h.dialogs.filters.size(), 2);
    EXPECT_TRUE(h.endRequests.isEmpty());
    EXPECT_EQ(h.engine().queue().songCount(), 4);
    EXPECT_TRUE(h.w().isVisible());
}

TEST(Reopen, WithAPathOnTheCommandLineReloadsThatFileWithoutADialog)
{
    MainWindowHarness h;
    const QString path = ListFixture::numbered(3).writeTo(h.pathOf("a.spq"));
    ASSERT_EQ(h.start({ path }), std::nullopt);
    // The same path is rewritten with five songs; the reopen must read it again without asking.
    ListFixture::numbered(5).writeTo(path);
    h.w().ui().openListButton->click();
    EXPECT_TRUE(h.dialogs.filters.isEmpty());
    EXPECT_EQ(h.engine().queue().songCount(), 5);
}

TEST(Reopen, AFileThatCannotBeLoadedLeavesTheProgramAsItWas)
{
    MainWindowHarness h;
    h.dialogs.openAnswers = { ListFixture::numbered(6).writeTo(h.pathOf("a.spq")) };
    ASSERT_EQ(h.start({}), std::nullopt);
    // Position 2, loop off and playing: the state a failed reopen has to keep.
    h.w().ui().nextButton->click();
    h.w().ui().nextButton->click();
    h.w().ui().loopButton->click(); // loop off
    h.w().ui().playButton->click(); // playing
    h.dialogs.openAnswers = { h.pathOf("missing.spq") };
    h.w().ui().openListButton->click();

    EXPECT_TRUE(h.w().isVisible());
    EXPECT_TRUE(h.endRequests.isEmpty());
    ASSERT_EQ(h.dialogs.messages.size(), 1);
    EXPECT_TRUE(h.dialogs.messages[0].contains(h.pathOf("missing.spq")));
    EXPECT_EQ(h.engine().queue().songCount(), 6);
    EXPECT_EQ(h.engine().queue().position(), 2);
    EXPECT_FALSE(h.engine().queue().loop());
    EXPECT_TRUE(h.engine().playing());
    EXPECT_TRUE(h.w().ui().watchTimer->isActive()) << "the watch goes on";
    EXPECT_EQ(h.w().ui().titleField->text(), QStringLiteral("Song 3"));
}

TEST(Reopen, APositionBeyondTheNewListBecomesTheFirstRow)
{
    MainWindowHarness h;
    const QString path = ListFixture::numbered(8).writeTo(h.pathOf("a.spq"));
    ASSERT_EQ(h.start({ path }), std::nullopt);
    // Six clicks leave position 6. The rewritten file has only three songs, so the reopen falls
    // back to row 0.
    for (int i = 0; i < 6; ++i)
        h.w().ui().nextButton->click();
    ListFixture::numbered(3).writeTo(path);
    h.w().ui().openListButton->click();
    EXPECT_EQ(h.engine().queue().position(), 0);
    EXPECT_EQ(h.w().ui().songList->currentRow(), 0);
    EXPECT_EQ(h.w().ui().positionLabel->text(), QStringLiteral("1"));
}

TEST(Reopen, AWrongExtensionEndsTheRunningProgram)
{
    MainWindowHarness h;
    h.dialogs.openAnswers = { ListFixture::numbered(2).writeTo(h.pathOf("a.spq")) };
    ASSERT_EQ(h.start({}), std::nullopt);
    h.dialogs.openAnswers = { h.pathOf("notes.txt") };
    h.w().ui().openListButton->click();
    // Unlike a file that fails to load, a wrong extension asks to end, and with a nonzero status.
    EXPECT_EQ(h.endRequests.size(), 1);
    EXPECT_NE(h.endRequests.value(0), 0);
}

TEST(Reopen, ResetsFlagsShuffleAndTheStartUpLook)
{
    MainWindowHarness h;
    const QString path = ListFixture::numbered(5).writeTo(h.pathOf("a.spq"));
    ASSERT_EQ(h.start({ path }), std::nullopt);
    h.w().ui().shuffleButton->click(); // shuffle on
    h.w().ui().loopButton->click(); // loop off
    h.w().ui().playerPanelButton->click(); // player panel out
    h.w().ui().listPanelButton->click(); // list panel out
    h.w().ui().titleBarItem->trigger();   // title bar off
    h.w().ui().alwaysOnTopItem->trigger(); // always on top
    // The reopen reloads the same file. Each mode changed above returns to its start-up value,
    // except always-on-top.
    h.w().ui().openListButton->click();

    EXPECT_FALSE(h.engine().queue().shuffle());
    EXPECT_TRUE(h.engine().queue().loop());
    // With shuffle off again, the rows follow the file's order.
    EXPECT_EQ(h.displayRows(), (QStringList { "Song 1", "Song 2", "Song 3", "Song 4", "Song 5" }));
    EXPECT_FALSE(h.w().ui().playerPanelItem->isChecked());
    EXPECT_FALSE(h.w().ui().listPanelItem->isChecked());
    EXPECT_TRUE(h.w().ui().titleBarItem->isChecked());
    EXPECT_EQ(h.w().ui().playerPanelButton->text(), QStringLiteral("詳細↓"));
    EXPECT_EQ(h.w().ui().listPanelButton->text(), QStringLiteral(">"));
    EXPECT_TRUE(h.windowManager.hasTitleBar(&h.w())) << "the title bar comes back with its check mark";
    EXPECT_EQ(h.w().outerWidthTwips(), 3460);
    EXPECT_EQ(h.w().outerHeightTwips(), 1160);
    EXPECT_TRUE(h.w().ui().alwaysOnTopItem->isChecked()) << "always-on-top stays as it was";
}

} // namespace
