#include "platform/PosixProcessLauncher.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

using songrack::PosixProcessLauncher;

namespace {

QString reason(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Zombie children of this test process, from /proc.
QList<int> zombieChildren()
{
    QList<int> zombies;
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
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].toInt() == getpid())
            zombies.append(pid);
    }
    return zombies;
}

bool waitUntilAllReaped(PosixProcessLauncher& launcher)
{
    return QTest::qWaitFor([&] { return launcher.pendingChildren() == 0; }, 20000);
}

// Runs a shell script through the launcher and returns what it wrote to the
// file named by its $0.
QByteArray runScript(PosixProcessLauncher& launcher, const QString& script, const QStringList& arguments = {})
{
    QTemporaryDir dir;
    QString out = dir.filePath(QStringLiteral("out"));
    QStringList argv{QStringLiteral("-c"), script, out};
    argv += arguments;
    EXPECT_EQ(launcher.start(QStringLiteral("/bin/sh"), argv, songrack::ShowNormal), QString());
    EXPECT_TRUE(waitUntilAllReaped(launcher));
    QFile file(out);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << "the script wrote nothing";
    return file.readAll();
}

} // namespace

TEST(PosixProcessLauncher, StartedChildrenAreReapedWithoutWaiting)
{
    PosixProcessLauncher launcher;
    for (int i = 0; i < 40; ++i) {
        int showMode = i % 2 ? songrack::ShowMinimized : songrack::ShowNormal;
        ASSERT_EQ(launcher.start(QStringLiteral("/bin/true"), {}, showMode), QString());
    }
    EXPECT_GT(launcher.lastPid(), 0);
    ASSERT_TRUE(waitUntilAllReaped(launcher));
    EXPECT_EQ(zombieChildren(), QList<int>());
    EXPECT_FALSE(QFile::exists(QStringLiteral("/proc/%1").arg(launcher.lastPid())));
}

TEST(PosixProcessLauncher, StartReturnsWhileTheChildRuns)
{
    PosixProcessLauncher launcher;
    ASSERT_EQ(launcher.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")}, songrack::ShowNormal), QString());
    pid_t pid = launcher.lastPid();
    EXPECT_EQ(launcher.pendingChildren(), 1);
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(waitUntilAllReaped(launcher));
    EXPECT_EQ(zombieChildren(), QList<int>());
}

TEST(PosixProcessLauncher, ProgramNameWithoutSlashIsLookedUpInPath)
{
    PosixProcessLauncher launcher;
    EXPECT_EQ(launcher.start(QStringLiteral("true"), {}, songrack::ShowNormal), QString());
    EXPECT_TRUE(waitUntilAllReaped(launcher));
}

struct FailureCase {
    const char* name;
    // Makes the program in dir and returns its path.
    QString (*make)(const QTemporaryDir& dir);
    int expectedErrno;
};

class PosixProcessLauncherFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(PosixProcessLauncherFailure, IsReportedAtOnceWithItsReason)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString program = GetParam().make(dir);
    PosixProcessLauncher launcher;
    EXPECT_EQ(launcher.start(program, {QStringLiteral("-q")}, songrack::ShowNormal), reason(GetParam().expectedErrno));
    EXPECT_EQ(launcher.pendingChildren(), 0);
    EXPECT_EQ(zombieChildren(), QList<int>());
}

namespace {

QString writeFile(const QTemporaryDir& dir, const char* name, const QByteArray& content, QFile::Permissions permissions)
{
    QString path = dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(content);
    file.close();
    file.setPermissions(permissions);
    return path;
}

constexpr QFile::Permissions ReadWrite = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther;
constexpr QFile::Permissions Executable = ReadWrite | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther;

} // namespace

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
                        return writeFile(dir, "chartplay.exe", QByteArray("MZ\x90\0\3\0\0\0", 8), Executable);
                    },
                    ENOEXEC}),
    [](const ::testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(PosixProcessLauncher, EachArgumentArrivesAsOneArgumentUntouched)
{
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
    QByteArray written = runScript(launcher, QStringLiteral("printf '%s\\0' \"$@\" > \"$0\""), arguments);
    QList<QByteArray> received = written.split('\0');
    ASSERT_FALSE(received.isEmpty());
    received.removeLast(); // after the last terminator
    QStringList decoded;
    for (const QByteArray& bytes : received)
        decoded.append(QString::fromUtf8(bytes));
    EXPECT_EQ(decoded, arguments);
}

TEST(PosixProcessLauncher, ChildHasItsOwnSession)
{
    PosixProcessLauncher launcher;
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
    ASSERT_GE(leaked, 3);
    sigset_t usr1;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    sigset_t previousMask;
    ASSERT_EQ(pthread_sigmask(SIG_BLOCK, &usr1, &previousMask), 0);
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previousUsr2 = {};
    ASSERT_EQ(sigaction(SIGUSR2, &ignore, &previousUsr2), 0);

    PosixProcessLauncher launcher;
    QByteArray fdList = runScript(launcher, QStringLiteral("ls /proc/$$/fd | tr '\\n' ' ' > \"$0\""));
    // cp copies its own status: a shell would reset its signal mask itself.
    QTemporaryDir dir;
    QString statusCopy = dir.filePath(QStringLiteral("status"));
    EXPECT_EQ(launcher.start(QStringLiteral("/bin/cp"), {QStringLiteral("/proc/self/status"), statusCopy},
                             songrack::ShowNormal),
              QString());
    EXPECT_TRUE(waitUntilAllReaped(launcher));
    QFile statusFile(statusCopy);
    EXPECT_TRUE(statusFile.open(QIODevice::ReadOnly));
    QByteArray status = statusFile.readAll();

    sigaction(SIGUSR2, &previousUsr2, nullptr);
    pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    ::close(leaked);

    QList<QByteArray> fds = fdList.trimmed().split(' ');
    EXPECT_FALSE(fds.contains(QByteArray::number(leaked))) << "open descriptors: " << fdList.constData();
    int checked = 0;
    for (const QByteArray& line : status.split('\n')) {
        if (line.startsWith("SigBlk:") && ++checked)
            EXPECT_EQ(line.mid(7).trimmed().toULongLong(nullptr, 16), 0u) << line.constData();
        if (line.startsWith("SigIgn:") && ++checked)
            EXPECT_EQ(line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGUSR2 - 1)), 0u) << line.constData();
    }
    EXPECT_EQ(checked, 2) << status.constData();
}

TEST(PosixProcessLauncher, QProcessInTheSameProgramStillGetsItsExitStatus)
{
    PosixProcessLauncher launcher;
    QProcess process;
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("sleep 0.3; exit 3")});
    ASSERT_TRUE(process.waitForStarted());
    for (int i = 0; i < 20; ++i)
        ASSERT_EQ(launcher.start(QStringLiteral("/bin/true"), {}, songrack::ShowNormal), QString());
    ASSERT_TRUE(waitUntilAllReaped(launcher));
    ASSERT_TRUE(process.waitForFinished(20000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 3);
}
