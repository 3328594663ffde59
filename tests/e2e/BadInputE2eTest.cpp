// Bad input against the built program on a real desktop: lists that cannot be
// loaded (missing, a folder, a named pipe, unreadable, empty), lists with odd
// bytes, a list cut short while the program reads it, a player that is not
// there or cannot run, no X display, no sound server.
// Every case ends in a clear message or a sound state, never in a crash, and
// the list file holds the same bytes afterwards: the program only reads it.

#include "support/RuntimeFolder.h"
#include "support/Desktop.h"
#include "support/ListFixture.h"

#include "songlist/Cp932.h"
#include "ui/ControlTable.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRect>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <functional>
#include <grp.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace songrack {
namespace {

const QRect PlayButton = controls::Play.pixels();
const QRect StopButton = controls::Stop.pixels();
const QString MainTitle = QStringLiteral("^Songrack$");

enum class Outcome {
    // Start-up cannot load the list: a box with "Cannot load the song list
    // <path>: <reason>" (the same line on stderr), dismissed with Return; the
    // main window never shows; exit status 1.
    Refused,
    // The window comes up (after a box naming the problem, when boxText is
    // set); the details of every row are shown, a song is played and
    // stopped; the program runs on until its window is closed; exit status 0.
    Runs,
    // The window comes up; Play brings a box "Cannot start the player
    // <player>: <reason>"; after Return the program runs on.
    PlayRefused,
    // No window can be made: a line on stderr, exit status 1.
    NoDisplay,
};

// What a case sets up for the run.
struct Scene {
    QString folder;                // private, 0755: others may pass through it
    QString list;                  // the path handed to the program
    QString programFolder;         // where songrack (and its player) are; the build's bin by default
    QStringList runAs;             // a command that runs the program as another user, or empty
    QMap<QString, QString> env;    // set for the program
    QStringList unset;             // removed from the program's environment
    std::function<void(const QString& list)> whileShown; // done once the window is up
    QByteArray expectedListBytes;  // the list's bytes afterwards; what it held before when left null
    QString expectedPlay;          // the chart path the play command must carry, when set
    QString mustNotExist;          // a file that only a shell running a chart path would make

