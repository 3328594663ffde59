#include "platform/PosixProcessLauncher.h"

#include "platform/ExecutableKind.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <limits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace songrack {

namespace {

// Called directly: glibc 2.36's <sys/pidfd.h> lacks the C linkage block,
// and an older C library may have no wrapper at all.
int openPidfd(pid_t pid)
{
#ifdef SYS_pidfd_open
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
    Q_UNUSED(pid);
    errno = ENOSYS;
    return -1;
#endif
}

QString reasonText(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Why a file that is neither a Linux nor a Windows program cannot be started.
QString notAProgramReason(const ExecutableInfo& info)
{
    switch (info.kind) {
    case ExecutableKind::Empty:
        return QCoreApplication::translate("songrack::PosixProcessLauncher", "it is not a program: the file is empty");
    case ExecutableKind::Dos:
        return QCoreApplication::translate("songrack::PosixProcessLauncher",
                                           "it is not a program: it is a DOS program, which neither Linux nor Wine runs");
    case ExecutableKind::WindowsOther:
        return QCoreApplication::translate("songrack::PosixProcessLauncher",
                                           "it is a Windows program for another kind of processor (machine 0x%1), which Wine "
                                           "does not run here")
            .arg(info.peMachine, 4, 16, QLatin1Char('0'));
    default:
        return QCoreApplication::translate("songrack::PosixProcessLauncher",
                                           "it is not a program: it starts neither like a Linux or Windows program nor with "
                                           "#! like a script");
    }
}

std::vector<QByteArray> currentEnvironment()
{
    std::vector<QByteArray> entries;
    for (char** entry = environ; entry && *entry; ++entry)
        entries.emplace_back(*entry);
    return entries;
}

std::vector<char*> pointersTo(std::vector<QByteArray>& strings)
{
    std::vector<char*> pointers;
    pointers.reserve(strings.size() + 1);
    for (QByteArray& bytes : strings)
        pointers.push_back(bytes.data());
    pointers.push_back(nullptr);
    return pointers;
}

// posix_spawn's attribute and file-action objects, released on every path.
struct SpawnSetup {
    posix_spawnattr_t attr;
    posix_spawn_file_actions_t actions;
    int error = 0;

    SpawnSetup()
    {
        posix_spawnattr_init(&attr);
        posix_spawn_file_actions_init(&actions);

        sigset_t none;
        sigemptyset(&none);
        sigset_t all;
        sigfillset(&all);
        // A player must not inherit signals the front end blocks or ignores,
        // nor end with the front end's terminal or process group.
        short flags = POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
        error = posix_spawnattr_setflags(&attr, flags);
        if (!error)
            error = posix_spawnattr_setsigmask(&attr, &none);
        if (!error)
            error = posix_spawnattr_setsigdefault(&attr, &all);
        // Descriptors opened without O_CLOEXEC (by us or by a library) would
        // otherwise leak into the player and keep sockets and files alive.
        if (!error)
            error = posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
    }
    ~SpawnSetup()
    {
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attr);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

} // namespace

PosixProcessLauncher::PosixProcessLauncher(WineProbe wineProbe) : wineProbe_(std::move(wineProbe))
{
    pollTimer_.setInterval(500);
    QObject::connect(&pollTimer_, &QTimer::timeout, [this] {
        reapFinished();
        bool polled = false;
        for (const auto& [pid, child] : children_)
            polled = polled || child.pidfd < 0;
        if (!polled)
            pollTimer_.stop();
    });
}

PosixProcessLauncher::~PosixProcessLauncher()
{
    for (Waiter& waiter : waiters_)
        delete waiter.limit;
    waiters_.clear();
    while (!endWatches_.empty())
        cancelProcessWatch(endWatches_.front().id);
    reapFinished();
    // Children still running are left to run; they are in their own session.
    while (!children_.empty())
        forget(children_.begin()->first);
}

PosixProcessLauncher::Resolved PosixProcessLauncher::resolve(const QString& program) const
{
    Resolved r;
    if (program.isEmpty()) {
        r.failure = reasonText(ENOENT);
        return r;
    }
    QString found = program;
    if (!program.contains(u'/')) {
        found = findProgramInPath(program, wineProbe_.pathVariable);
        if (found.isEmpty()) {
            r.failure = reasonText(ENOENT);
            return r;
        }
    }
    char resolvedBuffer[PATH_MAX];
    if (!::realpath(QFile::encodeName(found).constData(), resolvedBuffer)) {
        r.failure = reasonText(errno);
        return r;
    }
    r.path = QByteArray(resolvedBuffer);
    r.folder = r.path.left(std::max<qsizetype>(r.path.lastIndexOf('/'), 1));

    const ExecutableInfo info = classifyExecutableFile(QFile::decodeName(r.path));
    r.kind = info.kind;
    switch (info.kind) {
    case ExecutableKind::Elf:
    case ExecutableKind::Script:
    // The kernel gives the reason for what could not be read (a folder:
    // "Permission denied"), as it always has.
    case ExecutableKind::NotRegular:
    case ExecutableKind::Unreadable:
        break;
    case ExecutableKind::WindowsPe32:
    case ExecutableKind::WindowsPe64:
        r.wine = findProgramInPath(QStringLiteral("wine"), wineProbe_.pathVariable);
        r.failure = wineMissingReason(info.kind, r.wine, wineProbe_);
        break;
    default:
        r.failure = notAProgramReason(info);
    }
    return r;
}

QString PosixProcessLauncher::unfitReason(const QString& program) const
{
    const Resolved r = resolve(program);
    if (!r.failure.isEmpty())
        return r.failure;
    // What exec would answer: a folder, a pipe or a device is never run.
    if (r.kind == ExecutableKind::NotRegular)
        return reasonText(EACCES);
    if (!isWindowsProgram(r.kind) && ::access(r.path.constData(), X_OK) != 0)
        return reasonText(errno);
    return {};
}

QString PosixProcessLauncher::start(const QString& program, const QStringList& arguments, int showMode)
{
    Q_UNUSED(showMode); // see the class comment
    reapFinished();
    lastStartPid_ = 0;

    const Resolved resolved = resolve(program);
    if (!resolved.failure.isEmpty())
        return resolved.failure;
    const QByteArray& folder = resolved.folder;

    // An argument is cut at its first NUL character, as any command line is.
    std::vector<QByteArray> encoded;
    encoded.reserve(arguments.size() + 2);
    QByteArray executable = resolved.path;
    std::vector<QByteArray> environment;
    const bool windows = isWindowsProgram(resolved.kind);
    if (windows) {
        executable = QFile::encodeName(resolved.wine);
        encoded.push_back(executable);
        // Wine needs no execute bit, and the program keeps its own folder.
        encoded.push_back(resolved.path);
        environment = wineEnvironment(currentEnvironment());
    } else {
        encoded.push_back(QFile::encodeName(program));
    }
    for (const QString& argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv = pointersTo(encoded);

    SpawnSetup setup;
    if (setup.error)
        return reasonText(setup.error);
    int err = posix_spawn_file_actions_addchdir_np(&setup.actions, folder.constData());
    if (!err && windows)
        err = posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (!err && windows)
        err = posix_spawn_file_actions_adddup2(&setup.actions, STDOUT_FILENO, STDERR_FILENO);
    if (err)
        return reasonText(err);

    std::vector<char*> envp = windows ? pointersTo(environment) : std::vector<char*>{};
    pid_t pid = 0;
    // The path is absolute: it must not depend on the folder changed to.
    err = posix_spawn(&pid, executable.constData(), &setup.actions, &setup.attr, argv.data(),
                      windows ? envp.data() : environ);
    if (err != 0)
        return reasonText(err);

    lastPid_ = pid;
    lastStartPid_ = pid;
    watch(pid);
    return {};
}

void PosixProcessLauncher::afterLastStartEnds(int limitMs, std::function<void()> next)
{
    const pid_t pid = lastStartPid_;
    if (pid <= 0 || !QCoreApplication::instance() || limitMs <= 0 || !children_.count(pid)) {
        next();
        return;
    }
    if (tryReap(pid)) {
        forget(pid);
        ended(pid);
        next();
        return;
    }
    Waiter waiter;
    waiter.id = nextWaiterId_++;
    waiter.pid = pid;
    waiter.next = std::move(next);
    waiter.limit = new QTimer;
    waiter.limit->setSingleShot(true);
    const quint64 id = waiter.id;
    QObject::connect(waiter.limit, &QTimer::timeout, [this, id] { fireWaiter(id); });
    waiter.limit->start(limitMs);
    waiters_.push_back(std::move(waiter));
}

void PosixProcessLauncher::fireWaiter(quint64 id)
{
    for (auto it = waiters_.begin(); it != waiters_.end(); ++it) {
        if (it->id != id)
            continue;
        Waiter waiter = std::move(*it);
        waiters_.erase(it);
        // The timer may be the sender of the signal being handled.
        waiter.limit->stop();
        waiter.limit->deleteLater();
        waiter.next();
        return;
    }
}

// Calls every waiter of pid; each is taken out first, so a callback that
// starts or waits again finds a consistent launcher.
void PosixProcessLauncher::ended(pid_t pid)
{
    std::vector<quint64> ids;
    for (const Waiter& waiter : waiters_)
        if (waiter.pid == pid)
            ids.push_back(waiter.id);
    for (quint64 id : ids)
        fireWaiter(id);
    ids.clear();
    for (const EndWatch& watch : endWatches_)
        if (watch.pid == pid && watch.pidfd < 0)
            ids.push_back(watch.id);
    for (quint64 id : ids)
        fireEndWatch(id);
}

quint64 PosixProcessLauncher::watchProcessEnd(qint64 pid, std::function<void()> ended)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || !QCoreApplication::instance())
        return 0;
    EndWatch watch;
    watch.id = nextEndWatchId_++;
    watch.pid = static_cast<pid_t>(pid);
    watch.ended = std::move(ended);
    const quint64 id = watch.id;
    // A child's end is told where it is reaped (ended()).
    if (!children_.count(watch.pid)) {
        watch.pidfd = openPidfd(watch.pid);
        if (watch.pidfd >= 0) {
            watch.notifier = new QSocketNotifier(watch.pidfd, QSocketNotifier::Read);
            QObject::connect(watch.notifier, &QSocketNotifier::activated, [this, id] { fireEndWatch(id); });
        } else if (errno == ESRCH) {
            QTimer::singleShot(0, &pollTimer_, [this, id] { fireEndWatch(id); }); // gone already
        } else {
            return 0;
        }
    }
    endWatches_.push_back(std::move(watch));
    return id;
}

void PosixProcessLauncher::cancelProcessWatch(quint64 id)
{
    for (auto it = endWatches_.begin(); it != endWatches_.end(); ++it) {
        if (it->id != id)
            continue;
        if (it->notifier) {
            // As in forget(): out of the dispatcher now, deleted later.
            it->notifier->setEnabled(false);
            it->notifier->deleteLater();
        }
        if (it->pidfd >= 0)
            ::close(it->pidfd);
        endWatches_.erase(it);
        return;
    }
}

void PosixProcessLauncher::fireEndWatch(quint64 id)
{
    for (const EndWatch& watch : endWatches_) {
        if (watch.id != id)
            continue;
        std::function<void()> ended = watch.ended;
        cancelProcessWatch(id);
        ended();
        return;
    }
}

void PosixProcessLauncher::watch(pid_t pid)
{
    Child child;
    // Without an event loop nothing could watch; start() reaps then.
    if (!QCoreApplication::instance()) {
        children_.emplace(pid, child);
        return;
    }
    child.pidfd = openPidfd(pid); // close-on-exec by default
    if (child.pidfd >= 0) {
        // The pidfd turns readable once the child has ended (at once if it
        // has ended already: a zombie still has its pid).
        child.notifier = new QSocketNotifier(child.pidfd, QSocketNotifier::Read);
        QObject::connect(child.notifier, &QSocketNotifier::activated, [this, pid] {
            if (!tryReap(pid))
                return;
            forget(pid);
            ended(pid);
        });
    } else if (!pollTimer_.isActive()) {
        pollTimer_.start();
    }
    children_.emplace(pid, child);
}

void PosixProcessLauncher::forget(pid_t pid)
{
    auto it = children_.find(pid);
    if (it == children_.end())
        return;
    Child child = it->second;
    children_.erase(it);
    if (child.notifier) {
        // Disabling takes the descriptor out of the event dispatcher at once,
        // so it can be closed now; the notifier object may be the sender of
        // the signal being handled, so it goes later.
        child.notifier->setEnabled(false);
        child.notifier->deleteLater();
    }
    if (child.pidfd >= 0)
        ::close(child.pidfd);
}

// True when the child is gone: reaped now, or reaped by someone else.
bool PosixProcessLauncher::tryReap(pid_t pid)
{
    for (;;) {
        pid_t r = ::waitpid(pid, nullptr, WNOHANG);
        if (r == pid)
            return true;
        if (r == 0)
            return false;
        if (errno == EINTR)
            continue;
        return true; // ECHILD: reaped elsewhere (or SIGCHLD is ignored)
    }
}

int PosixProcessLauncher::reapFinished()
{
    std::vector<pid_t> gone;
    for (const auto& [pid, child] : children_) {
        if (tryReap(pid))
            gone.push_back(pid);
    }
    for (pid_t pid : gone)
        forget(pid);
    for (pid_t pid : gone)
        ended(pid);
    return static_cast<int>(gone.size());
}

} // namespace songrack
