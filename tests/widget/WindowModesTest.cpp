/*
 * Checks how the main window's modes shape its size, menu, focus and captions: player panel, list
 * panel and title bar. It also covers how presses on each part drag the window or open the context
 * menu, always-on-top, and the colour dialog. Sizes are read in twips from outerWidthTwips and
 * outerHeightTwips. They are compared with pixels at 15 twips a pixel, plus the frame extents the
 * fake window manager reports. flip changes a mode through either its button or its menu item, so
 * the tests can mix the two ways.
 */
#include "support/MainWindowHarness.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// The five controls that change a mode: a button and a menu item for each panel, and one item for
// the title bar.
enum Switch { PlayerButton, PlayerItem, ListButton, ListItem, TitleBar };

// Goes through the real control, so the same click or trigger handler runs that a user would
// reach.
void flip(MainWindow& w, Switch s)
{
    switch (s) {
    case PlayerButton: w.ui().playerPanelButton->click(); break;
    case PlayerItem: w.ui().playerPanelItem->trigger(); break;
    case ListButton: w.ui().listPanelButton->click(); break;
    case ListItem: w.ui().listPanelItem->trigger(); break;
    case TitleBar: w.ui().titleBarItem->trigger(); break;
    }
}

// The client size grown by the frame extents the fake window manager gives for the window's
// current style.
QSize outerPixels(MainWindowHarness& h)
{
    const QMargins frame = h.windowManager.frameExtents(&h.w());
    return h.w().size().grownBy(frame);
}

// Every order of switching the three modes ends at the same size: the
// table of outer sizes, frame included.
TEST(WindowModes, EveryOrderOfSwitchingGivesTheSizeOfTheTable)
{
    // Sorted first so that next_permutation walks through all six orders.
    std::array<Switch, 3> order = { PlayerButton, ListButton, TitleBar };
    std::sort(order.begin(), order.end());
    do {
        // Masks 1 to 7 are every non-empty set of switches: bit 0 the player panel, bit 1 the list
        // panel, bit 2 the title bar.
        for (int mask = 1; mask < 8; ++mask) {
            MainWindowHarness h;
            ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
            for (Switch s : order)
                if (mask & (1 << int(s == PlayerButton ? 0 : s == ListButton ? 1 : 2)))
                    flip(h.w(), s);
            const bool player = mask & 1, list = mask & 2, noTitle = mask & 4;
            const int width = list ? 6060 : 3460;
            // For mask 5 (player panel, no title bar): 3460 by 3940 − 280 = 3660 twips, which is
            // 231 by 244 pixels.
            const int height = (player ? 3940 : 1160) - (noTitle ? 280 : 0);
            EXPECT_EQ(h.w().outerWidthTwips(), width) << mask;
            EXPECT_EQ(h.w().outerHeightTwips(), height) << mask;
            EXPECT_EQ(outerPixels(h), QSize(qRound(width / 15.0), qRound(height / 15.0))) << mask;
            EXPECT_EQ(h.w().ui().songList->height(), player ? 220 : 40);
        }
    } while (std::next_permutation(order.begin(), order.end()));
}