    QString path(const QString& name) const { return QDir(folder).filePath(name); }
};

struct BadInput {
    const char* name;
    Outcome outcome;
    const char* reason;  // Refused, PlayRefused, NoDisplay: a piece of the message
    const char* boxText; // Runs: the message of a box shown with the window, or null
    std::function<void(Scene&)> prepare;
};

void PrintTo(const BadInput& c, std::ostream* os) { *os << c.name; }

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString hashOf(const QByteArray& bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString shortChart(const QString& name) { return QDir(binDir()).filePath(QStringLiteral("../demo/short/") + name); }

// A list of real one-second charts, each record changed by edit.
QString writeShortList(const Scene& s, const QString& name, const std::function<void(int, FixtureRecord&)>& edit)
{
    ListFixture list;
    for (int i = 1; i <= 3; ++i) {
        FixtureRecord r = FixtureRecord::song(QStringLiteral("Song %1").arg(i), shortChart(QStringLiteral("short-1.bms")));
        edit(i, r);
        list.add(r);
    }
    return list.writeTo(s.path(name));
}

// A copy of the program in a folder of its own, with the player as given.
enum class Player { Missing, NotExecutable };

void ownProgramFolder(Scene& s, Player player)
{
    s.programFolder = s.path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(s.programFolder));
    const QString program = QDir(s.programFolder).filePath(QStringLiteral("songrack"));
    ASSERT_TRUE(QFile::copy(QDir(binDir()).filePath(QStringLiteral("songrack")), program));
    if (player == Player::NotExecutable) {
        const QString copy = QDir(s.programFolder).filePath(QStringLiteral("chartplay.exe"));
        ASSERT_TRUE(QFile::copy(QDir(binDir()).filePath(QStringLiteral("chartplay.exe")), copy));
        ASSERT_TRUE(QFile::setPermissions(copy, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    }
    s.list = writeShortList(s, QStringLiteral("list.spq"), [](int, FixtureRecord&) {});
}

// A list the program's user may not read, in a folder it may pass through.
// As root, which reads everything, the program runs as nobody: with a copy of
// the display's cookie it can read and a runtime folder of its own.
void unreadableList(Scene& s)
{
    s.list = ListFixture::numbered(3).writeTo(s.path(QStringLiteral("secret.spq")));
    ASSERT_EQ(::chmod(QFile::encodeName(s.list).constData(), 0600), 0);
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(QFile::encodeName(s.list).constData(), 0000), 0);
        return;
    }
    const passwd* nobody = ::getpwnam("nobody");
    const group* nogroup = ::getgrnam("nogroup");
    ASSERT_TRUE(nobody && nogroup) << "no user nobody or group nogroup";
    const auto giveToNobody = [&](const QString& path, mode_t mode) {
        const QByteArray native = QFile::encodeName(path);
        ASSERT_EQ(::chown(native.constData(), nobody->pw_uid, nogroup->gr_gid), 0) << native.constData();
        ASSERT_EQ(::chmod(native.constData(), mode), 0) << native.constData();
    };
    const QString cookie = s.path(QStringLiteral("Xauthority"));
    const QString ownCookie = qEnvironmentVariable("XAUTHORITY");
    if (!ownCookie.isEmpty()) {
        ASSERT_TRUE(QFile::copy(ownCookie, cookie));
        giveToNobody(cookie, 0600);
        s.env.insert(QStringLiteral("XAUTHORITY"), cookie);
    }
    const QString runtime = s.path(QStringLiteral("runtime"));
    ASSERT_TRUE(QDir().mkpath(runtime));
    giveToNobody(runtime, 0700);
    s.env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    s.env.insert(QStringLiteral("HOME"), runtime);
    // The build folder may be closed to others: the program runs from a copy.
    s.programFolder = s.path(QStringLiteral("program"));
    ASSERT_TRUE(QDir().mkpath(s.programFolder));
    ASSERT_TRUE(QFile::copy(QDir(binDir()).filePath(QStringLiteral("songrack")),
                            QDir(s.programFolder).filePath(QStringLiteral("songrack"))));
    ::chmod(QFile::encodeName(s.programFolder).constData(), 0755);
    ::chmod(QFile::encodeName(QDir(s.programFolder).filePath(QStringLiteral("songrack"))).constData(), 0755);
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    ASSERT_FALSE(setpriv.isEmpty()) << "setpriv is missing (util-linux)";
    s.runAs = {setpriv, QStringLiteral("--reuid=nobody"), QStringLiteral("--regid=nogroup"),
               QStringLiteral("--clear-groups")};
}

const BadInput badInputs[] = {
    {"missing file", Outcome::Refused, "No such file or directory", nullptr,
     [](Scene& s) { s.list = s.path(QStringLiteral("not here.spq")); }},
    {"a folder", Outcome::Refused, "Is a directory", nullptr,
     [](Scene& s) {
         s.list = s.path(QStringLiteral("folder.sdt"));
         ASSERT_TRUE(QDir().mkpath(s.list));
     }},
    {"a named pipe", Outcome::Refused, "通常のファイルではありません", nullptr,
     [](Scene& s) {
         s.list = s.path(QStringLiteral("pipe.spq"));
         ASSERT_EQ(::mkfifo(QFile::encodeName(s.list).constData(), 0600), 0);
     }},
    {"a file the user may not read", Outcome::Refused, "Permission denied", nullptr, unreadableList},
    {"an empty file", Outcome::Refused, "曲がありません", nullptr,
     [](Scene& s) { s.list = ListFixture().writeTo(s.path(QStringLiteral("empty.spq"))); }},
    {"a partial record only", Outcome::Refused, "曲がありません", nullptr,
     [](Scene& s) { s.list = ListFixture().appendStray(218).writeTo(s.path(QStringLiteral("partial.spq"))); }},
    {"1000 records", Outcome::Runs, nullptr, "には 1000 曲あります。ソングリストに出せるのは 999 曲までなので、最後の 1 曲を外しました",
     [](Scene& s) {
         ListFixture list = ListFixture::numbered(1000);
         for (int i = 0; i < list.recordCount(); ++i)
             list.record(i).chartPath(shortChart(QStringLiteral("short-1.bms")));
         s.list = list.writeTo(s.path(QStringLiteral("thousand.spq")));
     }},
    {"rank and flag bytes out of range", Outcome::Runs, nullptr, nullptr,
     [](Scene& s) {
         s.list = writeShortList(s, QStringLiteral("ranks.spq"), [](int i, FixtureRecord& r) {
             const std::uint8_t odd[] = {5, 128, 255};
             r.rank(odd[i - 1]).midi(odd[(i) % 3]).bmp(odd[(i + 1) % 3]).level(255).player(255);
         });
     }},
    {"a lone lead byte at a field's end", Outcome::Runs, nullptr, nullptr,
     [](Scene& s) {
         s.list = writeShortList(s, QStringLiteral("lead.spq"), [](int, FixtureRecord& r) {
             r.rawAt(49, "\x82").rawAt(50 + 29, "\x81").rawAt(80 + 29, "\x9F");
         });
     }},
    {"NaN and infinite BPM", Outcome::Runs, nullptr, nullptr,
     [](Scene& s) {
         s.list = writeShortList(s, QStringLiteral("bpm.spq"), [](int i, FixtureRecord& r) {
             const std::uint32_t bits[] = {0x7FC00000u, 0x7F800000u, 0xFF800000u};
             r.bpmBits(bits[i - 1]);
         });
     }},
    {"the list cut short while open", Outcome::Runs, nullptr, nullptr,
     [](Scene& s) {
         s.list = writeShortList(s, QStringLiteral("shrinking.spq"), [](int, FixtureRecord&) {});
         // Only the first record and a piece of the second stay.
         s.expectedListBytes = fileBytes(s.list).left(219 + 100);
         s.whileShown = [bytes = s.expectedListBytes](const QString& list) {
             QFile f(list);
             ASSERT_TRUE(f.open(QIODevice::ReadWrite));
             ASSERT_TRUE(f.resize(bytes.size()));
         };
     }},
    {"a chart path with shell metacharacters", Outcome::Runs, nullptr, nullptr,
     [](Scene& s) {
         s.mustNotExist = s.path(QStringLiteral("made by a shell"));
         const QString chart = s.path(QStringLiteral("it's \"odd\" ; touch 'made by a shell' & `x` | $(y) *.bms"));
         ASSERT_LE(chart.toUtf8().size(), 100) << "a record cannot hold the path; set TMPDIR to a shorter folder";
         ASSERT_TRUE(QFile::copy(shortChart(QStringLiteral("short-1.bms")), chart));
         s.expectedPlay = chart;
         s.list = writeShortList(s, QStringLiteral("odd.spq"), [&](int, FixtureRecord& r) { r.chartPath(chart); });
     }},
    {"the player missing", Outcome::PlayRefused, "No such file or directory", nullptr,
     [](Scene& s) { ownProgramFolder(s, Player::Missing); }},
    {"the player not executable", Outcome::PlayRefused, "Permission denied", nullptr,
     [](Scene& s) { ownProgramFolder(s, Player::NotExecutable); }},
    {"no X display", Outcome::NoDisplay, "display", nullptr,
     [](Scene& s) {
         s.list = writeShortList(s, QStringLiteral("list.spq"), [](int, FixtureRecord&) {});
         s.unset << QStringLiteral("DISPLAY") << QStringLiteral("WAYLAND_DISPLAY");
     }},
    {"no sound server", Outcome::Runs, nullptr, nullptr,
     [](Scene& s) {
         s.list = writeShortList(s, QStringLiteral("list.spq"), [](int, FixtureRecord&) {});
         s.env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + s.path(QStringLiteral("no-pulse")));
     }},
};

