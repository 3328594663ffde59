#include "playback/PlayerCommand.h"

#include "platform/ExecutableKind.h"
#include "platform/WineSupport.h"
#include "playback/PlayerLocation.h"
#include "songlist/SongRecord.h"

namespace songrack {

QString playerProgram(const QString& programDirectory)
{
    // Asked again for every command, so the quit and the play that follows
    // it always go to the same player, and a player the user sets up while
    // Songrack runs is used from the next song on.
    return locatePlayer(programDirectory).program;
}

QString playerFile(const QString& program)
{
    return program.contains(u'/') ? program : findProgramInPath(program);
}

PlayerCommand quitCommand(const QString& programDirectory)
{
    return { playerProgram(programDirectory), { QStringLiteral("-q") } };
}

PlayerCommand playCommand(const QString& programDirectory, const QString& pictureOption,
                          const QString& scoreOption, const QString& chartPath, const QString& winePrefix)
{
    const QString program = playerProgram(programDirectory);
    QString chart = trimTrailingSpaces(chartPath);
    QString problem;
    if (isDrivePath(chart) && !isWindowsProgram(classifyExecutableFile(playerFile(program)).kind)) {
        const DrivePathMapping mapped = unixPathOfDrivePath(chart, winePrefix);
        if (mapped.outcome == DrivePathMapping::Outcome::Mapped)
            chart = mapped.path;
        problem = mapped.problem;
    }
    return { program,
             { QStringLiteral("-p"), QStringLiteral("-s"), pictureOption.trimmed(), scoreOption.trimmed(), chart },
             problem };
}

} // namespace songrack
