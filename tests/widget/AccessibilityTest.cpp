/*
 * Checks what a screen reader gets from the main window through QAccessible. The harness is
 * started with three numbered songs and one mixer device at half level. Each test reads an
 * accessible name, description, role, value or relation from a control of ui(). Some tests first
 * click panel buttons, move to the next song or fake the player's window title.
 */
#include "support/MainWindowHarness.h"

#include <QAccessible>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// Gives null for an object with no accessible interface, which nameOf and descriptionOf turn into
// an empty string.
QAccessibleInterface* accessibleOf(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString nameOf(QObject* object)
{
    QAccessibleInterface* a = accessibleOf(object);
    return a ? a->text(QAccessible::Name) : QString();
}

class Accessibility : public ::testing::Test {
protected:
    void SetUp() override
    {
        // 0x80008000 puts both halves at half level, which the volume knob test reads back; any
        // value but nullopt from startWith fails the setup.
        h.mixer.devices = { FakeMixer::Device { false, true, false, 0x80008000u } };
        ASSERT_EQ(h.startWith(ListFixture::numbered(3)), std::nullopt);
    }
    const MainWindowControls& ui() { return h.w().ui(); }

    MainWindowHarness h;
};

QString descriptionOf(QObject* object)
{
    QAccessibleInterface* a = accessibleOf(object);
    return a ? a->text(QAccessible::Description) : QString();
}

// What shows no text is heard by the words of its tool tip, in the window's language.
TEST_F(Accessibility, ControlsWithoutTextAreNamedByTheirToolTips)
{
    const struct {
        QWidget* control;
        const char* name;
    } cases[] = {
        { ui().previousButton, "前の曲へ" },      { ui().playButton, "再生" },
        { ui().nextButton, "次の曲へ" },          { ui().stopButton, "停止" },
        { ui().openListButton, "リストファイルのオープン" },
        { ui().bmpFlagBox, "ＢＭＰ" },            { ui().midiFlagBox, "ＭＩＤＩ" },
        { ui().volumeTrack, "音量調整" },         { ui().volumeKnob, "音量調整" },
        { ui().songList, "リスト" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(nameOf(c.control), QString::fromUtf8(c.name)) << c.control->objectName().toStdString();
}

// What shows text is heard by that text, so a screen reader tells where play
// stands and which way a panel button goes; its tool tip tells what it is for.
TEST_F(Accessibility, ControlsWithTextAreNamedByTheirTextAndDescribedByTheirToolTips)
{
    const struct {
        QWidget* control;
        const char* name;
        // positionLabel shows the first of the three songs, and songCountLabel shows their count.
        const char* description;
    } cases[] = {
        { ui().pictureButton, "絵", "絵の表示" },
        { ui().scoreButton, "楽譜", "楽譜の表示" },
        { ui().shuffleButton, "RANDOM", "ランダム" },
        { ui().loopButton, "LOOP", "リピート" },
        { ui().playerPanelButton, "詳細↓", "プレイヤーの表示" },
        { ui().listPanelButton, ">", "リストの表示" },
        { ui().positionLabel, "1", "インデックス" },
        { ui().songCountLabel, "3", "総曲数" },
        { ui().minimiseButton, "__", "最小化" },
        { ui().colourButton, "色", "背景色" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.control->objectName().toStdString());
        EXPECT_EQ(nameOf(c.control), QString::fromUtf8(c.name));
        EXPECT_EQ(descriptionOf(c.control), QString::fromUtf8(c.description));
    }
}

TEST_F(Accessibility, TextNamesFollowWhatTheControlsShowAsPanelsOpenAndPlayMoves)
{
    // Each panel button's name follows the arrow it shows, ↓ and > when folded and ↑ and < when
    // open; a second click folds the panel again.
    ui().playerPanelButton->click();
    EXPECT_EQ(nameOf(ui().playerPanelButton), QStringLiteral("詳細↑")) << "player panel open";
    ui().listPanelButton->click();
    EXPECT_EQ(nameOf(ui().listPanelButton), QStringLiteral("<")) << "list panel open";

    ui().nextButton->click();
    // Next moves from song 1 to song 2, and the position label's name follows.
    EXPECT_EQ(nameOf(ui().positionLabel), QStringLiteral("2"));

    ui().playerPanelButton->click();
    ui().listPanelButton->click();
    EXPECT_EQ(nameOf(ui().playerPanelButton), QStringLiteral("詳細↓")) << "player panel folded";
    EXPECT_EQ(nameOf(ui().listPanelButton), QStringLiteral(">")) << "list panel folded";
    EXPECT_EQ(descriptionOf(ui().listPanelButton), QStringLiteral("リストの表示"));
}

TEST_F(Accessibility, ThePlayButtonsNameFollowsItsToolTip)
{
    ui().playButton->click();
    // While the player starts, the name is whatever tool tip the button shows. Once
    // checkPlayerWindow sees a window titled "PLAY Song 1", the name becomes the restart text, and
    // stop brings back "再生".
    EXPECT_EQ(nameOf(ui().playButton), ui().playButton->toolTip()) << "while the player starts";
    h.windows.titles = { QStringLiteral("PLAY Song 1") };
    h.w().checkPlayerWindow();
    EXPECT_EQ(nameOf(ui().playButton), QStringLiteral("この曲の始めから"));
    ui().stopButton->click();
    EXPECT_EQ(nameOf(ui().playButton), QStringLiteral("再生"));
}

TEST_F(Accessibility, TextFieldsAreLabelledByTheirCaptions)
{
    const struct {
        QWidget* field;
        const char* name;
    } cases[] = {
        { ui().titleField, "TITLE" }, { ui().genreField, "GENRE" }, { ui().artistField, "ARTIST" },
        { ui().bpmField, "BPM" },     { ui().playerField, "PLAYER" }, { ui().levelField, "LEVAL" },
    };
    for (const auto& c : cases) {
        QAccessibleInterface* field = accessibleOf(c.field);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->text(QAccessible::Name), QString::fromUtf8(c.name));
        bool labelled = false;
        // The field counts as labelled when any of its Label relations carries the caption as its
        // name, besides its own name matching the caption.
        for (const auto& [other, relation] : field->relations(QAccessible::Label))
            labelled = labelled || other->text(QAccessible::Name) == QString::fromUtf8(c.name);
        EXPECT_TRUE(labelled) << c.name << ": the caption is the field's label";
    }
    // The title field also carries a description apart from its caption.
    EXPECT_EQ(accessibleOf(ui().titleField)->text(QAccessible::Description), QStringLiteral("タイトル"));
}

TEST_F(Accessibility, TheVolumeKnobIsASliderWithItsLevel)
{
    QAccessibleInterface* knob = accessibleOf(ui().volumeKnob);
    ASSERT_NE(knob, nullptr);
    EXPECT_EQ(knob->role(), QAccessible::Slider);
    EXPECT_EQ(knob->text(QAccessible::Name), QStringLiteral("音量調整"));
    // The value interface gives the knob's range of 0 to 65535 and its current level.
    QAccessibleValueInterface* value = knob->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->minimumValue().toInt(), 0);
    EXPECT_EQ(value->maximumValue().toInt(), 65535);
    // The knob stands for half level, in the knob's steps of 496.
    EXPECT_NEAR(value->currentValue().toInt(), 32768, 496);
    EXPECT_EQ(knob->text(QAccessible::Value), QString::number(value->currentValue().toInt()));
}

TEST_F(Accessibility, TheHiddenHelpersAreLeftOutOfTheWindowsTree)
{
    QAccessibleInterface* window = accessibleOf(&h.w());
    ASSERT_NE(window, nullptr);
    QList<QObject*> children;
    // Walks the window's direct accessible children and checks that each index round-trips through
    // indexOfChild. It then checks that the helper widgets are absent and the shown controls are
    // present.
    for (int i = 0; i < window->childCount(); ++i) {
        QAccessibleInterface* child = window->child(i);
        ASSERT_NE(child, nullptr) << i;
        EXPECT_EQ(window->indexOfChild(child), i);
        children.append(child->object());
    }
    for (QObject* helper : std::initializer_list<QObject*> { ui().indexList, ui().spareText, ui().playerWindowSeenBox,
                                                            ui().focusSinkButton })
        EXPECT_FALSE(children.contains(helper)) << helper->objectName().toStdString();
    for (QObject* shown : std::initializer_list<QObject*> { ui().playButton, ui().songList, ui().volumeKnob,
                                                           ui().titleField })
        EXPECT_TRUE(children.contains(shown)) << shown->objectName().toStdString();
}

} // namespace
