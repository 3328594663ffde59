/*
 * Provides the pieces that let players and quit commands of one user meet. ProcessStamp reads a
 * process's start from /proc and turns it to and from text. PlayerSession picks and checks the
 * private folder, keeping its path in folder_, and every file or socket name is built from it. A
 * quit calls raiseQuitMark, connectToPlayer, then ask and waitForClose. A player calls
 * lockTakeover, connectToPlayer and ask, then listen and unlockTakeover, then quitMark. lockFd_
 * carries the takeover lock from lockTakeover to unlockTakeover.
 */
#include "PlayerSession.h"

#include <QFile>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <time.h>
#include <unistd.h>

namespace chartplay {
namespace {

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

// Makes a single read of at most 4096 bytes, so only what that read returns is kept. A failed
// open, a failed read or an empty file all give an empty array.
QByteArray readSmallFile(const char* path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    char buf[4096];
    ssize_t n;
    do
        n = ::read(fd, buf, sizeof buf);
    while (n < 0 && errno == EINTR);
    ::close(fd);
    return n > 0 ? QByteArray(buf, n) : QByteArray();
}

// Quit stamps of an earlier boot say nothing about this one's processes.
QByteArray bootId()
{
    // An unreadable boot id becomes "-", so marks written while /proc is missing still match one
    // another instead of never matching.
    const QByteArray id = readSmallFile("/proc/sys/kernel/random/boot_id").trimmed();
    return id.isEmpty() ? QByteArray("-") : id;
}

bool fillAddress(const QByteArray& path, sockaddr_un* addr)
{
    std::memset(addr, 0, sizeof *addr);
    addr->sun_family = AF_UNIX;
    // Using >= keeps at least one zero byte after the copied path, because the memset already
    // cleared the whole sun_path.
    if (path.size() >= qsizetype(sizeof addr->sun_path))
        return false;
    std::memcpy(addr->sun_path, path.constData(), static_cast<size_t>(path.size()));
    return true;
}

long long remainingMs(const timespec& deadline)
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Worked example: with a deadline of 5 s 100000000 ns and now at 4 s 900000000 ns, this gives
    // 1000 + (-800) = 200 ms. The result is negative once the deadline has passed.
    return (deadline.tv_sec - now.tv_sec) * 1000LL + (deadline.tv_nsec - now.tv_nsec) / 1000000LL;
}

timespec deadlineAfter(int ms)
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    // Worked example: with ms = 1500 and tv_nsec at 700000000, one second and 500000000 ns are
    // added. The nanoseconds reach 1200000000, so the carry leaves 200000000 ns and one more
    // second.
    t.tv_sec += ms / 1000;
    t.tv_nsec += (ms % 1000) * 1000000L;
    if (t.tv_nsec >= 1000000000L) {
        t.tv_nsec -= 1000000000L;
        ++t.tv_sec;
    }
    return t;
}

} // namespace

std::optional<ProcessStamp> ProcessStamp::ofProcess(pid_t pid)
{
    const QByteArray stat = readSmallFile(QByteArray("/proc/" + QByteArray::number(pid) + "/stat").constData());
    // The command name (field 2) is in parentheses and may hold anything,
    // spaces and ')' included: count fields from the last ')'.
    const qsizetype close = stat.lastIndexOf(')');
    if (close < 0)
        return std::nullopt;
    // simplified() collapses runs of spaces and drops the trailing newline, so split(' ') gives
    // one entry per field.
    const QList<QByteArray> fields = stat.mid(close + 1).simplified().split(' ');
    // fields[0] is field 3 (state), so field 22 is fields[19].
    if (fields.size() < 20)
        return std::nullopt;
    bool ok = false;
    const unsigned long long ticks = fields[19].toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return ProcessStamp{ticks, static_cast<long>(pid)};
}

ProcessStamp ProcessStamp::self()
{
    if (const auto s = ofProcess(::getpid()))
        return *s;
    // Without /proc, nothing can be compared; a fresh process counts as new.
    return ProcessStamp{~0ULL, static_cast<long>(::getpid())};
}

QByteArray ProcessStamp::toText() const
{
    // The text is "<ticks> <pid>", for example "12345 678". fromText reads exactly this form back.
    return QByteArray::number(startTicks) + ' ' + QByteArray::number(static_cast<qlonglong>(pid));
}

