/*
 * Runs PosixProcessLauncher against real processes: starting programs without waiting, reaping
 * children so none stays a zombie, refusing unfit programs with the same reason whether checked or
 * started, passing arguments untouched, giving the child its own session, no leaked descriptors
 * and default signal handling, running the player in its own folder, routing Windows programs
 * through Wine, and reporting once when a started or any other process ends. Helpers read /proc
 * for zombies and process states and run shell scripts that write what they see to a file named by
 * $0. Reaping and callbacks need the Qt event loop, so the tests wait with qWaitFor or qWait.
 */
#include "platform/PosixProcessLauncher.h"

#include "support/QtPrinters.h"
#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <ostream>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

using songrack::PosixProcessLauncher;

namespace {

QString reason(int err)
{
    // The strerror text for an errno, compared with the launcher's reasons in the errno-based
    // failure cases.
    return QString::fromLocal8Bit(std::strerror(err));
}

// Zombie children of this test process, from /proc.
QList<int> zombieChildren()
{
    QList<int> zombies;
    // Every numeric folder under /proc is a process; other entries are skipped by the toInt check.
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString& entry : entries) {
        bool isPid = false;
        int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        QByteArray line = stat.readAll();
        // "pid (comm) state ppid ...": comm may hold blanks, so read after ')'.
        QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // After ") " the fields are the state, then the parent pid: a child of this process in
        // state Z has ended but not been reaped.
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toInt() == getpid())
            zombies.append(pid);
    }
    return zombies;
}

bool waitUntilAllReaped(PosixProcessLauncher& launcher)
{
    // Runs the event loop for up to 20 s until the launcher counts no child left to reap.
    return QTest::qWaitFor([&] { return launcher.pendingChildren() == 0; }, 20000);
}

// Runs a shell script through the launcher and returns what it wrote to the
// file named by its $0.
QByteArray runScript(PosixProcessLauncher& launcher, const QString& script, const QStringList& arguments = {})
{
    QTemporaryDir dir;
    QString out = dir.filePath(QStringLiteral("out"));
    // The output file goes in as $0 after "-c script", and the extra arguments become $1 onwards.
    QStringList argv{QStringLiteral("-c"), script, out};
    argv += arguments;
    EXPECT_EQ(launcher.start(QStringLiteral("/bin/sh"), argv, songrack::ShowNormal), QString());
    // Reading only after every child is reaped makes sure the script has finished writing.
    EXPECT_TRUE(waitUntilAllReaped(launcher));
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the script wrote nothing";
    // The temporary folder is removed on return, after the bytes have been read.
    return file.readAll();
}

} // namespace

TEST(PosixProcessLauncher, StartedChildrenAreReapedWithoutWaiting)
{
    PosixProcessLauncher launcher;
    // Forty quick starts, alternating normal and minimized show modes, none waited for.
    for (int i = 0; i < 40; ++i) {
        int showMode = i % 2 ? songrack::ShowMinimized : songrack::ShowNormal;
        ASSERT_EQ(launcher.start(QStringLiteral("/bin/true"), {}, showMode), QString());
    }
    EXPECT_GT(launcher.lastPid(), 0);
    ASSERT_TRUE(waitUntilAllReaped(launcher));
    // Once all are reaped no zombie is left and the last child's /proc entry is gone.
    EXPECT_EQ(zombieChildren(), QList<int>());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(launcher.lastPid())));
}

TEST(PosixProcessLauncher, StartReturnsWhileTheChildRuns)
{
    PosixProcessLauncher launcher;
    // A 30-second sleep: start must return while it runs, leaving one child pending.
    ASSERT_EQ(launcher.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, songrack::ShowNormal), QString());
    pid_t pid = launcher.lastPid();
    EXPECT_EQ(launcher.pendingChildren(), 1);
    ::kill(pid, SIGTERM);
    // After SIGTERM the child ends and is reaped with no explicit wait in the test.
    ASSERT_TRUE(waitUntilAllReaped(launcher));
    EXPECT_EQ(zombieChildren(), QList<int>());
}

