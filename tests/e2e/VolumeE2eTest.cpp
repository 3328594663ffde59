// The volume knob of the built program against a real sound server (the
// session's PulseAudio null sink ci_null, reached through ALSA's default
// device): the knob starts at the sink's level, a drag sets both channels on
// release, the pointer is held on the track, and without a server the knob
// rests at its zero position and a release changes nothing.

#include "support/Desktop.h"
#include "support/ListFixture.h"

#include "ui/ControlTable.h"
#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <ostream>

namespace songrack {
namespace {


const QString Sink = QStringLiteral("ci_null");
const QPoint PlayerPanelButtonAt = controls::PlayerPanelButton.centre();

// The knob: a 6 x 25 pixel bar, back colour 0x00C000C0, top 3000 twips; its
// left edge runs from 56 (level 0) to 188 (full level).
constexpr int KnobTop = 200;
constexpr int KnobHeight = 25;
constexpr int KnobWidth = 6;
constexpr int ZeroPosition = 56;
constexpr int FullPosition = 188;
const QColor KnobColour(0xC0, 0x00, 0xC0);

// The server's scale: 65536 is full level.
constexpr double ServerFull = 65536.0;

struct Levels {
    int left = -1, right = -1;
};

std::ostream& operator<<(std::ostream& os, const Levels& l) { return os << l.left << "/" << l.right; }

using desktop::eventually;

std::optional<Levels> sinkLevels()
{
    const ToolResult result = desktop::pactl({QStringLiteral("get-sink-volume"), Sink});
    if (!result.ok())
        return std::nullopt;
    Levels levels;
    const QRegularExpression re(QStringLiteral("(front-left|front-right|mono):\\s*(\\d+)"));
    for (auto it = re.globalMatch(result.text()); it.hasNext();) {
        const auto m = it.next();
        const int value = m.captured(2).toInt();
        if (m.captured(1) == QLatin1String("front-right"))
            levels.right = value;
        else
            levels.left = value;
    }
    if (levels.right < 0)
        levels.right = levels.left;
    return levels;
}

bool setSinkLevels(int left, int right)
{
    return desktop::pactl({QStringLiteral("set-sink-volume"), Sink, QString::number(left), QString::number(right)})
        .ok();
}

// What a knob value (0 ... 65535) becomes on the server's scale.
int onServerScale(double knobValue) { return int(std::lround(knobValue / 65535.0 * ServerFull)); }

class VolumeE2eTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        const std::optional<Levels> before = sinkLevels();
        if (!before)
            GTEST_SKIP() << "no sound server with the sink " << Sink.toStdString()
                         << ": run through scripts/desktop-session.sh";
        saved_ = *before;
    }

    void TearDown() override
    {
        app.terminate();
        if (saved_)
            setSinkLevels(saved_->left, saved_->right);
    }

    // Starts the program on a short list and unfolds the player panel, where
    // the knob is.
    void startWithPlayerPanel()
    {
        const QString list = ListFixture::numbered(3).writeTo(QDir(app.workDir()).filePath(QStringLiteral("three.spq")));
        ASSERT_TRUE(app.start({list}));
        window = app.waitForWindow(QStringLiteral("^Songrack$"));
        ASSERT_NE(window, 0u) << "no main window; stderr: " << app.standardError().toStdString();
        ASSERT_TRUE(eventually([&] { return desktop::frameExtents(window, 0).top > 0; })) << "never framed";
        // Room on both sides of the track, so a drag far past either end
        // stays on the screen.
        ASSERT_TRUE(desktop::moveWindow(window, 400, 200)) << "the window did not move";
        desktop::click(window, PlayerPanelButtonAt.x(), PlayerPanelButtonAt.y());
        ASSERT_TRUE(eventually([&] { return std::abs(desktop::outerGeometry(window).height - twipsToPixels(3940)) <= 1; }))
            << "the player panel did not unfold";
        ASSERT_TRUE(eventually([&] { return knobLeft() >= 0; })) << "no knob on the screen";
    }

    // The knob's left edge in client pixels, read off the screen: the first
    // pixel of its colour along its middle row; -1 when there is none.
    int knobLeft()
    {
        const Rect client = desktop::clientGeometry(window);
        const QImage row = desktop::grab({client.x, client.y + KnobTop + KnobHeight / 2, client.width, 1});
        for (int x = 0; x < row.width(); ++x)
            if (row.pixelColor(x, 0) == KnobColour)
                return x;
        return -1;
    }

    // The track's origin on the screen: the client area's left edge plus the
    // window's right border. The knob's position is the pointer's x less
    // that, and the pointer is held from origin + 57 to origin + 188.
    int trackOrigin()
    {
        return desktop::clientGeometry(window).x + desktop::frameExtents(window).right;
    }

    // Every window of the program on the screen: a message box would be one
    // more.
    int shownWindows() const { return int(app.windows(QStringLiteral(".*"), true).size()); }

    RunningProgram app;
    quint64 window = 0;
    std::optional<Levels> saved_;
};