std::optional<ProcessStamp> ProcessStamp::fromText(const QByteArray& text)
{
    const QList<QByteArray> parts = text.simplified().split(' ');
    // Any other number of words is refused, so a stamp with extra words never parses. A pid of
    // zero or less is refused too.
    if (parts.size() != 2)
        return std::nullopt;
    bool ok1 = false, ok2 = false;
    ProcessStamp s{parts[0].toULongLong(&ok1), static_cast<long>(parts[1].toLongLong(&ok2))};
    if (!ok1 || !ok2 || s.pid <= 0)
        return std::nullopt;
    return s;
}

QString PlayerSession::open()
{
    // $XDG_RUNTIME_DIR when it is usable, else /tmp. Every player and quit
    // of a session makes the same choice, so they meet in the same folder.
    QString error;
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat st {};
    // A relative path, a missing path, a non-folder or a folder without write and search rights
    // skips straight to /tmp.
    if (runtime.startsWith('/') && ::stat(runtime.constData(), &st) == 0 && S_ISDIR(st.st_mode)
        && ::access(runtime.constData(), W_OK | X_OK) == 0) {
        error = openIn(runtime);
        if (error.isEmpty())
            return {};
    }
    const QString fallback = openIn("/tmp");
    // If /tmp works, the result is empty. If both fail, the runtime folder's error is reported. If
    // the runtime folder was never tried, error is empty and /tmp's error is reported.
    return fallback.isEmpty() || error.isEmpty() ? fallback : error;
}