TEST(PosixProcessLauncher, ProgramNameWithoutSlashIsLookedUpInPath)
{
    PosixProcessLauncher launcher;
    // A bare name is searched in PATH by the check as well as by the start.
    EXPECT_EQ(launcher.unfitReason(QStringLiteral("true")), QString());
    EXPECT_EQ(launcher.start(QStringLiteral("true"), {}, songrack::ShowNormal), QString());
    EXPECT_TRUE(waitUntilAllReaped(launcher));
}

struct FailureCase {
    const char* name;
    // Makes the program in dir and returns its path.
    QString (*make)(const QTemporaryDir& dir);
    int expectedErrno; // 0: the reason is expectedReason
    // Read only when expectedErrno is 0.
    const char* expectedReason = nullptr;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class PosixProcessLauncherFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PosixProcessLauncherFailure, IsReportedAtOnceWithItsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString program = GetParam().make(dir);
    PosixProcessLauncher launcher;
    // Errno cases compare against strerror text, the others against the launcher's own wording.
    const QString expected = GetParam().expectedErrno ? reason(GetParam().expectedErrno)
                                                      : QString::fromUtf8(GetParam().expectedReason);
    // A player chosen in the window is refused in the words a start would use.
    EXPECT_EQ(launcher.unfitReason(program), expected) << "checked without starting";
    // A failed check or start leaves no pending child and no zombie, and the start gives its
    // reason on return rather than later.
    EXPECT_EQ(launcher.pendingChildren(), 0);
    EXPECT_EQ(launcher.start(program, {QStringLiteral("-q")}, songrack::ShowNormal), expected);
    EXPECT_EQ(launcher.pendingChildren(), 0);
    EXPECT_EQ(zombieChildren(), QList<int>());
}

