// The X11 pointer backend on a real display: a press confines the pointer to
// a track (right and bottom edges exclusive) while the pressed widget keeps
// receiving its moves and its release, and confining to the desktop gives
// the pointer back; with openbox and with no window manager.

#include "X11Child.h"

#include "platform/X11PointerControl.h"
#include "support/Desktop.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>

using namespace songrack;
using namespace songrack::x11test;

namespace {

QPoint clamped(QPoint p, const QRect& r)
{
    return {qBound(r.left(), p.x(), r.right()), qBound(r.top(), p.y(), r.bottom())};
}

std::string text(QPoint p) { return std::to_string(p.x()) + "," + std::to_string(p.y()); }

void mouseTo(QPoint p) { xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())}); }

// A knob as the volume control has it: a press confines the pointer to the
// track and captures it, a release frees both.
class Knob : public QWidget {
public:
    Knob(PointerControl& pointer, QWidget* parent)
        : QWidget(parent)
        , pointer_(pointer)
    {
    }

    // 132 pixels to the right of the knob's left edge, the knob's height.
    QRect track() const { return QRect(mapToGlobal(QPoint(0, 0)), QSize(132, height())); }

    int presses = 0;
    int moves = 0;
    int releases = 0;
    QPoint lastMove;

protected:
    void mousePressEvent(QMouseEvent*) override
    {
        ++presses;
        pointer_.confine(track());
        pointer_.capture(this);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        ++moves;
        lastMove = event->globalPosition().toPoint();
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        ++releases;
        pointer_.releaseCapture();
        pointer_.confine(pointer_.desktopRect());
    }

private:
    PointerControl& pointer_;
};

SONGRACK_X11_SCENARIO(KnobDrag)
{
    X11PointerControl pointer;
    QWidget window;
    window.setWindowTitle(QStringLiteral("knob probe"));
    window.resize(300, 120);
    window.move(300, 300);
    Knob knob(pointer, &window);
    knob.setGeometry(40, 40, 20, 20);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window, 5000));
    if (windowManagerRunning())
        ASSERT_GT(desktop::frameExtents(window.windowHandle()->winId()).top, 0);
    QTest::qWait(150);

    mouseTo(knob.mapToGlobal(QPoint(10, 10)));
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return knob.presses == 1; }, 3000)) << "the press did not reach the knob";
    EXPECT_TRUE(pointer.isConfined());
    const QRect track = knob.track();

    const QPoint targets[] = {{1200, 1000}, {5, 5}, {track.left() + 60, track.top() + 5}, {track.right() + 1, track.top()},
                              {track.left() - 1, track.bottom() + 1}, {1279, track.top() + 3}};
    for (const QPoint& target : targets) {
        SCOPED_TRACE("pointer sent to " + text(target));
        const QPoint expected = clamped(target, track);
        const int movesBefore = knob.moves;
        mouseTo(target);
        EXPECT_TRUE(QTest::qWaitFor([&] { return pointerOnScreen() == expected; }, 2000))
            << "the pointer is at " << text(pointerOnScreen()) << ", expected " << text(expected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return knob.moves > movesBefore && knob.lastMove == expected; }, 2000))
            << "the knob's last move was at " << text(knob.lastMove);
        EXPECT_EQ(pointer.cursorPos(), expected);
    }

    xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    ASSERT_TRUE(QTest::qWaitFor([&] { return knob.releases == 1; }, 3000)) << "the release did not reach the knob";
    EXPECT_FALSE(pointer.isConfined());
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    const QPoint far(1200, 1000);
    mouseTo(far);
    EXPECT_TRUE(QTest::qWaitFor([&] { return pointerOnScreen() == far; }, 2000))
        << "the pointer is still held: " << text(pointerOnScreen());
}

// Confinement holds without a press too, a second rectangle takes the place
// of the first, and the desktop rectangle frees the pointer.
SONGRACK_X11_SCENARIO(ConfineWithoutPress)
{
    X11PointerControl pointer;
    EXPECT_EQ(pointer.desktopRect(), QRect(0, 0, 1280, 1024));
    const QRect first(500, 400, 132, 20);
    const QRect second(100, 700, 40, 10);
    for (const QRect& rect : {first, second}) {
        SCOPED_TRACE("confined to " + text(rect.topLeft()));
        pointer.confine(rect);
        EXPECT_TRUE(pointer.isConfined());
        for (const QPoint& target : {QPoint(0, 0), QPoint(1279, 1023)}) {
            mouseTo(target);
            EXPECT_TRUE(QTest::qWaitFor([&] { return pointerOnScreen() == clamped(target, rect); }, 2000))
                << "sent to " << text(target) << ", the pointer is at " << text(pointerOnScreen());
        }
    }
    pointer.confine(pointer.desktopRect());
    EXPECT_FALSE(pointer.isConfined());
    mouseTo(QPoint(1279, 1023));
    EXPECT_TRUE(QTest::qWaitFor([&] { return pointerOnScreen() == QPoint(1279, 1023); }, 2000))
        << "the pointer is still held: " << text(pointerOnScreen());
}

} // namespace

TEST(X11PointerControlTest, PressedKnobHoldsThePointerOnItsTrackAndKeepsItsEvents)
{
    SONGRACK_RUN_X11_SCENARIO("KnobDrag", QString());
}

TEST(X11PointerControlTest, PressedKnobHoldsThePointerOnItsTrackWithoutAWindowManager)
{
    PrivateDisplay display;
    if (!display.ok())
        GTEST_SKIP() << display.error().toStdString();
    SONGRACK_RUN_X11_SCENARIO("KnobDrag", display.display());
}

TEST(X11PointerControlTest, ConfinementWithoutAPressMovesToANewRectangleAndEndsOnTheDesktop)
{
    SONGRACK_RUN_X11_SCENARIO("ConfineWithoutPress", QString());
}

// Off the X display confinement does nothing; capture is the toolkit's grab.
TEST(X11PointerControlTest, OffscreenCaptureIsTheToolkitGrabAndConfineDoesNothing)
{
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        GTEST_SKIP() << "the test program itself is on an X display";
    X11PointerControl pointer;
    QWidget window;
    window.show();
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(pointer.desktopRect(), QRect(QPoint(0, 0), screen.size()));
    pointer.confine(QRect(10, 10, 20, 20));
    EXPECT_FALSE(pointer.isConfined());
    pointer.capture(&window);
    EXPECT_EQ(QWidget::mouseGrabber(), &window);
    pointer.releaseCapture();
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    QCursor::setPos(42, 24);
    EXPECT_EQ(pointer.cursorPos(), QCursor::pos());
}
