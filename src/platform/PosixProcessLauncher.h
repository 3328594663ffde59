#pragma once

#include "platform/ProcessLauncher.h"
#include "platform/WineSupport.h"

#include <QTimer>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

class QSocketNotifier;

namespace songrack {

// Starts programs with posix_spawn: an argument vector, no shell, no wait.
//
// A program name without a slash is looked up in PATH; anything else is
// taken as a path. Links are followed, and the program runs in its own
// (resolved) folder, as Windows players expect and as they would be started
// from a file manager. What runs depends on what the file is: a Linux
// program or a script runs itself; a Windows program runs through the `wine`
// found on PATH (`wine <program> <arguments>...`), with its standard output
// and error sent to /dev/null, because Wine's helper processes keep them open
// long after the program has ended; anything else is refused with a reason.
// A failure to start (missing program, no execute permission, no Wine, not a
// program at all) is known before start() returns, because glibc's
// posix_spawn reports the child's exec error through its result.
//
// Each child gets its own session, so it outlives the front end and its
// terminal, a clean signal mask and default signal actions, and only the
// standard input, output and error of the front end (the X connection and
// every other descriptor stay behind).
//
// The show mode is accepted and ignored: X11 has no way to hand a window
// state to a program being started; the window manager decides.
//
// Children are reaped as they end without anyone waiting for them: a pidfd
// per child, watched by a QSocketNotifier, tells when it has ended, and only
// that pid is waited for, so QProcess and other users of waitpid in the same
// process are not disturbed. Where pidfds are unavailable, the pending pids
// are polled with WNOHANG on a timer instead. Every start() also reaps what
// has ended, so zombies cannot pile up even without an event loop.
class PosixProcessLauncher : public ProcessLauncher {
public:
    explicit PosixProcessLauncher(WineProbe wineProbe = {});
    ~PosixProcessLauncher() override;

    PosixProcessLauncher(const PosixProcessLauncher&) = delete;
    PosixProcessLauncher& operator=(const PosixProcessLauncher&) = delete;

    QString start(const QString& program, const QStringList& arguments, int showMode) override;
    // The same look-up, link resolution and file kind test as start(), and
    // for a Windows program the same Wine test; the execute bit is the one
    // thing only the start itself can tell.
    QString unfitReason(const QString& program) const override;

    // Waits through the pidfd of the last child; without an event loop
    // nothing can wait, so next is called at once. A callback still waiting
    // when the launcher is destroyed is never called.
    void afterLastStartEnds(int limitMs, std::function<void()> next) override;

    // A child of this launcher is watched through its own pidfd (and still
    // reaped here); any other process through a pidfd of the watch's own.
    qint64 lastStartedProcess() const override { return lastStartPid_; }
    quint64 watchProcessEnd(qint64 pid, std::function<void()> ended) override;
    void cancelProcessWatch(quint64 watch) override;

    // Children started and not yet reaped, and the pid of the last one
    // started (0 before the first successful start): for tests and tools.
    int pendingChildren() const { return static_cast<int>(children_.size()); }
    pid_t lastPid() const { return lastPid_; }

    // Reaps every child of this launcher that has ended; returns how many.
    int reapFinished();

private:
    // What start() learns about a program before spawning anything.
    struct Resolved {
        QString failure;
        QByteArray path;   // the program itself, links resolved
        QByteArray folder; // where it runs
        ExecutableKind kind = ExecutableKind::Other;
        QString wine;      // for a Windows program: the wine that runs it
    };
    Resolved resolve(const QString& program) const;

    struct Child {
        int pidfd = -1;
        QSocketNotifier* notifier = nullptr;
    };
    struct Waiter {
        quint64 id = 0;
        pid_t pid = 0;
        QTimer* limit = nullptr;
        std::function<void()> next;
    };

    struct EndWatch {
        quint64 id = 0;
        pid_t pid = 0;
        int pidfd = -1; // only for a process that is not our child
        QSocketNotifier* notifier = nullptr;
        std::function<void()> ended;
    };

    void watch(pid_t pid);
    void fireEndWatch(quint64 id);
    void forget(pid_t pid);
    bool tryReap(pid_t pid);
    void ended(pid_t pid);
    void fireWaiter(quint64 id);

    std::unordered_map<pid_t, Child> children_;
    std::vector<Waiter> waiters_;
    quint64 nextWaiterId_ = 1;
    std::vector<EndWatch> endWatches_;
    quint64 nextEndWatchId_ = 1;
    QTimer pollTimer_;
    pid_t lastPid_ = 0;
    pid_t lastStartPid_ = 0; // 0 when the last start failed
    WineProbe wineProbe_;
};

} // namespace songrack