namespace {

// Writes content to a file in dir and sets its permissions; returns an empty path when the file
// cannot be opened.
QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& content, QFile::Permissions permissions)
{
    QString path = dir.filePath(QString::fromUtf8(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    file.close();
    file.setPermissions(permissions);
    return path;
}

// Readable by all, writable by the owner, with no execute bit.
constexpr QFile::Permissions ReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
// The same with execute for everyone.
constexpr QFile::Permissions Executable = ReadWrite | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

} // namespace

// A missing file or folder, an empty name, an unknown bare name or a dangling link give ENOENT; no
// execute bit, a folder or a named pipe give EACCES; executable files with no recognised start get
// the launcher's own reason.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixProcessLauncherFailure,
    ::testing::Values(
        FailureCase{"MissingProgram", [](const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("chartplay.exe")); },
                    ENOENT},
        FailureCase{"MissingFolder",
                    [](const QTemporaryDir& dir) { return dir.filePath(QStringLiteral("gone/chartplay.exe")); }, ENOENT},
        FailureCase{"EmptyProgram", [](const QTemporaryDir&) { return QString(); }, ENOENT},
        FailureCase{"NameNotInPath", [](const QTemporaryDir&) { return QStringLiteral("no-such-program-songrack"); },
                    ENOENT},
        // Even root may not run a file that has no execute bit.
        FailureCase{"NotExecutable",
                    [](const QTemporaryDir& dir) { return writeFile(dir, "chartplay.exe", "#!/bin/sh\n", ReadWrite); },
                    EACCES},
        FailureCase{"Folder", [](const QTemporaryDir& dir) { return dir.path(); }, EACCES},
        // Executable bits on something that is no program and no script.
        FailureCase{"NotAProgram",
                    [](const QTemporaryDir& dir) {
                        // Eight bytes whose start the launcher is expected to report as a DOS
                        // program.
                        return writeFile(dir, "chartplay.exe", QByteArray("MZ\x90\0\3\0\0\0", 8), Executable);
                    },
                    0, "it is not a program: it is a DOS program, which neither Linux nor Wine runs"},
        FailureCase{"EmptyFile", [](const QTemporaryDir& dir) { return writeFile(dir, "chartplay.exe", "", Executable); },
                    0, "it is not a program: the file is empty"},
        FailureCase{"TextFile",
                    [](const QTemporaryDir& dir) {
                        // Executable text without #! is refused rather than handed to a shell.
                        return writeFile(dir, "chartplay.exe", "echo not a script\n", Executable);
                    },
                    0, "it is not a program: it starts neither like a Linux or Windows program nor with #! like a script"},
        // Never opened for reading: that would wait for a writer forever.
        FailureCase{"NamedPipe",
                    [](const QTemporaryDir& dir) {
                        // A named pipe with execute bits; the expected EACCES must come without
                        // the pipe ever being opened.
                        const QString path = dir.filePath(QStringLiteral("chartplay.exe"));
                        ::mkfifo(QFile::encodeName(path).constData(), 0755);
                        return path;
                    },
                    EACCES},
        FailureCase{"DanglingLink",
                    [](const QTemporaryDir& dir) {
                        const QString path = dir.filePath(QStringLiteral("chartplay.exe"));
                        // A link to a file that is never made.
                        QFile::link(dir.filePath(QStringLiteral("gone.exe")), path);
                        return path;
                    },
                    ENOENT}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(PosixProcessLauncher, EachArgumentArrivesAsOneArgumentUntouched)
{
    // Shell characters, backslashes, leading and trailing blanks, glob characters, an empty
    // string, non-ASCII text and a switch-like value; each must reach the child byte for byte.
    const QStringList arguments{
        QStringLiteral("arg with $(x); \"q\""),
        QStringLiteral("`id` && rm -rf / ; echo 'single' | cat > x"),
        QStringLiteral("C:\\BMS\\chart\\song.bms      "), // backslashes and the record's filling blanks
        QStringLiteral("  leading blanks"),
        QStringLiteral("*.bms ?"),
        QString(),
        QStringLiteral("日本語のﾀｲﾄﾙ ♪"),
        QStringLiteral("-a+"),
    };
    PosixProcessLauncher launcher;
    // printf ends each argument with a NUL, so blanks and empty arguments stay distinguishable in
    // the output.
    QByteArray written = runScript(launcher, QStringLiteral("printf '%s\\0' \"$@\" > \"$0\""), arguments);
    QList<QByteArray> received = written.split('\0');
    ASSERT_FALSE(received.isEmpty());
    received.removeLast(); // after the last terminator
    QStringList decoded;
    for (const QByteArray& bytes : received)
        decoded.append(QString::fromUtf8(bytes));
    // An empty argument survives as an empty entry between two NULs.
    EXPECT_EQ(decoded, arguments);
}

TEST(PosixProcessLauncher, ChildHasItsOwnSession)
{
    PosixProcessLauncher launcher;
    // After the text up to ") " is cut from /proc/$$/stat, the fourth field is the session id; a
    // child that opened its own session has a session id equal to its pid.
    QByteArray written =
        runScript(launcher, QStringLiteral("echo $$ $(sed 's/.*) //' /proc/$$/stat | cut -d' ' -f4) > \"$0\""));
    QList<QByteArray> fields = written.trimmed().split(' ');
    ASSERT_EQ(fields.size(), 2) << written.constData();
    EXPECT_EQ(fields[0], fields[1]) << "session id differs from the child's pid";
}

TEST(PosixProcessLauncher, ChildInheritsNoDescriptorsAndNoSignalDispositions)
{
    // A descriptor without close-on-exec, as libraries sometimes leave them.
    int leaked = ::open("/dev/null", O_RDONLY);
    // Above 0, 1 and 2, so the number cannot be confused with a standard stream the child keeps.
    ASSERT_GE(leaked, 3);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigset_t previousMask;
    // SIGUSR1 blocked and SIGUSR2 ignored in this process before starting, so the child's status
    // shows whether the launcher reset them.
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &previousMask), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousUsr2 = {};
    ASSERT_EQ(sigaction(SIGUSR2, &ignore, &previousUsr2), 0);

    PosixProcessLauncher launcher;
    // The shell lists its own open descriptors into the output file.
    QByteArray fdList = runScript(launcher, QStringLiteral("ls /proc/$$/fd | tr '\\n' ' ' > \"$0\""));
    // cp copies its own status: a shell would reset its signal mask itself.
    QTemporaryDir dir;
    QString statusCopy = dir.filePath(QStringLiteral("status"));
    // cp runs with the signal state the launcher gave it and copies /proc/self/status, which
    // records that state.
    EXPECT_EQ(launcher.start(QStringLiteral("/bin/cp"), {QStringLiteral("/proc/self/status"), statusCopy},
                             songrack::ShowNormal),
              QString());
    EXPECT_TRUE(waitUntilAllReaped(launcher));
    QFile statusFile(statusCopy);
    EXPECT_TRUE(statusFile.open(QIODevice::ReadOnly));
    QByteArray status = statusFile.readAll();

    // Restores the earlier SIGUSR2 action and signal mask and closes the descriptor once both
    // children have run.
    sigaction(SIGUSR2, &previousUsr2, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ::close(leaked);

    QList<QByteArray> fds = fdList.trimmed().split(' ');
    EXPECT_FALSE(fds.contains(QByteArray::number(leaked))) << "open descriptors: " << fdList.constData();
    int checked = 0;
    for (const QByteArray& line : status.split('\n')) {
        // The && ++checked counts each line found; the blocked mask must be all zero.
        if (line.startsWith("SigBlk:") && ++checked)
            EXPECT_EQ(line.mid(7).trimmed().toULongLong(nullptr, 16), 0u) << line.constData();
        if (line.startsWith("SigIgn:") && ++checked)
            EXPECT_EQ(line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGUSR2 - 1)), 0u) << line.constData();
    }
    // Both lines must have been found, or the checks above proved nothing.
    EXPECT_EQ(checked, 2) << status.constData();
}

