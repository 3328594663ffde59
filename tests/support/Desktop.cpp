/*
 * Helpers for end-to-end tests that drive real programs on an X display through external tools:
 * xprop and xwininfo read properties and geometry, xdotool moves the pointer, clicks, types and
 * finds windows, ImageMagick's import captures the screen, and pactl is passed through. Every tool
 * runs through runTool, which pins a UTF-8 C locale and bounds each run with a timeout.
 * RunningProgram takes the cross-process desktop lock, then starts a built program with an
 * environment aimed at the display and sends its output to files in its own folder. On terminate
 * it kills the program and every process carrying its unique tag. Most waits poll every 25 ms
 * until a deadline.
 */
#include "support/Desktop.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>
#include <QUuid>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace songrack {

namespace {

// Poll interval used by frameExtents, waitForWindow and moveWindow.
constexpr int PollMs = 25;

QString idText(quint64 window) { return QString::number(window); }

// End-to-end tests share the display and the pointer. The lock is held from
// the first program a test process starts until the process ends, so tests
// that ctest runs in parallel take turns on the desktop while unit tests run
// beside them.
void takeDesktop()
{
    // Static, so the lock is taken once per test process. A failed open leaves taken false, and
    // the next RunningProgram tries again.
    static bool taken = false;
    if (taken)
        return;
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QString display = qEnvironmentVariable("DISPLAY");
    // A slash in DISPLAY would turn part of the name into a folder, so it is replaced to keep one
    // flat file per display; for example ":0" gives songrack-e2e:0.lock.
    display.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QByteArray path = QDir(folder).filePath(QStringLiteral("songrack-e2e%1.lock").arg(display)).toLocal8Bit();
    // O_CLOEXEC keeps the descriptor, and so the lock, out of the programs the tests start. A
    // child still running after its test therefore cannot hold the desktop.
    const int fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        ADD_FAILURE() << "cannot open the desktop lock " << path.constData() << ": " << strerror(errno);
        return;
    }
    // Blocks until no other test process holds the lock. Only a wait interrupted by a signal is
    // retried; any other error also ends the loop.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    taken = true; // the descriptor stays open until the test process ends
}

QString readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // A missing or unreadable file reads as an empty string.
    return QString::fromUtf8(file.readAll());
}

// xwininfo's "  Name:  value" lines.
int xwininfoField(const QString& text, const QString& name)
{
    // Takes the first line whose label matches, with leading whitespace allowed and an optional
    // minus sign; "  Absolute upper-left X:  -5" gives -5. A field that is absent gives 0.
    const QRegularExpression re(QStringLiteral("^\\s*%1:\\s*(-?\\d+)").arg(QRegularExpression::escape(name)),
                                QRegularExpression::MultilineOption);
    const auto match = re.match(text);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QString xprop(const QStringList& target, const QString& name)
{
    // -notype drops the type in parentheses, so the value comes straight after the " = " or the
    // colon.
    const ToolResult result = runTool(QStringLiteral("xprop"), target + QStringList{QStringLiteral("-notype"), name});
    if (!result.ok())
        return {};
    const QString text = QString::fromUtf8(result.out);
    // xprop reports an unset property or an unknown atom as text while still succeeding, so that
    // text is mapped to empty here.
    if (text.contains(QStringLiteral("not found")) || text.contains(QStringLiteral("no such atom")))
        return {};
    // A value printed as "NAME = value" is taken from after the " = ". Otherwise everything after
    // the first colon is taken, trimmed.
    const qsizetype eq = text.indexOf(QStringLiteral(" = "));
    if (eq >= 0)
        return text.mid(eq + 3).trimmed();
    const qsizetype colon = text.indexOf(QLatin1Char(':'));
    return colon >= 0 ? text.mid(colon + 1).trimmed() : QString();
}

// xprop prints a string property in double quotes with \" and \\ escaped.
QString unquote(const QString& value)
{
    // A value not wrapped in a pair of double quotes is returned unchanged.
    if (value.size() < 2 || !value.startsWith(QLatin1Char('"')) || !value.endsWith(QLatin1Char('"')))
        return value;
    QString out;
    const QString inner = value.mid(1, value.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        if (inner.at(i) == QLatin1Char('\\') && i + 1 < inner.size())
            ++i;
        out.append(inner.at(i));
    }
    return out;
}

void xdotool(const QStringList& arguments)
{
    const ToolResult result = runTool(QStringLiteral("xdotool"), arguments);
    // A failing xdotool call is reported as a non-fatal test failure together with its stderr, and
    // the test goes on.
    EXPECT_TRUE(result.ok()) << "xdotool " << arguments.join(QLatin1Char(' ')).toStdString() << " failed: "
                             << result.err.toStdString();
}

// x and y are relative to the window's client area, and the result is in screen coordinates; a
// client at (100,50) with (10,5) gives (110,55).
QPoint onScreen(quint64 window, int x, int y)
{
    const Rect client = desktop::clientGeometry(window);
    return {client.x + x, client.y + y};
}

QStringList moveArgs(QPoint p)
{
    return {QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y())};
}

} // namespace

