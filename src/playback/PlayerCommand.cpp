#include "playback/PlayerCommand.h"

#include "songlist/SongRecord.h"

namespace songrack {

QString playerProgram(const QString& programDirectory)
{
    return programDirectory + QStringLiteral("/chartplay.exe");
}

PlayerCommand quitCommand(const QString& programDirectory)
{
    return { playerProgram(programDirectory), { QStringLiteral("-q") } };
}

PlayerCommand playCommand(const QString& programDirectory, const QString& pictureOption,
                          const QString& scoreOption, const QString& chartPath)
{
    return { playerProgram(programDirectory),
             { QStringLiteral("-p"), QStringLiteral("-s"), pictureOption.trimmed(), scoreOption.trimmed(),
               trimTrailingSpaces(chartPath) } };
}

} // namespace songrack