TEST(PosixProcessLauncher, QProcessInTheSameProgramStillGetsItsExitStatus)
{
    PosixProcessLauncher launcher;
    QProcess process;
    // The QProcess child exits with 3 after 0.3 s while twenty launcher children start and are
    // reaped; the launcher's reaping must leave that exit status to QProcess.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 3")});
    ASSERT_TRUE(process.waitForStarted());
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(launcher.start(QStringLiteral("/bin/true"), {}, songrack::ShowNormal), QString());
    ASSERT_TRUE(waitUntilAllReaped(launcher));
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 3);
}

namespace {

// A Windows program's first bytes: a DOS header pointing at a Windows header
// for machine. Enough for the launcher to tell what it is.
QByteArray windowsProgram(quint16 machine)
{
    // 512 zero bytes with "MZ" at the start.
    QByteArray bytes(0x200, '\0');
    bytes[0] = 'M';
    bytes[1] = 'Z';
    // The byte at 0x3C holds the Windows header's offset, here 0x80, where "PE" and two zero bytes
    // follow.
    bytes[0x3C] = char(0x80);
    std::memcpy(bytes.data() + 0x80, "PE\0\0", 4);
    // The machine value follows in little-endian order, low byte first.
    bytes[0x84] = static_cast<char>(machine & 0xFF);
    bytes[0x85] = static_cast<char>(machine >> 8);
    return bytes;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    // Empty when the file cannot be opened.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString canonical(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// The state letter of /proc/PID/stat ('Z' for a zombie), 0 when it is gone.
char processState(pid_t pid)
{
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    const qsizetype close = stat.lastIndexOf(')');
    // The state letter follows ") "; a missing or too short stat means the process is gone, and 0
    // is returned.
    return close < 0 || close + 2 >= stat.size() ? 0 : stat[close + 2];
}

} // namespace

TEST(PosixProcessLauncher, PlayerRunsInItsOwnFolderFoundThroughLinks)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("real player"))));
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("config"))));
    const QString out = dir.filePath(QStringLiteral("out"));
    // The player is a script that records its physical working folder and its first argument in
    // out.
    const QString player = writeFile(dir, "real player/chartplay.exe",
                                     QStringLiteral("#!/bin/sh\n{ pwd -P; echo \"$1\"; } > '%1'\n").arg(out).toUtf8(),
                                     Executable);
    // A link to a link, as a user's config link to a shared player may be.
    const QString middle = dir.filePath(QStringLiteral("config/middle.exe"));
    const QString link = dir.filePath(QStringLiteral("config/chartplay.exe"));
    // The middle link is relative to its own folder, so the launcher has to follow links step by
    // step to reach the program.
    ASSERT_TRUE(QFile::link(QStringLiteral("../real player/chartplay.exe"), middle));
    ASSERT_TRUE(QFile::link(middle, link));

    // Whether started by its real path or through the chain of two links, the player must run in
    // the real folder.
    for (const QString& program : {player, link}) {
        QFile::remove(out);
        PosixProcessLauncher launcher;
        ASSERT_EQ(launcher.start(program, {QStringLiteral("-q")}, songrack::ShowNormal), QString());
        ASSERT_TRUE(waitUntilAllReaped(launcher));
        // pwd -P gives the folder with links resolved, compared with the canonical path; "-q" must
        // arrive as $1.
        EXPECT_EQ(readAll(out), canonical(dir.filePath(QStringLiteral("real player"))).toUtf8() + "\n-q\n")
            << program.toStdString();
    }
}