// Only checks that DISPLAY is set, not that a server answers on it.
bool desktopAvailable() { return !qEnvironmentVariableIsEmpty("DISPLAY"); }

void skipUnlessDesktop()
{
    if (!desktopAvailable())
        GTEST_SKIP() << "no X display (DISPLAY unset): run through scripts/test.sh";
}

// Both paths are fixed at build time through the SONGRACK_BIN_DIR and SONGRACK_SOURCE_DIR macros.
QString binDir() { return QStringLiteral(SONGRACK_BIN_DIR); }
QString sourceDir() { return QStringLiteral(SONGRACK_SOURCE_DIR); }

// When the tool fails to start or runs over the timeout, only err is filled and exitCode is left
// untouched. After a crash exitCode is -1. Otherwise stdout, stderr and the exit code are all
// kept.
ToolResult runTool(const QString& program, const QStringList& arguments, int timeoutMs)
{
    ToolResult result;
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // xprop prints non-ASCII titles as UTF-8 only in a UTF-8 locale.
    // It also keeps the programs in their own language.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // LANGUAGE takes precedence over LC_ALL for gettext translations, so it is removed.
    env.remove(QStringLiteral("LANGUAGE"));
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs)) {
        result.err = QStringLiteral("%1 did not start: %2").arg(program, process.errorString()).toUtf8();
        return result;
    }
    // With stdin closed, a tool that reads input sees end of file at once instead of waiting out
    // the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        // A timed-out tool is killed and then waited for at most one more second.
        process.kill();
        process.waitForFinished(1000);
        result.err = QStringLiteral("%1 ran over %2 ms").arg(program).arg(timeoutMs).toUtf8();
        return result;
    }
    result.out = process.readAllStandardOutput();
    result.err = process.readAllStandardError();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

namespace desktop {

// The absolute upper-left corner is the client area's position in root coordinates, inside any
// frame. Fields that xwininfo did not print come back as 0.
Rect clientGeometry(quint64 window)
{
    const ToolResult result = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), idText(window)});
    EXPECT_TRUE(result.ok()) << "xwininfo -id " << window << ": " << result.err.toStdString();
    const QString text = QString::fromUtf8(result.out);
    return {xwininfoField(text, QStringLiteral("Absolute upper-left X")),
            xwininfoField(text, QStringLiteral("Absolute upper-left Y")), xwininfoField(text, QStringLiteral("Width")),
            xwininfoField(text, QStringLiteral("Height"))};
}

// Polls _NET_FRAME_EXTENTS, which a window manager sets once it has framed the window, until it
// parses as four comma-separated numbers, filled in the order xprop prints them. After timeoutMs
// it returns {}.
FrameExtents frameExtents(quint64 window, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    const QRegularExpression numbers(QStringLiteral("^(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)$"));
    for (;;) {
        const auto match = numbers.match(property(window, QStringLiteral("_NET_FRAME_EXTENTS")));
        if (match.hasMatch())
            return {match.captured(1).toInt(), match.captured(2).toInt(), match.captured(3).toInt(),
                    match.captured(4).toInt()};
        if (timer.elapsed() > timeoutMs)
            return {};
        QThread::msleep(PollMs);
    }
}

// Grows the client rectangle by the frame on every side. A client at (100,80) sized 400x300, with
// left 2, right 2, top 30 and bottom 2, gives (98,50) sized 404x332.
Rect outerGeometry(quint64 window)
{
    const FrameExtents frame = frameExtents(window);
    const Rect client = clientGeometry(window);
    return {client.x - frame.left, client.y - frame.top, client.width + frame.left + frame.right,
            client.height + frame.top + frame.bottom};
}

// Samples the client geometry every 50 ms and returns once x, y and width have matched the
// previous sample three times in a row, or when timeoutMs runs out. The first sample never matches
// the -1 start.
Rect waitUntilStill(quint64 window, int timeoutMs)
{
    Rect last{-1, -1, -1, -1};
    int still = 0;
    QElapsedTimer timer;
    timer.start();
    while (still < 3 && timer.elapsed() < timeoutMs) {
        const Rect now = clientGeometry(window);
        still = (now.x == last.x && now.y == last.y && now.width == last.width) ? still + 1 : 0;
        last = now;
        QThread::msleep(50);
    }
    return last;
}