// Whatever frame a desktop draws, every state's client area holds the
// controls that state shows: a title bar taller than the one the outer sizes
// leave room for makes the window taller, never the client area smaller.
TEST(WindowModes, EveryStateHoldsItsControlsWhateverFrameTheDesktopDraws)
{
    const struct {
        const char* desktop;
        QMargins withTitleBar, withoutTitleBar;
        QSize growth; // beyond the table's outer size while the title bar is shown
    } desktops[] = {
        { "openbox", { 1, 20, 1, 4 }, { 0, 0, 0, 0 }, { 0, 0 } },
        { "a 37-pixel title bar", { 0, 37, 0, 0 }, { 0, 0, 0, 0 }, { 0, 12 } },
        // The extents of the old style are still reported without the title bar.
        { "a 37-pixel title bar, kept when it goes", { 0, 37, 0, 0 }, { 0, 37, 0, 0 }, { 0, 12 } },
        { "thick borders", { 6, 30, 6, 8 }, { 4, 4, 4, 4 }, { 10, 13 } },
    };
    for (const auto& d : desktops) {
        // Mask 0 is included here: the start-up state.
        for (int mask = 0; mask < 8; ++mask) {
            const bool player = mask & 1, list = mask & 2, noTitle = mask & 4;
            SCOPED_TRACE(std::string(d.desktop) + (player ? ", player panel" : "") + (list ? ", list panel" : "")
                         + (noTitle ? ", no title bar" : ""));
            MainWindowHarness h;
            h.windowManager.withTitleBar = d.withTitleBar;
            h.windowManager.withoutTitleBar = d.withoutTitleBar;
            ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
            const MainWindowControls& c = h.w().ui();
            if (player)
                flip(h.w(), PlayerButton);
            if (list)
                flip(h.w(), ListButton);
            if (noTitle)
                flip(h.w(), TitleBar);

            // The controls the state shows: the two rows, the tool row at the
            // foot of the player panel, the list to the right.
            QList<QWidget*> shown = { c.listPanelButton, c.loopButton, c.songCountLabel, c.playerPanelButton };
            if (player)
                shown << c.colourButton << c.minimiseButton << c.openListButton << c.levelField;
            if (list)
                shown << c.songList;
            int lowest = 0, rightmost = 0;
            for (QWidget* control : shown) {
                // geometry().bottom() and right() are the last pixel inside the control, hence the
                // + 1.
                lowest = std::max(lowest, control->geometry().bottom() + 1);
                rightmost = std::max(rightmost, control->geometry().right() + 1);
            }
            EXPECT_GE(h.w().height(), lowest);
            EXPECT_GE(h.w().width(), rightmost);

            // Only while the title bar shows is the outer size pinned to the table plus the
            // desktop's growth; without it, only the client-area checks above apply.
            if (!noTitle) {
                const QSize table(qRound(h.w().outerWidthTwips() / 15.0), qRound(h.w().outerHeightTwips() / 15.0));
                EXPECT_EQ(outerPixels(h), table + d.growth);
            }
        }
    }
}

TEST(WindowModes, FoldingOutAndInAgainReturnsToTheEarlierSize)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    const QSize compact = h.w().size();
    flip(h.w(), PlayerButton);
    flip(h.w(), ListButton);
    // Folded back through the menu items, not the buttons that unfolded the panels.
    flip(h.w(), PlayerItem);
    flip(h.w(), ListItem);
    EXPECT_EQ(h.w().size(), compact);
    EXPECT_EQ(h.w().ui().songList->height(), 40);
}

// The player panel's captions take the size of their text, and its open
// button its icon, before they can be seen: after the first frame, or at
// once when the panel unfolds or the title bar goes (which brings the
// panel's top edge into the window).
TEST(WindowModes, ThePlayerPanelIsReadyBeforeItCanBeSeen)
{
    // Ready means the open button has an icon, and every caption and the volume track are at their
    // size hint.
    const auto fitted = [](MainWindow& w) {
        if (w.ui().openListButton->icon().isNull())
            return false;
        for (QLabel* caption : w.ui().detailCaptions)
            if (caption->size() != caption->sizeHint())
                return false;
        return w.ui().volumeTrack->size() == w.ui().volumeTrack->sizeHint();
    };
    for (const int how : { -1, int(PlayerButton), int(PlayerItem), int(TitleBar) }) {
        SCOPED_TRACE(how);
        MainWindowHarness h;
        ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
        if (how < 0) { // no switch: the first frame
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&h.w()));
            // QTRY_VERIFY keeps processing events until the first frame has done the fitting, or
            // it fails on timeout.
            QTRY_VERIFY(fitted(h.w()));
        } else {
            flip(h.w(), Switch(how));
            // After a switch the fitting must already be done, so this is checked at once.
            EXPECT_TRUE(fitted(h.w()));
        }
    }
}

TEST(WindowModes, ButtonAndMenuItemAreInterchangeableAndAgreeWithTheCaptions)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    MainWindowHarness::activate(&h.w());
    h.w().ui().playerPanelButton->click();
    EXPECT_TRUE(h.w().ui().playerPanelItem->isChecked());
    EXPECT_EQ(h.w().ui().playerPanelButton->text(), QStringLiteral("詳細↑"));
    // Focus goes to the list before the item folds the panel, so any move to indexList comes from
    // the item.
    h.w().ui().songList->setFocus();
    h.w().ui().playerPanelItem->trigger();
    EXPECT_FALSE(h.w().ui().playerPanelItem->isChecked());
    EXPECT_EQ(h.w().ui().playerPanelButton->text(), QStringLiteral("詳細↓"));
    EXPECT_EQ(QApplication::focusWidget(), h.w().ui().indexList) << "the menu item moves the focus as the button does";

    h.w().ui().listPanelItem->trigger();
    EXPECT_TRUE(h.w().ui().listPanelItem->isChecked());
    EXPECT_EQ(h.w().ui().listPanelButton->text(), QStringLiteral("<"));
    h.w().ui().listPanelButton->click();
    EXPECT_FALSE(h.w().ui().listPanelItem->isChecked());
    EXPECT_EQ(h.w().ui().listPanelButton->text(), QStringLiteral(">"));
}