QString PlayerSession::openIn(QByteArray base)
{
    while (base.size() > 1 && base.endsWith('/'))
        base.chop(1);
    const uid_t uid = ::getuid();
    folder_ = base + "/chartplay-" + QByteArray::number(uid);

    // EEXIST is accepted here, because the lstat checks below decide whether an existing entry may
    // be used.
    if (::mkdir(folder_.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot make %1: %2").arg(QFile::decodeName(folder_), errnoText(errno));
    // In a shared /tmp the folder could be someone else's, or a link.
    struct stat st {};
    // lstat does not follow a symbolic link, so a link fails the S_ISDIR test below.
    if (::lstat(folder_.constData(), &st) != 0)
        return QStringLiteral("%1: %2").arg(QFile::decodeName(folder_), errnoText(errno));
    // Any group or other permission bit makes the folder unusable, as does another owner.
    if (!S_ISDIR(st.st_mode) || st.st_uid != uid || (st.st_mode & 077) != 0)
        return QStringLiteral("%1 is not a private folder of this user").arg(QFile::decodeName(folder_));
    sockaddr_un addr{};
    // Checking the socket path once here means a later connectToPlayer or listen cannot fail for
    // its length.
    if (!fillAddress(path("player.sock"), &addr))
        return QStringLiteral("%1: the folder's path is too long for a local socket").arg(QFile::decodeName(folder_));
    return {};
}

void PlayerSession::raiseQuitMark(const ProcessStamp& quit) const
{
    // The mark holds "<boot id> <ticks> <pid>\n".
    const int fd = ::open(path("quit.mark").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    // The lock is retried only when a signal interrupts the call.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    char buf[256];
    ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    const QByteArray current = n > 0 ? QByteArray(buf, n) : QByteArray();
    const QByteArray boot = bootId();
    bool raise = true;
    // A mark of another boot, or text that does not parse, is always overwritten. Otherwise the
    // mark is rewritten only for a strictly newer quit, so it never moves back.
    if (current.startsWith(boot + ' ')) {
        const auto old = ProcessStamp::fromText(current.mid(boot.size() + 1));
        raise = !old || *old < quit;
    }
    if (raise) {
        const QByteArray text = boot + ' ' + quit.toText() + '\n';
        // ftruncate drops the tail of a longer old text, and it runs only once the whole new text
        // is written.
        if (::pwrite(fd, text.constData(), static_cast<size_t>(text.size()), 0) == text.size())
            (void)::ftruncate(fd, text.size());
    }
    ::flock(fd, LOCK_UN);
    ::close(fd);
}

std::optional<ProcessStamp> PlayerSession::quitMark() const
{
    const int fd = ::open(path("quit.mark").constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    // The shared lock keeps this read from seeing a mark that raiseQuitMark is halfway through
    // writing.
    while (::flock(fd, LOCK_SH) != 0 && errno == EINTR) {
    }
    char buf[256];
    const ssize_t n = ::pread(fd, buf, sizeof buf - 1, 0);
    ::flock(fd, LOCK_UN);
    ::close(fd);
    const QByteArray current = n > 0 ? QByteArray(buf, n) : QByteArray();
    const QByteArray boot = bootId();
    if (!current.startsWith(boot + ' '))
        return std::nullopt;
    return ProcessStamp::fromText(current.mid(boot.size() + 1));
}

int PlayerSession::connectToPlayer() const
{
    sockaddr_un addr{};
    if (!fillAddress(path("player.sock"), &addr))
        return -1;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // A player that stopped answering must not hold a quit up for long.
    timeval limit{2, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
    int rc;
    do
        rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
    while (rc != 0 && errno == EINTR);
    if (rc != 0) { // ENOENT: never ran; ECONNREFUSED: the last one ended
        ::close(fd);
        return -1;
    }
    return fd;
}

QByteArray PlayerSession::ask(int fd, const QByteArray& request, int timeoutMs, long* peerPid, bool* timedOut)
{
    bool dummy = false;
    // late refers either to the caller's flag or to a local one, so the code below can set it
    // without checking for null.
    bool& late = timedOut ? *timedOut : dummy;
    late = false;
    ucred cred{};
    socklen_t len = sizeof cred;
    // If SO_PEERCRED fails, *peerPid keeps whatever the caller put there.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0)
        *peerPid = cred.pid;

    const QByteArray line = request + '\n';
    // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE. A short send
    // counts as failure.
    if (::send(fd, line.constData(), static_cast<size_t>(line.size()), MSG_NOSIGNAL) != line.size())
        return {};

    // A single deadline covers the whole wait, so retries after EINTR get only the time that is
    // left.
    const timespec deadline = deadlineAfter(timeoutMs);
    QByteArray answer;
    while (!answer.contains('\n')) {
        const long long left = remainingMs(deadline);
        if (left <= 0) {
            late = true;
            return {};
        }
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc == 0) {
            late = true;
            return {};
        }
        if (rc < 0)
            return {};
        char buf[128];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        // n == 0 means the peer closed. The empty result with late still false is what marks
        // "closed without answering".
        if (n <= 0)
            return {};
        answer.append(buf, n);
        // An answer longer than 1024 bytes with no newline is given up as empty.
        if (answer.size() > 1024)
            return {};
    }
    // Only the first line is returned, trimmed. For example "ok\r\nxyz" gives "ok".
    return answer.left(answer.indexOf('\n')).trimmed();
}

void PlayerSession::waitForClose(int fd, int timeoutMs)
{
    const timespec deadline = deadlineAfter(timeoutMs);
    for (;;) {
        const long long left = remainingMs(deadline);
        if (left <= 0)
            return;
        pollfd p{fd, POLLIN, 0};
        const int rc = ::poll(&p, 1, static_cast<int>(left));
        if (rc < 0 && errno == EINTR)
            continue;
        if (rc <= 0)
            return;
        char buf[128];
        // Data that arrives is read and thrown away. Only end of stream, an error or the deadline
        // ends the wait.
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return;
    }
}

bool PlayerSession::lockTakeover()
{
    // The lock lasts as long as lockFd_ stays open. unlockTakeover, or the process ending,
    // releases it.
    lockFd_ = ::open(path("takeover.lock").constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (lockFd_ < 0)
        return false;
    while (::flock(lockFd_, LOCK_EX) != 0) {
        if (errno != EINTR) {
            ::close(lockFd_);
            lockFd_ = -1;
            return false;
        }
    }
    return true;
}

void PlayerSession::unlockTakeover()
{
    if (lockFd_ < 0)
        return;
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
    lockFd_ = -1;
}

int PlayerSession::listen(QString* error) const
{
    sockaddr_un addr{};
    const QByteArray socketPath = path("player.sock");
    if (!fillAddress(socketPath, &addr)) {
        *error = QStringLiteral("the socket path is too long");
        return -1;
    }
    // SOCK_NONBLOCK makes accept on this socket return at once when no client is waiting.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        *error = errnoText(errno);
        return -1;
    }
    ::unlink(socketPath.constData());
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 16) != 0) {
        *error = errnoText(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace chartplay
