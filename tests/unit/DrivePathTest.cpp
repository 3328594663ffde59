/*
 * Checks how a chart path written with a Windows drive letter becomes a Unix path through a Wine
 * prefix's dosdevices links, and what comes back when no link exists. It also checks how the
 * prefix folder is chosen, and what playCommand passes to a Windows or a Linux player. The
 * DrivePath fixture builds a fresh prefix inside a temporary folder for each test.
 * unixPathOfDrivePath is called against that prefix, and its outcome, path and problem are checked
 * together. The player tests write a player file whose first bytes decide its kind. They name it
 * through SONGRACK_PLAYER and PATH, each set by a ScopedEnv for one scope.
 */
#include "platform/WineDrives.h"
#include "playback/PlayerCommand.h"

#include "support/ScopedEnv.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

// A Wine prefix laid out as winecfg leaves it: "c:" a relative link to
// drive_c, "d:" an absolute link to a data folder, "e:" a plain folder.
class DrivePath : public ::testing::Test {
protected:
    // Each test gets its own temporary root holding "prefix" and "data", so the expected paths can
    // be written relative to root_.
    void SetUp() override
    {
        ASSERT_TRUE(root_.isValid());
        prefix_ = root_.filePath(QStringLiteral("prefix"));
        data_ = root_.filePath(QStringLiteral("data"));
        const QString devices = prefix_ + QStringLiteral("/dosdevices");
        ASSERT_TRUE(QDir().mkpath(devices));
        ASSERT_TRUE(QDir().mkpath(prefix_ + QStringLiteral("/drive_c")));
        ASSERT_TRUE(QDir().mkpath(data_));
        ASSERT_TRUE(QDir().mkpath(devices + QStringLiteral("/e:")));
        // The relative target is resolved from dosdevices, and the expected C: path runs through
        // prefix/drive_c, so the link is followed. The plain e: folder has nothing to follow and
        // keeps "e:" in its path.
        ASSERT_TRUE(QFile::link(QStringLiteral("../drive_c"), devices + QStringLiteral("/c:")));
        ASSERT_TRUE(QFile::link(data_, devices + QStringLiteral("/d:")));
    }

    QTemporaryDir root_;
    QString prefix_;
    QString data_;
};

TEST_F(DrivePath, DriveLetterPathsBecomePathsUnderTheDrivesFolder)
{
    using Outcome = DrivePathMapping::Outcome;
    const struct {
        const char* path;
        Outcome outcome;
        // Only Mapped results are joined to root_ before comparing; every other outcome must
        // return the input unchanged.
        QString expected; // under the temporary folder; a path as it is otherwise
    } cases[] = {
        {"D:\\BMS\\x.bms", Outcome::Mapped, "data/BMS/x.bms"},
        {"d:\\BMS\\x.bms", Outcome::Mapped, "data/BMS/x.bms"},
        {"D:/BMS/x.bms", Outcome::Mapped, "data/BMS/x.bms"},
        {"d:/BMS\\Sub//x y#1.bms", Outcome::Mapped, "data/BMS/Sub/x y#1.bms"},
        {"C:\\charts\\a.bms", Outcome::Mapped, "prefix/drive_c/charts/a.bms"},
        {"e:\\a.bms", Outcome::Mapped, "prefix/dosdevices/e:/a.bms"},
        {"/home/u/BMS/x.bms", Outcome::NotDrivePath, "/home/u/BMS/x.bms"},
        {"D:x.bms", Outcome::NotDrivePath, "D:x.bms"},
        {"\\\\server\\share\\x.bms", Outcome::NotDrivePath, "\\\\server\\share\\x.bms"},
        {"1:\\x.bms", Outcome::NotDrivePath, "1:\\x.bms"},
    };
    for (const auto& c : cases) {
        // Both letter cases reach the lowercase "d:" link. Mixed and doubled separators collapse,
        // so "d:/BMS\\Sub//x y#1.bms" gives data/BMS/Sub/x y#1.bms. "D:x.bms", a UNC path and "1:"
        // are not drive paths.
        const DrivePathMapping m = unixPathOfDrivePath(QString::fromUtf8(c.path), prefix_);
        EXPECT_EQ(m.outcome, c.outcome) << c.path;
        EXPECT_EQ(m.path, c.outcome == Outcome::Mapped ? root_.filePath(c.expected) : c.expected) << c.path;
        EXPECT_TRUE(m.problem.isEmpty()) << c.path;
    }
}

