// Songrack under the compositors of the two big Linux desktops, each headless
// with its XWayland: mutter (GNOME) and KWin (KDE Plasma). Both draw a title
// bar taller than the one the window's outer sizes leave room for, so these
// cases check what a user of those desktops sees: every state's controls
// whole, the title bar going and coming back, the above state, and three
// songs in a row through the end-of-song watch.
//
// Each compositor gets a session bus, a runtime folder and a home of its own,
// and ends with the test. Clicks and keys go through XWayland's own pointer
// and keyboard (XTEST), as in the Weston case. A compositor that is not
// installed, or that cannot start on this machine, skips with its reason.

#include "support/Desktop.h"
#include "support/SongsInARow.h"
#include "support/ListFixture.h"
#include "support/PlayerLog.h"
#include "support/RuntimeFolder.h"
#include "support/ScopedEnv.h"

#include "songlist/Cp932.h"
#include "ui/ControlTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace songrack {
namespace {

enum class Kind { Mutter, KWin };

struct CompositorCase {
    const char* name;
    Kind kind;
};

void PrintTo(const CompositorCase& c, std::ostream* os) { *os << c.name; }

QString readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The X server a compositor started: the first Xwayland among its
// descendants, with its display and, where it has one, its cookie file.
struct XWaylandServer {
    QString display;
    QString authority;
};

std::optional<XWaylandServer> xwaylandBelow(qint64 ancestor)
{
    QHash<qint64, qint64> parentOf;
    QList<qint64> xwaylands;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool ok = false;
        const qint64 pid = entry.toLongLong(&ok);
        if (!ok)
            continue;
        // "pid (comm) state ppid ...": the name may hold spaces, the last ')' ends it.
        const QString stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
        const qsizetype close = stat.lastIndexOf(u')');
        if (close < 0)
            continue;
        const QStringList fields = stat.mid(close + 2).split(u' ');
        if (fields.size() < 2)
            continue;
        parentOf.insert(pid, fields.at(1).toLongLong());
        if (stat.mid(stat.indexOf(u'(') + 1, close - stat.indexOf(u'(') - 1) == QLatin1String("Xwayland"))
            xwaylands << pid;
    }
    for (const qint64 pid : xwaylands) {
        qint64 up = parentOf.value(pid);
        for (int depth = 0; depth < 4 && up > 1 && up != ancestor; ++depth)
            up = parentOf.value(up);
        if (up != ancestor)
            continue;
        QFile f(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> args = f.readAll().split('\0');
        XWaylandServer server;
        for (qsizetype i = 1; i < args.size(); ++i) {
            if (args[i].startsWith(':') && server.display.isEmpty())
                server.display = QString::fromLocal8Bit(args[i]);
            else if (args[i] == "-auth" && i + 1 < args.size())
                server.authority = QString::fromLocal8Bit(args[i + 1]);
        }
        if (!server.display.isEmpty())
            return server;
    }
    return std::nullopt;
}

// A headless compositor with XWayland, on a session bus of its own; both end
// with the object.
class NestedCompositor {
public:
    NestedCompositor(Kind kind, const QString& folder)
        : runtime_(makeRuntimeFolder(folder, QStringLiteral("compositor-rt")))
        , log_(QDir(folder).filePath(QStringLiteral("compositor.log")))
        , socket_(QStringLiteral("songrack-compositor-%1").arg(::getpid()))
    {
        const QString program = kind == Kind::Mutter ? QStringLiteral("mutter") : QStringLiteral("kwin_wayland");
        for (const QString& tool : {program, QStringLiteral("Xwayland"), QStringLiteral("dbus-daemon")})
            if (QStandardPaths::findExecutable(tool).isEmpty()) {
                skipReason_ = tool + QStringLiteral(" is missing: run scripts/install-deps.sh test");
                return;
            }
        if (kind == Kind::Mutter && !prepareX11SocketFolder())
            return;

        bus_.setProgram(QStringLiteral("dbus-daemon"));
        bus_.setArguments({QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        bus_.start();
        QByteArray address;
        if (bus_.waitForStarted(5000))
            desktop::eventually([&] {
                bus_.waitForReadyRead(100);
                address += bus_.readAllStandardOutput();
                return address.contains('\n') || bus_.state() == QProcess::NotRunning;
            }, 10000);
        if (!address.contains('\n')) {
            error_ = QStringLiteral("the compositor's session bus did not start: ") + bus_.errorString();
            return;
        }

        const QString home = QDir(folder).filePath(QStringLiteral("compositor-home"));
        QDir().mkpath(home);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(address.trimmed()));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        env.insert(QStringLiteral("HOME"), home);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        process_.setProcessEnvironment(env);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.setStandardOutputFile(log_);

        if (kind == Kind::Mutter) {
            process_.start(program, {QStringLiteral("--headless"), QStringLiteral("--wayland"),
                                     QStringLiteral("--virtual-monitor"), QStringLiteral("1024x768"),
                                     QStringLiteral("--wayland-display"), socket_});
        } else {
            // The installed binary carries a file capability that a container
            // may refuse to execute; a copy without it runs the same.
            const QString copy = QDir(folder).filePath(QStringLiteral("kwin_wayland"));
            QFile::copy(QStandardPaths::findExecutable(program), copy);
            QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            process_.start(copy, {QStringLiteral("--virtual"), QStringLiteral("--xwayland"), QStringLiteral("--width"),
                                  QStringLiteral("1024"), QStringLiteral("--height"), QStringLiteral("768"),
                                  QStringLiteral("--socket"), socket_});
        }
        if (!process_.waitForStarted(10000)) {
            skipReason_ = program + QStringLiteral(" cannot be started here: ") + process_.errorString();
            return;
        }

        std::optional<XWaylandServer> server;
        desktop::eventually([&] {
            server = xwaylandBelow(process_.processId());
            return server || process_.state() == QProcess::NotRunning;
        }, 30000);
        if (!server) {
            if (process_.state() == QProcess::NotRunning)
                skipReason_ = program + QStringLiteral(" cannot run on this machine; its log ends:\n") + logTail();
            else
                error_ = program + QStringLiteral(" started no XWayland within 30 s; its log ends:\n") + logTail();
            return;
        }
        server_ = *server;

        // XWayland answers before the compositor manages its windows: wait
        // for the window manager's check window.
        ScopedEnv display("DISPLAY", server_.display.toLocal8Bit().constData());
        ScopedEnv authority("XAUTHORITY", server_.authority.isEmpty() ? nullptr : server_.authority.toLocal8Bit().constData());
        if (!desktop::eventually([] { return !desktop::rootProperty(QStringLiteral("_NET_SUPPORTING_WM_CHECK")).isEmpty(); },
                                 20000))
            error_ = program + QStringLiteral(" does not manage XWayland's windows; its log ends:\n") + logTail();
    }

    ~NestedCompositor()
    {
        for (QProcess* p : {&process_, &bus_}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    }

    QString skipReason() const { return skipReason_; }
    QString error() const { return error_; }
    QString xDisplay() const { return server_.display; }
    QString xAuthority() const { return server_.authority; }
    QString waylandDisplay() const { return socket_; }
    QString runtimeFolder() const { return runtime_; }
    QString logTail() const { return readFile(log_).right(3000); }

private:
    // mutter puts XWayland's socket in /tmp/.X11-unix and refuses a folder
    // that is not writable by all with the sticky bit (as X servers make
    // it). A folder of our own that a umask left narrower is put right.
    bool prepareX11SocketFolder()
    {
        const QByteArray folder = QByteArrayLiteral("/tmp/.X11-unix");
        struct stat st {};
        if (::stat(folder.constData(), &st) != 0) {
            ::mkdir(folder.constData(), 01777);
            ::chmod(folder.constData(), 01777);
        } else if ((st.st_mode & 07777) != 01777 && st.st_uid == ::getuid()) {
            ::chmod(folder.constData(), 01777);
        }
        if (::stat(folder.constData(), &st) != 0 || (st.st_mode & 01777) != 01777) {
            skipReason_ = QStringLiteral("/tmp/.X11-unix is not writable by all with the sticky bit: mutter will not "
                                         "start its XWayland");
            return false;
        }
        return true;
    }

    QProcess bus_;
    QProcess process_;
    QString runtime_;
    QString log_;
    QString socket_;
    XWaylandServer server_;
    QString skipReason_;
    QString error_;
};

// The window background at the left edge of the transport row: inside the
// client area in every state, with the title bar and without.
const QPoint Background{1, 15};

std::string text(const Rect& r)
{
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) + "+"
        + std::to_string(r.y);
}

class CompositorE2eTest : public DesktopTest, public ::testing::WithParamInterface<CompositorCase> {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        compositor_ = std::make_unique<NestedCompositor>(GetParam().kind, app.workDir());
        if (!compositor_->skipReason().isEmpty())
            GTEST_SKIP() << compositor_->skipReason().toStdString();
        ASSERT_TRUE(compositor_->error().isEmpty()) << compositor_->error().toStdString();
        // The X tools of the harness talk to XWayland from here on.
        displayEnv_ = std::make_unique<ScopedEnv>("DISPLAY", compositor_->xDisplay().toLocal8Bit().constData());
        if (!compositor_->xAuthority().isEmpty())
            authorityEnv_ = std::make_unique<ScopedEnv>("XAUTHORITY", compositor_->xAuthority().toLocal8Bit().constData());
    }

