// The X11 window manager backend on a real display: title bar off and on in
// place, the always-on-top band, the frame it reports, and the window move
// that a press starts, with openbox and with no window manager at all.

#include "X11Child.h"

#include "platform/X11WindowManager.h"
#include "support/Desktop.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <functional>

using namespace songrack;
using namespace songrack::x11test;

namespace {

bool hasTitleBar(std::int32_t style)
{
    return (static_cast<std::uint32_t>(style) & win::WS_CAPTION) == win::WS_CAPTION;
}

// Flips the title bar the way the main window's menu item does: the style
// word, then a frame change that neither moves nor resizes.
void toggleCaption(WindowManager& wm, QWidget* window)
{
    const std::int32_t style = wm.getWindowLong(window, win::GWL_STYLE);
    wm.setWindowLong(window, win::GWL_STYLE, style ^ static_cast<std::int32_t>(win::WS_CAPTION));
    EXPECT_NE(wm.setWindowPos(window, win::HWND_TOP, 0, 0, 0, 0,
                              win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED),
              0);
}

void setTopmost(WindowManager& wm, QWidget* window, bool on)
{
    EXPECT_NE(wm.setWindowPos(window, on ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0, 0, 0, 0,
                              win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_SHOWWINDOW),
              0);
}

QMargins margins(const FrameExtents& e) { return QMargins(e.left, e.top, e.right, e.bottom); }

QMargins settledExtents(quint64 window)
{
    QTest::qWait(300);
    return margins(desktop::frameExtents(window));
}

bool isAbove(quint64 window)
{
    return desktop::property(window, QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("_NET_WM_STATE_ABOVE"));
}

quint64 xid(QWidget* window) { return window->windowHandle() ? window->windowHandle()->winId() : 0; }

// A top-level window that hands its presses to a handler.
class PressWindow : public QWidget {
public:
    std::function<void(QMouseEvent*)> onPress;
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        ++presses;
        if (onPress)
            onPress(event);
    }
};

// Shows the window and waits until it is on the screen and, under a window
// manager, in its frame.
void showAndSettle(QWidget* window)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window, 5000));
    if (windowManagerRunning()) {
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !desktop::property(xid(window), QStringLiteral("_NET_FRAME_EXTENTS")).isEmpty(); }, 5000))
            << "the window manager did not frame the window";
    }
    QTest::qWait(100);
}

// --------------------------------------------------------------- scenarios

SONGRACK_X11_SCENARIO(TitleBarInPlace)
{
    if (!windowManagerRunning())
        GTEST_SKIP() << "no window manager on the display";
    // The main window sizes itself from the new frame at once, with a fixed
    // size; a plain window leaves its size alone.
    for (bool sizeAfter : {false, true}) {
        SCOPED_TRACE(sizeAfter ? "outer size set after each change" : "size left alone");
        X11WindowManager wm;
        QWidget window;
        window.setWindowTitle(QStringLiteral("title bar probe"));
        window.resize(231, 77);
        window.move(100, 100);
        showAndSettle(&window);
        const quint64 id = xid(&window);
        const QMargins shown = margins(desktop::frameExtents(id));
        EXPECT_EQ(wm.frameExtents(&window), shown);
        const QPoint corner = clientTopLeft(id) - QPoint(shown.left(), shown.top());
        int outerHeight = window.height() + shown.top() + shown.bottom();
        UnmapCounter unmaps(id);

        for (int round = 0; round < 2; ++round) {
            for (bool titleBar : {false, true}) {
                SCOPED_TRACE(testing::Message() << "round " << round << (titleBar ? ", title bar on" : ", title bar off"));
                toggleCaption(wm, &window);
                EXPECT_EQ(hasTitleBar(wm.getWindowLong(&window, win::GWL_STYLE)), titleBar);
                // Asked at once, as the main window does before it sizes
                // itself: the answer must already be the new frame.
                const QMargins answered = wm.frameExtents(&window);
                if (sizeAfter) {
                    outerHeight += titleBar ? 19 : -19;
                    window.setFixedSize(window.width(), outerHeight - answered.top() - answered.bottom());
                }
                const QMargins settled = settledExtents(id);
                EXPECT_EQ(answered, settled);
                // (A window of fixed size loses openbox's resize handle: the
                // bottom border may change with the first fixed size.)
                EXPECT_EQ(settled.top(), titleBar ? shown.top() : 0);
                EXPECT_EQ(xid(&window), id) << "the window was made anew";
                const Rect client = desktop::clientGeometry(id);
                const QPoint now = QPoint(client.x, client.y) - QPoint(settled.left(), settled.top());
                EXPECT_LE((now - corner).manhattanLength(), 1) << "outer corner moved from " << corner.x() << ","
                                                              << corner.y() << " to " << now.x() << "," << now.y();
                if (sizeAfter)
                    EXPECT_EQ(client.height + settled.top() + settled.bottom(), outerHeight);
                // The toolkit's idea of the window agrees with the screen.
                EXPECT_EQ(window.mapToGlobal(QPoint(0, 0)), QPoint(client.x, client.y));
            }
        }
        EXPECT_EQ(unmaps.count(), 0) << "the title bar change unmapped the window";
    }
}