QString property(quint64 window, const QString& name)
{
    return xprop({QStringLiteral("-id"), idText(window)}, name);
}

QString rootProperty(const QString& name) { return xprop({QStringLiteral("-root")}, name); }

// _NET_WM_NAME is preferred, and WM_NAME is read only when the first comes back empty. Either way
// the quotes that xprop adds are then stripped.
QString windowName(quint64 window)
{
    QString name = property(window, QStringLiteral("_NET_WM_NAME"));
    if (name.isEmpty())
        name = property(window, QStringLiteral("WM_NAME"));
    return unquote(name);
}

// xwininfo prints IsViewable when the window and all its ancestors are mapped. A failed xwininfo
// run counts as not viewable.
bool isViewable(quint64 window)
{
    const ToolResult result = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-id"), idText(window)});
    return result.ok() && result.out.contains("IsViewable");
}

// Moves and clicks in one xdotool run, at a point worked out from the window's geometry at the
// time of the call.
void click(quint64 window, int x, int y, int button)
{
    xdotool(moveArgs(onScreen(window, x, y)) + QStringList{QStringLiteral("click"), QString::number(button)});
}

// Two clicks 80 ms apart at the same point.
void doubleClick(quint64 window, int x, int y, int button)
{
    xdotool(moveArgs(onScreen(window, x, y))
            + QStringList{QStringLiteral("click"), QStringLiteral("--repeat"), QStringLiteral("2"),
                          QStringLiteral("--delay"), QStringLiteral("80"), QString::number(button)});
}

void moveTo(quint64 window, int x, int y) { xdotool(moveArgs(onScreen(window, x, y))); }

void drag(quint64 window, int fromX, int fromY, int toX, int toY, int button, int steps, int stepPauseMs)
{
    // Screen coordinates fixed at the start: a window that follows the drag
    // must not move the target with it.
    const QPoint from = onScreen(window, fromX, fromY);
    const QPoint to = from + QPoint(toX - fromX, toY - fromY);
    // xdotool's sleep takes seconds, so the pause is converted; 16 ms becomes "0.016".
    const QString pause = QString::number(stepPauseMs / 1000.0, 'f', 3);
    // At least one step, so the division below never divides by zero.
    steps = std::max(1, steps);
    QStringList args = moveArgs(from);
    args << QStringLiteral("mousedown") << QString::number(button);
    for (int i = 1; i <= steps; ++i) {
        // QPoint division rounds, and the last step lands exactly on the target; from (0,0) to
        // (100,0) in 3 steps gives x = 33, 67, 100.
        const QPoint p = from + (to - from) * i / steps;
        args << QStringLiteral("sleep") << pause << moveArgs(p);
    }
    // One more pause before the release, then the button goes up at the last point. The whole
    // gesture runs as one xdotool command.
    args << QStringLiteral("sleep") << pause << QStringLiteral("mouseup") << QString::number(button);
    xdotool(args);
}

// Reads the X= and Y= lines of --shell output. A missing line or a failed run gives 0 for that
// coordinate.
QPoint pointer()
{
    const ToolResult result = runTool(QStringLiteral("xdotool"), {QStringLiteral("getmouselocation"), QStringLiteral("--shell")});
    const QString text = QString::fromUtf8(result.out);
    const auto field = [&](const char* name) {
        const auto m = QRegularExpression(QStringLiteral("^%1=(-?\\d+)").arg(QLatin1String(name)),
                                          QRegularExpression::MultilineOption)
                           .match(text);
        return m.hasMatch() ? m.captured(1).toInt() : 0;
    };
    return {field("X"), field("Y")};
}

void activate(quint64 window)
{
    // --sync makes xdotool wait until the window is really active.
    xdotool({QStringLiteral("windowactivate"), QStringLiteral("--sync"), idText(window)});
}

// Polls the client position every 25 ms and repeats the move request at most every 500 ms; asked
// starts at -1000 so the first request goes out at once. Returns true once the client area is at
// (x,y), and false after timeoutMs.
bool moveWindow(quint64 window, int x, int y, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    qint64 asked = -1000;
    for (;;) {
        const Rect client = clientGeometry(window);
        if (client.x == x && client.y == y)
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        if (timer.elapsed() - asked >= 500) {
            xdotool({QStringLiteral("windowmove"), idText(window), QString::number(x), QString::number(y)});
            asked = timer.elapsed();
        }
        QThread::msleep(PollMs);
    }
}

