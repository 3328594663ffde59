/*
 * Runs one named X11 scenario in a child copy of the end-to-end test program and reads the child's
 * test output to learn the outcome. It also provides the helpers scenarios use: a private Xvfb
 * display, xdotool input, window positions and a count of a window's unmaps. Scenarios are kept in
 * a map by name. runScenario starts the child with SONGRACK_X11_SCENARIO set, and only then does
 * the child register the test that looks the name up and runs it.
 */
#include "X11Child.h"

#include "support/Desktop.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTest>

#include <cstdlib>
#include <xcb/xcb.h>

namespace songrack::x11test {

std::map<std::string, Scenario>& scenarios()
{
    // A function-local static is built on first use, so scenarios registered from other files'
    // static initializers find the map ready whatever their order.
    static std::map<std::string, Scenario> all;
    return all;
}

ChildRun runScenario(const char* scenario, const QString& display)
{
    ChildRun run;
    // An empty display means the child inherits this process's DISPLAY, so only then must a
    // desktop already be there.
    if (display.isEmpty() && !desktopAvailable()) {
        run.outcome = Outcome::Skipped;
        run.skipReason = "no X display (DISPLAY unset): run through scripts/test.sh";
        return run;
    }
    // The child filter names the one test that the child registers for itself.
    RunningProgram child(QStringLiteral("e2e_tests"));
    child.setEnv(QStringLiteral("SONGRACK_X11_SCENARIO"), QString::fromLatin1(scenario));
    if (!display.isEmpty())
        child.setEnv(QStringLiteral("DISPLAY"), display);
    if (!child.start({QStringLiteral("--gtest_filter=X11Scenario.Run")})) {
        run.log = "the child test program did not start";
        return run;
    }
    if (!child.waitForExit(120000)) {
        child.terminate();
        run.log = "the scenario ran over two minutes:\n" + child.standardOutput().toStdString();
        return run;
    }
    const QString out = child.standardOutput();
    run.log = (out + child.standardError()).toStdString();
    // Captures the first line after "Skipped" as the reason the scenario gave.
    const QRegularExpression skipped(QStringLiteral("Skipped\\s*\\n(.*)\\n"));
    if (out.contains(QStringLiteral("[  SKIPPED ]"))) {
        run.outcome = Outcome::Skipped;
        const auto match = skipped.match(out);
        run.skipReason = match.hasMatch() ? match.captured(1).toStdString() : "skipped by the scenario";
        return run;
    }
    // Passing needs both a zero exit code and the one-test pass line, so a child that crashed
    // after printing a pass still fails.
    run.outcome = child.exitCode() == 0 && out.contains(QStringLiteral("[  PASSED  ] 1 test")) ? Outcome::Passed
                                                                                                : Outcome::Failed;
    return run;
}

PrivateDisplay::PrivateDisplay()
{
    // -displayfd: the server takes the first free display number and writes
    // it once it accepts connections.
    server_.setStandardErrorFile(QProcess::nullDevice());
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                            QStringLiteral("tcp"), QStringLiteral("-screen"), QStringLiteral("0"),
                                            QStringLiteral("1280x1024x24")});
    if (!server_.waitForStarted(10000)) {
        error_ = QStringLiteral("Xvfb did not start: ") + server_.errorString();
        return;
    }
    QByteArray number;
    QElapsedTimer clock;
    clock.start();
    // Output may arrive in pieces, so it is collected until a newline comes, 20 seconds pass or
    // the server exits. For example, "99\n" gives ":99".
    while (!number.contains('\n') && clock.elapsed() < 20000 && server_.state() == QProcess::Running) {
        server_.waitForReadyRead(200);
        number += server_.readAllStandardOutput();
    }
    bool ok = false;
    // A missing or non-numeric reply makes toInt fail, and display_ stays empty with error_ set.
    const int n = number.trimmed().toInt(&ok);
    if (!ok) {
        error_ = QStringLiteral("Xvfb gave no display number");
        return;
    }
    display_ = QStringLiteral(":%1").arg(n);
}

PrivateDisplay::~PrivateDisplay()
{
    // Asks politely first; kill is used only if the server has not ended within five seconds.
    if (server_.state() != QProcess::NotRunning) {
        server_.terminate();
        if (!server_.waitForFinished(5000)) {
            server_.kill();
            server_.waitForFinished(5000);
        }
    }
}

bool windowManagerRunning()
{
    // The check passes only when the root property's value holds a hexadecimal window id, which a
    // window manager sets.
    return desktop::rootProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK")).contains(QStringLiteral("0x"));
}

void xdotool(const QStringList& arguments)
{
    const ToolResult result = runTool(QStringLiteral("xdotool"), arguments);
    EXPECT_TRUE(result.ok()) << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString() << ": "
                             << result.err.toStdString();
    // The events are queued at the server: let the toolkit (and through it
    // the code under test) handle them before the next step.
    QTest::qWait(40);
}

QPoint clientTopLeft(quint64 window)
{
    const Rect r = desktop::clientGeometry(window);
    return {r.x, r.y};
}

QPoint pointerOnScreen() { return desktop::pointer(); }

struct UnmapCounter::Connection {
    xcb_connection_t* c = nullptr;
};

UnmapCounter::UnmapCounter(quint64 window)
    : c_(new Connection)
    , window_(window)
{
    // A connection of its own, so the toolkit's event handling never takes these events.
    c_->c = xcb_connect(nullptr, nullptr);
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(c_->c, static_cast<xcb_window_t>(window), XCB_CW_EVENT_MASK, &mask);
    // This round trip returns only after the server has applied the event mask, so every unmap
    // after construction is reported.
    std::free(xcb_get_input_focus_reply(c_->c, xcb_get_input_focus(c_->c), nullptr));
}

UnmapCounter::~UnmapCounter()
{
    xcb_disconnect(c_->c);
    delete c_;
}

int UnmapCounter::count()
{
    // The round trip makes every event the server generated before this call arrive before the
    // queue is drained.
    std::free(xcb_get_input_focus_reply(c_->c, xcb_get_input_focus(c_->c), nullptr));
    while (xcb_generic_event_t* event = xcb_poll_for_event(c_->c)) {
        // Masking with 0x7f clears the bit marking events sent by another client, so those unmaps
        // count too.
        if ((event->response_type & 0x7f) == XCB_UNMAP_NOTIFY
            && reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == window_)
            ++count_;
        std::free(event);
    }
    return count_;
}

} // namespace songrack::x11test

// The child's side: runs one scenario on the display it was started on. It
// exists only in a child started with SONGRACK_X11_SCENARIO, so the test
// list that ctest reads holds the scenarios' own tests and not this helper.
namespace {

class ScenarioRun : public ::testing::Test {
public:
    void TestBody() override
    {
        const QByteArray name = qgetenv("SONGRACK_X11_SCENARIO");
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "the toolkit is not on an X display";
        const auto found = songrack::x11test::scenarios().find(name.toStdString());
        ASSERT_NE(found, songrack::x11test::scenarios().end()) << "no scenario " << name.constData();
        found->second();
    }
};

const bool scenarioRegistered = [] {
    // Without the variable nothing is registered, so the normal test list does not show this
    // helper.
    if (qEnvironmentVariableIsEmpty("SONGRACK_X11_SCENARIO"))
        return false;
    ::testing::RegisterTest("X11Scenario", "Run", nullptr, nullptr, __FILE__, __LINE__,
                            []() -> ::testing::Test* { return new ScenarioRun; });
    return true;
}();

} // namespace
