#include "app/DesktopPlatform.h"
#include "app/MainWindow.h"
#include "app/MprisService.h"
#include "platform/TerminationSignals.h"
#include "platform/Translations.h"
#include "ui/StandardIcons.h"

#include <QApplication>
#include <QDBusConnection>
#include <QFileInfo>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

bool answerInformationalOption(int argc, char** argv)
{
    if (argc != 2)
        return false;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("songrack %s\n", SONGRACK_VERSION);
        return true;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        // The help needs no display: a core application carries the catalogue.
        QCoreApplication app(argc, argv);
        songrack::installSystemCatalogue();
        const QString help = QCoreApplication::translate(
            "songrack", "Usage: songrack [SONG-LIST | FOLDER]\n"
                        "Plays the charts of a song list (.sdt or .spq), or every chart under a folder, one\n"
                        "after another in the chart player.\n"
                        "Without a song list it asks for one.\n"
                        "The whole argument text is the song list's path, so a path with spaces needs no quotes.\n"
                        "\n"
                        "The player is the first of these that is there:\n"
                        "  1. the program named by SONGRACK_PLAYER, when it is not empty;\n"
                        "  2. chartplay.exe in the config folder ($XDG_CONFIG_HOME/songrack, else ~/.config/songrack);\n"
                        "  3. chartplay.exe in Songrack's own folder.\n"
                        "Ctrl+C, SIGTERM and SIGHUP tell the player to quit and end Songrack, as closing its window does.\n");
        std::fputs(help.toLocal8Bit().constData(), stdout);
        return true;
    }
    return false;
}

// Only a bus that is there: asked for a session bus that has no address,
// the D-Bus library may start one of its own (autolaunch).
bool sessionBusAtHand()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

// Without an X display the toolkit logs "could not connect to display" and
// then aborts. While the application is being made, that pair becomes one
// clear line and exit status 1; other messages pass on as they are.
QtMessageHandler toolkitMessages = nullptr;
bool displayUnreachable = false;

void startupMessages(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("could not connect to display"))) {
        displayUnreachable = true;
        return;
    }
    // The plugin's own account of the same failure says nothing more.
    if (displayUnreachable && qstrcmp(context.category, "qt.qpa.plugin") == 0)
        return;
    if (type == QtFatalMsg && displayUnreachable) {
        const QByteArray display = qgetenv("DISPLAY");
        using songrack::translateWithoutApplication;
        const QString why = display.isEmpty()
            ? translateWithoutApplication("songrack", QT_TRANSLATE_NOOP("songrack", "DISPLAY is not set"))
            : translateWithoutApplication("songrack", QT_TRANSLATE_NOOP("songrack", "it does not answer"));
        const QString line = translateWithoutApplication(
            "songrack", QT_TRANSLATE_NOOP("songrack", "cannot open the X display \"%1\": %2"));
        std::fprintf(stderr, "songrack: %s\n", line.arg(QString::fromLocal8Bit(display), why).toLocal8Bit().constData());
        std::fflush(stderr);
        std::_Exit(1);
    }
    toolkitMessages(type, context, text);
}

} // namespace

int main(int argc, char** argv)
{
    // "--help" and "--version" can never be song list paths: neither ends in .sdt or .spq.
    if (answerInformationalOption(argc, argv))
        return 0;

    // The end-of-song watch and the window modes are X11 matters: run on X11
    // (XWayland on a Wayland desktop) unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    toolkitMessages = qInstallMessageHandler(startupMessages);
    QApplication app(argc, argv);
    qInstallMessageHandler(toolkitMessages);
    songrack::installSystemCatalogue();
    QApplication::setApplicationName(QStringLiteral("Songrack"));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("songrack"));
    QApplication::setWindowIcon(songrack::applicationIcon());

    // The whole argument text is the song list's path, arguments joined with single spaces.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    songrack::DesktopPlatform desktop;
    songrack::Platform platform = desktop.platform();
    songrack::MainWindow window(platform, arguments, QApplication::applicationDirPath());
    QObject::connect(&window, &songrack::MainWindow::endRequested, &app,
                     [](int status) { QCoreApplication::exit(status); });

    // Ctrl+C, kill and a session's end tell the player to quit as closing
    // the window does: through the window's close.
    songrack::TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &songrack::TerminationSignals::received, &window, &QWidget::close);

    if (const std::optional<int> ended = window.start())
        return *ended;

    // Media keys, panel widgets and playerctl reach the player through the
    // session bus; without one the program runs the same, without them. The
    // bus is asked only once the window is on the screen.
    std::unique_ptr<songrack::MprisService> mediaControls;
    QObject::connect(&window, &songrack::MainWindow::firstShown, &app, [&] {
        if (!mediaControls && sessionBusAtHand() && QDBusConnection::sessionBus().isConnected())
            mediaControls = std::make_unique<songrack::MprisService>(window);
    });
    return app.exec();
}