namespace {

struct WindowsCase {
    const char* name;
    quint16 machine;
    bool wineOnPath;
    bool wine32Loader;
    const char* expectedReason; // empty: the program starts through Wine
};

void PrintTo(const WindowsCase& c, std::ostream* os) { *os << c.name; }

class PosixProcessLauncherWindows : public ::testing::TestWithParam<WindowsCase> {};

} // namespace

// A fake `wine` on the searched PATH records what it was given: the argument
// vector, the folder it runs in, its environment and where its output goes.
TEST_P(PosixProcessLauncherWindows, RunsThroughWineOrSaysWhatToInstall)
{
    const WindowsCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The non-ASCII folder name checks that the path survives into Wine's arguments and working
    // folder.
    for (const char* folder : {"bin", "games/プレイヤー", "link"})
        ASSERT_TRUE(QDir().mkpath(dir.filePath(QString::fromUtf8(folder))));
    const QString bin = dir.filePath(QStringLiteral("bin"));
    // Only the cases with Wine get this fake; the probe's PATH is just this bin folder, so no
    // installed wine is found.
    if (c.wineOnPath)
        writeFile(dir, "bin/wine",
                  "#!/bin/sh\n"
                  "d=$(dirname \"$0\")\n"
                  "pwd -P > \"$d/cwd\"\n"
                  "printf '%s\\0' \"$0\" \"$@\" > \"$d/args\"\n"
                  "env > \"$d/env\"\n"
                  "o=$(readlink /proc/$$/fd/1 /proc/$$/fd/2)\n"
                  "echo \"$o\" > \"$d/output\"\n",
                  Executable);
    const QString loader = dir.filePath(QStringLiteral("lib/wine"));
    // An executable file at the one probed loader path counts as 32-bit Wine being installed.
    if (c.wine32Loader) {
        QDir().mkpath(dir.filePath(QStringLiteral("lib")));
        writeFile(dir, "lib/wine", QByteArray("\x7F" "ELF\x01\x01\x01\0", 8), Executable);
    }
    // Copied from a Windows disk: no execute bit.
    writeFile(dir, "games/プレイヤー/chartplay.exe", windowsProgram(c.machine), ReadWrite);
    // The launcher is given a link and must resolve it to the real program for Wine.
    const QString link = dir.filePath(QStringLiteral("link/chartplay.exe"));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("games/プレイヤー/chartplay.exe")), link));

    // The probe replaces the real PATH and loader locations, so the outcome does not depend on the
    // Wine installed on this machine.
    songrack::WineProbe probe;
    probe.pathVariable = bin;
    probe.thirtyTwoBitLoaders = {loader};
    // WINEDEBUG and the locale variables unset, LANG plain C and a WINEPREFIX set: the child must
    // get WINEDEBUG and LC_ALL added while the rest passes on unchanged.
    songrack::ScopedEnv noDebug("WINEDEBUG", nullptr);
    songrack::ScopedEnv noLcAll("LC_ALL", nullptr);
    songrack::ScopedEnv noLcCtype("LC_CTYPE", nullptr);
    songrack::ScopedEnv plainLang("LANG", "C");
    songrack::ScopedEnv prefix("WINEPREFIX", "/home/u/.wine-bms");

    // A Windows-style chart path with non-ASCII text and shell characters, then an empty last
    // argument.
    const QStringList arguments{QStringLiteral("-p"), QStringLiteral("-s"), QStringLiteral("-a+"),
                                QStringLiteral("-w-"), QStringLiteral("Z:\\BMS\\春の曲 $(x); \"q\".bms"),
                                QString()};
    PosixProcessLauncher launcher(probe);
    EXPECT_EQ(launcher.unfitReason(link), QString::fromUtf8(c.expectedReason)) << "checked without starting";
    const QString reasonGiven = launcher.start(link, arguments, songrack::ShowNormal);
    // A refused case: nothing starts, no pid is recorded and the fake wine never writes its
    // arguments.
    if (*c.expectedReason) {
        EXPECT_EQ(reasonGiven, QString::fromUtf8(c.expectedReason));
        EXPECT_EQ(launcher.pendingChildren(), 0);
        EXPECT_EQ(launcher.lastPid(), 0);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("bin/args"))));
        return;
    }
    ASSERT_EQ(reasonGiven, QString());
    ASSERT_TRUE(waitUntilAllReaped(launcher));

    QList<QByteArray> argv = readAll(dir.filePath(QStringLiteral("bin/args"))).split('\0');
    ASSERT_FALSE(argv.isEmpty());
    argv.removeLast();
    QStringList received;
    for (const QByteArray& a : argv)
        received << QString::fromUtf8(a);
    const QString program = canonical(dir.filePath(QStringLiteral("games/プレイヤー/chartplay.exe")));
    // Wine gets the canonical program path first, then the arguments unchanged, the empty one
    // included.
    const QStringList expected = QStringList{dir.filePath(QStringLiteral("bin/wine")), program} + arguments;
    EXPECT_EQ(received, expected);
    // Wine runs in the folder of the real program, not in the folder of the link.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("bin/cwd"))),
              canonical(dir.filePath(QStringLiteral("games/プレイヤー"))).toUtf8() + "\n");
    // Both output streams go to /dev/null.
    EXPECT_EQ(readAll(dir.filePath(QStringLiteral("bin/output"))), QByteArray("/dev/null\n/dev/null\n"));
    const QList<QByteArray> env = readAll(dir.filePath(QStringLiteral("bin/env"))).split('\n');
    EXPECT_TRUE(env.contains("WINEDEBUG=-all"));
    EXPECT_TRUE(env.contains("LC_ALL=C.UTF-8"));
    EXPECT_TRUE(env.contains("LANG=C"));
    EXPECT_TRUE(env.contains("WINEPREFIX=/home/u/.wine-bms"));
    // The front end's own environment is left as it was.
    EXPECT_FALSE(qEnvironmentVariableIsSet("WINEDEBUG"));
    // LC_ALL stays unset here, as WINEDEBUG does above.
    EXPECT_FALSE(qEnvironmentVariableIsSet("LC_ALL"));
}

