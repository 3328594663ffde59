#include "platform/PosixProcessLauncher.h"

#include <QCoreApplication>
#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstring>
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

PosixProcessLauncher::PosixProcessLauncher()
{
    m_pollTimer.setInterval(500);
    QObject::connect(&m_pollTimer, &QTimer::timeout, [this] {
        reapFinished();
        bool polled = false;
        for (const auto& [pid, child] : m_children)
            polled = polled || child.pidfd < 0;
        if (!polled)
            m_pollTimer.stop();
    });
}

PosixProcessLauncher::~PosixProcessLauncher()
{
    reapFinished();
    // Children still running are left to run; they are in their own session.
    while (!m_children.empty())
        forget(m_children.begin()->first);
}

QString PosixProcessLauncher::start(const QString& program, const QStringList& arguments, int showMode)
{
    Q_UNUSED(showMode); // see the class comment
    reapFinished();

    if (program.isEmpty())
        return reasonText(ENOENT);

    // An argument is cut at its first NUL character, as any command line is.
    std::vector<QByteArray> encoded;
    encoded.reserve(arguments.size() + 1);
    encoded.push_back(QFile::encodeName(program));
    for (const QString& argument : arguments)
        encoded.push_back(QFile::encodeName(argument));
    std::vector<char*> argv;
    argv.reserve(encoded.size() + 1);
    for (QByteArray& bytes : encoded)
        argv.push_back(bytes.data());
    argv.push_back(nullptr);

    SpawnSetup setup;
    if (setup.error)
        return reasonText(setup.error);

    pid_t pid = 0;
    int err = posix_spawnp(&pid, argv[0], &setup.actions, &setup.attr, argv.data(), environ);
    if (err != 0)
        return reasonText(err);

    m_lastPid = pid;
    watch(pid);
    return {};
}

void PosixProcessLauncher::watch(pid_t pid)
{
    Child child;
    // Without an event loop nothing could watch; start() reaps then.
    if (!QCoreApplication::instance()) {
        m_children.emplace(pid, child);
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
        });
    } else if (!m_pollTimer.isActive()) {
        m_pollTimer.start();
    }
    m_children.emplace(pid, child);
}

void PosixProcessLauncher::forget(pid_t pid)
{
    auto it = m_children.find(pid);
    if (it == m_children.end())
        return;
    Child child = it->second;
    m_children.erase(it);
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
    std::vector<pid_t> ended;
    for (const auto& [pid, child] : m_children) {
        if (tryReap(pid))
            ended.push_back(pid);
    }
    for (pid_t pid : ended)
        forget(pid);
    return static_cast<int>(ended.size());
}

} // namespace songrack
