#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace songrack {

// Window-show modes passed with every start; the player may honour them.
enum ShowMode : int {
    ShowNormal = 1,     // normal, with focus
    ShowMinimized = 2,  // minimised, with focus
};

// Starts a program from an argument vector (never through a shell) and
// returns at once. The program never waits for what it starts.
class ProcessLauncher {
public:
    virtual ~ProcessLauncher() = default;

    // Empty on success; otherwise why the program could not be started,
    // in the user's words (for instance "No such file or directory").
    virtual QString start(const QString& program, const QStringList& arguments, int showMode) = 0;

    // Empty when start() would start program; otherwise the reason start()
    // would give for refusing it. Nothing is started.
    virtual QString unfitReason(const QString& program) const = 0;

    // Calls next once the process of the last successful start() has ended,
    // or after limitMs, whichever comes first, from the event loop; at once,
    // before returning, when it has ended already, nothing was started or the
    // last start failed. next is called exactly once. For a quit command that
    // must be done before the next play command starts: Wine programs started
    // close together run in no fixed order (on a first run, all of them wait
    // for the prefix and then start at once), so a quit still waiting could
    // end the song that was just started. On a first run the quit itself
    // lasts as long as making the prefix (15 to 20 s), so the limit has to
    // be longer than that.
    virtual void afterLastStartEnds(int limitMs, std::function<void()> next)
    {
        Q_UNUSED(limitMs);
        next();
    }

    // The process id of the last successful start(); 0 when the last start
    // failed, nothing was started, or ids are not known.
    virtual qint64 lastStartedProcess() const { return 0; }

    // Calls ended once, from the event loop, when the process pid has ended
    // (soon after the call when it has ended already); any process, not only
    // one started here. Returns a number for cancelProcessWatch(), or 0 when
    // the end cannot be watched: then ended is never called.
    virtual quint64 watchProcessEnd(qint64 pid, std::function<void()> ended)
    {
        Q_UNUSED(pid);
        Q_UNUSED(ended);
        return 0;
    }
    // ended will not be called; an unknown or finished watch is ignored.
    virtual void cancelProcessWatch(quint64 watch) { Q_UNUSED(watch); }
};

} // namespace songrack
