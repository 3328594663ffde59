/*
 * Tests the writer side of the song list: records added to a SongListWriter, encoded to fixed-size
 * byte records, written to disk and read back through SongListFile. Text fields are held to their
 * byte widths in Shift-JIS, cut only between whole characters and filled with spaces. The chart
 * path is refused rather than cut when it is too long or has no Shift-JIS form. The writer holds
 * at most 999 records, refuses to write an empty list, and replaces an existing file only when
 * told to.
 */
#include "songlist/Cp932.h"
#include "songlist/SongListFile.h"
#include "songlist/SongListWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace songrack;

namespace {

QString repeated(const QString& piece, int times)
{
    QString s;
    for (int i = 0; i < times; ++i)
        s += piece;
    return s;
}

// The sample has leading spaces in the title, a half-width kana genre, and distinct non-zero
// numbers. That way, swapped or misplaced byte offsets show up.
SongRecord sampleRecord()
{
    SongRecord r;
    r.title = QStringLiteral("  春の終わりに");
    r.genre = QStringLiteral("ﾃｸﾉ");
    r.artist = QStringLiteral("山田 花子");
    r.level = 12;
    r.rank = 3;
    r.bpm = 145.5f;
    r.player = 1;
    r.midiFlag = 2;
    r.bmpFlag = 1;
    r.chartPath = QStringLiteral("/home/user/charts/night drive.bms");
    return r;
}

// Uses EXPECT rather than ASSERT, so a failed open returns empty bytes and the calling test
// carries on.
QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

TEST(SongListWriter, RecordSurvivesWriteAndRead)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.spq"));
    SongListWriter writer;
    const SongRecord original = sampleRecord();
    SongRecord second = original;
    second.title = QStringLiteral("Second");
    second.rank = 0;
    second.bpm = 150.0f;
    ASSERT_EQ(writer.add(original), QString());
    ASSERT_EQ(writer.add(second), QString());
    // The second argument allows overwriting. With false, the write succeeds here only because no
    // file exists yet.
    ASSERT_EQ(writer.write(path, false), QString());
    // The file has no header: two records take exactly two record sizes.
    EXPECT_EQ(QFileInfo(path).size(), 2 * recordlayout::Size);

    SongListFile file;
    ASSERT_EQ(file.open(path), QString());
    SongRecord read;
    // Records are numbered from 1. Asking for 3 of 2 fails.
    ASSERT_TRUE(file.read(1, &read));
    // Text comes back filled with spaces to the field's width.
    EXPECT_EQ(read.title, original.title + QString(50 - 2 - 2 * 6, u' '));
    EXPECT_EQ(trimSpaces(read.title), QStringLiteral("春の終わりに"));
    EXPECT_EQ(trimSpaces(read.genre), original.genre);
    EXPECT_EQ(trimSpaces(read.artist), original.artist);
    EXPECT_EQ(read.level, 12);
    EXPECT_EQ(read.rank, 3);
    EXPECT_EQ(read.bpm, 145.5f);
    EXPECT_EQ(read.player, 1);
    EXPECT_EQ(read.midiFlag, 2);
    EXPECT_EQ(read.bmpFlag, 1);
    // The 34-byte ASCII path comes back padded to its 100-byte field.
    EXPECT_EQ(read.chartPath, original.chartPath + QString(100 - original.chartPath.size(), u' '));
    ASSERT_TRUE(file.read(2, &read));
    EXPECT_EQ(trimSpaces(read.title), QStringLiteral("Second"));
    EXPECT_EQ(read.bpm, 150.0f);
    EXPECT_FALSE(file.read(3, &read));
}

TEST(SongListWriter, LayoutBytesAreExact)
{
    SongRecord r = sampleRecord();
    r.bpm = 150.0f;
    RecordBytes bytes{};
    // encode works on its own, without a writer or a file.
    ASSERT_EQ(SongListWriter::encode(EncodedFields::fromRecord(r), &bytes), QString());
    // 150.0f little-endian is 00 00 16 43.
    EXPECT_EQ(QByteArray(bytes.data() + 112, 4), QByteArray("\x00\x00\x16\x43", 4));
    // Level and rank are single bytes at 110 and 111, just before the four BPM bytes.
    EXPECT_EQ(static_cast<unsigned char>(bytes[110]), 12);
    EXPECT_EQ(static_cast<unsigned char>(bytes[111]), 3);
    EXPECT_EQ(static_cast<unsigned char>(bytes[116]), 1);
    EXPECT_EQ(static_cast<unsigned char>(bytes[117]), 2); // MIDI before BMP
    EXPECT_EQ(static_cast<unsigned char>(bytes[118]), 1);
    // The chart path begins at byte 119 with no padding ahead of it.
    EXPECT_EQ(QByteArray(bytes.data() + 119, 18), QByteArray("/home/user/charts/"));
    // Byte 218 is the last of the path's 100 bytes (119 + 99). The path is shorter than that, so
    // the byte is a space.
    EXPECT_EQ(bytes[218], ' ');
    // The genre is half-width katakana: one byte each in Shift-JIS.
    EXPECT_EQ(QByteArray(bytes.data() + 50, 4), QByteArray("\xC3\xB8\xC9 ", 4));
}

