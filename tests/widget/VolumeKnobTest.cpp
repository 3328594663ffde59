/*
 * Checks the volume knob in the player panel against a fake mixer and a fake pointer. The knob
 * moves between pixels 56 and 188 of the window. An unfold places it from the low 16 bits of the
 * device word, at 56 + value × 132 / 65535. A release writes (x − 56) × 496 into both halves of
 * the word. A press confines and captures the pointer, moves are handled by knobMoved, and only
 * the release writes to the mixer or shows the range message.
 */
#include "support/MainWindowHarness.h"

#include <gtest/gtest.h>

using namespace songrack;

namespace {

// Shown when a release would set a level beyond the range this message names.
const QString RangeMessage = QStringLiteral("0 ～ 65535 までの範囲の値を入力してよぉ (ToT)");

// The fixture keeps one harness per test. startAtLevel must run before anything else, because it
// starts the program and unfolds the player panel where the knob lives.
class VolumeKnob : public ::testing::Test {
protected:
    // With no word, the mixer's devices stay as the harness made them.
    void startAtLevel(std::optional<std::uint32_t> word)
    {
        if (word)
            h.mixer.devices = { FakeMixer::Device { false, true, false, *word } };
        ASSERT_EQ(h.startWith(ListFixture::numbered(2)), std::nullopt);
        h.w().ui().playerPanelButton->click(); // the knob lives in the player panel
    }
    // Where the track starts on the screen: the client area plus the right border.
    int originX() { return h.w().mapToGlobal(QPoint(0, 0)).x() + h.windowManager.withTitleBar.right(); }
    QWidget* knob() { return h.w().ui().volumeKnob; }
    // Real presses and releases, so they go the way the mouse's do.
    void press(Qt::MouseButton button = Qt::LeftButton) { QTest::mousePress(knob(), button, {}, QPoint(1, 1)); }
    // Moves the fake pointer sideways, keeping its height, then calls knobMoved directly so the
    // handler reads the new position.
    void moveTo(int screenX)
    {
        h.pointer.moveTo(QPoint(screenX, h.pointer.position.y()));
        h.w().knobMoved();
    }
    void release(Qt::MouseButton button = Qt::LeftButton) { QTest::mouseRelease(knob(), button, {}, QPoint(1, 1)); }

