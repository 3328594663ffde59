/*
 * Picks the player program to start and words the messages about it. The five-argument
 * locatePlayer takes the environment and a file check as inputs: SONGRACK_PLAYER wins, then an
 * entry in the user's config folder, then the program folder, and it also fills in the config path
 * and its "~" form. The one-argument overload feeds it the real environment and lstat.
 * missingPlayerHint and cannotStartPlayer only build translated sentences from a location or a
 * reason.
 */
#include "playback/PlayerLocation.h"

#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>

namespace songrack {
namespace {

const QString PlayerFileName = QStringLiteral("chartplay.exe");

// Home "/home/u/" becomes base "/home/u", and "/home/u/.config/x" becomes "~/.config/x".
// "/home/u2/x" stays as it is, because the base must be followed by a slash.
QString withTilde(const QString& path, const QString& home)
{
    // A home of "/" would put "~" in front of every path, so the path is left unchanged.
    if (home.isEmpty() || home == QStringLiteral("/"))
        return path;
    QString base = home;
    while (base.size() > 1 && base.endsWith(u'/'))
        base.chop(1);
    if (path.startsWith(base + u'/'))
        return QStringLiteral("~") + path.mid(base.size());
    return path;
}

} // namespace

PlayerLocation locatePlayer(const QString& programDirectory, const QString& playerVariable,
                            const QString& configHome, const QString& home,
                            const std::function<bool(const QString&)>& entryExists)
{
    PlayerLocation location;
    QString configBase;
    // A relative XDG_CONFIG_HOME is ignored. With no HOME either, no user config path is set, and
    // that choice is skipped.
    if (configHome.startsWith(u'/'))
        configBase = configHome;
    else if (!home.isEmpty())
        configBase = home + QStringLiteral("/.config");
    if (!configBase.isEmpty()) {
        while (configBase.size() > 1 && configBase.endsWith(u'/'))
            configBase.chop(1);
        // A base of only slashes chops down to "/" and is cleared, so the path becomes
        // "/songrack/chartplay.exe" rather than starting with "//".
        if (configBase == QStringLiteral("/"))
            configBase.clear();
        location.userConfigPath = configBase + QStringLiteral("/songrack/") + PlayerFileName;
        location.userConfigDisplay = withTilde(location.userConfigPath, home);
    }

    if (!playerVariable.isEmpty()) {
        location.program = playerVariable;
        location.source = PlayerSource::Environment;
    } else if (!location.userConfigPath.isEmpty() && entryExists && entryExists(location.userConfigPath)) {
        location.program = location.userConfigPath;
        location.source = PlayerSource::UserConfig;
    } else {
        location.program = programDirectory + u'/' + PlayerFileName;
        location.source = PlayerSource::ProgramFolder;
    }
    return location;
}

PlayerLocation locatePlayer(const QString& programDirectory)
{
    // lstat, not stat, so a dangling link still counts as the user's choice.
    const auto lstatFinds = [](const QString& path) {
        struct stat st {};
        return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
    };
    return locatePlayer(programDirectory, qEnvironmentVariable("SONGRACK_PLAYER"),
                        qEnvironmentVariable("XDG_CONFIG_HOME"), qEnvironmentVariable("HOME"), lstatFinds);
}

QString missingPlayerHint(const PlayerLocation& location)
{
    const QString userPlace =
        location.userConfigDisplay.isEmpty() ? QStringLiteral("~/.config/songrack/chartplay.exe") : location.userConfigDisplay;
    switch (location.source) {
    case PlayerSource::Environment:
        return QCoreApplication::translate("songrack::PlayerLocation",
                                           "SONGRACK_PLAYER names this player: name one that is there, or unset SONGRACK_PLAYER");
    case PlayerSource::UserConfig:
        return QCoreApplication::translate("songrack::PlayerLocation",
                                           "%1 is your own player: put a player there or link it to one, or remove it to use "
                                           "the one beside Songrack")
            .arg(userPlace);
    // Falls through to the general hint below.
    case PlayerSource::ProgramFolder:
        break;
    }
    return QCoreApplication::translate("songrack::PlayerLocation",
                                       "put a player there, link one as %1, or name it in SONGRACK_PLAYER").arg(userPlace);
}

QString cannotStartPlayer(const QString& program, const QString& reason)
{
    return QCoreApplication::translate("songrack::PlayerLocation", "Cannot start the player %1: %2").arg(program, reason);
}

} // namespace songrack