class BadInputE2eTest : public DesktopTest, public ::testing::WithParamInterface<BadInput> {
protected:
    // Waits for a viewable dialog box of the program; 0 when none comes.
    quint64 waitForBox(RunningProgram& app, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        for (;;) {
            for (const quint64 id : app.windows(QStringLiteral("."), true))
                if (desktop::property(id, QStringLiteral("_NET_WM_WINDOW_TYPE")).contains(QLatin1String("DIALOG")))
                    return id;
            if (!app.running() || timer.elapsed() > timeoutMs)
                return 0;
            QThread::msleep(50);
        }
    }

    // The main window: the message box bears the program's name too, and on
    // a busy machine it can be on the screen before the main window is.
    quint64 waitForMainWindow(RunningProgram& app, int timeoutMs = 10000)
    {
        quint64 main = 0;
        desktop::eventually(
            [&] {
                for (const quint64 id : app.windows(MainTitle, true))
                    if (!desktop::property(id, QStringLiteral("_NET_WM_WINDOW_TYPE")).contains(QLatin1String("DIALOG")))
                        main = id;
                return main != 0 || !app.running();
            },
            timeoutMs);
        return main;
    }

    void dismiss(quint64 box) { EXPECT_TRUE(desktop::dismissBox(box)) << "the box stayed after Return"; }