TEST(WindowModes, TheTitleBarSwitchFlipsTheStyleAndRestoresTheCaptionOnlyWhilePlaying)
{
    MainWindowHarness h;
    ListFixture list;
    list.add(FixtureRecord::song(" First"));
    list.add(FixtureRecord::song("Second"));
    ASSERT_EQ(h.startWith(list), std::nullopt);
    // Removing the title bar and bringing it back while stopped must leave the caption as it is.
    h.w().ui().titleBarItem->trigger();
    EXPECT_FALSE(h.w().ui().titleBarItem->isChecked());
    EXPECT_FALSE(h.windowManager.hasTitleBar(&h.w()));
    ASSERT_FALSE(h.windowManager.posCalls.isEmpty());
    // The style change ends with a position call carrying these flags.
    EXPECT_EQ(h.windowManager.posCalls.last().flags, 0x0027u);
    h.w().ui().titleBarItem->trigger();
    EXPECT_TRUE(h.windowManager.hasTitleBar(&h.w()));
    EXPECT_EQ(h.w().windowTitle(), QStringLiteral("Songrack")) << "stopped: the caption stays";

    h.w().ui().playButton->click(); // caption " First..."
    h.w().ui().titleBarItem->trigger();
    h.w().ui().songList->setCurrentRow(1); // the details read record 2 into the buffer
    h.w().ui().titleBarItem->trigger();
    EXPECT_EQ(h.w().windowTitle(), QStringLiteral("Second").leftJustified(50))
        << "the title of the record read last, untrimmed";
}

TEST(WindowModes, AlwaysOnTopGoesInAndOutOfTheTopmostBand)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    h.w().ui().alwaysOnTopItem->trigger();
    EXPECT_TRUE(h.w().ui().alwaysOnTopItem->isChecked());
    EXPECT_TRUE(h.windowManager.isTopmost(&h.w()));
    // Going into the topmost band uses a position call with flags other than the title bar's.
    EXPECT_EQ(h.windowManager.posCalls.last().flags, 0x0043u);
    h.w().ui().alwaysOnTopItem->trigger();
    EXPECT_FALSE(h.w().ui().alwaysOnTopItem->isChecked());
    EXPECT_FALSE(h.windowManager.isTopmost(&h.w()));
}

// A desktop without an above state would ignore the request: the item is
// neither ticked nor offered, and says why. The window manager is asked again
// each time the menu opens.
TEST(WindowModes, AlwaysOnTopIsDisabledWhereTheDesktopDoesNotOfferIt)
{
    MainWindowHarness h;
    // Set before start, so the first menu setup already finds no above state.
    h.windowManager.offersAbove = false;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    QAction* item = h.w().ui().alwaysOnTopItem;
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(item->isChecked());
    EXPECT_EQ(item->toolTip(), QStringLiteral("このデスクトップはウィンドウを常に手前に表示できません"));
    item->trigger();
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(h.windowManager.isTopmost(&h.w()));

    // Another window manager that offers it: the item comes back.
    h.windowManager.offersAbove = true;
    // aboutToShow is where the window manager is asked again; emitting it runs that check without
    // showing the menu.
    emit h.w().ui().contextMenu->aboutToShow();
    EXPECT_TRUE(item->isEnabled());
    // While the state is offered, the tool tip is the item's own text again.
    EXPECT_EQ(item->toolTip(), item->text());
    item->trigger();
    EXPECT_TRUE(item->isChecked());
    EXPECT_TRUE(h.windowManager.isTopmost(&h.w()));

    // And one that does not, while the window is above the others.
    h.windowManager.offersAbove = false;
    // Losing the offer while the item is ticked also unticks it and takes the window out of the
    // topmost band.
    emit h.w().ui().contextMenu->aboutToShow();
    EXPECT_FALSE(item->isEnabled());
    EXPECT_FALSE(item->isChecked());
    EXPECT_FALSE(h.windowManager.isTopmost(&h.w()));
}

