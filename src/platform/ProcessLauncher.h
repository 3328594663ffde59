#pragma once

#include <QString>
#include <QStringList>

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
};

} // namespace songrack
