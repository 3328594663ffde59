#include "app/DesktopPlatform.h"
#include "app/MainWindow.h"

#include <QApplication>
#include <cstdio>
#include <cstring>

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
        std::printf("Usage: songrack [SONG-LIST]\n"
                    "Plays the charts of a song list (.sdt or .spq) one after another in chartplay.exe,\n"
                    "which it starts from its own folder. Without a song list it asks for one.\n"
                    "The whole argument text is the song list's path, so a path with spaces needs no quotes.\n");
        return true;
    }
    return false;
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

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Songrack"));
    QApplication::setQuitOnLastWindowClosed(false);

    // The whole argument text is the song list's path, arguments joined with single spaces.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();

    songrack::DesktopPlatform desktop;
    songrack::Platform platform = desktop.platform();
    songrack::MainWindow window(platform, arguments, QApplication::applicationDirPath());
    QObject::connect(&window, &songrack::MainWindow::endRequested, &app,
                     [](int status) { QCoreApplication::exit(status); });

    if (const std::optional<int> ended = window.Form_Load())
        return *ended;
    return app.exec();
}
