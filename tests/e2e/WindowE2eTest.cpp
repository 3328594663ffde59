// The main window on a real display with openbox, handled as a person does:
// the panels, the title bar and always-on-top through the buttons and the
// context menu, moving the window by its body, the two ways out, the colour
// dialog and the minimise button. Sizes and places are read back with
// xwininfo and xprop, colours from the screen.

#include "support/Desktop.h"
#include "support/ListFixture.h"

#include "ui/ControlTable.h"
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <cmath>
#include <functional>
#include <ostream>
#include <string>

namespace songrack {
namespace {


// Client coordinates of the places a person presses.
const QPoint EmptyModeRow{58, 40}; // between the player panel button and RANDOM: the window background
const QPoint PlayerPanelButtonAt = controls::PlayerPanelButton.centre();
const QPoint ListPanelButtonAt = controls::ListPanelButton.centre();
const QPoint SlashAt = controls::Slash.centre();
const QPoint SongCountAt = controls::SongCount.centre();
const QPoint MinimiseAt = controls::Minimise.centre();
const QPoint ColourButtonAt = controls::Colour.centre();

const QString MainTitle = QStringLiteral("^Songrack$");

// The context menu's items, in their order; separators lie between リスト
// and フォルダを開く…, and between プレイヤーを選ぶ… and 終了.
enum class Item { AlwaysOnTop, TitleBar, Player, List, OpenFolder, ChoosePlayer, Quit };
enum class Choose { ByKeys, ByClick };

const char* itemName(Item item)
{
    switch (item) {
    case Item::AlwaysOnTop: return "常に手前に表示";
    case Item::TitleBar: return "タイトルバー";
    case Item::Player: return "プレイヤー";
    case Item::List: return "リスト";
    case Item::OpenFolder: return "フォルダを開く…";
    case Item::ChoosePlayer: return "プレイヤーを選ぶ…";
    case Item::Quit: return "終了";
    }
    return "?";
}

// A geometry as X tools print it: 231x77+10+7.
std::string text(const Rect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+"
        + std::to_string(r.y);
}

using desktop::eventually;

bool near(int a, int b, int tolerance = 1) { return std::abs(a - b) <= tolerance; }

class WindowE2eTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        const QString list = ListFixture::numbered(3).writeTo(QDir(app.workDir()).filePath(QStringLiteral("three.spq")));
        ASSERT_TRUE(app.start({list}));
        window = app.waitForWindow(MainTitle);
        ASSERT_NE(window, 0u) << "no main window; stderr: " << app.standardError().toStdString();
        // The frame comes a moment after the window: the sizes below are
        // outer sizes, frame included.
        ASSERT_TRUE(eventually([&] { return desktop::frameExtents(window, 0).top > 0; }))
            << "openbox never framed the window";
    }

    // Waits until the outer size is the given twips (1 px either way) and
    // returns the outer geometry seen last.
    Rect waitForOuterTwips(int widthTwips, int heightTwips)
    {
        Rect outer;
        eventually([&] {
            outer = desktop::outerGeometry(window);
            return near(outer.width, twipsToPixels(widthTwips)) && near(outer.height, twipsToPixels(heightTwips));
        });
        return outer;
    }

    void press(QPoint at, int button = 1) { desktop::click(window, at.x(), at.y(), button); }

    // The program's viewable windows that have no name: its popup menus.
    QList<quint64> popups() const { return app.windows(QStringLiteral("^$"), true); }

    // A right press on the background opens the menu at the mouse; returns
    // the menu's window.
    quint64 openMenu()
    {
        press(EmptyModeRow, 3);
        quint64 menu = 0;
        eventually([&] {
            const QList<quint64> found = popups();
            menu = found.isEmpty() ? 0 : found.first();
            return menu != 0;
        });
        return menu;
    }

