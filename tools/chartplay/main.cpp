// chartplay.exe: the chart player that the front end starts for each song.
//
//   chartplay.exe -q
//       Ends the running player, if it was started before this command.
//   chartplay.exe -p -s <-a+|-a-> <-w+|-w-> <chart path>
//       Ends the running player and plays the chart: a window titled
//       "PLAY <title>" stays up for the chart's length. -a shows (+) or hides
//       (-) the stage picture, -w the falling notes. The chart path is the
//       last argument, taken as it stands.
//   chartplay.exe --render OUT CHART
//       Writes the chart's sound, as the player plays it, to OUT (ending in
//       .wav, .flac or .ogg), faster than real time; shows no window.
//
// How players and quits find each other: PlayerSession.h. Event log for
// tests (CHARTPLAY_LOG): EventLog.h.

#include "EventLog.h"
#include "PlayWindow.h"
#include "PlayerServer.h"
#include "PlayerSession.h"

#include "platform/Translations.h"
#include "chart/ChartFile.h"
#include "sound/FileRenderer.h"
#include "sound/SongPlayback.h"
#include "songlist/SongRecord.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFile>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <limits>
#include <cstdio>
#include <optional>
#include <unistd.h>
#include <xcb/xcb.h>

using namespace chartplay;

namespace {

constexpr const char* UsageLine =
    "usage: chartplay.exe -q | chartplay.exe -p -s -a+|-a- -w+|-w- CHART | chartplay.exe --render OUT CHART";
constexpr const char* HelpText =
    "usage: chartplay.exe -q\n"
    "       chartplay.exe -p -s -a+|-a- -w+|-w- CHART\n"
    "       chartplay.exe --render OUT CHART\n"
    "\n"
    "  -q                 end the running player\n"
    "  -p -s CHART        play CHART in a window titled \"PLAY <title>\", with its sound;\n"
    "                     -a+ shows the stage picture and the song's pictures, -w+ the falling notes\n"
    "  --render OUT CHART write CHART's sound, as it plays, to OUT (.wav, .flac or .ogg),\n"
    "                     faster than real time, without a window\n";
constexpr int AnswerWaitMs = 3000;

struct Options {
    bool quit = false;
    QByteArray renderPath; // --render: the file to write
    bool picture = true;
    bool score = true;
    QByteArray chartPath;
};

void complain(const QString& text)
{
    std::fprintf(stderr, "chartplay.exe: %s\n", text.toLocal8Bit().constData());
}

std::optional<Options> parseArguments(int argc, char** argv, QString* error)
{
    Options o;
    if (argc == 2 && QByteArray(argv[1]) == "-q") {
        o.quit = true;
        return o;
    }
    if (argc >= 2 && QByteArray(argv[1]) == "--render") {
        if (argc != 4 || argv[2][0] == 0 || argv[3][0] == 0) {
            *error = QStringLiteral("--render takes the file to write and the chart");
            return std::nullopt;
        }
        o.renderPath = argv[2];
        o.chartPath = argv[3];
        return o;
    }
    if (argc < 3) {
        *error = argc < 2 ? QStringLiteral("no command") : QStringLiteral("no chart path");
        return std::nullopt;
    }
    bool play = false;
    for (int i = 1; i < argc - 1; ++i) {
        const QByteArray a(argv[i]);
        if (a == "-p")
            play = true;
        else if (a == "-s")
            ; // the player's own flag; nothing to choose
        else if (a == "-a+" || a == "-a-")
            o.picture = a.endsWith('+');
        else if (a == "-w+" || a == "-w-")
            o.score = a.endsWith('+');
        else {
            *error = QStringLiteral("unknown option \"%1\"").arg(QString::fromLocal8Bit(a));
            return std::nullopt;
        }
    }
    o.chartPath = argv[argc - 1];
    if (!play) {
        *error = QStringLiteral("neither -p nor -q");
        return std::nullopt;
    }
    if (o.chartPath.isEmpty() || o.chartPath == "-q" || o.chartPath == "-p" || o.chartPath == "-s"
        || o.chartPath == "-a+" || o.chartPath == "-a-" || o.chartPath == "-w+" || o.chartPath == "-w-") {
        *error = QStringLiteral("no chart path");
        return std::nullopt;
    }
    return o;
}

int runQuit()
{
    EventLog::write("quit-request");
    PlayerSession session;
    const QString error = session.open();
    if (!error.isEmpty()) {
        complain(error);
        return 1;
    }
    const ProcessStamp self = ProcessStamp::self();
    // The mark first, then the socket: see PlayerSession.h.
    session.raiseQuitMark(self);
    const int fd = session.connectToPlayer();
    if (fd < 0) {
        EventLog::write("quit-none");
        return 0;
    }
    long player = 0;
    const QByteArray answer = PlayerSession::ask(fd, "quit " + self.toText(), AnswerWaitMs, &player);
    if (answer == "ok") {
        EventLog::write("quit-ok", QByteArray::number(static_cast<qlonglong>(player)));
        // Return only once the player and its window are gone.
        PlayerSession::waitForClose(fd, AnswerWaitMs);
    } else if (answer == "ignored") {
        EventLog::write("quit-ignored", QByteArray::number(static_cast<qlonglong>(player)));
    } else {
        EventLog::write("quit-none");
    }
    ::close(fd);
    return 0;
}

QString checkDisplay()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "xcb"); // the front end finds players by their X windows
    if (qgetenv("QT_QPA_PLATFORM") != "xcb")
        return {};
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return QStringLiteral("no X display (DISPLAY is not set)");
    // Qt would abort on a display it cannot open; say why instead.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const bool bad = xcb_connection_has_error(c) != 0;
    xcb_disconnect(c);
    if (bad)
        return QStringLiteral("cannot open the X display \"%1\"").arg(qEnvironmentVariable("DISPLAY"));
    return {};
}

