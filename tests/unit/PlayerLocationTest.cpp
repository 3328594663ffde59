/*
 * Checks how the player program is found: locatePlayer chooses between a path named in
 * SONGRACK_PLAYER, a link in the user's config folder and the copy in the program folder, and
 * builds the config path shown to the user with the home folder written as "~". The table-driven
 * cases pass environment values and a fixed set of existing paths, so no file system is touched.
 * missingPlayerHint is then checked for each source, and the last test sets the real environment
 * to show that the quit and play commands and playerProgram all use the one located program.
 */
#include "playback/PlayerCommand.h"
#include "playback/PlayerLocation.h"

#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// One scenario: the raw SONGRACK_PLAYER, XDG_CONFIG_HOME and HOME values as passed in, the paths
// that exist, and the program, source and display path expected back.
struct LocationCase {
    const char* name;
    const char* playerVariable;
    const char* configHome;
    const char* home;
    QSet<QString> present; // what lstat finds
    QString expectedProgram;
    PlayerSource expectedSource;
    QString expectedDisplay;
};

class PlayerLocationCases : public ::testing::TestWithParam<LocationCase> {};

TEST_P(PlayerLocationCases, PicksThePlayerTheUserMeans)
{
    const LocationCase& c = GetParam();
    // The existence check is a lambda over the case's set, so a path counts as present only when
    // it is listed exactly as written.
    const PlayerLocation location =
        locatePlayer(QStringLiteral("/usr/lib/songrack"), QString::fromUtf8(c.playerVariable),
                     QString::fromUtf8(c.configHome), QString::fromUtf8(c.home),
                     [&](const QString& path) { return c.present.contains(path); });
    EXPECT_EQ(location.program, c.expectedProgram);
    EXPECT_EQ(location.source, c.expectedSource);
    EXPECT_EQ(location.userConfigDisplay, c.expectedDisplay);
}

// The fallback in the program folder, used when neither the variable nor a link applies.
const QString Installed = QStringLiteral("/usr/lib/songrack/chartplay.exe");
// The config link under the default ~/.config, used when XDG_CONFIG_HOME is empty or relative.
const QString HomeLink = QStringLiteral("/home/u/.config/songrack/chartplay.exe");

// The variable wins even over an existing link and is kept as written, relative included; an
// absolute XDG_CONFIG_HOME replaces ~/.config, its trailing slash dropped; without home or config
// folder the display is empty; "~" replaces HOME only at a folder boundary, so /home/user does not
// shorten /home/user2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PlayerLocationCases,
    ::testing::Values(
        LocationCase{"NothingNamed", "", "", "/home/u", {}, Installed, PlayerSource::ProgramFolder,
                     QStringLiteral("~/.config/songrack/chartplay.exe")},
        LocationCase{"LinkInConfigFolder", "", "", "/home/u", {HomeLink}, HomeLink, PlayerSource::UserConfig,
                     QStringLiteral("~/.config/songrack/chartplay.exe")},
        LocationCase{"VariableWinsOverLink", "/opt/game/chartplay.exe", "", "/home/u", {HomeLink},
                     QStringLiteral("/opt/game/chartplay.exe"), PlayerSource::Environment,
                     QStringLiteral("~/.config/songrack/chartplay.exe")},
        LocationCase{"VariableKeptAsWritten", "player", "", "/home/u", {}, QStringLiteral("player"),
                     PlayerSource::Environment, QStringLiteral("~/.config/songrack/chartplay.exe")},
        LocationCase{"OwnConfigHome", "", "/srv/conf/", "/home/u", {QStringLiteral("/srv/conf/songrack/chartplay.exe")},
                     QStringLiteral("/srv/conf/songrack/chartplay.exe"), PlayerSource::UserConfig,
                     QStringLiteral("/srv/conf/songrack/chartplay.exe")},
        LocationCase{"ConfigHomeUnderHome", "", "/home/u/cfg", "/home/u/", {}, Installed, PlayerSource::ProgramFolder,
                     QStringLiteral("~/cfg/songrack/chartplay.exe")},
        // A relative XDG_CONFIG_HOME is to be ignored.
        LocationCase{"RelativeConfigHomeIgnored", "", "cfg", "/home/u", {HomeLink}, HomeLink, PlayerSource::UserConfig,
                     QStringLiteral("~/.config/songrack/chartplay.exe")},
        LocationCase{"NoHomeNoConfig", "", "", "", {}, Installed, PlayerSource::ProgramFolder, QString()},
        // Someone else's home of the same prefix is not "~".
        LocationCase{"HomePrefixIsNotHome", "", "/home/user2/.config", "/home/user", {}, Installed,
                     PlayerSource::ProgramFolder, QStringLiteral("/home/user2/.config/songrack/chartplay.exe")}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return std::string(info.param.name); });