TEST_F(DrivePath, AnUnmappedDriveIsNamedWithHowToMapIt)
{
    // Either spelling of the letter yields a message naming "drive Z:" in upper case and the
    // lowercase link path under dosdevices that would map it.
    for (const char* path : {"Z:\\BMS\\x.bms", "z:/BMS/x.bms"}) {
        const DrivePathMapping m = unixPathOfDrivePath(QString::fromUtf8(path), prefix_);
        EXPECT_EQ(m.outcome, DrivePathMapping::Outcome::Unmapped) << path;
        EXPECT_TRUE(m.path.isEmpty());
        EXPECT_TRUE(m.problem.contains(QStringLiteral("drive Z:"))) << m.problem.toStdString();
        EXPECT_TRUE(m.problem.contains(QStringLiteral("winecfg's Drives tab"))) << m.problem.toStdString();
        EXPECT_TRUE(m.problem.contains(prefix_ + QStringLiteral("/dosdevices/z:"))) << m.problem.toStdString();
    }
    // A prefix that was never made maps nothing.
    EXPECT_EQ(unixPathOfDrivePath(QStringLiteral("C:\\a.bms"), root_.filePath("none")).outcome,
              DrivePathMapping::Outcome::Unmapped);
}

TEST(WinePrefix, TheVariableWinsOverTheHomeFolder)
{
    // An empty variable falls back to the home folder plus "/.wine"; a set one is used with its
    // trailing slash dropped.
    EXPECT_EQ(winePrefixFolder(QString(), QStringLiteral("/home/u")), QStringLiteral("/home/u/.wine"));
    EXPECT_EQ(winePrefixFolder(QStringLiteral("/games/pfx/"), QStringLiteral("/home/u")), QStringLiteral("/games/pfx"));
}

TEST_F(DrivePath, TheChartGoesToAWindowsPlayerAsItIsAndToALinuxPlayerMapped)
{
    // A minimal Windows image: "MZ", then the byte at 0x3C pointing to offset 0x80, where the
    // signature and machine bytes are copied.
    QByteArray pe(0x200, '\0');
    pe[0] = 'M';
    pe[1] = 'Z';
    pe[0x3C] = char(0x80);
    std::memcpy(pe.data() + 0x80, "PE\0\0\x4c\x01", 6); // i386
    // The Windows player gets the chart unchanged, even on the unmapped Z:. The Linux player gets
    // it mapped, with trailing spaces gone. An unmapped drive reaches the Linux player unchanged
    // but with a problem set. A Unix path passes untouched.
    const struct {
        const char* player;
        QByteArray bytes;
        QString chart;
        QString argument; // under the temporary folder when mapped
        bool problem;
    } cases[] = {
        {"winplay.exe", pe, "D:\\BMS\\x.bms", "D:\\BMS\\x.bms", false},
        {"winplay.exe", pe, "Z:\\BMS\\x.bms", "Z:\\BMS\\x.bms", false},
        {"linplay", "#!/bin/sh\n", "d:\\BMS\\x.bms      ", "data/BMS/x.bms", false},
        {"linplay", "#!/bin/sh\n", "Z:\\BMS\\x.bms", "Z:\\BMS\\x.bms", true},
        {"linplay", "#!/bin/sh\n", "/srv/x.bms", "/srv/x.bms", false},
    };
    for (const auto& c : cases) {
        const QString player = root_.filePath(c.player);
        QFile file(player);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // The player is named by its full path here, so its kind comes from the bytes just
        // written.
        const ScopedEnv env("SONGRACK_PLAYER", QFile::encodeName(player).constData());
        const PlayerCommand play = playCommand(QStringLiteral("/opt/songrack"), "-a+", "-w+", c.chart, prefix_);
        // Only the case whose expected argument starts with "data/" is mapped, and so compared
        // under root_.
        const bool mapped = c.argument.startsWith(QStringLiteral("data/"));
        EXPECT_EQ(play.arguments.last(), mapped ? root_.filePath(c.argument) : c.argument) << c.player << c.chart.toStdString();
        EXPECT_EQ(!play.problem.isEmpty(), c.problem) << c.player << c.chart.toStdString();
    }

    // Named by its bare name, the player is the one PATH holds, as for the
    // launcher: a Windows player there gets the chart as it is.
    ASSERT_TRUE(QFile::setPermissions(root_.filePath("winplay.exe"), QFile::ReadOwner | QFile::ExeOwner));
    // PATH holds only the temporary folder, so the bare name can resolve only to the file written
    // above, which was just made executable.
    const ScopedEnv path("PATH", QFile::encodeName(root_.path()).constData());
    const ScopedEnv env("SONGRACK_PLAYER", "winplay.exe");
    const PlayerCommand play = playCommand(QStringLiteral("/opt/songrack"), "-a+", "-w+", "D:\\BMS\\x.bms", prefix_);
    // The program stays the bare name as given; only the argument shows that the Windows kind was
    // found.
    EXPECT_EQ(play.program, QStringLiteral("winplay.exe"));
    EXPECT_EQ(play.arguments.last(), QStringLiteral("D:\\BMS\\x.bms"));
    EXPECT_TRUE(play.problem.isEmpty());
}

} // namespace