TEST_F(VolumeE2eTest, KnobStartsAtTheLeftChannelAndAPressAndReleaseSetsBothChannels)
{
    // Left 30 %, right 80 %: the knob shows the left.
    ASSERT_TRUE(setSinkLevels(19661, 52429));
    startWithPlayerPanel();
    const double v = std::lround(19661 / ServerFull * 65535.0);
    const double position = ZeroPosition + v / 65535.0 * (FullPosition - ZeroPosition);
    const int left = knobLeft();
    EXPECT_EQ(left, int(std::lround(position))) << "level " << v;

    // A press and release without moving writes the knob's own value to
    // both channels.
    desktop::click(window, left + KnobWidth / 2, KnobTop + KnobHeight / 2);
    const int expected = onServerScale(std::nearbyint((position - ZeroPosition) * 496));
    Levels seen;
    EXPECT_TRUE(eventually([&] {
        seen = sinkLevels().value_or(Levels{});
        return std::abs(seen.left - expected) <= 1 && std::abs(seen.right - expected) <= 1;
    })) << "expected both channels at " << expected << ", the sink has " << seen;
    EXPECT_EQ(shownWindows(), 1) << "a message appeared";
}

// Drags from a knob started at half level: a known offset, and far past
// either end of the track, where the pointer is held at the track's end.
struct DragCase {
    const char* name;
    int offset; // pixels the mouse moves while the button is down
};

void PrintTo(const DragCase& c, std::ostream* os) { *os << c.name; }

class VolumeDragE2eTest : public VolumeE2eTest, public ::testing::WithParamInterface<DragCase> {};

TEST_P(VolumeDragE2eTest, ReleaseSetsBothChannelsToTheKnobsValue)
{
    const DragCase c = GetParam();
    ASSERT_TRUE(setSinkLevels(32768, 32768)); // 50 %
    startWithPlayerPanel();
    const int start = knobLeft();
    EXPECT_EQ(start, 122) << "half level: 56 + 32768 / 65535 x 132 = 122.0";

    const int origin = trackOrigin();
    const Rect client = desktop::clientGeometry(window);
    const int pressX = start + KnobWidth / 2;
    const int y = KnobTop + KnobHeight / 2;
    const int pointerX = std::clamp(client.x + pressX + c.offset, origin + ZeroPosition + 1, origin + FullPosition);
    const int expectedKnob = pointerX - origin;
    const int expectedValue = (expectedKnob - ZeroPosition) * 496;

    // Pressed and moved in steps as a hand does; the sink is written only
    // on release.
    const QString screenX = QString::number(client.x + pressX);
    const QString screenY = QString::number(client.y + y);
    const int steps = 10;
    QStringList args{QStringLiteral("mousemove"), screenX, screenY, QStringLiteral("mousedown"), QStringLiteral("1")};
    for (int i = 1; i <= steps; ++i)
        args << QStringLiteral("sleep") << QStringLiteral("0.02") << QStringLiteral("mousemove")
             << QString::number(client.x + pressX + c.offset * i / steps) << screenY;
    const bool moved = runTool(QStringLiteral("xdotool"), args).ok();
    if (!moved)
        runTool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(moved) << "xdotool " << args.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(desktop::pointer().x(), pointerX) << "the pointer is held on the track while the button is down";
    EXPECT_EQ(sinkLevels().value_or(Levels{}).left, 32768) << "the level changed before the release";
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"), {QStringLiteral("mouseup"), QStringLiteral("1")}).ok());

    const int expected = onServerScale(expectedValue);
    Levels seen;
    EXPECT_TRUE(eventually([&] {
        seen = sinkLevels().value_or(Levels{});
        return std::abs(seen.left - expected) <= 1 && std::abs(seen.right - expected) <= 1;
    })) << "knob at " << expectedKnob << " is " << expectedValue << " of 65535: expected both channels at "
        << expected << " of 65536, the sink has " << seen;
    EXPECT_EQ(knobLeft(), expectedKnob);
    EXPECT_EQ(shownWindows(), 1) << "a message appeared";
    // The pointer is free again after the release.
    ASSERT_TRUE(runTool(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QStringLiteral("50"), QStringLiteral("60")}).ok());
    EXPECT_EQ(desktop::pointer(), QPoint(50, 60)) << "the pointer is still held";
}

INSTANTIATE_TEST_SUITE_P(Drags, VolumeDragE2eTest,
                         ::testing::Values(DragCase{"ThirtyPixelsRight", 30}, DragCase{"FortyPixelsLeft", -40},
                                           DragCase{"FarPastTheRightEnd", 300},
                                           DragCase{"FarPastTheLeftEnd", -300}),
                         [](const ::testing::TestParamInfo<DragCase>& info) { return std::string(info.param.name); });

// Without a sound server there is no volume device: the knob rests at its
// zero position, and a drag and release neither writes a level nor shows a
// message.
TEST_F(VolumeE2eTest, WithoutASoundServerTheKnobRestsAtZeroAndAReleaseChangesNothing)
{
    ASSERT_TRUE(setSinkLevels(32768, 32768));
    app.setEnv(QStringLiteral("PULSE_SERVER"), QDir(app.workDir()).filePath(QStringLiteral("no-server")));
    startWithPlayerPanel();
    EXPECT_EQ(knobLeft(), ZeroPosition);

    desktop::drag(window, ZeroPosition + KnobWidth / 2, KnobTop + KnobHeight / 2, ZeroPosition + KnobWidth / 2 + 40,
                  KnobTop + KnobHeight / 2);
    EXPECT_TRUE(eventually([&] { return knobLeft() > ZeroPosition + 30; })) << "the knob did not follow the drag";
    QThread::msleep(500); // a write or a message would show by now
    const Levels seen = sinkLevels().value_or(Levels{});
    EXPECT_EQ(seen.left, 32768);
    EXPECT_EQ(seen.right, 32768);
    EXPECT_EQ(shownWindows(), 1) << "a message appeared";
    EXPECT_TRUE(app.running());
}

} // namespace
} // namespace songrack
