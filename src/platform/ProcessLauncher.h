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

    // Calls next once the process of the last successful start() has ended,
    // or after limitMs, whichever comes first, from the event loop; when that
    // process has already ended (or the last start failed) it calls next
    // before returning. Lets the player's quit finish before the next play
    // starts: processes waiting on the same thing may start in any order.
    virtual void afterLastStartEnds(int limitMs, std::function<void()> next)
    {
        (void)limitMs;
        next();
    }
};

} // namespace songrack