    // Waits until the player's log holds a line with this event.
    bool waitForPlayerEvent(const RunningProgram& app, const QString& event, int timeoutMs = 10000)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (app.playerLog().contains(QLatin1Char(' ') + event + QLatin1Char(' ')))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    void press(quint64 window, const QRect& button)
    {
        desktop::activate(window);
        desktop::click(window, button.center().x(), button.center().y());
    }

    static void closeAndExpectCleanEnd(RunningProgram& app, quint64 window)
    {
        ASSERT_TRUE(runTool(QStringLiteral("wmctrl"), {QStringLiteral("-i"), QStringLiteral("-c"), QString::number(window)}).ok());
        ASSERT_TRUE(app.waitForExit(10000)) << "still running after its window was closed";
        EXPECT_FALSE(app.crashed());
        EXPECT_EQ(app.exitCode(), 0) << app.standardError().toStdString();
    }
};

TEST_P(BadInputE2eTest, GivesAClearMessageOrASoundStateAndLeavesTheListAlone)
{
    const BadInput& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ::chmod(QFile::encodeName(dir.path()).constData(), 0755);
    Scene s;
    s.folder = dir.path();
    ASSERT_NO_FATAL_FAILURE(c.prepare(s));
    // Only a regular file is read: reading a named pipe would wait for a writer.
    const QFileInfo listInfo(s.list);
    const QByteArray before = listInfo.isFile() ? fileBytes(s.list) : QByteArray();

    const QString program = QDir(s.programFolder.isEmpty() ? binDir() : s.programFolder).filePath(QStringLiteral("songrack"));
    RunningProgram app(s.runAs.isEmpty() ? program : s.runAs.first());
    for (auto it = s.env.cbegin(); it != s.env.cend(); ++it)
        app.setEnv(it.key(), it.value());
    for (const QString& name : std::as_const(s.unset))
        app.unsetEnv(name);
    // A session folder of its own: players of other tests never meet this one's.
    if (!s.env.contains(QStringLiteral("XDG_RUNTIME_DIR"))) {
        const QString runtime = makeRuntimeFolder(app.workDir());
        app.setEnv(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    }
    QStringList arguments = s.runAs.mid(1);
    if (!s.runAs.isEmpty())
        arguments << program;
    ASSERT_TRUE(app.start(arguments << s.list));

    switch (c.outcome) {
    case Outcome::Refused: {
        const quint64 box = waitForBox(app);
        ASSERT_NE(box, 0u) << "no message box; stderr: " << app.standardError().toStdString();
        EXPECT_EQ(app.windows(QStringLiteral("."), true), QList<quint64>{box}) << "a window showed beside the box";
        dismiss(box);
        ASSERT_TRUE(app.waitForExit(10000)) << "still running after the message";
        EXPECT_FALSE(app.crashed());
        EXPECT_EQ(app.exitCode(), 1);
        const QString line = QStringLiteral("ソングリスト %1 を読み込めません: %2").arg(s.list, QString::fromUtf8(c.reason));
        EXPECT_TRUE(app.standardError().contains(line))
            << "stderr lacks \"" << line.toStdString() << "\": " << app.standardError().toStdString();
        break;
    }
    case Outcome::NoDisplay: {
        ASSERT_TRUE(app.waitForExit(10000)) << "still running without a display";
        EXPECT_FALSE(app.crashed()) << "stderr: " << app.standardError().toStdString();
        EXPECT_EQ(app.exitCode(), 1) << "stderr: " << app.standardError().toStdString();
        EXPECT_TRUE(app.standardError().contains(QLatin1String(c.reason), Qt::CaseInsensitive))
            << app.standardError().toStdString();
        break;
    }
    case Outcome::Runs:
    case Outcome::PlayRefused: {
        const quint64 main = waitForMainWindow(app);
        ASSERT_NE(main, 0u) << "no main window; stderr: " << app.standardError().toStdString();
        if (c.boxText) {
            const quint64 box = waitForBox(app);
            ASSERT_NE(box, 0u) << "no box naming the problem; stderr: " << app.standardError().toStdString();
            EXPECT_TRUE(app.standardError().contains(QString::fromUtf8(c.boxText))) << app.standardError().toStdString();
            dismiss(box);
        }
        desktop::frameExtents(main);
        if (s.whileShown)
            ASSERT_NO_FATAL_FAILURE(s.whileShown(s.list));

        if (c.outcome == Outcome::PlayRefused) {
            press(main, PlayButton);
            const quint64 box = waitForBox(app);
            ASSERT_NE(box, 0u) << "no message box; stderr: " << app.standardError().toStdString();
            const QString player = QDir(s.programFolder).filePath(QStringLiteral("chartplay.exe"));
            const QString line = QStringLiteral("プレイヤー %1 を起動できません: %2").arg(player, QString::fromUtf8(c.reason));
            EXPECT_TRUE(app.standardError().contains(line)) << app.standardError().toStdString();
            dismiss(box);
        } else {
            // The list has the focus: the details of every row are shown in
            // turn, then Play plays the first row.
            desktop::activate(main);
            for (int i = 0; i < 3; ++i)
                desktop::key(QStringLiteral("Down"));
            desktop::key(QStringLiteral("Home"));
            press(main, PlayButton);
            EXPECT_TRUE(waitForPlayerEvent(app, QStringLiteral("play"))) << "no play command; log:\n"
                                                                          << app.playerLog().toStdString();
            EXPECT_TRUE(waitForPlayerEvent(app, QStringLiteral("shown"))) << "no PLAY window; log:\n"
                                                                           << app.playerLog().toStdString();
            press(main, StopButton);
            EXPECT_TRUE(waitForPlayerEvent(app, QStringLiteral("end"))) << app.playerLog().toStdString();
            if (!s.expectedPlay.isEmpty())
                EXPECT_TRUE(app.playerLog().contains(QStringLiteral(" play ") + s.expectedPlay + QLatin1Char('\n')))
                    << "the chart path did not arrive as one argument:\n" << app.playerLog().toStdString();
        }
        EXPECT_TRUE(app.running()) << "stderr: " << app.standardError().toStdString();
        EXPECT_TRUE(desktop::isViewable(main));
        closeAndExpectCleanEnd(app, main);
        break;
    }
    }

    if (!s.mustNotExist.isEmpty())
        EXPECT_FALSE(QFileInfo::exists(s.mustNotExist)) << "a shell ran the chart path";
    if (listInfo.isFile()) {
        const QByteArray expected = s.expectedListBytes.isNull() ? before : s.expectedListBytes;
        EXPECT_EQ(hashOf(fileBytes(s.list)), hashOf(expected)) << "the program changed the list file";
    }
}

INSTANTIATE_TEST_SUITE_P(Table, BadInputE2eTest, ::testing::ValuesIn(badInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             std::string n = info.param.name;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

} // namespace
} // namespace songrack