    void TearDown() override
    {
        app.terminate();
        authorityEnv_.reset();
        displayEnv_.reset();
        compositor_.reset();
    }

    // Starts Songrack as the desktop would (WAYLAND_DISPLAY set, no platform
    // named: it takes XWayland) and waits for its window to settle.
    void startOn(const QString& listPath)
    {
        app.setEnv(QStringLiteral("DISPLAY"), compositor_->xDisplay());
        if (!compositor_->xAuthority().isEmpty())
            app.setEnv(QStringLiteral("XAUTHORITY"), compositor_->xAuthority());
        app.setEnv(QStringLiteral("WAYLAND_DISPLAY"), compositor_->waylandDisplay());
        app.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), compositor_->runtimeFolder());
        app.unsetEnv(QStringLiteral("QT_QPA_PLATFORM"));
        ASSERT_TRUE(app.start({listPath}));
        window = app.waitForWindow(QStringLiteral("^Songrack$"), 20000);
        ASSERT_NE(window, 0u) << "no main window on XWayland; stderr: " << app.standardError().toStdString()
                              << "\nthe compositor's log:\n" << compositor_->logTail().toStdString();
        desktop::waitUntilStill(window);
    }

    void press(QPoint at, int button = 1) { desktop::click(window, at.x(), at.y(), button); }

    // A menu item chosen with the keys, as in the openbox case: a right press
    // on the background, Down to the item, Return.
    void choose(int itemIndex)
    {
        press(Background, 3);
        ASSERT_TRUE(desktop::eventually([&] { return !app.windows(QStringLiteral("^$"), true).isEmpty(); }))
            << "no menu after a right press on the window background";
        QStringList keys;
        for (int i = 0; i <= itemIndex; ++i)
            keys << QStringLiteral("Down");
        keys << QStringLiteral("Return");
        desktop::key(keys.join(u' '));
        EXPECT_TRUE(desktop::eventually([&] { return app.windows(QStringLiteral("^$"), true).isEmpty(); }))
            << "the menu stayed open";
    }

    // A title bar is there when the window sits in a frame with a top edge
    // of some height: mutter takes the frame away without one and leaves
    // the extents of the frame it had.
    bool hasTitleBar()
    {
        const ToolResult tree = runTool(QStringLiteral("xwininfo"), {QStringLiteral("-tree"), QStringLiteral("-id"),
                                                                      QString::number(window)});
        bool framed = false;
        for (const QString& line : tree.text().split(u'\n'))
            if (line.trimmed().startsWith(QStringLiteral("Parent window id:")))
                framed = !line.contains(QStringLiteral("(the root window)"));
        return framed && desktop::frameExtents(window, 0).top > 10;
    }

    bool hasAbove() { return desktop::property(window, QStringLiteral("_NET_WM_STATE")).contains(QStringLiteral("_NET_WM_STATE_ABOVE")); }

    RunningProgram app;
    quint64 window = 0;
    std::unique_ptr<NestedCompositor> compositor_;
    std::unique_ptr<ScopedEnv> displayEnv_;
    std::unique_ptr<ScopedEnv> authorityEnv_;
};