TEST(SongListWriter, TitleIsCutAtACharacterBoundary)
{
    struct Case {
        const char* name;
        QString title;
        QString expectedTrimmed;
    };
    // Twenty-five kanji at two bytes each fill the 50-byte title exactly.
    const QString k25 = repeated(QStringLiteral("漢"), 25);
    const Case cases[] = {
        {"25 double-byte characters fill the field", k25, k25},
        {"a 26th double-byte character is cut", k25 + QStringLiteral("字"), k25},
        {"one single byte then 25 double-byte: the last one would be half", QStringLiteral("A") + k25,
         QStringLiteral("A") + repeated(QStringLiteral("漢"), 24)},
        {"49 single bytes then a double-byte character", repeated(QStringLiteral("a"), 49) + QStringLiteral("字"),
         repeated(QStringLiteral("a"), 49)},
        {"half-width katakana are single bytes", repeated(QStringLiteral("ｱ"), 52), repeated(QStringLiteral("ｱ"), 50)},
        {"mixed kana, kanji and ASCII", repeated(QStringLiteral("曲x"), 20), QString(repeated(QStringLiteral("曲x"), 16) + QStringLiteral("曲"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SongRecord r = sampleRecord();
        r.title = c.title;
        RecordBytes bytes{};
        ASSERT_EQ(SongListWriter::encode(EncodedFields::fromRecord(r), &bytes), QString());
        const SongRecord back = SongRecord::decode(bytes);
        EXPECT_EQ(trimSpaces(back.title), c.expectedTrimmed);
        // No lone lead byte anywhere: what was written decodes to whole characters.
        const QByteArray field(bytes.data(), 50);
        // Re-encoding the decoded title must give back the field's 50 bytes unchanged.
        EXPECT_EQ(encodeCp932(back.title), field);
    }
}

TEST(SongListWriter, FitFieldFillsWithSpaces)
{
    struct Case {
        QByteArray in;
        int width;
        QByteArray out;
    };
    const Case cases[] = {
        {"", 4, "    "},
        {"ab", 4, "ab  "},
        {"abcdef", 4, "abcd"},
        {"a\x88\x9F", 2, "a "},          // a lead byte never ends a field
        {"\x88\x9F\x88\x9F", 3, "\x88\x9F "},
        {"\x88", 2, "  "},               // a lone lead byte at the end is dropped
        {"\xB1\xB2\xB3", 2, "\xB1\xB2"}, // half-width katakana
    };
    for (const Case& c : cases)
        EXPECT_EQ(SongListWriter::fitField(c.in, c.width), c.out) << c.in.toHex().constData();
}

TEST(SongListWriter, ChartPathIsNeverCut)
{
    SongRecord r = sampleRecord();
    r.chartPath = QStringLiteral("/") + repeated(QStringLiteral("p"), 99);
    SongListWriter writer;
    // The path is 1 + 99 = 100 bytes.
    EXPECT_EQ(writer.add(r), QString()); // exactly 100 bytes fits

    r.chartPath = QStringLiteral("/") + repeated(QStringLiteral("p"), 100);
    EXPECT_NE(writer.add(r), QString());
    // This path is 1 + 50 × 2 = 101 bytes: one over, and refused rather than cut.
    r.chartPath = QStringLiteral("/") + repeated(QStringLiteral("曲"), 50); // 101 bytes in Shift-JIS
    EXPECT_NE(writer.add(r), QString());
    r.chartPath = QStringLiteral("/charts/😀.bms"); // no Shift-JIS for it
    EXPECT_NE(writer.add(r), QString());
    // Refused records are not added: only the first one counts.
    EXPECT_EQ(writer.count(), 1);
}

TEST(SongListWriter, HoldsAtMost999Records)
{
    SongListWriter writer;
    const SongRecord r = sampleRecord();
    // The 1000th add fails, which shows MaxRecords is the 999 checked below.
    for (int i = 0; i < SongListWriter::MaxRecords; ++i)
        ASSERT_EQ(writer.add(r), QString());
    EXPECT_NE(writer.add(r), QString());
    EXPECT_EQ(writer.count(), 999);
}

TEST(SongListWriter, KeepsAnExistingFileUnlessTold)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("list.spq"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("precious");
    }
    SongListWriter writer;
    ASSERT_EQ(writer.add(sampleRecord()), QString());

    // The refusal leaves the old bytes untouched.
    EXPECT_NE(writer.write(path, false), QString());
    EXPECT_EQ(fileBytes(path), QByteArray("precious"));

    EXPECT_EQ(writer.write(path, true), QString());
    EXPECT_EQ(fileBytes(path).size(), recordlayout::Size);
    // Nothing is left behind by the temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("list.spq")});
}

TEST(SongListWriter, RefusesEmptyListsAndMissingFolders)
{
    QTemporaryDir dir;
    SongListWriter empty;
    // An empty list is refused before any file is made.
    EXPECT_NE(empty.write(dir.filePath(QStringLiteral("empty.spq")), false), QString());
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("empty.spq"))));

    SongListWriter writer;
    ASSERT_EQ(writer.add(sampleRecord()), QString());
    // A missing folder is not created, even when overwriting is allowed.
    EXPECT_NE(writer.write(dir.filePath(QStringLiteral("no/such/folder/list.spq")), true), QString());
}