void key(const QString& keys)
{
    // keys holds space-separated xdotool key names, each pressed in turn; --clearmodifiers
    // releases held modifiers while the keys are sent.
    xdotool(QStringList{QStringLiteral("key"), QStringLiteral("--clearmodifiers")}
            + keys.split(QLatin1Char(' '), Qt::SkipEmptyParts));
}

void typeText(const QString& text)
{
    // Types with 20 ms between characters.
    xdotool(QStringList{QStringLiteral("type"), QStringLiteral("--clearmodifiers"), QStringLiteral("--delay"),
                        QStringLiteral("20"), text});
}

// Activates the box, presses Return, and waits with eventually's default timeout until the box is
// no longer viewable.
bool dismissBox(quint64 box)
{
    activate(box);
    key(QStringLiteral("Return"));
    return eventually([box] { return !isViewable(box); });
}

// The condition is checked before the deadline, so it runs at least once even with a zero timeout.
bool eventually(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        if (condition())
            return true;
        if (timer.elapsed() > timeoutMs)
            return false;
        QThread::msleep(25);
    }
}

bool screenshot(const QString& path)
{
    return runTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path}).ok();
}

bool screenshotOuter(quint64 window, const QString& path)
{
    const Rect outer = outerGeometry(window);
    // ImageMagick crop geometry in WxH+X+Y form, for example 404x332+98+50. +repage drops the
    // offset from the saved image.
    const QString crop = QStringLiteral("%1x%2+%3+%4").arg(outer.width).arg(outer.height).arg(outer.x).arg(outer.y);
    return runTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
                                              crop, QStringLiteral("+repage"), path})
        .ok();
}

// png:- sends the capture to stdout, where runTool collects it. It is decoded and converted to
// RGB32 so callers get one pixel format.
QImage grab(const Rect& area)
{
    const QString crop = QStringLiteral("%1x%2+%3+%4").arg(area.width).arg(area.height).arg(area.x).arg(area.y);
    const ToolResult result = runTool(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                                 QStringLiteral("-crop"), crop, QStringLiteral("+repage"),
                                                                 QStringLiteral("png:-")});
    if (!result.ok())
        return {};
    return QImage::fromData(result.out, "PNG").convertToFormat(QImage::Format_RGB32);
}

// A 1x1 grab at the given point. An invalid QColor means the capture failed.
QColor pixel(int x, int y)
{
    const QImage image = grab({x, y, 1, 1});
    return image.isNull() ? QColor() : image.pixelColor(0, 0);
}

// Counts pixels exactly, so a colour one step off in any channel is not counted.
int countColour(const QImage& image, const QColor& colour)
{
    int n = 0;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y)
        for (int x = 0; x < rgb.width(); ++x)
            if (QColor(rgb.pixel(x, y)) == colour)
                ++n;
    return n;
}

ToolResult pactl(const QStringList& arguments) { return runTool(QStringLiteral("pactl"), arguments); }

} // namespace desktop

// tag_ is a fresh UUID for each RunningProgram. terminate uses it to recognise the processes this
// program left behind.
RunningProgram::RunningProgram(const QString& programName)
    : program_(QDir(binDir()).filePath(programName))
    , tag_(QUuid::createUuid().toString(QUuid::WithoutBraces))
    , env_(QProcessEnvironment::systemEnvironment())
{
    // Waits for the desktop lock before any program can be started.
    takeDesktop();
    // The test process itself runs offscreen; the program must reach the display.
    env_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    if (!env_.contains(QStringLiteral("XDG_RUNTIME_DIR")))
        env_.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir_.path());
    env_.insert(QStringLiteral("CHARTPLAY_LOG"), playerLogPath());
    env_.insert(QStringLiteral("SONGRACK_E2E_TAG"), tag_);
    // The programs speak their own language, Japanese, whatever the locale
    // of the run; the C library's messages stay English.
    env_.remove(QStringLiteral("LANGUAGE"));
    // LC_ALL, when set, would override LC_MESSAGES, so that is the variable replaced. Otherwise
    // only LC_MESSAGES is set, and the rest of the run's locale stays as it is.
    env_.insert(env_.contains(QStringLiteral("LC_ALL")) ? QStringLiteral("LC_ALL") : QStringLiteral("LC_MESSAGES"),
                QStringLiteral("C.UTF-8"));
}

RunningProgram::~RunningProgram() { terminate(); }

void RunningProgram::setEnv(const QString& name, const QString& value) { env_.insert(name, value); }
void RunningProgram::unsetEnv(const QString& name) { env_.remove(name); }