    void choose(Item item, Choose how)
    {
        const Rect client = desktop::clientGeometry(window);
        const QPoint mouse(client.x + EmptyModeRow.x(), client.y + EmptyModeRow.y());
        const quint64 menu = openMenu();
        ASSERT_NE(menu, 0u) << "no menu after a right press on the window background";
        const Rect at = desktop::clientGeometry(menu);
        // The menu's top-left corner is where the mouse pressed.
        EXPECT_TRUE(near(at.x, mouse.x()) && near(at.y, mouse.y()))
            << "menu at " << text(at) << ", mouse at " << mouse.x() << "," << mouse.y();
        const int index = int(item);
        if (how == Choose::ByKeys) {
            // The first Down selects the first item; separators are skipped.
            QStringList keys;
            for (int i = 0; i <= index; ++i)
                keys << QStringLiteral("Down");
            keys << QStringLiteral("Return");
            desktop::key(keys.join(QLatin1Char(' ')));
        } else {
            // Seven rows of one height and two thin separators, each about a
            // fifth of a row: one above the set-up items, one above the last.
            const double row = at.height / 7.4;
            const int separatorsAbove = index >= int(Item::OpenFolder) ? 1 : 0;
            const int y = item == Item::Quit ? at.height - int(row / 2)
                                             : int((index + 0.5 + 0.2 * separatorsAbove) * row);
            desktop::click(menu, at.width / 2, y);
        }
        EXPECT_TRUE(eventually([&] { return !app.running() || popups().isEmpty(); }))
            << "the menu stayed open after choosing " << itemName(item);
    }

    // Moves the window (as a person would drag it by its title bar) so that
    // no screen edge is near: openbox holds windows back at the edges.
    void moveClientTo(int x, int y)
    {
        ASSERT_TRUE(desktop::moveWindow(window, x, y)) << "the window did not move to " << x << "," << y;
    }

    bool hasState(const QString& atom) { return desktop::property(window, QStringLiteral("_NET_WM_STATE")).contains(atom); }

    RunningProgram app;
    quint64 window = 0;
};

// The client area opens 150 twips from the left and 405 twips from the top
// of the screen, below a title bar that is whole on the screen.
TEST_F(WindowE2eTest, OpensWithItsClientAreaAtTheLaidOutPlace)
{
    const Rect client = desktop::clientGeometry(window);
    const Rect outer = desktop::outerGeometry(window);
    EXPECT_NEAR(client.x, twipsToPixels(150), 1) << "client " << text(client) << ", outer " << text(outer);
    EXPECT_NEAR(client.y, twipsToPixels(405), 1) << "client " << text(client) << ", outer " << text(outer);
    EXPECT_GE(outer.y, 0) << "the title bar begins above the screen: outer " << text(outer);
}

// One walk through all eight states, each panel switched by its button and
// by its menu item, chosen with the keyboard and with the mouse, with and
// without the title bar. Each step adds to the current size, so the walk
// also shows that the sizes do not drift.
TEST_F(WindowE2eTest, ButtonsAndMenuItemsGiveTheOuterSizesOfEveryState)
{
    enum Action { PlayerButton, ListButton, MenuItem };
    struct Step {
        const char* what;
        Action action;
        Item item;
        Choose how;
        int widthTwips, heightTwips;
    };
    const Step walk[] = {
        {"詳細↓ unfolds the player panel", PlayerButton, {}, {}, 3460, 3940},
        {"> unfolds the list panel", ListButton, {}, {}, 6060, 3940},
        {"タイトルバー (keys) removes the title bar", MenuItem, Item::TitleBar, Choose::ByKeys, 6060, 3660},
        {"詳細↑ folds the player panel", PlayerButton, {}, {}, 6060, 880},
        {"< folds the list panel", ListButton, {}, {}, 3460, 880},
        {"プレイヤー (click) unfolds the player panel", MenuItem, Item::Player, Choose::ByClick, 3460, 3660},
        {"リスト (keys) unfolds the list panel", MenuItem, Item::List, Choose::ByKeys, 6060, 3660},
        {"プレイヤー (keys) folds the player panel", MenuItem, Item::Player, Choose::ByKeys, 6060, 880},
        {"タイトルバー (click) restores the title bar", MenuItem, Item::TitleBar, Choose::ByClick, 6060, 1160},
        {"リスト (click) folds the list panel", MenuItem, Item::List, Choose::ByClick, 3460, 1160},
    };

    moveClientTo(300, 200);
    Rect outer = waitForOuterTwips(3460, 1160);
    ASSERT_NEAR(outer.width, twipsToPixels(3460), 1) << "compact window " << text(outer);
    ASSERT_NEAR(outer.height, twipsToPixels(1160), 1) << "compact window " << text(outer);
    bool titleBar = true;
    for (const Step& step : walk) {
        SCOPED_TRACE(step.what);
        const Rect before = desktop::outerGeometry(window);
        switch (step.action) {
        case PlayerButton: press(PlayerPanelButtonAt); break;
        case ListButton: press(ListPanelButtonAt); break;
        case MenuItem: choose(step.item, step.how); break;
        }
        outer = waitForOuterTwips(step.widthTwips, step.heightTwips);
        EXPECT_NEAR(outer.width, twipsToPixels(step.widthTwips), 1) << text(outer);
        EXPECT_NEAR(outer.height, twipsToPixels(step.heightTwips), 1) << text(outer);
        // Every change keeps the outer top-left corner.
        EXPECT_NEAR(outer.x, before.x, 1) << "before " << text(before) << ", after " << text(outer);
        EXPECT_NEAR(outer.y, before.y, 1) << "before " << text(before) << ", after " << text(outer);
        if (step.action == MenuItem && step.item == Item::TitleBar)
            titleBar = !titleBar;
        const FrameExtents frame = desktop::frameExtents(window);
        if (titleBar)
            EXPECT_GT(frame.top, 10) << "the title bar is missing";
        else
            EXPECT_LT(frame.top, 5) << "the title bar is still there";
    }
}