    MainWindowHarness h;
};

TEST_F(VolumeKnob, StartUpPlacesTheKnobAtTheLeftChannel)
{
    // 0x8000 gives 56 + 32768 × 132 / 65535 ≈ 122.001, and 0x1234 (4660) gives 65.386; the pixel
    // is that value truncated. 0xFFFF0000 lands at 56 because only the low half is read.
    const struct {
        std::optional<std::uint32_t> word;
        float position;
        int pixel;
    } cases[] = {
        { std::nullopt, 56.0f, 56 },   { 0x00000000u, 56.0f, 56 },    { 0x0000FFFFu, 188.0f, 188 },
        { 0x00008000u, 122.00101f, 122 }, { 0xFFFF0000u, 56.0f, 56 }, { 0x00001234u, 65.38613f, 65 },
    };
    for (const auto& c : cases) {
        MainWindowHarness g;
        if (c.word)
            g.mixer.devices = { FakeMixer::Device { false, true, false, *c.word } };
        ASSERT_EQ(g.startWith(ListFixture::numbered(1)), std::nullopt);
        g.w().ui().playerPanelButton->click(); // the knob lives in the player panel
        EXPECT_NEAR(g.state().knobLeft, c.position, 1e-3);
        EXPECT_EQ(g.w().ui().volumeKnob->x(), c.pixel);
        EXPECT_EQ(g.w().ui().volumeKnob->y(), 200);
        EXPECT_FALSE(g.state().knobDragging);
    }
}

// The level read asks the sound server, and the knob shows only in the
// player panel: the level is read as the panel unfolds, before it is shown,
// and once for each list loaded.
TEST(VolumeKnobAtStartUp, TheLevelIsReadWhenThePlayerPanelFirstUnfolds)
{
    for (const bool byMenu : { false, true }) {
        SCOPED_TRACE(byMenu ? "menu item" : "button");
        MainWindowHarness g;
        g.mixer.devices = { FakeMixer::Device { false, true, false, 0x0000FFFFu } };
        ASSERT_EQ(g.startWith(ListFixture::numbered(1)), std::nullopt);
        QTest::qWait(50); // the window is drawn, the media controls would register
        EXPECT_TRUE(g.mixer.reads.empty()) << "nothing is read while the panel is folded";
        int knobAtUnfold = -1;
        // Records where the knob stands when the item turns checked, which is before the panel
        // appears.
        QObject::connect(g.w().ui().playerPanelItem, &QAction::toggled, [&](bool on) {
            if (on)
                knobAtUnfold = g.w().ui().volumeKnob->x();
        });
        if (byMenu)
            g.w().ui().playerPanelItem->trigger();
        else
            g.w().ui().playerPanelButton->click();
        EXPECT_EQ(knobAtUnfold, 188) << "in place before the panel shows";
        // Fold and unfold once more; this second unfold must not read the level again.
        g.w().ui().playerPanelButton->click();
        g.w().ui().playerPanelButton->click();
        EXPECT_EQ(g.mixer.reads.size(), 1u) << "read once";
    }
}

TEST_F(VolumeKnob, ADragHoldsThePointerOnTheTrackAndTheReleaseSetsBothChannels)
{
    // 0x8000 places the knob at 122.
    startAtLevel(0x00008000u);
    press();
    EXPECT_TRUE(h.state().knobDragging);
    EXPECT_EQ(h.pointer.confinedTo.left(), originX() + 57);
    EXPECT_EQ(h.pointer.confinedTo.width(), 132) << "the right edge is exclusive: x stays within +57 ... +188";
    EXPECT_EQ(h.pointer.captured, knob());
    EXPECT_EQ(knob()->cursor().shape(), Qt::SizeHorCursor);
    EXPECT_TRUE(h.mixer.writes.empty()) << "the press sets nothing";

    moveTo(originX() + 120);
    EXPECT_EQ(knob()->x(), 120);
    EXPECT_TRUE(h.mixer.writes.empty()) << "nor does the drag";
    release();
    ASSERT_EQ(h.mixer.writes.size(), 1u);
    // The knob is at 120, so (120 − 56) × 496 = 31744 = 0x7C00, written to both halves.
    EXPECT_EQ(h.mixer.writes[0].second, 0x7C007C00u);
    EXPECT_FALSE(h.state().knobDragging);
    // The last two pointer calls undo the capture first and then the confinement.
    EXPECT_EQ(h.pointer.calls.mid(h.pointer.calls.size() - 2), (QStringList { "release", "free" }));
    EXPECT_EQ(h.pointer.confinedTo, h.pointer.desktop);
    EXPECT_EQ(knob()->cursor().shape(), Qt::BitmapCursor) << "the knob's own pointer again";
    EXPECT_TRUE(h.dialogs.messages.isEmpty());
}

TEST_F(VolumeKnob, TheTrackEndsGive496AndFullScaleLessALittle)
{
    const struct {
        int pointerOffset; // from the origin, before the pointer is held on the track
        std::uint32_t word;
    } cases[] = { { 0, 0x01F001F0u }, { 57, 0x01F001F0u }, { 188, 0xFFC0FFC0u }, { 400, 0xFFC0FFC0u } };
    for (const auto& c : cases) {
        MainWindowHarness g;
        g.mixer.devices = { FakeMixer::Device { false, true, false, 0 } };
        ASSERT_EQ(g.startWith(ListFixture::numbered(1)), std::nullopt);
        const int origin = g.w().mapToGlobal(QPoint(0, 0)).x() + g.windowManager.withTitleBar.right();
        // The handlers are called directly, with the panel still folded.
        g.w().knobPressed();
        g.pointer.moveTo(QPoint(origin + c.pointerOffset, g.pointer.position.y()));
        g.w().knobMoved();
        g.w().knobReleased();
        ASSERT_EQ(g.mixer.writes.size(), 1u) << c.pointerOffset;
        EXPECT_EQ(g.mixer.writes[0].second, c.word) << c.pointerOffset;
    }
}

TEST_F(VolumeKnob, AReleaseWithoutMovingKeepsTheLevelButFullScaleDropsTo65472)
{
    startAtLevel(0x0000FFFFu);
    press(Qt::RightButton); // any button drags
    release(Qt::RightButton);
    ASSERT_EQ(h.mixer.writes.size(), 1u);
    // The knob stays at 188, and 132 × 496 = 65472, so a full-scale level comes back slightly
    // lower.
    EXPECT_EQ(h.mixer.writes[0].second, 0xFFC0FFC0u);
}

TEST_F(VolumeKnob, AKnobLeftAt56ByStartUpSetsSilence)
{
    startAtLevel(std::nullopt);
    // Changed after the unfold read the level, so the knob stays at 56 and the release writes 0.
    h.mixer.devices = { FakeMixer::Device { false, true, false, 0x12345678u } };
    press(Qt::MiddleButton);
    release(Qt::MiddleButton);
    ASSERT_EQ(h.mixer.writes.size(), 1u);
    EXPECT_EQ(h.mixer.writes[0].second, 0u);
}

TEST_F(VolumeKnob, AReleaseOffTheTrackShowsTheRangeMessageAndChangesNothing)
{
    startAtLevel(0x00001000u);
    press();
    // Lifting the confinement lets the pointer reach 250: (250 − 56) × 496 = 96224, which is
    // beyond 65535.
    h.pointer.confinedTo = h.pointer.desktop; // a pointer that was not held on the track
    moveTo(originX() + 250);
    release();
    EXPECT_EQ(h.dialogs.messages, QStringList { RangeMessage });
    EXPECT_TRUE(h.mixer.writes.empty());
    EXPECT_EQ(knob()->x(), 250) << "the knob stays where it was released";
    EXPECT_FALSE(h.state().knobDragging);
}

TEST_F(VolumeKnob, MovesWithoutADragAndLateReleasesDoNothing)
{
    startAtLevel(0x00008000u);
    const int before = knob()->x();
    moveTo(originX() + 150);
    EXPECT_EQ(knob()->x(), before);
    release();
    EXPECT_TRUE(h.mixer.writes.empty());
    // There was no press, so neither confinement nor capture was requested.
    EXPECT_TRUE(h.pointer.calls.isEmpty());
}

TEST_F(VolumeKnob, TheTrackMovesWithTheWindow)
{
    startAtLevel(0);
    h.w().move(h.w().pos() + QPoint(300, 40));
    press();
    EXPECT_EQ(h.pointer.confinedTo.left(), originX() + 57);
    moveTo(originX() + 100);
    EXPECT_EQ(knob()->x(), 100);
    release();
    // The knob is at 100: 44 × 496 = 21824 = 0x5540 in both halves.
    EXPECT_EQ(h.mixer.writes.back().second, 0x55405540u);
}

TEST_F(VolumeKnob, AReopenPlacesTheKnobAtTheLevelSetElsewhere)
{
    startAtLevel(0);
    h.mixer.devices[0].word = 0x0000FFFFu;
    // Because the panel is folded, unfolding it again reads the level set meanwhile.
    h.w().ui().openListButton->click(); // the reopen folds the player panel
    h.w().ui().playerPanelButton->click();
    EXPECT_EQ(knob()->x(), 188);
}

} // namespace