// Kills any earlier run of this object first. setEnv and unsetEnv take effect only on a later
// start.
bool RunningProgram::start(const QStringList& arguments)
{
    terminate();
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program_);
    process_->setArguments(arguments);
    process_->setProcessEnvironment(env_);
    process_->setWorkingDirectory(dir_.path());
    // Files, not pipes: a program that writes a lot never blocks on a pipe
    // nobody reads while the test waits for its window.
    process_->setStandardInputFile(QProcess::nullDevice());
    // The files are truncated on every start, so an earlier start's output is lost.
    process_->setStandardOutputFile(dir_.filePath(QStringLiteral("stdout.txt")));
    process_->setStandardErrorFile(dir_.filePath(QStringLiteral("stderr.txt")));
    process_->start();
    if (!process_->waitForStarted(10000)) {
        ADD_FAILURE() << "cannot start " << program_.toStdString() << ": " << process_->errorString().toStdString();
        return false;
    }
    return true;
}

// True when nothing was started or the program has already ended; otherwise waits up to timeoutMs.
bool RunningProgram::waitForExit(int timeoutMs)
{
    if (!process_)
        return true;
    if (process_->state() == QProcess::NotRunning)
        return true;
    return process_->waitForFinished(timeoutMs);
}

bool RunningProgram::running() const { return process_ && process_->state() != QProcess::NotRunning; }
qint64 RunningProgram::pid() const { return process_ ? process_->processId() : 0; }

// -1 while the program is running, after a crash, or when it was never started.
int RunningProgram::exitCode() const
{
    if (!process_ || process_->state() != QProcess::NotRunning || process_->exitStatus() != QProcess::NormalExit)
        return -1;
    return process_->exitCode();
}

bool RunningProgram::crashed() const
{
    return process_ && process_->state() == QProcess::NotRunning && process_->exitStatus() == QProcess::CrashExit;
}

QString RunningProgram::standardOutput() { return readFile(dir_.filePath(QStringLiteral("stdout.txt"))); }
QString RunningProgram::standardError() { return readFile(dir_.filePath(QStringLiteral("stderr.txt"))); }
QString RunningProgram::playerLog() const { return readFile(playerLogPath()); }

// Finds windows by the program's pid and a title regex. Output lines that do not parse as numbers
// are skipped, and with no process the list is empty.
QList<quint64> RunningProgram::windows(const QString& titleRegex, bool onlyViewable) const
{
    QList<quint64> ids;
    if (!process_ || process_->processId() <= 0)
        return ids;
    // --all: xdotool otherwise takes windows that meet any one condition.
    QStringList args{QStringLiteral("search"), QStringLiteral("--all")};
    if (onlyViewable)
        args << QStringLiteral("--onlyvisible");
    args << QStringLiteral("--pid") << QString::number(process_->processId()) << QStringLiteral("--name") << titleRegex;
    const ToolResult result = runTool(QStringLiteral("xdotool"), args);
    for (const QByteArray& line : result.out.split('\n')) {
        bool ok = false;
        const quint64 id = line.trimmed().toULongLong(&ok);
        if (ok)
            ids.append(id);
    }
    return ids;
}

// Returns the first viewable match, or 0 when the timeout passes or the program exits first.
quint64 RunningProgram::waitForWindow(const QString& titleRegex, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        const QList<quint64> found = windows(titleRegex, true);
        if (!found.isEmpty())
            return found.first();
        if (!running() || timer.elapsed() > timeoutMs)
            return 0;
        QThread::msleep(PollMs);
    }
}

void RunningProgram::terminate()
{
    // On Unix, kill sends SIGKILL, and the wait of up to 5 s reaps the process.
    if (process_ && process_->state() != QProcess::NotRunning) {
        process_->kill();
        process_->waitForFinished(5000);
    }
    // Whatever the program started (the stand-in player) carries the tag in
    // its environment; end those processes, and only those.
    const QByteArray marker = QByteArrayLiteral("SONGRACK_E2E_TAG=") + tag_.toUtf8();
    // Each numeric folder under /proc is a process. Entries that cannot be read, such as other
    // users' or ones already gone, are skipped.
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : pids) {
        bool ok = false;
        const pid_t pid = entry.toInt(&ok);
        // Non-numeric entries and this test process itself are skipped.
        if (!ok || pid == ::getpid())
            continue;
        QFile environ(QStringLiteral("/proc/%1/environ").arg(entry));
        if (!environ.open(QIODevice::ReadOnly))
            continue;
        // environ holds the process's environment separated by NUL bytes, so the whole NAME=value
        // entry must match, not just part of it.
        const QList<QByteArray> vars = environ.readAll().split('\0');
        if (vars.contains(marker))
            ::kill(pid, SIGKILL);
    }
}

} // namespace songrack
