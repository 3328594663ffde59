#pragma once

#include "platform/WineDrives.h"

#include <QString>
#include <QStringList>

namespace songrack {

// The two command lines of the outside player, as program and argument
// vector. The player lives in the program directory unless the user names
// their own (PlayerLocation.h).
struct PlayerCommand {
    QString program;
    QStringList arguments;
    // Why the command cannot be run (empty when it can), in the user's words.
    QString problem;

    QStringList toList() const { return QStringList { program } + arguments; }
};

QString playerProgram(const QString& programDirectory);

// The file a player's name stands for, as the launcher finds it: the name
// itself when it holds a slash, else the first program of that name in PATH
// (empty when there is none).
QString playerFile(const QString& program);

// "chartplay.exe -q": ends a running player's song and closes its windows.
PlayerCommand quitCommand(const QString& programDirectory);

// "chartplay.exe -p -s <picture> <score> <chart path>". Each option is kept
// without its leading blank; the chart path is one argument whatever it
// holds, without the record's filling spaces at its end (they are padding,
// not part of the file name). Leading and inner spaces stay.
// A chart path with a drive letter ("D:\BMS\x.bms", from a list made on
// Windows) goes to a Windows player as it is, for Wine to resolve, and to a
// Linux player as the folder the Wine prefix (winePrefix) maps the drive to;
// a drive the prefix does not map is the command's problem.
PlayerCommand playCommand(const QString& programDirectory, const QString& pictureOption,
                          const QString& scoreOption, const QString& chartPath,
                          const QString& winePrefix = winePrefixFolder());

} // namespace songrack
