#pragma once

#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QList>
#include <QPoint>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

// End-to-end test harness: the built program on a real X display with a real
// window manager (scripts/desktop-session.sh provides one: Xvfb, openbox,
// PulseAudio with the null sink ci_null, a D-Bus session bus), driven the way
// a person drives it, through xdotool, and looked at with xwininfo, xprop,
// import and pactl.
//
// Window ids are client windows (what the program created). Under openbox a
// client sits inside a frame window; its outer size is the client size plus
// _NET_FRAME_EXTENTS.

namespace songrack {

// True when an X display is at hand (DISPLAY is set).
bool desktopAvailable();

// Skips the current test when no display is at hand. GTEST_SKIP only leaves
// the function it is written in: call this from a fixture's SetUp (or derive
// from DesktopTest); in a test body use SONGRACK_SKIP_UNLESS_DESKTOP().
void skipUnlessDesktop();

#define SONGRACK_SKIP_UNLESS_DESKTOP()                                                             \
    do {                                                                                           \
        if (!::songrack::desktopAvailable())                                                       \
            GTEST_SKIP() << "no X display (DISPLAY unset): run through scripts/test.sh";           \
    } while (false)

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct FrameExtents {
    int left = 0, right = 0, top = 0, bottom = 0;
};

struct ToolResult {
    int exitCode = -1; // -1: did not start, crashed or timed out
    QByteArray out;
    QByteArray err;
    bool ok() const { return exitCode == 0; }
    QString text() const { return QString::fromUtf8(out).trimmed(); }
};

// Runs a helper tool with an argument vector and a bounded wait; never a
// shell. A tool that runs over the limit is killed.
ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs = 10000);

// The desktop: the session's X display, window manager and sound server.
namespace desktop {

// Client geometry in root coordinates (xwininfo's absolute position).
Rect clientGeometry(quint64 window);
// The frame the window manager put around the window; waits (bounded) until
// the window manager has set it. All zero when it never does.
FrameExtents frameExtents(quint64 window, int timeoutMs = 5000);
// Client geometry grown by the frame extents.
Rect outerGeometry(quint64 window);
// Waits (bounded) until the window manager has put the window where it
// stays: the same client place and width at three looks in a row, so a click
// lands where it is aimed. Returns the client geometry seen last.
Rect waitUntilStill(quint64 window, int timeoutMs = 5000);

// One property as xprop prints it after " = " (or after ":" for a
// multi-line value); empty when the window does not have it.
QString property(quint64 window, const QString& name);
QString rootProperty(const QString& name);
// The title (_NET_WM_NAME, else WM_NAME).
QString windowName(quint64 window);
bool isViewable(quint64 window);

// Pointer input at client coordinates of window (x, y from its top-left).
void click(quint64 window, int x, int y, int button = 1);
void doubleClick(quint64 window, int x, int y, int button = 1);
void moveTo(quint64 window, int x, int y);
// Press at from, move in steps to to, release there. The pauses between the
// steps let the program (and a window manager that took over the drag) see
// each motion as a person's hand makes it.
void drag(quint64 window, int fromX, int fromY, int toX, int toY, int button = 1, int steps = 10,
          int stepPauseMs = 15);
// Pointer position on the screen.
QPoint pointer();
// Raises and focuses a window through the window manager, as a click on it
// would, and waits until it has the focus.
void activate(quint64 window);
// Puts the client's top-left corner at x, y (root coordinates) through the
// window manager, as a person dragging the title bar would; asks again while
// a program that is still settling its size puts the window back. False when
// the window is not there after the bounded wait.
bool moveWindow(quint64 window, int x, int y, int timeoutMs = 5000);
// Keys in xdotool's names ("Return", "ctrl+a"), sent to the focused window.
void key(const QString& keys);
// Text typed into the focused window, key by key, as a person types it.
void typeText(const QString& text);
// Answers a message box as a person does: brings it to the front and presses
// Return. True when the box went away within five seconds.
bool dismissBox(quint64 box);

// Polls until the condition holds or the time is up; true when it held.
bool eventually(const std::function<bool()>& condition, int timeoutMs = 5000);

// Screenshots through ImageMagick's import. The window variant crops the
// screen to the window's frame, so it shows what a person sees.
bool screenshot(const QString& path);
bool screenshotOuter(quint64 window, const QString& path);
// What the screen shows in a rectangle of root coordinates, as an image to
// read pixels from; a null image when it cannot be taken.
QImage grab(const Rect& area);
// One pixel of the screen, root coordinates; invalid when it cannot be read.
QColor pixel(int x, int y);
// How many pixels of an image (a grab or a screenshot) have exactly this colour.
int countColour(const QImage& image, const QColor& colour);

// pactl against the session's sound server; the null sink is "ci_null".
ToolResult pactl(const QStringList& arguments);

} // namespace desktop

// One run of a program built in <build>/bin (songrack by default), in a
// private environment: QT_QPA_PLATFORM=xcb, the session's DISPLAY and
// XDG_RUNTIME_DIR, CHARTPLAY_LOG pointing at a file of its own (the stand-in
// player writes there), and a tag that marks every process it starts, so the
// destructor can end the program and whatever it left running (a player),
// and nothing else.
//
// Creating a RunningProgram also takes the desktop for this test process:
// end-to-end tests share one display and one pointer, so two test processes
// that ctest runs side by side take turns.
class RunningProgram {
public:
    explicit RunningProgram(const QString& programName = QStringLiteral("songrack"));
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    // Environment changes before start().
    void setEnv(const QString& name, const QString& value);
    void unsetEnv(const QString& name);
    QProcessEnvironment environment() const { return env_; }

    // Starts the program with an argument vector; false (and a test failure
    // message) when it cannot be started.
    bool start(const QStringList& arguments);
    // Waits for the program to end; false when it is still running.
    bool waitForExit(int timeoutMs = 10000);
    bool running() const;
    qint64 pid() const;
    int exitCode() const;
    bool crashed() const;

    QString standardOutput();
    QString standardError();

    // A private folder for this run (test lists, screenshots ...).
    QString workDir() const { return dir_.path(); }
    QString playerLogPath() const { return dir_.filePath(QStringLiteral("chartplay.log")); }
    QString playerLog() const;

    // Waits (bounded, polling) for a viewable top-level window of this
    // program whose title matches titleRegex (xdotool's extended regular
    // expression, e.g. "^Songrack$"); returns its client id, or 0.
    quint64 waitForWindow(const QString& titleRegex, int timeoutMs = 10000);
    // The program's windows whose title matches, viewable or not.
    QList<quint64> windows(const QString& titleRegex, bool onlyViewable = true) const;

    // Ends the program and every process that carries its tag.
    void terminate();

private:
    void collectOutput();

    QString program_;
    QTemporaryDir dir_;
    QString tag_;
    QProcessEnvironment env_;
    std::unique_ptr<QProcess> process_;
    QByteArray out_, err_;
};

// Base fixture for end-to-end tests: skips when no display is at hand.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override { skipUnlessDesktop(); }
};

// Where the built programs are (<build>/bin) and the source tree.
QString binDir();
QString sourceDir();

} // namespace songrack
