#pragma once

#include <QString>
#include <functional>

namespace songrack {

// Where the player to start comes from.
enum class PlayerSource {
    ProgramFolder, // chartplay.exe beside the front end, as installed
    Environment,   // the SONGRACK_PLAYER environment variable
    UserConfig,    // a file or link named chartplay.exe in the user's config folder
};

struct PlayerLocation {
    // As the user named it: a link stays a link (the launcher follows it),
    // so messages show the name the user knows.
    QString program;
    PlayerSource source = PlayerSource::ProgramFolder;
    // The user's own place for a player ($XDG_CONFIG_HOME/songrack/chartplay.exe),
    // whether or not anything is there; empty without a home folder.
    QString userConfigPath;
    // The same, with the home folder written as "~", for messages.
    QString userConfigDisplay;
};

// The player a user means, in this order: SONGRACK_PLAYER when it is not
// empty; else a chartplay.exe in the user's config folder (a dangling link
// counts too: it is plainly the user's choice, and the failure then names
// it); else chartplay.exe in the program folder. configHome is
// XDG_CONFIG_HOME, used only when absolute (as the base directory rules
// say), else home/.config. entryExists is true for anything lstat finds.
PlayerLocation locatePlayer(const QString& programDirectory, const QString& playerVariable,
                            const QString& configHome, const QString& home,
                            const std::function<bool(const QString&)>& entryExists);

// The same, with the process environment and the real file system.
PlayerLocation locatePlayer(const QString& programDirectory);

// One sentence for a player that could not be started because it is not
// there: how to name another one.
QString missingPlayerHint(const PlayerLocation& location);

// Why a player cannot be started, said the same way at launch and when one is chosen.
QString cannotStartPlayer(const QString& program, const QString& reason);

} // namespace songrack
