/*
 * Checks the remapping of Windows chart paths in code page 932 song lists to Linux folders, using
 * "windows=linux" mapping texts. parsePathMapping reads or refuses each mapping. remapChartPath
 * maps one path to a status and new bytes. remapSongList applies that mapping to every record of a
 * whole list file and reports the count, the leftover tail bytes and the problems by record
 * number.
 */
#include "songlist/SongListRemap.h"

#include "songlist/Cp932.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace songrack;

namespace {

// Parses each text. A refused one fails the test and is left out of the result.
std::vector<PathMapping> mappings(const QStringList& texts)
{
    std::vector<PathMapping> result;
    for (const QString& text : texts) {
        QString error;
        const auto mapping = parsePathMapping(text, &error);
        EXPECT_TRUE(mapping.has_value()) << text.toStdString() << ": " << error.toStdString();
        if (mapping)
            result.push_back(*mapping);
    }
    return result;
}

// path and expected are raw CP932 bytes; expected is only checked when the status is Remapped.
struct PathCase {
    const char* name;
    QStringList mappings;
    QByteArray path; // code page 932
    RemapStatus status;
    QByteArray expected; // code page 932; Remapped only
};

class RemapChartPathCases : public ::testing::TestWithParam<PathCase> {};

TEST_P(RemapChartPathCases, MovesPathsUnderTheWindowsFolder)
{
    const PathCase& c = GetParam();
    const RemappedPath result = remapChartPath(c.path, mappings(c.mappings));
    EXPECT_EQ(result.status, c.status);
    if (c.status == RemapStatus::Remapped)
        EXPECT_EQ(result.path, c.expected) << decodeCp932(result.path.constData(), int(result.path.size())).toStdString();
}

const QString Bms = QStringLiteral("D:\\BMS=/home/u/BMS");

QByteArray sjis(const char* utf8) { return encodeCp932(QString::fromUtf8(utf8)); }

// The cases show the matching rules: case does not matter, and '\\' or '/' both work as
// separators. Only whole folder names match, so BMSX is not under BMS. The deepest matching folder
// wins in any order, and among equal folders the first wins. A result longer than the path field
// gives TooLong.
INSTANTIATE_TEST_SUITE_P(
    Cases, RemapChartPathCases,
    ::testing::Values(
        PathCase{"UnderTheFolder", {Bms}, "D:\\BMS\\song\\a.bms", RemapStatus::Remapped, "/home/u/BMS/song/a.bms"},
        PathCase{"AnyCase", {Bms}, "d:\\bms\\Song\\A.bms", RemapStatus::Remapped, "/home/u/BMS/Song/A.bms"},
        PathCase{"Slashes", {Bms}, "D:/BMS/song/a.bms", RemapStatus::Remapped, "/home/u/BMS/song/a.bms"},
        PathCase{"FolderGivenWithSlashes", {QStringLiteral("d:/bms/=/home/u/BMS/")}, "D:\\BMS\\a.bms",
                 RemapStatus::Remapped, "/home/u/BMS/a.bms"},
        PathCase{"TheFolderItself", {Bms}, "D:\\BMS", RemapStatus::Remapped, "/home/u/BMS"},
        PathCase{"LongerFolderName", {Bms}, "D:\\BMSX\\a.bms", RemapStatus::NotCovered, ""},
        PathCase{"OtherDrive", {Bms}, "E:\\BMS\\a.bms", RemapStatus::NotCovered, ""},
        PathCase{"AlreadyLinux", {Bms}, "/home/u/BMS/a.bms", RemapStatus::NotCovered, ""},
        PathCase{"Empty", {Bms}, "", RemapStatus::NotCovered, ""},
        // 0x5C as the second byte of a double-byte character is no separator.
        PathCase{"TrailByteBackslash", {Bms}, sjis("D:\\BMS\\ソ\\表示.bms"), RemapStatus::Remapped,
                 sjis("/home/u/BMS/ソ/表示.bms")},
        PathCase{"JapaneseFolder", {QStringLiteral("D:\\ソフト\\譜面=/srv/譜面")}, sjis("d:\\ソフト\\譜面\\曲\\表.bms"),
                 RemapStatus::Remapped, sjis("/srv/譜面/曲/表.bms")},
        PathCase{"JapaneseFolderWholeNamesOnly", {QStringLiteral("D:\\ソ=/srv")}, sjis("D:\\ソフト\\a.bms"),
                 RemapStatus::NotCovered, ""},
        PathCase{"DeepestWins", {Bms, QStringLiteral("D:\\BMS\\Other=/mnt/other")}, "D:\\BMS\\other\\x.bms",
                 RemapStatus::Remapped, "/mnt/other/x.bms"},
        PathCase{"DeepestWinsWhateverTheOrder", {QStringLiteral("D:\\BMS\\Other=/mnt/other"), Bms},
                 "D:\\BMS\\Other\\x.bms", RemapStatus::Remapped, "/mnt/other/x.bms"},
        PathCase{"FirstOfEqualOnes", {Bms, QStringLiteral("d:/bms=/elsewhere")}, "D:\\BMS\\x.bms",
                 RemapStatus::Remapped, "/home/u/BMS/x.bms"},
        PathCase{"WholeDrive", {QStringLiteral("D:\\=/mnt/d")}, "D:\\BMS\\x.bms", RemapStatus::Remapped,
                 "/mnt/d/BMS/x.bms"},
        PathCase{"ToTheRoot", {QStringLiteral("D:\\=/")}, "D:\\x.bms", RemapStatus::Remapped, "/x.bms"},
        PathCase{"TooLong", {QStringLiteral("D:\\=/") + QString(90, u'l')}, "D:\\BMS\\xx.bms", RemapStatus::TooLong,
                 ""}),
    [](const ::testing::TestParamInfo<PathCase>& info) { return std::string(info.param.name); });

// The Windows part ends at the "=" that is followed by "/". That is why "D:\\a=b=/x=y/" gives
// "D:\\a=b" and "/x=y" once the trailing slash is dropped. The refused cases are a relative Linux
// folder, an empty Windows part, "\\/" as the Windows folder, and a Linux folder containing an
// emoji.
TEST(SongListRemap, MappingsAreReadOrRefusedWithAReason)
{
    struct Case {
        QString text;
        QString windows; // empty: refused
        QString linuxFolder;
    } cases[] = {
        {QStringLiteral("D:\\BMS=/home/u/BMS"), QStringLiteral("D:\\BMS"), QStringLiteral("/home/u/BMS")},
        {QStringLiteral("D:\\a=b=/x=y/"), QStringLiteral("D:\\a=b"), QStringLiteral("/x=y")},
        {QStringLiteral("D:\\BMS=home/u"), QString(), QString()},
        {QStringLiteral("=/home/u"), QString(), QString()},
        {QStringLiteral("\\/=/home/u"), QString(), QString()},
        {QStringLiteral("D:\\BMS=/home/u/🎵"), QString(), QString()},
    };
    for (const Case& c : cases) {
        QString error;
        const auto mapping = parsePathMapping(c.text, &error);
        if (c.windows.isEmpty()) {
            EXPECT_FALSE(mapping.has_value()) << c.text.toStdString();
            EXPECT_FALSE(error.isEmpty()) << c.text.toStdString();
        } else {
            ASSERT_TRUE(mapping.has_value()) << c.text.toStdString() << ": " << error.toStdString();
            EXPECT_EQ(mapping->windowsFolder, c.windows);
            EXPECT_EQ(mapping->linuxFolder, c.linuxFolder);
        }
    }
}

// Builds a record from head bytes up to PathOffset. Positions past head are filled with nonzero
// bytes (0xA0 + i % 50) so any change before the path field shows. pathField must hold at least
// PathWidth bytes.
RecordBytes record(const QByteArray& head, const QByteArray& pathField)
{
    RecordBytes bytes{};
    for (int i = 0; i < recordlayout::PathOffset; ++i)
        bytes[i] = static_cast<char>(i < head.size() ? head[i] : 0xA0 + i % 50);
    std::memcpy(bytes.data() + recordlayout::PathOffset, pathField.constData(), recordlayout::PathWidth);
    return bytes;
}

// Pads a path out to PathWidth with the given filler. The path must not be longer than the field.
QByteArray filled(const QByteArray& path, char filling)
{
    QByteArray field = path;
    field.append(recordlayout::PathWidth - field.size(), filling);
    return field;
}

TEST(SongListRemap, OnlyChartPathsChangeAndProblemsAreNamed)
{
    const RecordBytes spaced = record("title one", filled("D:\\BMS\\a.bms", ' '));
    const RecordBytes nulFilled = record(sjis("曲"), filled(sjis("D:\\BMS\\表\\b.bms"), '\0'));
    const RecordBytes elsewhere = record("other", filled("E:\\x.bms", ' '));
    // The new path would be 15 bytes for "/home/user/BMS/", plus 84, plus 4 for ".bms", which is
    // 103 bytes; that is why the record stays as it is.
    const RecordBytes tooLong = record("long", filled("D:\\BMS\\" + QByteArray(84, 'n') + ".bms", ' '));
    QByteArray file;
    for (const RecordBytes& r : {spaced, nulFilled, elsewhere, tooLong})
        file.append(r.data(), r.size());
    // Bytes shorter than a record after the last full record are returned apart as trailingBytes.
    file.append("\x01\x02tail");

    const ListRemap list = remapSongList(file, mappings({QStringLiteral("D:\\BMS=/home/user/BMS")}));
    ASSERT_EQ(list.records.size(), 4u);
    EXPECT_EQ(list.remapped, 2);
    EXPECT_EQ(list.trailingBytes, QByteArray("\x01\x02tail"));
    const auto expect = [](const RecordBytes& got, const RecordBytes& was, const QByteArray& pathField) {
        // Everything before the path field must be unchanged. The path field keeps its original
        // filler, spaces or NULs.
        EXPECT_EQ(QByteArray(got.data(), recordlayout::PathOffset), QByteArray(was.data(), recordlayout::PathOffset));
        EXPECT_EQ(QByteArray(got.data() + recordlayout::PathOffset, recordlayout::PathWidth), pathField);
    };
    expect(list.records[0], spaced, filled("/home/user/BMS/a.bms", ' '));
    expect(list.records[1], nulFilled, filled(sjis("/home/user/BMS/表/b.bms"), '\0'));
    EXPECT_EQ(list.records[2], elsewhere);
    EXPECT_EQ(list.records[3], tooLong);

    ASSERT_EQ(list.problems.size(), 2u);
    // Problems are numbered from 1 in file order; the two records that were remapped give no
    // problem.
    EXPECT_EQ(list.problems[0].recordNumber, 3);
    EXPECT_EQ(list.problems[0].status, RemapStatus::NotCovered);
    EXPECT_EQ(list.problems[0].oldPath, QStringLiteral("E:\\x.bms"));
    EXPECT_EQ(list.problems[1].recordNumber, 4);
    EXPECT_EQ(list.problems[1].status, RemapStatus::TooLong);
    EXPECT_EQ(list.problems[1].newBytes, 103);
}

} // namespace
