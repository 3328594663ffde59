#include "playback/PlayerCommand.h"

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
    QString path = chartPath;
    while (path.endsWith(u' '))
        path.chop(1);
    return { playerProgram(programDirectory),
             { QStringLiteral("-p"), QStringLiteral("-s"), pictureOption.trimmed(), scoreOption.trimmed(),
               path } };
}

} // namespace songrack