// Before its first map, and while it is hidden, the window manager reports
// the frame on request, for the style the window will have when shown.
SONGRACK_X11_SCENARIO(ExtentsWhileUnmapped)
{
    if (!windowManagerRunning())
        GTEST_SKIP() << "no window manager on the display";
    for (bool titleBar : {true, false}) {
        SCOPED_TRACE(titleBar ? "never shown, with title bar" : "never shown, without title bar");
        X11WindowManager wm;
        QWidget window;
        window.resize(200, 60);
        if (!titleBar)
            toggleCaption(wm, &window);
        window.winId();
        const QMargins before = wm.frameExtents(&window);
        showAndSettle(&window);
        EXPECT_EQ(before, settledExtents(xid(&window)));
        EXPECT_EQ(before.top() > 0, titleBar);
    }
    {
        SCOPED_TRACE("title bar removed while hidden");
        X11WindowManager wm;
        QWidget window;
        window.resize(200, 60);
        showAndSettle(&window);
        window.hide();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop::isViewable(xid(&window)); }, 3000));
        toggleCaption(wm, &window);
        const QMargins hidden = wm.frameExtents(&window);
        EXPECT_EQ(hidden.top(), 0);
        showAndSettle(&window);
        EXPECT_EQ(hidden, settledExtents(xid(&window)));
    }
}

SONGRACK_X11_SCENARIO(TopmostBand)
{
    if (!windowManagerRunning())
        GTEST_SKIP() << "no window manager on the display";
    X11WindowManager wm;
    QWidget window;
    window.setWindowTitle(QStringLiteral("topmost probe"));
    window.resize(200, 80);
    showAndSettle(&window);
    const quint64 id = xid(&window);
    UnmapCounter unmaps(id);

    setTopmost(wm, &window, true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return isAbove(id); }, 3000)) << "not in the always-on-top band";

    // The title bar and the band are independent: changing one keeps the other.
    toggleCaption(wm, &window);
    EXPECT_EQ(wm.frameExtents(&window).top(), 0);
    QTest::qWait(300);
    EXPECT_TRUE(isAbove(id)) << "removing the title bar took the window out of the band";

    setTopmost(wm, &window, false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !isAbove(id); }, 3000)) << "still in the always-on-top band";
    EXPECT_EQ(settledExtents(id).top(), 0) << "leaving the band brought the title bar back";
    EXPECT_EQ(unmaps.count(), 0) << "the band change unmapped the window";

    // SWP_SHOWWINDOW shows a hidden window, which enters the band.
    window.hide();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !desktop::isViewable(xid(&window)); }, 3000));
    setTopmost(wm, &window, true);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(QTest::qWaitFor([&] { return desktop::isViewable(xid(&window)) && isAbove(xid(&window)); }, 3000))
        << "the hidden window was not shown in the band";
    EXPECT_EQ(settledExtents(xid(&window)).top(), 0) << "showing the window brought the title bar back";
}

// A left press whose handler starts the move, then the mouse goes on and
// is released: the window follows it, by the window manager or on its own.
SONGRACK_X11_SCENARIO(MoveFollowsTheMouse)
{
    X11WindowManager wm;
    PressWindow window;
    window.onPress = [&](QMouseEvent* event) {
        if (event->button() == Qt::LeftButton)
            wm.startMove(&window);
    };
    window.setWindowTitle(QStringLiteral("move probe"));
    window.resize(240, 120);
    window.move(200, 150);
    showAndSettle(&window);
    const quint64 id = xid(&window);
    const QPoint start = clientTopLeft(id);
    const QPoint grip = start + QPoint(120, 60);
    const QPoint offset(137, 91);

    xdotool({QStringLiteral("mousemove"), QString::number(grip.x()), QString::number(grip.y())});
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.presses == 1; }, 3000)) << "the press did not arrive";
    QTest::qWait(150);
    constexpr int steps = 10;
    for (int i = 1; i <= steps; ++i) {
        const QPoint at = grip + offset * i / steps;
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    }
    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    EXPECT_TRUE(QTest::qWaitFor([&] { return clientTopLeft(id) == start + offset; }, 3000))
        << "the window is at " << clientTopLeft(id).x() << "," << clientTopLeft(id).y() << ", expected "
        << (start + offset).x() << "," << (start + offset).y();

    // Released: the mouse moves on alone.
    const QPoint away = grip + offset + QPoint(60, 40);
    xdotool({QStringLiteral("mousemove"), QString::number(away.x()), QString::number(away.y())});
    QTest::qWait(200);
    EXPECT_EQ(clientTopLeft(id), start + offset) << "the window still follows the mouse after the release";
}