// A 64-bit program needs only wine on PATH; a 32-bit one also needs the 32-bit loader; without
// wine on PATH the plain install advice is given, even for a 32-bit program.
INSTANTIATE_TEST_SUITE_P(
    Cases, PosixProcessLauncherWindows,
    ::testing::Values(
        WindowsCase{"Pe64ThroughWine", 0x8664, true, false, ""},
        WindowsCase{"Pe64WithoutWine", 0x8664, false, true,
                    "it is a Windows program and Wine is not installed (Debian: apt install wine)"},
        WindowsCase{"Pe32WithoutWine32", 0x14C, true, false,
                    "it is a 32-bit Windows program and 32-bit Wine is not installed (Debian: dpkg "
                    "--add-architecture i386 && apt install wine32)"},
        WindowsCase{"Pe32WithWine32", 0x14C, true, true, ""},
        WindowsCase{"Pe32WithoutAnyWine", 0x14C, false, false,
                    "it is a Windows program and Wine is not installed (Debian: apt install wine)"}),
    [](const ::testing::TestParamInfo<WindowsCase>& info) { return std::string(info.param.name); });

TEST(PosixProcessLauncherAfterLastStartEnds, CallsOnceWhenTheChildEnds)
{
    PosixProcessLauncher launcher;
    ASSERT_EQ(launcher.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.2")}, songrack::ShowNormal), QString());
    const pid_t pid = launcher.lastPid();
    int calls = 0;
    char stateAtCall = '?';
    // The callback may start the next program itself, as the play after a quit does.
    launcher.afterLastStartEnds(60000, [&] {
        ++calls;
        // 0 means the child's /proc entry is gone, so it had been reaped before the call.
        stateAtCall = processState(pid);
        // The next command may start from here.
        EXPECT_EQ(launcher.start(QStringLiteral("/bin/true"), {}, songrack::ShowNormal), QString());
    });
    EXPECT_EQ(calls, 0) << "called before the child ended";
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 20000));
    // The call comes only after reaping, never while the child is a zombie.
    EXPECT_EQ(stateAtCall, 0) << "the child was not yet reaped";
    ASSERT_TRUE(waitUntilAllReaped(launcher));
    // Time for any second call to show up.
    QTest::qWait(100);
    EXPECT_EQ(calls, 1);
}

