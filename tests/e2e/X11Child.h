#pragma once

// The X11 backends need the toolkit itself on an X display, and some cases
// need a display without a window manager, while the test program runs
// offscreen on one display at most. So each case runs as a scenario in a
// child: this same test program, started on the chosen display with
// QT_QPA_PLATFORM=xcb and only the test X11Scenario.Run, which runs the
// scenario named in SONGRACK_X11_SCENARIO with ordinary assertions. The
// parent test passes, fails or skips with the child.

#include <QPoint>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <string>

namespace songrack::x11test {

using Scenario = std::function<void()>;

std::map<std::string, Scenario>& scenarios();

struct RegisterScenario {
    RegisterScenario(const char* name, Scenario scenario) { scenarios()[name] = std::move(scenario); }
};

#define SONGRACK_X11_SCENARIO(name)                                                                \
    static void name##Scenario();                                                                  \
    static const ::songrack::x11test::RegisterScenario name##Registered(#name, name##Scenario);     \
    static void name##Scenario()

enum class Outcome { Passed, Failed, Skipped };

struct ChildRun {
    Outcome outcome = Outcome::Failed;
    std::string log; // the child's output, for the failure message
    std::string skipReason;
};

// Runs the scenario in a child on display (empty: the session's $DISPLAY).
ChildRun runScenario(const char* scenario, const QString& display = {});

// Runs a scenario from a test body: passes, fails with the child's log, or
// skips with the child's reason.
#define SONGRACK_RUN_X11_SCENARIO(name, display)                                                   \
    do {                                                                                           \
        const ::songrack::x11test::ChildRun run_ = ::songrack::x11test::runScenario(name, display); \
        if (run_.outcome == ::songrack::x11test::Outcome::Skipped)                                 \
            GTEST_SKIP() << run_.skipReason;                                                       \
        EXPECT_EQ(run_.outcome, ::songrack::x11test::Outcome::Passed) << run_.log;                 \
    } while (false)

// An X server of the test's own (Xvfb on a free display number) with no
// window manager, ended with the object.
class PrivateDisplay {
public:
    PrivateDisplay();
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    bool ok() const { return !display_.isEmpty(); }
    QString display() const { return display_; } // ":N"
    QString error() const { return error_; }

private:
    QProcess server_;
    QString display_;
    QString error_;
};

// --- inside a scenario -------------------------------------------------------

// True when a window manager runs on the display.
bool windowManagerRunning();
// Runs xdotool and then lets the toolkit handle what it caused.
void xdotool(const QStringList& arguments);
// The client window's top-left corner on the screen.
QPoint clientTopLeft(quint64 window);
// The pointer on the screen, as the X server has it.
QPoint pointerOnScreen();

// Counts the times a window is unmapped, over a connection of its own.
class UnmapCounter {
public:
    explicit UnmapCounter(quint64 window);
    ~UnmapCounter();
    UnmapCounter(const UnmapCounter&) = delete;
    UnmapCounter& operator=(const UnmapCounter&) = delete;
    int count();

private:
    struct Connection;
    Connection* c_;
    quint64 window_;
    int count_ = 0;
};

} // namespace songrack::x11test