SONGRACK_X11_SCENARIO(NoWindowManager)
{
    ASSERT_FALSE(windowManagerRunning());
    X11WindowManager wm;
    QWidget window;
    window.resize(200, 60);
    window.move(120, 90);
    showAndSettle(&window);
    const quint64 id = xid(&window);
    const QPoint start = clientTopLeft(id);
    EXPECT_EQ(wm.frameExtents(&window), X11WindowManager::defaultFrame(true));
    EXPECT_EQ(X11WindowManager::defaultFrame(true), QMargins(3, 22, 3, 3));

    toggleCaption(wm, &window);
    EXPECT_EQ(wm.frameExtents(&window), X11WindowManager::defaultFrame(false));
    EXPECT_EQ(X11WindowManager::defaultFrame(false), QMargins(3, 3, 3, 3));
    toggleCaption(wm, &window);
    EXPECT_EQ(wm.frameExtents(&window), X11WindowManager::defaultFrame(true));
    setTopmost(wm, &window, true);
    setTopmost(wm, &window, false);
    QTest::qWait(100);
    // Nothing draws a frame, so nothing moves.
    EXPECT_EQ(clientTopLeft(xid(&window)), start);
    EXPECT_TRUE(desktop::isViewable(xid(&window)));
}

} // namespace

// ------------------------------------------------------------------ tests

TEST(X11WindowManagerTest, TitleBarComesOffAndBackInPlaceWithTheFrameReportedAtOnce)
{
    SONGRACK_RUN_X11_SCENARIO("TitleBarInPlace", QString());
}

TEST(X11WindowManagerTest, FrameOfAWindowNotShownIsAskedOfTheWindowManager)
{
    SONGRACK_RUN_X11_SCENARIO("ExtentsWhileUnmapped", QString());
}

TEST(X11WindowManagerTest, TopmostBandIsEnteredAndLeftIndependentlyOfTheTitleBar)
{
    SONGRACK_RUN_X11_SCENARIO("TopmostBand", QString());
}

TEST(X11WindowManagerTest, MoveStartedByAPressFollowsTheMouseUnderAWindowManager)
{
    SONGRACK_RUN_X11_SCENARIO("MoveFollowsTheMouse", QString());
}

TEST(X11WindowManagerTest, MoveStartedByAPressFollowsTheMouseWithoutAWindowManager)
{
    PrivateDisplay display;
    if (!display.ok())
        GTEST_SKIP() << display.error().toStdString();
    SONGRACK_RUN_X11_SCENARIO("MoveFollowsTheMouse", display.display());
}

TEST(X11WindowManagerTest, WithoutAWindowManagerTheFrameIsTheDefaultAndNothingMoves)
{
    PrivateDisplay display;
    if (!display.ok())
        GTEST_SKIP() << display.error().toStdString();
    SONGRACK_RUN_X11_SCENARIO("NoWindowManager", display.display());
}

// Off the X display every call is harmless and the answers stay sensible.
TEST(X11WindowManagerTest, OffscreenKeepsTheStyleWordAndAnswersTheDefaultFrame)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "the test program itself is on an X display";
    X11WindowManager wm;
    QWidget window;
    EXPECT_TRUE(hasTitleBar(wm.getWindowLong(&window, win::GWL_STYLE)));
    EXPECT_EQ(wm.frameExtents(&window), X11WindowManager::defaultFrame(true));
    toggleCaption(wm, &window);
    EXPECT_FALSE(hasTitleBar(wm.getWindowLong(&window, win::GWL_STYLE)));
    EXPECT_EQ(wm.frameExtents(&window), X11WindowManager::defaultFrame(false));
    EXPECT_EQ(wm.getWindowLong(&window, 0), 0) << "only the style word is kept";
    setTopmost(wm, &window, true);
    EXPECT_TRUE(window.isVisible()) << "SWP_SHOWWINDOW shows the window";
    wm.startMove(&window);
}