TEST(PlayerLocation, MissingPlayerHintSaysHowToNameAnother)
{
    // Each source gets its own advice: from the program folder, how to name another player; from
    // the variable, to unset it; from the config folder, that the link there is the user's own
    // player.
    struct Case {
        PlayerSource source;
        QString mustHold;
    } cases[] = {
        {PlayerSource::ProgramFolder, QStringLiteral("link one as ~/.config/songrack/chartplay.exe, or name it in SONGRACK_PLAYER")},
        {PlayerSource::Environment, QStringLiteral("unset SONGRACK_PLAYER")},
        {PlayerSource::UserConfig, QStringLiteral("~/.config/songrack/chartplay.exe is your own player")},
    };
    for (const Case& c : cases) {
        PlayerLocation location;
        location.source = c.source;
        // The display path is fixed here so that each hint can be searched for it.
        location.userConfigDisplay = QStringLiteral("~/.config/songrack/chartplay.exe");
        const QString hint = missingPlayerHint(location);
        EXPECT_TRUE(hint.contains(c.mustHold)) << hint.toStdString();
        EXPECT_FALSE(hint.endsWith(u'.')) << "callers put it into their own sentence";
    }
}

// The quit and the play go to the same player, also one in the config folder
// given as a dangling link: the failure then names the link.
TEST(PlayerLocation, CommandsUseTheUsersPlayer)
{
    QTemporaryDir config;
    ASSERT_TRUE(QDir().mkpath(config.filePath(QStringLiteral("songrack"))));
    // A dangling link: the file it points at is never made.
    const QString link = config.filePath(QStringLiteral("songrack/chartplay.exe"));
    ASSERT_TRUE(QFile::link(config.filePath(QStringLiteral("gone.exe")), link));
    // The variable is removed and XDG_CONFIG_HOME points at the temporary folder, so the lookup
    // sees only this link.
    ScopedEnv noVariable("SONGRACK_PLAYER", nullptr);
    ScopedEnv configHome("XDG_CONFIG_HOME", QFile::encodeName(config.path()).constData());

    // A link counts as present even when its target is gone, so the program is the link rather
    // than the installed copy.
    EXPECT_EQ(quitCommand(QStringLiteral("/usr/lib/songrack")).program, link);
    EXPECT_EQ(playCommand(QStringLiteral("/usr/lib/songrack"), QStringLiteral("-a+"), QStringLiteral("-w+"),
                          QStringLiteral("/x.bms"))
                  .program,
              link);
    {
        // Named in the variable, the player wins over the config link for this block.
        ScopedEnv variable("SONGRACK_PLAYER", "/opt/p/chartplay.exe");
        EXPECT_EQ(quitCommand(QStringLiteral("/usr/lib/songrack")).program, QStringLiteral("/opt/p/chartplay.exe"));
    }
    // An empty variable counts as not set, and with the link removed the copy in the program
    // folder is used.
    ScopedEnv emptyVariable("SONGRACK_PLAYER", "");
    ASSERT_TRUE(QFile::remove(link));
    EXPECT_EQ(playerProgram(QStringLiteral("/usr/lib/songrack")), QStringLiteral("/usr/lib/songrack/chartplay.exe"));
}

} // namespace
