// Songrack on a Wayland desktop: Weston, through its X11 back end a window on
// the session's display, runs XWayland and is the window manager of every X
// client there. Songrack runs as a user's desktop starts it (WAYLAND_DISPLAY
// set, QT_QPA_PLATFORM not), so it takes XWayland, and so does the stand-in
// player it starts. Weston keeps no _NET_CLIENT_LIST and puts each X window
// into a frame of its own: the watch has to find the PLAY window there. The
// click reaches the program through XWayland's own pointer (XTEST): clicks
// into Weston's window on the session display do not reliably reach an X
// client of the nested XWayland.

#include "support/Desktop.h"
#include "support/SongsInARow.h"
#include "support/ListFixture.h"
#include "support/PlayerLog.h"
#include "support/RuntimeFolder.h"
#include "support/ScopedEnv.h"

#include "songlist/Cp932.h"
#include "ui/ControlTable.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace songrack {
namespace {

// Weston with XWayland, ended with the object.
class Weston {
public:
    explicit Weston(const QString& folder)
        : runtime_(makeRuntimeFolder(folder, QStringLiteral("weston-rt")))
        , log_(QDir(folder).filePath(QStringLiteral("weston.log")))
        , socket_(QStringLiteral("songrack-weston-%1").arg(QCoreApplication::applicationPid()))
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime_);
        env.remove(QStringLiteral("WAYLAND_DISPLAY"));
        process_.setProcessEnvironment(env);
        process_.setStandardOutputFile(QProcess::nullDevice());
        process_.setStandardErrorFile(QDir(folder).filePath(QStringLiteral("weston.err")));
        process_.start(QStringLiteral("weston"),
                       {QStringLiteral("--backend=x11-backend.so"), QStringLiteral("--xwayland"),
                        QStringLiteral("--socket=") + socket_, QStringLiteral("--width=1024"),
                        QStringLiteral("--height=768"), QStringLiteral("--idle-time=0"),
                        QStringLiteral("--log=") + log_});
        if (!process_.waitForStarted(10000)) {
            error_ = QStringLiteral("weston did not start: ") + process_.errorString();
            return;
        }
        // XWayland's display is named in the log as soon as Weston listens on it.
        const QRegularExpression listening(QStringLiteral("xserver listening on display (:\\d+)"));
        const bool up = desktop::eventually(
            [&] {
                QFile f(log_);
                const QRegularExpressionMatch m =
                    listening.match(f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString());
                if (m.hasMatch())
                    xDisplay_ = m.captured(1);
                return m.hasMatch() || process_.state() == QProcess::NotRunning;
            },
            20000);
        if (!up || xDisplay_.isEmpty()) {
            error_ = QStringLiteral("weston offered no X display; its log:\n") + log();
            return;
        }
    }

    ~Weston()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000)) {
            process_.kill();
            process_.waitForFinished(5000);
        }
    }

    QString error() const { return error_; }
    QString xDisplay() const { return xDisplay_; }
    QString waylandDisplay() const { return socket_; }
    QString runtimeFolder() const { return runtime_; }
    QString log() const
    {
        QFile f(log_);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QProcess process_;
    QString runtime_;
    QString log_;
    QString socket_;
    QString xDisplay_;
    QString error_;
};

class WestonE2eTest : public DesktopTest {
protected:
    void SetUp() override
    {
        DesktopTest::SetUp();
        if (IsSkipped())
            return;
        for (const char* tool : {"weston", "Xwayland"})
            if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
                GTEST_SKIP() << tool << " is missing: run scripts/install-deps.sh test";
        weston_ = std::make_unique<Weston>(app.workDir());
        ASSERT_TRUE(weston_->error().isEmpty()) << weston_->error().toStdString();
    }

    RunningProgram app;
    std::unique_ptr<Weston> weston_;
};

TEST_F(WestonE2eTest, ThreeSongsFollowEachOtherUnderWestonWithXWayland)
{
    QStringList titles;
    const QString listPath = writeOneSecondSongs(app.workDir(), 3, &titles);

    app.setEnv(QStringLiteral("DISPLAY"), weston_->xDisplay());
    app.setEnv(QStringLiteral("WAYLAND_DISPLAY"), weston_->waylandDisplay());
    app.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), weston_->runtimeFolder());
    app.unsetEnv(QStringLiteral("QT_QPA_PLATFORM"));
    ASSERT_TRUE(app.start({listPath}));

    {
        // The program's windows, where they are and the pointer, as
        // XWayland has them.
        ScopedEnv onXWayland("DISPLAY", weston_->xDisplay().toLocal8Bit().constData());
        const quint64 window = app.waitForWindow(QStringLiteral("^Songrack$"), 20000);
        ASSERT_NE(window, 0u) << "no main window on XWayland; stderr: " << app.standardError().toStdString()
                              << "\nweston's log:\n" << weston_->log().toStdString();
        // Weston places the window when it maps it.
        desktop::waitUntilStill(window);
        const QPoint play = controls::Play.pixels().center();
        desktop::click(window, play.x(), play.y());
    }

    // Each song shows its PLAY window, plays to its end and the watch starts
    // the next one: a quit and a play for each.
    expectSongsInARow(app, titles);
    // Nor any failure told.
    EXPECT_FALSE(app.standardError().contains(QStringLiteral("PLAY ウィンドウ"))) << app.standardError().toStdString();
}

} // namespace
} // namespace songrack