TEST(WindowModes, AlwaysOnTopIsOnePositionCallIntoOrOutOfTheTopmostBand)
{
    FakeWindowManager wm;
    QWidget form;
    // Whatever the fake's position call returns is what setAlwaysOnTop must return.
    wm.posResult = 7;
    EXPECT_EQ(wm.setAlwaysOnTop(&form, true), 7) << "the call's result is passed on";
    // On and off pass different insertAfter values, and each is a single position call.
    EXPECT_EQ(wm.posCalls.last().insertAfter, -1);
    EXPECT_EQ(wm.posCalls.last().flags, 0x0043u);
    EXPECT_EQ(wm.setAlwaysOnTop(&form, false), 7);
    EXPECT_EQ(wm.posCalls.last().insertAfter, -2);
    EXPECT_EQ(wm.posCalls.size(), 2);
}

TEST(WindowModes, TheMinimiseButtonMinimisesAndKeepsSizeAndModes)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    h.w().ui().playerPanelButton->click();
    const QSize size = h.w().size();
    h.w().ui().minimiseButton->click();
    EXPECT_TRUE(h.w().windowState() & Qt::WindowMinimized);
    // Un-minimising must give back the size the window had with the player panel out.
    h.w().setWindowState(h.w().windowState() & ~Qt::WindowMinimized);
    EXPECT_EQ(h.w().size(), size);
    EXPECT_TRUE(h.w().ui().playerPanelItem->isChecked());
}

// Which places start the window drag and which open the context menu, for
// the mouse-button values 1 (left), 2 (right), 3, 4 (middle) and 5.
TEST(Gestures, EachPlaceAnswersItsButtons)
{
    enum Place { Background, CountLabel, PositionLabel, ListBand, ToolBand, FieldLabel };
    const struct {
        Place place;
        bool drags;
    } places[] = { { Background, true }, { CountLabel, true },  { PositionLabel, true },
                   { ListBand, false },  { ToolBand, false },   { FieldLabel, false } };
    for (const auto& p : places) {
        // The values are Qt button bits, so 3 is left with right and 5 is left with middle. At a
        // dragging place any value with bit 0 set drags, and only 2 on its own opens the menu.
        for (int button : { 1, 2, 3, 4, 5 }) {
            MainWindowHarness h;
            ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
            bool menuShown = false;
            // A zero timer fires in the next event loop to run, either a popup menu's own or the
            // processEvents below. An open menu is noted and closed there instead of blocking the
            // test.
            QTimer::singleShot(0, [&] {
                if (QWidget* popup = QApplication::activePopupWidget()) {
                    menuShown = true;
                    popup->close();
                }
            });
            MainWindow& w = h.w();
            const Qt::MouseButtons buttons = Qt::MouseButtons::fromInt(button);
            switch (p.place) {
            case Background: w.backgroundPressed(buttons, QPoint(10, 10)); break;
            case CountLabel:
            case PositionLabel: w.counterPressed(buttons); break;
            case ListBand:
            case ToolBand:
            case FieldLabel: w.bandPressed(buttons); break;
            }
            QApplication::processEvents();
            EXPECT_EQ(h.windowManager.moves, p.drags && (button & 1) ? 1 : 0) << p.place << " button " << button;
            EXPECT_EQ(menuShown, button == 2) << p.place << " button " << button;
        }
    }
}

TEST(Gestures, RealPressesReachOnlyThePlacesThatReact)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    h.w().ui().playerPanelButton->click();
    MainWindow& w = h.w();
    // Presses on these labels, the track, the band and the field must neither drag nor reach the
    // background handler.
    for (QWidget* quiet : std::initializer_list<QWidget*> { w.ui().slashLabel, w.ui().rankCaption, w.ui().bmpCaption, w.ui().volumeTrack, w.ui().detailsBand,
                                                            w.ui().rankLabels[2], w.ui().titleField }) {
        QTest::mousePress(quiet, Qt::LeftButton, {}, QPoint(1, 1));
        QTest::mouseRelease(quiet, Qt::LeftButton, {}, QPoint(1, 1));
    }
    EXPECT_EQ(h.windowManager.moves, 0) << "labels without a handler never pass a press to the background";
    QTest::mousePress(w.ui().songCountLabel, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mousePress(w.ui().positionLabel, Qt::LeftButton, {}, QPoint(1, 1));
    QTest::mousePress(&w, Qt::LeftButton, {}, QPoint(150, 20));
    // One drag each from the two counters and from the bare window.
    EXPECT_EQ(h.windowManager.moves, 3);
}