TEST_F(WindowE2eTest, AlwaysOnTopIsSetAndClearedThroughTheMenu)
{
    EXPECT_FALSE(hasState(QStringLiteral("_NET_WM_STATE_ABOVE"))) << "the window starts in the normal band";
    choose(Item::AlwaysOnTop, Choose::ByKeys);
    EXPECT_TRUE(eventually([&] { return hasState(QStringLiteral("_NET_WM_STATE_ABOVE")); }))
        << desktop::property(window, QStringLiteral("_NET_WM_STATE")).toStdString();
    choose(Item::AlwaysOnTop, Choose::ByClick);
    EXPECT_TRUE(eventually([&] { return !hasState(QStringLiteral("_NET_WM_STATE_ABOVE")); }))
        << desktop::property(window, QStringLiteral("_NET_WM_STATE")).toStdString();
    // The band changes in place: neither size nor place.
    const Rect outer = waitForOuterTwips(3460, 1160);
    EXPECT_NEAR(outer.width, twipsToPixels(3460), 1);
    EXPECT_NEAR(outer.height, twipsToPixels(1160), 1);
}

// A left drag moves the window by the mouse's offset from the background and
// from the song count, with the title bar and without; "/" between the two
// numbers is not a handle.
struct DragCase {
    const char* name;
    QPoint at;
    bool titleBar;
    bool moves;
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class WindowDragE2eTest : public WindowE2eTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(WindowDragE2eTest, LeftDragMovesTheWindowByTheMouseOffset)
{
    const DragCase c = GetParam();
    if (!c.titleBar) {
        choose(Item::TitleBar, Choose::ByKeys);
        ASSERT_TRUE(eventually([&] { return desktop::frameExtents(window, 0).top < 5; })) << "title bar still shown";
    }
    moveClientTo(300, 200);
    const Rect before = desktop::outerGeometry(window);
    const QPoint offset(140, 90);
    desktop::drag(window, c.at.x(), c.at.y(), c.at.x() + offset.x(), c.at.y() + offset.y(), 1, 12, 20);
    Rect after;
    if (c.moves) {
        eventually([&] {
            after = desktop::outerGeometry(window);
            return after.x == before.x + offset.x() && after.y == before.y + offset.y();
        });
        EXPECT_NEAR(after.x, before.x + offset.x(), 1) << "before " << text(before) << ", after " << text(after);
        EXPECT_NEAR(after.y, before.y + offset.y(), 1) << "before " << text(before) << ", after " << text(after);
    } else {
        QThread::msleep(300); // a move the window manager started would show by now
        after = desktop::outerGeometry(window);
        EXPECT_EQ(after.x, before.x) << "moved: before " << text(before) << ", after " << text(after);
        EXPECT_EQ(after.y, before.y) << "moved: before " << text(before) << ", after " << text(after);
    }
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_TRUE(popups().isEmpty()) << "a left press opened a menu";
}

INSTANTIATE_TEST_SUITE_P(Places, WindowDragE2eTest,
                         ::testing::Values(DragCase{"Background", EmptyModeRow, true, true},
                                           DragCase{"BackgroundNoTitleBar", EmptyModeRow, false, true},
                                           DragCase{"SongCount", SongCountAt, true, true},
                                           DragCase{"SongCountNoTitleBar", SongCountAt, false, true},
                                           DragCase{"SlashIsNoHandle", SlashAt, true, false}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// A right press opens the context menu at the mouse on the background, the
// two numbers, the black bands beside the list and above the tool row and
// the field labels; anywhere else it opens nothing. Both panels are
// unfolded, so every place is on the screen.
TEST_F(WindowE2eTest, RightPressOpensTheMenuAtTheMouseOnlyWhereItShould)
{
    struct Place {
        const char* name;
        QPoint at;
        bool opensMenu;
    };
    const Place places[] = {
        {"background", EmptyModeRow, true},
        {"Label6 (song count)", SongCountAt, true},
        {"Label7 (position)", controls::Position.centre(), true},
        {"Frame2 (band beside the list)", {controls::ListBand.pixels().left() + 1, 100}, true},
        {"Frame3 (band above the tool row)", {100, controls::ToolBand.pixels().top() + 2}, true},
        {"Label1(0) TITLE", {controls::TitleCaption.pixels().left() + 5, controls::TitleCaption.centre().y()}, true},
        {"Label5 (/)", SlashAt, false},
        {"Frame1 (band below the mode row)", {100, controls::DetailsBand.pixels().top() + 2}, false},
        {"Label2 RANK", {controls::RankCaption.pixels().left() + 5, controls::RankCaption.centre().y()}, false},
        {"Label9 (knob scale)", {controls::VolumeTrack.pixels().left() + 3, controls::VolumeTrack.centre().y()}, false},
    };
    press(PlayerPanelButtonAt);
    press(ListPanelButtonAt);
    waitForOuterTwips(6060, 3940);
    for (const Place& place : places) {
        SCOPED_TRACE(place.name);
        const Rect client = desktop::clientGeometry(window);
        press(place.at, 3);
        if (place.opensMenu) {
            quint64 menu = 0;
            ASSERT_TRUE(eventually([&] {
                const QList<quint64> found = popups();
                menu = found.isEmpty() ? 0 : found.first();
                return menu != 0;
            })) << "no menu";
            const Rect at = desktop::clientGeometry(menu);
            EXPECT_NEAR(at.x, client.x + place.at.x(), 1) << "menu at " << text(at);
            EXPECT_NEAR(at.y, client.y + place.at.y(), 1) << "menu at " << text(at);
            desktop::key(QStringLiteral("Escape"));
            ASSERT_TRUE(eventually([&] { return popups().isEmpty(); })) << "the menu stayed after Escape";
        } else {
            QThread::msleep(500); // a menu would be up by now
            EXPECT_TRUE(popups().isEmpty()) << "a menu opened";
            desktop::key(QStringLiteral("Escape"));
        }
    }
    const Rect outer = desktop::outerGeometry(window);
    EXPECT_NEAR(outer.width, twipsToPixels(6060), 1) << "a press changed a mode";
    EXPECT_NEAR(outer.height, twipsToPixels(3940), 1) << "a press changed a mode";
    EXPECT_TRUE(app.running());
}

// 終了 ends the program at once and leaves the player alone: no quit command.
TEST_F(WindowE2eTest, QuitItemEndsAtOnceWithoutTheQuitCommand)
{
    choose(Item::Quit, Choose::ByKeys);
    ASSERT_TRUE(app.waitForExit(5000)) << "still running after 終了";
    EXPECT_FALSE(app.crashed());
    EXPECT_EQ(app.exitCode(), 0);
    // A quit command would have been started before the program ended; give
    // the player time to log it.
    QThread::msleep(1500);
    EXPECT_FALSE(app.playerLog().contains(QStringLiteral("quit-request"))) << app.playerLog().toStdString();
}

// Closing the window through the window manager (Alt+F4 under openbox) sends
// the player its quit command and ends the program.
TEST_F(WindowE2eTest, WindowManagerCloseSendsTheQuitCommandAndEnds)
{
    desktop::activate(window);
    desktop::key(QStringLiteral("alt+F4"));
    ASSERT_TRUE(app.waitForExit(5000)) << "still running after Alt+F4";
    EXPECT_FALSE(app.crashed());
    EXPECT_EQ(app.exitCode(), 0);
    EXPECT_TRUE(eventually([&] { return app.playerLog().contains(QStringLiteral("quit-request")); }))
        << "no quit command reached the player; log: " << app.playerLog().toStdString();
}

// The colour dialog recolours the window's background: the green thumb
// dragged to the end, then one click in the red bar's trough (one large
// step of 16). Red must land in red: the colour is RGB, not BGR.
TEST_F(WindowE2eTest, ColourDialogBarsRecolourTheBackground)
{
    press(PlayerPanelButtonAt);
    waitForOuterTwips(3460, 3940);
    const auto background = [&] {
        const Rect client = desktop::clientGeometry(window);
        return desktop::pixel(client.x + EmptyModeRow.x(), client.y + EmptyModeRow.y());
    };
    EXPECT_EQ(background(), QColor(0, 0, 0)) << "the window starts black";

    press(ColourButtonAt);
    const quint64 dialog = app.waitForWindow(QStringLiteral("^色変更$"));
    ASSERT_NE(dialog, 0u) << "色 opened no dialog titled 色変更";
    const Rect shown = desktop::clientGeometry(dialog);
    EXPECT_EQ(shown.width, twipsToPixels(3525));
    EXPECT_EQ(shown.height, twipsToPixels(750));
    // Out of the way of the spot whose colour is read.
    ASSERT_TRUE(desktop::moveWindow(dialog, 500, 500));

    // The bars: 193 x 17 pixels on a pitch of 16; the thumb of a bar at 0
    // sits just right of the left arrow.
    const int greenY = twipsToPixels(240) + twipsToPixels(255) / 2;
    const int redY = twipsToPixels(255) / 2;
    desktop::drag(dialog, 22, greenY, 230, greenY, 1, 10, 20);
    QColor seen;
    EXPECT_TRUE(eventually([&] { return (seen = background()) == QColor(0, 255, 0); }))
        << "after the green thumb's drag to the end: " << seen.name().toStdString();

    desktop::click(dialog, 150, redY);
    EXPECT_TRUE(eventually([&] { return (seen = background()) == QColor(16, 255, 0); }))
        << "after one click in the red trough: " << seen.name().toStdString();
    EXPECT_TRUE(app.running());
}

// "__" iconifies the window, which has no minimise button of its own; the
// window comes back as it was. The colour dialog has no owner, so it stays.
TEST_F(WindowE2eTest, MinimiseButtonIconifiesAndTheWindowComesBackUnchanged)
{
    press(PlayerPanelButtonAt);
    const Rect unfolded = waitForOuterTwips(3460, 3940);
    press(ColourButtonAt);
    const quint64 dialog = app.waitForWindow(QStringLiteral("^色変更$"));
    ASSERT_NE(dialog, 0u);

    press(MinimiseAt);
    EXPECT_TRUE(eventually([&] {
        return desktop::property(window, QStringLiteral("WM_STATE")).contains(QStringLiteral("Iconic"));
    })) << desktop::property(window, QStringLiteral("WM_STATE")).toStdString();
    EXPECT_TRUE(hasState(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    EXPECT_FALSE(desktop::isViewable(window));
    EXPECT_TRUE(desktop::isViewable(dialog)) << "the colour dialog went with the main window";

    desktop::activate(window);
    EXPECT_TRUE(eventually([&] {
        return desktop::property(window, QStringLiteral("WM_STATE")).contains(QStringLiteral("Normal"));
    })) << desktop::property(window, QStringLiteral("WM_STATE")).toStdString();
    EXPECT_FALSE(hasState(QStringLiteral("_NET_WM_STATE_HIDDEN")));
    const Rect back = waitForOuterTwips(3460, 3940);
    EXPECT_EQ(back.width, unfolded.width);
    EXPECT_EQ(back.height, unfolded.height);
}

} // namespace
} // namespace songrack
