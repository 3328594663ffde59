#pragma once

#include <QByteArray>
#include <QString>
#include <optional>
#include <sys/types.h>

namespace chartplay {

// When a process started, as the kernel counts it: the start time in clock
// ticks since boot (/proc/<pid>/stat, field 22), then the pid. Two processes
// started one after the other compare in that order even within one tick,
// because pids are handed out in increasing order (until they wrap, which
// cannot happen within one tick in practice).
struct ProcessStamp {
    unsigned long long startTicks = 0;
    long pid = 0;

    friend bool operator<(const ProcessStamp& a, const ProcessStamp& b)
    {
        return a.startTicks != b.startTicks ? a.startTicks < b.startTicks : a.pid < b.pid;
    }
    friend bool operator==(const ProcessStamp& a, const ProcessStamp& b)
    {
        return a.startTicks == b.startTicks && a.pid == b.pid;
    }

    static std::optional<ProcessStamp> ofProcess(pid_t pid);
    static ProcessStamp self();
    QByteArray toText() const;
    static std::optional<ProcessStamp> fromText(const QByteArray& text);
};

// How the players and quit commands of one user find each other.
//
// One player plays at a time. It listens on a local socket in a private
// folder of the user (under $XDG_RUNTIME_DIR, or /tmp without one). The
// front end starts a quit command and the next play command back to back,
// and either may run first, so a quit must end only players started before
// it. Two rules make that hold without any timing assumption:
//
// 1. Whoever receives a request compares process stamps: a player ends for a
//    quit (or gives way to another player) only when the requester started
//    after it. The requester is identified by the socket itself
//    (SO_PEERCRED), not by what it says.
// 2. A quit first raises the session's quit mark (the newest quit stamp, kept
//    in a file under a lock), then connects. A player first listens, then
//    reads the mark, and ends at once if a quit newer than itself raised it.
//    So a quit that came while a newer player was still starting, and so
//    could not reach it through the socket, is never lost.
//
// Players take over the socket one at a time, under a lock file: connect to
// the running player, ask it to end (a newer player always wins), then bind a
// fresh socket. Only a player holding the lock ever removes or binds the
// socket; one that ends leaves it behind, and connecting to it is then
// refused, which reads as "no player".
class PlayerSession {
public:
    // Makes (if needed) and checks the private folder. Empty on success.
    QString open();
    const QByteArray& folder() const { return folder_; }

    // --- quit command ---
    void raiseQuitMark(const ProcessStamp& quit) const;
    std::optional<ProcessStamp> quitMark() const;

    // Connects to the running player, if any. Returns -1 when none runs.
    int connectToPlayer() const;

    // Sends one request line and reads the one-line answer, waiting at most
    // timeoutMs. The pid of the answering player is stored in peerPid. An
    // empty answer with timedOut false: the player closed the connection
    // without answering (it was ending anyway).
    static QByteArray ask(int fd, const QByteArray& request, int timeoutMs, long* peerPid, bool* timedOut = nullptr);
    // Waits until the other end closes (the player has ended), at most timeoutMs.
    static void waitForClose(int fd, int timeoutMs);

    // --- play command ---
    // Takes the lock that makes socket take-overs one at a time. Blocks.
    bool lockTakeover();
    void unlockTakeover();
    // Binds and listens on a fresh socket. Returns the descriptor, or -1 with
    // the reason.
    int listen(QString* error) const;

private:
    QByteArray path(const char* name) const { return folder_ + '/' + name; }
    QString openIn(QByteArray base);

    QByteArray folder_;
    int lockFd_ = -1;
};

} // namespace chartplay