TEST(PosixProcessLauncherAfterLastStartEnds, CallsOnceAtTheLimitWhenTheChildRunsOn)
{
    PosixProcessLauncher launcher;
    ASSERT_EQ(launcher.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, songrack::ShowNormal), QString());
    const pid_t pid = launcher.lastPid();
    int calls = 0;
    // With the child still asleep, the 200 ms limit makes the call; its later end must not call
    // again.
    launcher.afterLastStartEnds(200, [&] { ++calls; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls > 0; }, 20000));
    // "S" is the sleeping state: the limit fired while the child still ran.
    EXPECT_EQ(processState(pid), 'S') << "the child is still running";
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitUntilAllReaped(launcher));
    QTest::qWait(50);
    EXPECT_EQ(calls, 1);
}

TEST(PosixProcessLauncherAfterLastStartEnds, CallsAtOnceWhenThereIsNothingToWaitFor)
{
    QTemporaryDir dir;
    struct Case {
        const char* name;
        std::function<void(PosixProcessLauncher&)> prepare;
    } cases[] = {
        {"NothingStarted", [](PosixProcessLauncher&) {}},
        {"LastStartFailed",
         [&](PosixProcessLauncher& launcher) {
             ASSERT_EQ(launcher.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, songrack::ShowNormal),
                       QString());
             ::kill(launcher.lastPid(), SIGKILL); // cleaned up as it ends
             // A later failed start leaves no last start to wait for, even if the killed sleep is
             // not yet reaped.
             EXPECT_NE(launcher.start(dir.filePath(QStringLiteral("gone.exe")), {}, songrack::ShowNormal), QString());
         }},
        {"EndedAndReaped",
         [](PosixProcessLauncher& launcher) {
             ASSERT_EQ(launcher.start(QStringLiteral("/bin/true"), {}, songrack::ShowNormal), QString());
             ASSERT_TRUE(waitUntilAllReaped(launcher));
         }},
        // Ended, but no event loop has run to reap it yet.
        {"EndedNotYetReaped",
         [](PosixProcessLauncher& launcher) {
             ASSERT_EQ(launcher.start(QStringLiteral("/bin/true"), {}, songrack::ShowNormal), QString());
             const pid_t pid = launcher.lastPid();
             // Polls for up to 2000 × 5 ms, about 10 s, without running the event loop, until the
             // child shows as a zombie.
             for (int i = 0; i < 2000 && processState(pid) != 'Z'; ++i)
                 QThread::msleep(5);
             ASSERT_EQ(processState(pid), 'Z');
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PosixProcessLauncher launcher;
        c.prepare(launcher);
        int calls = 0;
        // In every case the callback runs before afterLastStartEnds returns.
        launcher.afterLastStartEnds(60000, [&] { ++calls; });
        EXPECT_EQ(calls, 1);
        EXPECT_TRUE(waitUntilAllReaped(launcher));
        // Later reaping does not call it a second time.
        EXPECT_EQ(calls, 1);
    }
}

// The end of any process: a child of the launcher (reaped here as before),
// another program's process, one that has ended already; and a watch taken
// back is never called.
TEST(PosixProcessLauncherProcessEnd, TellsOnceWhenTheProcessHasEnded)
{
    PosixProcessLauncher launcher;
    QProcess other; // a process the launcher did not start
    other.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.3")});
    ASSERT_TRUE(other.waitForStarted());
    ASSERT_EQ(launcher.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.3")}, songrack::ShowNormal), QString());
    // lastStartedProcess gives the pid to watch; a watch also works for a process started
    // elsewhere.
    const qint64 child = launcher.lastStartedProcess();
    ASSERT_GT(child, 0);
    ASSERT_EQ(launcher.start(QStringLiteral("/bin/sleep"), {QStringLiteral("0.3")}, songrack::ShowNormal), QString());
    const qint64 cancelled = launcher.lastStartedProcess();

    const struct {
        const char* name;
        qint64 pid;
        bool cancel;
    } cases[] = {
        {"the launcher's child", child, false},
        {"another program's process", other.processId(), false},
        {"a child whose watch was taken back", cancelled, true},
    };
    std::vector<int> calls(std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Each watch must get a nonzero id; the third is cancelled straight away.
        const quint64 watch = launcher.watchProcessEnd(cases[i].pid, [&calls, i] { ++calls[i]; });
        ASSERT_NE(watch, 0u) << cases[i].name;
        if (cases[i].cancel)
            launcher.cancelProcessWatch(watch);
    }
    EXPECT_EQ(calls, std::vector<int>(std::size(cases), 0)) << "called while the processes run";
    // Waits for the two live watches to fire.
    ASSERT_TRUE(QTest::qWaitFor([&] { return calls[0] > 0 && calls[1] > 0; }, 20000));
    other.waitForFinished(); // false when QProcess has seen the end already
    ASSERT_TRUE(waitUntilAllReaped(launcher));
    QTest::qWait(50);
    // Exactly one call for each live watch, none for the cancelled one.
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(calls[i], cases[i].cancel ? 0 : 1) << cases[i].name;

    // Gone before it was asked about: told soon after, not before returning.
    int goneCalls = 0;
    // Watching the child after it has been reaped still gives an id; the call comes later, through
    // the event loop.
    ASSERT_NE(launcher.watchProcessEnd(child, [&] { ++goneCalls; }), 0u);
    EXPECT_EQ(goneCalls, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return goneCalls > 0; }, 20000));
}
