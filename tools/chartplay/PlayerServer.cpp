/*
 * Answers quit and replace requests from other processes on a listening socket the player already
 * holds. acceptAll() takes every waiting connection, and readFrom() gathers bytes until a newline.
 * handle() then compares ProcessStamps: only a newer asker can end this player. The answer is one
 * line. A connection that ends the player stays open in answered_ until releaseAnswered() or the
 * destructor, and the others are closed at once.
 */
#include "PlayerServer.h"

#include <cerrno>
#include <sys/socket.h>
#include <unistd.h>

namespace chartplay {

PlayerServer::PlayerServer(int listenFd, const ProcessStamp& self, QObject* parent)
    : QObject(parent)
    , listenFd_(listenFd)
    , self_(self)
    , listenNotifier_(std::make_unique<QSocketNotifier>(listenFd, QSocketNotifier::Read))
{
    connect(listenNotifier_.get(), &QSocketNotifier::activated, this, &PlayerServer::acceptAll);
}

PlayerServer::~PlayerServer()
{
    // The listening notifier goes first so that no new connection arrives while the rest are
    // closed.
    listenNotifier_.reset();
    while (!connections_.empty())
        drop(connections_.begin()->first);
    releaseAnswered();
    // The socket file stays: only a player taking over removes it.
    ::close(listenFd_);
}

void PlayerServer::releaseAnswered()
{
    for (const int fd : answered_)
        ::close(fd);
    answered_.clear();
}

void PlayerServer::acceptAll()
{
    for (;;) {
        // Non-blocking, so readFrom() can drain a connection without stalling the event loop.
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return; // EAGAIN: nothing more waiting
        }
        // Keyed by descriptor. forget() erases the entry before any close, so a reused number
        // never finds a stale entry.
        Connection& c = connections_[fd];
        c.notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(c.notifier.get(), &QSocketNotifier::activated, this, [this, fd] { readFrom(fd); });
        // The request is usually there already.
        readFrom(fd);
    }
}

void PlayerServer::readFrom(int fd)
{
    for (;;) {
        const auto it = connections_.find(fd);
        // A descriptor no longer in connections_ is left alone.
        if (it == connections_.end())
            return;
        char buf[256];
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        // Zero bytes means the client closed; any other error drops the connection too.
        if (n <= 0) {
            drop(fd);
            return;
        }
        it->second.received.append(buf, n);
        const qsizetype newline = it->second.received.indexOf('\n');
        if (newline >= 0) {
            // Only the first line counts; anything after its newline is ignored.
            const QByteArray request = it->second.received.left(newline).trimmed();
            handle(fd, request);
            return;
        }
        // A client that sends over 1024 bytes without a newline is dropped.
        if (it->second.received.size() > 1024) {
            drop(fd);
            return;
        }
    }
}

void PlayerServer::handle(int fd, const QByteArray& request)
{
    const qsizetype space = request.indexOf(' ');
    const QByteArray verb = space < 0 ? request : request.left(space);

    // Who is asking: the kernel's word first, the client's own only when its
    // process cannot be looked up.
    std::optional<ProcessStamp> asker;
    ucred cred{};
    socklen_t len = sizeof cred;
    // SO_PEERCRED gives the peer's pid as the kernel knows it.
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.pid > 0)
        asker = ProcessStamp::ofProcess(cred.pid);
    if (!asker && space >= 0) {
        asker = ProcessStamp::fromText(request.mid(space + 1));
        // A stamp that names another pid than the kernel's is not believed.
        if (asker && cred.pid > 0 && asker->pid != cred.pid)
            asker.reset();
    }

    // An unknown asker is never newer, so its quit is ignored and its replace is answered "newer".
    const bool newer = asker && self_ < *asker;
    QByteArray answer;
    bool ends = false;
    if (verb == "quit") {
        answer = newer ? "ok" : "ignored";
        ends = newer;
    } else if (verb == "replace") {
        answer = newer ? "ok" : "newer";
        ends = newer;
    } else {
        answer = "unknown";
    }

    forget(fd); // stops watching it; the descriptor stays open
    const QByteArray line = answer + '\n';
    (void)::send(fd, line.constData(), static_cast<size_t>(line.size()), MSG_NOSIGNAL);
    // The pid reported is the stamp's when there is one, else the kernel's, which may be 0.
    const long by = asker ? asker->pid : static_cast<long>(cred.pid);
    if (ends) {
        // Kept open so the asker stays connected until releaseAnswered() closes it.
        answered_.push_back(fd);
        emit endRequested(verb == "quit" ? QByteArray("quit") : QByteArray("replaced"), by);
    } else {
        ::close(fd);
        if (verb == "quit")
            emit quitIgnored(by);
    }
}

void PlayerServer::forget(int fd)
{
    const auto it = connections_.find(fd);
    if (it == connections_.end())
        return;
    // This may run inside the notifier's own signal: let it go later.
    it->second.notifier->setEnabled(false);
    // release() hands the notifier to deleteLater(), so erasing the entry does not delete it now.
    it->second.notifier.release()->deleteLater();
    connections_.erase(it);
}

void PlayerServer::drop(int fd)
{
    forget(fd);
    ::close(fd);
}

} // namespace chartplay