// Waits until the X server has handled every request made so far, so a
// window destroyed before is gone for every other client too.
void syncWithDisplay()
{
    auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

int runPlay(char** argv, const Options& options)
{
    QString chartPath = QFile::decodeName(options.chartPath);
    EventLog::write("play", options.chartPath);

    songrack::ChartFile chart;
    QString error = chart.load(chartPath);
    if (!error.isEmpty()) {
        // Another front end might hand over a record's filling spaces.
        const QString trimmed = songrack::trimTrailingSpaces(chartPath);
        if (trimmed != chartPath && !trimmed.isEmpty() && chart.load(trimmed).isEmpty()) {
            chartPath = trimmed;
            error.clear();
        }
    }
    if (!error.isEmpty()) {
        complain(QStringLiteral("%1: %2").arg(chartPath, error));
        EventLog::write("error", error);
        return 1;
    }
    EventLog::write("length", QByteArray::number(chart.lengthSeconds(), 'f', 3));

    // The sound server and the decoding start at once, while the running
    // player is asked to go and the window is made.
    songrack::SongPlayback sound(chart, QFileInfo(chartPath).absolutePath());
    // Why the song plays without sound; said on standard error at once, and
    // in the window's status line once the catalogues are in.
    QString silence;
    const auto sayWhySilent = [&silence] {
        complain(QStringLiteral("No sound: %1").arg(silence));
        EventLog::write("silent", silence);
    };
    if (sound.hasSounds()) {
        silence = sound.prepare();
        if (!silence.isEmpty())
            sayWhySilent();
    }

    error = checkDisplay();
    PlayerSession session;
    if (error.isEmpty())
        error = session.open();
    if (!error.isEmpty()) {
        complain(error);
        EventLog::write("error", error);
        return 1;
    }

    // Take over from the running player, one take-over at a time.
    const ProcessStamp self = ProcessStamp::self();
    session.lockTakeover();
    const int old = session.connectToPlayer();
    if (old >= 0) {
        long oldPid = 0;
        bool timedOut = false;
        const QByteArray answer =
            PlayerSession::ask(old, "replace " + self.toText(), AnswerWaitMs, &oldPid, &timedOut);
        EventLog::write("replacing", QByteArray::number(static_cast<qlonglong>(oldPid)));
        if (answer == "newer") {
            // A player started after this one already plays: it wins.
            ::close(old);
            session.unlockTakeover();
            EventLog::write("end superseded", QByteArray::number(static_cast<qlonglong>(oldPid)));
            return 0;
        }
        if (answer == "ok") {
            PlayerSession::waitForClose(old, AnswerWaitMs);
        } else if (timedOut && oldPid > 0) {
            // It does not answer at all: end it the hard way, if it is older.
            // (One that closes without answering was ending already.)
            const auto oldStamp = ProcessStamp::ofProcess(oldPid);
            if (oldStamp && *oldStamp < self)
                ::kill(static_cast<pid_t>(oldPid), SIGTERM);
        }
        ::close(old);
    }
    const int listenFd = session.listen(&error);
    session.unlockTakeover();
    if (listenFd < 0) {
        complain(QStringLiteral("cannot take requests: %1").arg(error));
        EventLog::write("error", error);
        return 1;
    }
    EventLog::write("listening");
    if (const auto mark = session.quitMark(); mark && self < *mark) {
        // A quit started after this player, before it could listen.
        EventLog::write("end quit", QByteArray::number(static_cast<qlonglong>(mark->pid)));
        ::close(listenFd);
        return 0;
    }

    // Qt reads options such as -style from its arguments; the chart path
    // must never be taken for one.
    static int qtArgc = 1;
    static char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    QApplication::setApplicationName(QStringLiteral("chartplay"));
    songrack::installSystemCatalogue();
    QApplication::setQuitOnLastWindowClosed(false);

    PlayerServer server(listenFd, self);
    auto* window = new PlayWindow(chart, chartPath, options.picture, options.score);
    bool ending = false;
    const auto finish = [&](const QByteArray& how, long by) {
        if (ending)
            return;
        ending = true;
        EventLog::write("end " + how, by > 0 ? QByteArray::number(static_cast<qlonglong>(by)) : QByteArray());
        // Destroy the window, not just hide it: a hidden window still has
        // its title, and the front end looks at every window.
        delete window;
        window = nullptr;
        syncWithDisplay();
        // Before the answer: the next player's sound must not meet this one's.
        if (sound.underruns() > 0)
            EventLog::write("underruns", QByteArray::number(sound.underruns()));
        sound.stop();
        server.releaseAnswered();
        QCoreApplication::exit(0);
    };
    const auto later = [&](const QByteArray& how, long by) {
        QTimer::singleShot(0, &app, [&finish, how, by] { finish(how, by); });
    };

    QObject::connect(&server, &PlayerServer::endRequested, &app, later);
    QObject::connect(&server, &PlayerServer::quitIgnored, &app,
                     [](long by) { EventLog::write("ignored-quit", QByteArray::number(static_cast<qlonglong>(by))); });
    QObject::connect(window, &PlayWindow::closedByUser, &app, [&] { later("closed", 0); });
    QObject::connect(window, &PlayWindow::shown, &app, [&] { EventLog::write("shown", window->windowTitle()); });

    const bool audible = sound.hasSounds() && silence.isEmpty();
    if (audible) {
        silence = sound.start();
        if (!silence.isEmpty())
            sayWhySilent();
    }
    const bool heard = audible && silence.isEmpty();
    if (heard)
        window->setSongClock([&sound] { return sound.heardSeconds(); });
    if (!silence.isEmpty())
        window->setStatus(QCoreApplication::translate("chartplay", "No sound: %1").arg(silence));

    window->show();
    window->startSong();
    QTimer watch;
    if (heard) {
        // The song lasts until its last measure has passed and its last
        // sound has faded, as heard; a lost server ends it at its length.
        QElapsedTimer sinceStart;
        sinceStart.start();
        int leftOut = 0;
        bool firstSoundLogged = false;
        bool decodedLogged = false;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, &app, [&, sinceStart] {
            if (!firstSoundLogged && sound.firstSoundMs() >= 0) {
                firstSoundLogged = true;
                EventLog::write("first-sound", QByteArray::number(sound.firstSoundMs(), 'f', 3));
            }
            if (!decodedLogged && sound.decodingDone()) {
                decodedLogged = true;
                EventLog::write("decoded", QByteArray::number(static_cast<qlonglong>(sound.decodedBytes())));
            }
            if (const int n = sound.leftOutCount(); n != leftOut && window) {
                const QStringList problems = sound.problems();
                for (qsizetype i = leftOut; i < problems.size(); ++i)
                    complain(problems[i]);
                leftOut = n;
                window->setStatus(QCoreApplication::translate("chartplay", "Sounds that could not be played: %1").arg(n));
            }
            if (sound.over() || (sound.failed() && sinceStart.elapsed() >= chart.lengthSeconds() * 1000.0)) {
                watch.stop();
                finish("finished", 0);
            }
        });
        watch.start();
    } else {
        const double lengthMs = std::min(chart.lengthSeconds() * 1000.0 + 0.5, double(std::numeric_limits<int>::max()));
        QTimer::singleShot(static_cast<int>(lengthMs), Qt::PreciseTimer, &app,
                           [&] { finish("finished", 0); });
    }
    return app.exec();
}

int runRender(const Options& options)
{
    QStringList problems;
    const QString error = songrack::FileRenderer::renderToFile(QFile::decodeName(options.chartPath),
                                                               QFile::decodeName(options.renderPath), &problems);
    for (const QString& problem : problems)
        complain(problem);
    if (!error.isEmpty()) {
        complain(error);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (QByteArray(argv[1]) == "--help" || QByteArray(argv[1]) == "-h")) {
        std::fputs(HelpText, stdout);
        return 0;
    }
    QString error;
    const std::optional<Options> options = parseArguments(argc, argv, &error);
    if (!options) {
        complain(error + QStringLiteral(" (") + QLatin1String(UsageLine) + QStringLiteral(")"));
        return 2;
    }
    if (options->quit)
        return runQuit();
    if (!options->renderPath.isEmpty())
        return runRender(*options);
    return runPlay(argv, *options);
}
