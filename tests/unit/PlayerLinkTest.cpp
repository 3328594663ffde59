#include "playback/PlayerLink.h"

#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace songrack;

namespace {

struct LinkCase {
    const char* name;
    // Puts something at the link's place (in folder "cfg" of the test folder) first.
    std::function<void(const QString& link)> before;
};

void PrintTo(const LinkCase& c, std::ostream* out) { *out << c.name; }

class PlayerLinkCases : public ::testing::TestWithParam<LinkCase> {};

// Whatever the user's place held, it ends as one link to the chosen player,
// and no temporary entry is left beside it.
TEST_P(PlayerLinkCases, TheLinkPointsAtTheChosenPlayerAndNothingElseIsLeft)
{
    QTemporaryDir dir;
    const QString player = dir.filePath("games/my player/chartplay.exe");
    ASSERT_TRUE(QDir().mkpath(QFileInfo(player).path()));
    const QString link = dir.filePath("cfg/songrack/chartplay.exe");
    GetParam().before(link);

    EXPECT_EQ(linkPlayer(player, link), QString());
    EXPECT_EQ(QFile::symLinkTarget(link), player);
    EXPECT_EQ(QDir(QFileInfo(link).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList { "chartplay.exe" });
}

void makeFolderOf(const QString& link) { ASSERT_TRUE(QDir().mkpath(QFileInfo(link).path())); }

INSTANTIATE_TEST_SUITE_P(
    Before, PlayerLinkCases,
    ::testing::Values(LinkCase { "NoConfigFolderYet", [](const QString&) {} },
                      LinkCase { "EmptyFolder", [](const QString& l) { makeFolderOf(l); } },
                      LinkCase { "LinkToAnotherPlayer",
                                 [](const QString& l) {
                                     makeFolderOf(l);
                                     ASSERT_EQ(::symlink("/opt/old/chartplay.exe", QFile::encodeName(l)), 0);
                                 } }),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return std::string(info.param.name); });

TEST(PlayerLink, ARelativeChoiceIsLinkedByItsAbsolutePath)
{
    QTemporaryDir dir;
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    const QString failure = linkPlayer(QStringLiteral("player.exe"), QStringLiteral("cfg/chartplay.exe"));
    QDir::setCurrent(before);
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(QFile::symLinkTarget(dir.filePath("cfg/chartplay.exe")), dir.filePath("player.exe"));
}

// A file dialog shows the link among the files, under any spelling of its
// folder (a config folder that is itself a dotfile manager's link): choosing
// it again keeps the player it leads to rather than making a link that leads
// to itself.
TEST(PlayerLink, ChoosingTheLinkItselfKeepsItsPlayer)
{
    QTemporaryDir dir;
    const QString player = dir.filePath("chartplay.exe");
    QFile(player).open(QIODevice::WriteOnly);
    const QString link = dir.filePath("cfg/chartplay.exe");
    ASSERT_EQ(linkPlayer(player, link), QString());
    ASSERT_TRUE(QFile::link(dir.filePath("cfg"), dir.filePath("dotfiles")));
    for (const QString& chosen : { link, dir.filePath("dotfiles/chartplay.exe") }) {
        SCOPED_TRACE(chosen.toStdString());
        EXPECT_EQ(linkPlayer(chosen, link), QString());
        EXPECT_EQ(QFile::symLinkTarget(link), QFileInfo(player).canonicalFilePath());
        EXPECT_TRUE(QFileInfo(link).exists()) << "the link still leads to a file";
    }
}

// A folder in the link's place is not the user's player to replace: the
// reason is given and the folder and its neighbours stay as they were.
TEST(PlayerLink, AFolderInTheWayIsReportedAndNothingIsLeftBehind)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("cfg/chartplay.exe");
    ASSERT_TRUE(QDir().mkpath(link));
    EXPECT_EQ(linkPlayer(dir.filePath("p.exe"), link), QStringLiteral("Is a directory"));
    EXPECT_TRUE(QFileInfo(link).isDir());
    EXPECT_EQ(QDir(dir.filePath("cfg")).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList { "chartplay.exe" });
}

// A file of its own in the link's place may be the user's only copy of
// their player: it is reported and kept, whatever is chosen, itself included.
TEST(PlayerLink, AFileInTheLinksPlaceIsKept)
{
    QTemporaryDir dir;
    const QString link = dir.filePath("cfg/chartplay.exe");
    ASSERT_TRUE(QDir().mkpath(dir.filePath("cfg")));
    QFile file(link);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write("MZ player"), 9);
    file.close();
    for (const QString& chosen : { dir.filePath("other.exe"), link }) {
        SCOPED_TRACE(chosen.toStdString());
        EXPECT_TRUE(linkPlayer(chosen, link).contains(link));
        EXPECT_TRUE(QFile::symLinkTarget(link).isEmpty()) << "still the user's own file";
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), QByteArray("MZ player"));
        file.close();
    }
}

TEST(PlayerLink, AConfigFolderThatCannotBeMadeIsNamed)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("cfg"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
    blocker.close();
    EXPECT_EQ(linkPlayer(dir.filePath("p.exe"), dir.filePath("cfg/songrack/chartplay.exe")),
              QStringLiteral("the folder %1 cannot be made").arg(dir.filePath("cfg/songrack")));
}

} // namespace