TEST(Gestures, TheMenuShowsTheModesInOrderWithTheirCheckMarks)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    h.w().ui().playerPanelButton->click();
    QStringList captions;
    // Separators read as "-", and checked items get a trailing "*".
    for (QAction* a : h.w().ui().contextMenu->actions())
        captions.append(a->isSeparator() ? QStringLiteral("-") : a->text() + (a->isChecked() ? "*" : ""));
    // The set-up items stand in a group of their own; the exit stays last.
    EXPECT_EQ(captions, (QStringList { "常に手前に表示", "タイトルバー*", "プレイヤー*", "リスト", "-", "フォルダを開く…",
                                       "プレイヤーを選ぶ…", "-", "終了" }));
}

TEST(ColourDialog, BarsRecolourTheWindowAndShowTheirValues)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    h.w().ui().colourButton->click();
    ColourDialog* d = h.w().colourDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), QStringLiteral("色変更"));
    EXPECT_FALSE(d->parentWidget()) << "no owner: it stays when the main window is minimised";
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d->valueBoxes[i]->text(), QStringLiteral("0"));

    d->bars[1]->setValue(255); // green to full
    EXPECT_EQ(d->valueBoxes[1]->text(), QStringLiteral("255"));
    EXPECT_EQ(h.w().palette().color(QPalette::Window), QColor(0, 255, 0));

    // Starting from 0, a page step moves by 16 and a single step by 1.
    d->bars[0]->triggerAction(QAbstractSlider::SliderPageStepAdd); // a click in the trough
    EXPECT_EQ(d->valueBoxes[0]->text(), QStringLiteral("16"));
    d->bars[0]->triggerAction(QAbstractSlider::SliderSingleStepAdd); // the arrow
    EXPECT_EQ(d->valueBoxes[0]->text(), QStringLiteral("17"));
    d->bars[2]->triggerAction(QAbstractSlider::SliderSingleStepAdd); // a key step acts the same way
    EXPECT_EQ(d->valueBoxes[2]->text(), QStringLiteral("1"));
    // Each finished change recolours the window at once from all three bars.
    EXPECT_EQ(h.w().palette().color(QPalette::Window), QColor(17, 255, 1));

    // A thumb drag changes the colour once, when the thumb is let go.
    d->bars[2]->setSliderDown(true);
    d->bars[2]->setSliderPosition(100);
    EXPECT_EQ(d->valueBoxes[2]->text(), QStringLiteral("1"));
    d->bars[2]->setSliderDown(false);
    EXPECT_EQ(d->valueBoxes[2]->text(), QStringLiteral("100"));

    d->valueBoxes[0]->setText(QStringLiteral("128")); // typing changes nothing
    EXPECT_EQ(d->bars[0]->value(), 17);

    h.w().ui().colourButton->click(); // pressed again: the same dialog, values kept
    EXPECT_EQ(h.w().colourDialog(), d);
    EXPECT_EQ(d->bars[1]->value(), 255);
}

TEST(ColourDialog, ClosingDiscardsItAndTheWindowKeepsItsColour)
{
    MainWindowHarness h;
    ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
    h.w().ui().colourButton->click();
    h.w().colourDialog()->bars[0]->setValue(200);
    h.w().colourDialog()->close();
    // close deletes the dialog later; running the deferred deletes makes colourDialog return null.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(h.w().colourDialog(), nullptr);
    EXPECT_EQ(h.w().palette().color(QPalette::Window), QColor(200, 0, 0));

    h.w().ui().colourButton->click();
    ColourDialog* fresh = h.w().colourDialog();
    // A new dialog starts at zero, not at the colour set last.
    EXPECT_EQ(fresh->bars[0]->value(), 0);
    fresh->bars[2]->setValue(5);
    EXPECT_EQ(h.w().palette().color(QPalette::Window), QColor(0, 0, 5))
        << "the first change recolours from the three bars";
}

} // namespace