// Every state, with the title bar and without, shows its lowest and its
// rightmost control whole: the client area holds them. The panels are
// switched with their buttons, the title bar through the menu; the title bar
// comes back, and the above state is set and cleared.
TEST_P(CompositorE2eTest, EveryStateHoldsItsControlsWithTheTitleBarAndWithout)
{
    const QString list = ListFixture::numbered(3).writeTo(QDir(app.workDir()).filePath(QStringLiteral("three.spq")));
    startOn(list);
    ASSERT_TRUE(desktop::eventually([&] { return hasTitleBar(); })) << "the window was never framed with a title bar";

    const QPoint listButton = controls::ListPanelButton.centre();
    const auto bottomOf = [](const controls::Control& c) { return c.pixels().bottom() + 1; };
    const auto rightOf = [](const controls::Control& c) { return c.pixels().right() + 1; };
    // What each state shows lowest and rightmost: the mode row, the tool row
    // at the foot of the player panel; the list panel's button, the list.
    const struct {
        const char* name;
        bool player, list;
    } states[] = { {"compact", false, false}, {"player panel", true, false}, {"both panels", true, true},
                   {"list panel", false, true}, {"compact again", false, false} };

    for (const bool titleBar : {true, false}) {
        bool player = false, listShown = false;
        for (const auto& s : states) {
            SCOPED_TRACE(std::string(s.name) + (titleBar ? ", title bar" : ", no title bar"));
            if (s.player != player)
                press(controls::PlayerPanelButton.centre());
            if (s.list != listShown)
                press(listButton);
            player = s.player;
            listShown = s.list;
            const int lowest = player ? bottomOf(controls::Colour) : bottomOf(controls::PlayerPanelButton);
            const int rightmost = listShown ? rightOf(controls::SongList) : rightOf(controls::ListPanelButton);
            // Folded in, the client is well below the panels' sizes.
            Rect client;
            desktop::eventually([&] {
                client = desktop::clientGeometry(window);
                return (client.height > 150) == player && (client.width > 300) == listShown
                    && client.height >= lowest && client.width >= rightmost;
            });
            EXPECT_GE(client.height, lowest) << "client " << text(client);
            EXPECT_GE(client.width, rightmost) << "client " << text(client);
            EXPECT_EQ(client.height > 150, player) << "client " << text(client);
            EXPECT_EQ(client.width > 300, listShown) << "client " << text(client);
        }
        if (titleBar) {
            choose(1); // タイトルバー
            EXPECT_TRUE(desktop::eventually([&] { return !hasTitleBar(); })) << "the title bar stayed";
        }
    }

    choose(1);
    EXPECT_TRUE(desktop::eventually([&] { return hasTitleBar(); })) << "the title bar did not come back";
    Rect client;
    desktop::eventually([&] {
        client = desktop::clientGeometry(window);
        return client.height >= bottomOf(controls::PlayerPanelButton);
    });
    EXPECT_GE(client.height, bottomOf(controls::PlayerPanelButton)) << "client " << text(client);
    EXPECT_GE(client.width, rightOf(controls::ListPanelButton)) << "client " << text(client);
    EXPECT_GE(client.y, 0) << "client " << text(client);

    EXPECT_FALSE(hasAbove()) << "the window starts in the normal band";
    choose(0); // 常に手前に表示
    EXPECT_TRUE(desktop::eventually([&] { return hasAbove(); }))
        << desktop::property(window, QStringLiteral("_NET_WM_STATE")).toStdString();
    choose(0);
    EXPECT_TRUE(desktop::eventually([&] { return !hasAbove(); }))
        << desktop::property(window, QStringLiteral("_NET_WM_STATE")).toStdString();
}

TEST_P(CompositorE2eTest, ThreeSongsFollowEachOther)
{
    QStringList titles;
    startOn(writeOneSecondSongs(app.workDir(), 3, &titles));
    press(controls::Play.centre());

    expectSongsInARow(app, titles);
}

INSTANTIATE_TEST_SUITE_P(Desktops, CompositorE2eTest,
                         ::testing::Values(CompositorCase{"Mutter", Kind::Mutter}, CompositorCase{"KWin", Kind::KWin}),
                         [](const ::testing::TestParamInfo<CompositorCase>& info) { return std::string(info.param.name); });

} // namespace
} // namespace songrack
