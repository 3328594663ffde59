/*
 * Tests SongListFile, the reader of fixed-size song records, against list files and byte arrays
 * built by ListFixture, along with the free helpers resolveChartPath, decodeCp932, encodeCp932 and
 * trimSpaces. A parameterised suite sweeps record counts with stray trailing bytes. It checks that
 * only whole records count, that readTitles ends in the same state as reading one record at a
 * time, and that openBytes behaves like open on the same bytes, through a move and a close. Single
 * tests cover field decoding, the reasons open gives for failing, chart paths relative to the
 * list's folder, and a record cut short. The Cp932 and TrimSpaces cases pin down decoding of the
 * code page, including NUL filling and broken lead bytes, and which spaces are trimmed.
 */
#include "songlist/Cp932.h"
#include "songlist/SongListFile.h"
#include "support/ListFixture.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace songrack;

namespace {

// A fixture of `records` whole records followed by `strayBytes` extra bytes; expectedSongs is how
// many songs the reader must report for it.
struct SizeCase {
    int records;
    int strayBytes;
    int expectedSongs;
};

// gtest finds this overload by argument-dependent lookup, since it shares SizeCase's namespace,
// and uses it to name each parameter in test output instead of dumping raw bytes.
void PrintTo(const SizeCase& c, std::ostream* out)
{
    *out << c.records << " records + " << c.strayBytes << " bytes";
}

class SongListFileSizes : public ::testing::TestWithParam<SizeCase> {};

// Songs are whole records only: a trailing piece of k bytes is no song, and
// the read that finds it sets end of file.
TEST_P(SongListFileSizes, CountsWholeRecordsAndEndsAtTheFirstShortRead)
{
    const SizeCase c = GetParam();
    QTemporaryDir dir;
    const QString path = ListFixture::numbered(c.records).appendStray(c.strayBytes).writeTo(dir.filePath("l.spq"));

    SongListFile file;
    // open returns an empty string on success and a reason otherwise.
    ASSERT_EQ(file.open(path), QString());
    EXPECT_EQ(file.wholeRecordCount(), c.expectedSongs);
    int read = 0;
    SongRecord record;
    // Records are numbered from 1, and read returns false at the first number with no whole record
    // behind it. With 3 records and 1 stray byte, read(4) stops the loop after 3.
    while (file.read(read + 1, &record))
        ++read;
    EXPECT_EQ(read, c.expectedSongs);
    EXPECT_TRUE(file.atEnd());
}

// 218 stray bytes is one short of a 219-byte record, so it adds no song. 999 and 1000 records sit
// on either side of the 999 limit used by readTitles below.
INSTANTIATE_TEST_SUITE_P(Sizes, SongListFileSizes,
                         ::testing::Values(SizeCase { 0, 0, 0 }, SizeCase { 0, 218, 0 }, SizeCase { 1, 0, 1 },
                                           SizeCase { 3, 0, 3 }, SizeCase { 3, 1, 3 }, SizeCase { 3, 218, 3 },
                                           SizeCase { 4, 5, 4 }, SizeCase { 999, 0, 999 },
                                           SizeCase { 1000, 0, 1000 }));

// The start-up read takes the titles of at most `limit` whole records in one
// go and ends in the state that reading them one by one would leave.
TEST_P(SongListFileSizes, TitlesInOneReadAgreeWithTheRecordByRecordRead)
{
    const SizeCase c = GetParam();
    QTemporaryDir dir;
    const QString path = ListFixture::numbered(c.records).appendStray(c.strayBytes).writeTo(dir.filePath("l.spq"));

    // A limit of 3 cuts short every list longer than three records; 999 takes every list here but
    // the 1000-record one.
    for (const int limit : { 3, 999 }) {
        SongListFile file;
        ASSERT_EQ(file.open(path), QString());
        bool more = true;
        const QStringList titles = file.readTitles(limit, &more);
        // For example, 1000 records with limit 3 expect 3 titles, and 0 records expect none.
        const int expected = std::min(c.expectedSongs, limit);
        ASSERT_EQ(titles.size(), expected) << "limit " << limit;
        for (int i = 0; i < expected; ++i) {
            SongRecord record;
            file.peek(i + 1, &record);
            EXPECT_EQ(titles[i], record.title);
        }
        // `more` says whether songs remain past the limit: 1000 records with limit 999 gives true,
        // and 999 records with limit 999 gives false.
        EXPECT_EQ(more, c.expectedSongs > limit) << "limit " << limit;
        EXPECT_EQ(file.atEnd(), !more);
    }
}

// Everything a reader can ask, in the order the program asks it.
struct ReadTrace {
    bool open = false;
    qint64 wholeRecords = 0;
    QStringList titles;
    bool more = false;
    QStringList records; // every field of each read, with what the read returned and the end state
};

// Makes the calls in one fixed order so that two readers can be compared value by value. For each
// number from 0 to records + 1, it records peek's result, read's result, every field of r and the
// end flag.
ReadTrace traceOf(SongListFile& list, int records)
{
    ReadTrace t;
    t.open = list.isOpen();
    t.wholeRecords = list.wholeRecordCount();
    t.titles = list.readTitles(3, &t.more);
    // r is reused across reads, so whatever a failing read leaves in it is recorded too and must
    // agree between the two readers.
    SongRecord r;
    // One past the end and number 0 too: both read as empty records.
    for (int n = 0; n <= records + 1; ++n) {
        const bool peeked = list.peek(n, nullptr);
        const bool whole = list.read(n, &r);
        t.records << QStringLiteral("%1 %2 %3 %4|%5|%6|%7 %8 %9 %10 %11 %12|%13")
                         .arg(n).arg(peeked).arg(whole).arg(r.title, r.genre, r.artist)
                         .arg(r.level).arg(r.rank).arg(double(r.bpm)).arg(r.player).arg(r.midiFlag).arg(r.bmpFlag)
                         .arg(r.chartPath)
                  + (list.atEnd() ? QStringLiteral(" end") : QString());
    }
    return t;
}

// A list made from a folder lives only in memory: whatever reads it (start-up,
// details, play, shuffle, the title bar) must find what the same bytes give
// when read from a file.
TEST_P(SongListFileSizes, BytesInMemoryReadExactlyAsTheWrittenFile)
{
    const SizeCase c = GetParam();
    ListFixture list = ListFixture::numbered(c.records).appendStray(c.strayBytes);
    // Record 1 gets every field set, with padded and non-ASCII text, so the comparison covers full
    // decoding and not only the fixture's numbered titles.
    if (c.records > 1)
        list.record(1) = FixtureRecord().title("  曲名  ").genre("ｼﾞｬﾝﾙ").artist("作曲者").level(12).rank(3)
                             .bpm(155.5f).player(2).midi(2).bmp(1).chartPath("/home/p/charts/a b.bms");
    QTemporaryDir dir;
    const QString path = list.writeTo(dir.filePath("l.spq"));

    SongListFile fromFile;
    ASSERT_EQ(fromFile.open(path), QString());
    SongListFile fromMemory;
    fromMemory.openBytes(list.bytes());
    // Tracing at most 5 records, plus number 0 and one past the end, keeps the 1000-record case
    // short.
    const int upTo = std::min(c.records, 5);
    const ReadTrace expected = traceOf(fromFile, upTo);
    const ReadTrace got = traceOf(fromMemory, upTo);
    EXPECT_TRUE(got.open);
    EXPECT_EQ(got.wholeRecords, expected.wholeRecords);
    EXPECT_EQ(got.titles, expected.titles);
    EXPECT_EQ(got.more, expected.more);
    EXPECT_EQ(got.records, expected.records);

    // A moved-to reader keeps the bytes; a closed one reads nothing.
    SongListFile moved = std::move(fromMemory);
    EXPECT_EQ(traceOf(moved, upTo).records, expected.records);
    moved.close();
    EXPECT_FALSE(moved.isOpen());
    // A closed reader reports 0 whole records, whatever it held before.
    EXPECT_EQ(moved.wholeRecordCount(), 0);
    EXPECT_FALSE(moved.peek(1, nullptr));
}

TEST(SongListFile, ReadsRecordNumberNAtItsOffsetAndDecodesEveryField)
{
    QTemporaryDir dir;
    ListFixture list;
    list.add(FixtureRecord::song("first", "/c/1.bms"));
    list.add(FixtureRecord()
                 .title("  曲名　テスト  ")
                 .genre("ｼﾞｬﾝﾙ")
                 .artist("作曲者")
                 .level(12)
                 .rank(3)
                 .bpmBits(0x43160000) // bytes 00 00 16 43: 150
                 .player(1)
                 .midi(2)
                 .bmp(1)
                 .chartPath("/home/p/charts/a b.bms"));
    const QString path = list.writeTo(dir.filePath("l.sdt"));

    SongListFile file;
    ASSERT_EQ(file.open(path), QString());
    SongRecord r;
    ASSERT_TRUE(file.read(2, &r));
    // The six characters between the padding take two bytes each, so 12 of the title's 50 bytes
    // hold them. That leaves 38 single-byte spaces, and 38 + 6 = 44 characters.
    EXPECT_EQ(trimSpaces(r.title), QStringLiteral("曲名　テスト"));
    EXPECT_TRUE(r.title.startsWith(QLatin1String("  "))) << "text fields come untrimmed";
    EXPECT_EQ(r.title.size(), 44) << "fifty bytes, six characters of them taking two bytes each";
    EXPECT_EQ(trimSpaces(r.genre), QStringLiteral("ｼﾞｬﾝﾙ"));
    EXPECT_EQ(trimSpaces(r.artist), QStringLiteral("作曲者"));
    EXPECT_EQ(r.level, 12);
    EXPECT_EQ(r.rank, 3);
    EXPECT_FLOAT_EQ(r.bpm, 150.0f);
    EXPECT_EQ(r.player, 1);
    EXPECT_EQ(r.midiFlag, 2);
    EXPECT_EQ(r.bmpFlag, 1);
    EXPECT_EQ(r.chartPath.size(), 100) << "the chart path keeps its filling spaces";
    EXPECT_TRUE(r.chartPath.startsWith(QLatin1String("/home/p/charts/a b.bms  ")));

    // Reading record 1 after record 2 shows that reads go by number and need not move forward.
    ASSERT_TRUE(file.read(1, &r));
    EXPECT_EQ(trimSpaces(r.title), QStringLiteral("first"));
}

TEST(SongListFile, OpenFailuresSayWhy)
{
    QTemporaryDir dir;
    SongListFile file;
    EXPECT_EQ(file.open(dir.filePath("missing.spq")), QStringLiteral("No such file or directory"));
    // The same reader is reused after a failed open, and each failure reports its own reason.
    EXPECT_EQ(file.open(dir.path()), QStringLiteral("Is a directory"));
    // A named pipe is refused at once, not waited on until something writes.
    const QString pipe = dir.filePath("pipe.spq");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    EXPECT_EQ(file.open(pipe), QStringLiteral("Not a regular file"));
    // After only failed opens, the reader is not open.
    EXPECT_FALSE(file.isOpen());
}

// The file a record names: a relative path from the list's own folder, any
// other path as it stands, never with the field's filling.
TEST(ChartPath, ARelativePathIsReadAgainstTheFolderOfItsList)
{
    // Trailing filling spaces are dropped but a leading space is kept. Paths starting with '/', a
    // drive letter or a backslash stand as given. An empty folder leaves the stored path
    // unchanged, and a path of only spaces names nothing.
    const struct {
        const char* stored;
        const char* listFolder;
        const char* names;
    } cases[] = {
        { "charts/a b.bms   ", "/home/u/lists", "/home/u/lists/charts/a b.bms" },
        { "曲/譜面.bms", "/home/u/BMS/長い名前", "/home/u/BMS/長い名前/曲/譜面.bms" },
        { "../BMS/a.bms", "/home/u/lists", "/home/u/lists/../BMS/a.bms" }, // ".." is the system's to follow
        { " lead.bms", "/l/", "/l/ lead.bms" },
        { "/home/u/BMS/a.bms  ", "/home/u/lists", "/home/u/BMS/a.bms" },
        { "D:\\BMS\\a.bms", "/home/u/lists", "D:\\BMS\\a.bms" },  // Wine's to map
        { "d:/bms/a.bms", "/home/u/lists", "d:/bms/a.bms" },
        { "\\BMS\\a.bms", "/home/u/lists", "\\BMS\\a.bms" },    // the root of a Windows drive
        { "charts/a.bms", "", "charts/a.bms" },                   // a list without a folder
        { "     ", "/home/u/lists", "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(resolveChartPath(QString::fromUtf8(c.stored), QString::fromUtf8(c.listFolder)), QString::fromUtf8(c.names))
            << c.stored;
}

// Read from a file, the folder is the file's, whatever the working folder
// was or becomes; in memory, a path the record cannot hold comes from beside
// the bytes.
TEST(ChartPath, OfRecordNIsAskedOfTheListThatHoldsIt)
{
    QTemporaryDir dir;
    ListFixture list;
    list.add(FixtureRecord::song("relative", "charts/one.bms"));
    list.add(FixtureRecord::song("absolute", "/music/two.bms"));
    list.add(FixtureRecord::song("blank"));
    QDir().mkpath(dir.filePath("lists"));
    list.writeTo(dir.filePath("lists/l.spq"));

    const QString before = QDir::currentPath();
    // The list is opened through a relative path and the working folder is restored at once, so
    // the results below show that the folder was fixed when the file was opened.
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    SongListFile file;
    ASSERT_EQ(file.open(QStringLiteral("lists/l.spq")), QString());
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_EQ(file.chartPath(1), dir.filePath("lists/charts/one.bms"));
    EXPECT_EQ(file.chartPath(2), QStringLiteral("/music/two.bms"));
    EXPECT_EQ(file.chartPath(4), QString()) << "no record 4";
    SongRecord record;
    // Record 3 is whole, so reading it does not set end of file.
    EXPECT_TRUE(file.read(3, &record));
    EXPECT_FALSE(file.atEnd());
    file.chartPath(9);
    EXPECT_FALSE(file.atEnd()) << "asking leaves the reader's end-of-file state alone";

    // The 80 double-byte characters alone need 160 bytes in the code page, more than the 100-byte
    // chart path field holds.
    const QString whole = QStringLiteral("/home/u/") + QString(80, QChar(u'長')) + QStringLiteral("/a.bms");
    SongListFile memory;
    // Key 2 supplies the path of record 3, the blank one, as chartPath(3) below shows.
    memory.openBytes(list.bytes(), WholeChartPaths { { 2, whole } });
    EXPECT_EQ(memory.chartPath(1), QStringLiteral("charts/one.bms")) << "a list in memory has no folder";
    EXPECT_EQ(memory.chartPath(2), QStringLiteral("/music/two.bms"));
    EXPECT_EQ(memory.chartPath(3), whole);
    SongListFile moved = std::move(memory);
    EXPECT_EQ(moved.chartPath(3), whole);
    moved.close();
    // Once closed, the reader no longer gives the supplied path.
    EXPECT_EQ(moved.chartPath(3), QString());
}

TEST(SongListFile, ARecordCutShortByTruncationShowsWhatIsThere)
{
    QTemporaryDir dir;
    ListFixture list = ListFixture::numbered(2);
    QByteArray bytes = list.bytes();
    // The first 219 bytes are record 1 whole.
    bytes.truncate(219 + 30); // record 2 keeps 30 bytes of its title
    QFile out(dir.filePath("cut.spq"));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();

    SongListFile file;
    ASSERT_EQ(file.open(out.fileName()), QString());
    SongRecord r;
    // The short read returns false and sets end of file, but still fills in the fields its bytes
    // cover.
    EXPECT_FALSE(file.read(2, &r));
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(trimSpaces(r.title), QStringLiteral("Song 2"));
    EXPECT_EQ(r.chartPath, QString()) << "the missing bytes read as nothing";
}

struct DecodeCase {
    const char* name;
    QByteArray bytes;
    QString expected;
};

TEST(Cp932, DecodesAsTheWindowsCodePageAndNeverLeavesGarbage)
{
    // NUL bytes are dropped wherever they occur. A lead byte at the very end is dropped. A lead
    // byte followed by a space loses only the lead byte, so the space survives.
    const DecodeCase cases[] = {
        { "plain ASCII", "Title", QStringLiteral("Title") },
        { "backslash stays a backslash", "C:\\bms\\a.bms", QStringLiteral("C:\\bms\\a.bms") },
        { "kanji and kana", encodeCp932(QStringLiteral("漢字かなカナ")), QStringLiteral("漢字かなカナ") },
        { "half-width katakana", "\xBC\xDE\xAC\xDD\xD9", QStringLiteral("ｼﾞｬﾝﾙ") },
        { "wave dash of the code page", "\x81\x60", QStringLiteral("～") },
        { "NEC extension", "\x87\x40", QStringLiteral("①") },
        { "lone lead byte at the end is dropped", QByteArray("AB\x82", 3), QStringLiteral("AB") },
        { "bad lead byte before a space keeps the space", QByteArray("A\x82 B", 4), QStringLiteral("A B") },
        { "NUL filling shows as nothing", QByteArray("AB\0\0\0\0", 6), QStringLiteral("AB") },
        { "all NUL", QByteArray(30, '\0'), QString() },
        { "NUL inside ASCII", QByteArray("A\0B\0", 4), QStringLiteral("AB") },
        { "ASCII then kana then NUL filling", QByteArray("Op.1 \x83\x5E\0\0", 9), QStringLiteral("Op.1 タ") },
    };
    for (const DecodeCase& c : cases)
        EXPECT_EQ(decodeCp932(c.bytes.constData(), int(c.bytes.size())), c.expected) << c.name;
}

TEST(Cp932, TwentyFiveDoubleByteCharactersFillTheTitleAndShowWhole)
{
    // 25 double-byte characters encode to exactly 50 bytes, a full title field, so nothing is cut
    // when it is decoded back.
    const QString title(25, QChar(u'曲'));
    const QByteArray bytes = encodeCp932(title);
    ASSERT_EQ(bytes.size(), 50);
    EXPECT_EQ(decodeCp932(bytes.constData(), 50), title);
}

TEST(TrimSpaces, RemovesOnlyLeadingAndTrailingSpaces)
{
    // Only U+0020 is trimmed: tabs and ideographic spaces stay, and a string of nothing but spaces
    // becomes an empty QString.
    EXPECT_EQ(trimSpaces(QStringLiteral("  a b  ")), QStringLiteral("a b"));
    EXPECT_EQ(trimSpaces(QStringLiteral("\ta\t")), QStringLiteral("\ta\t"));
    EXPECT_EQ(trimSpaces(QStringLiteral("　全角　")), QStringLiteral("　全角　")) << "ideographic spaces stay";
    EXPECT_EQ(trimSpaces(QStringLiteral("    ")), QString());
}

} // namespace
