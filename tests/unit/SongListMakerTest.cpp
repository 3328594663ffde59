/*
 * Checks how SongListMaker turns charts and tab-separated descriptions into song-list records. The
 * static helpers are checked first: rank mapping, byte clamping, media flags and field encoding.
 * After that come the folder scans and description reads that fill the maker's writer. Most tests
 * build fixtures in a QTemporaryDir, run a maker, decode each stored record with
 * SongRecord::decode, and compare fields, warnings, errors or counts. The demo tests instead read
 * the demo folder in the source tree. They require its description and its charts to give
 * byte-identical lists.
 */
#include "songlist/Cp932.h"
#include "songlist/SongListMaker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <gtest/gtest.h>
#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace songrack;

namespace {

// Makes the parent folders first, so nested fixture names like "a/z.BME" or "sub/deep.bmp" can be
// written in one call. The ASSERT only leaves this helper, not the calling test.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// Decodes the raw bytes of the record at a 0-based index, converting the int index to size_t for
// at().
SongRecord recordAt(const SongListWriter& writer, int index)
{
    return SongRecord::decode(writer.records().at(static_cast<size_t>(index)));
}

} // namespace

TEST(SongListMaker, RankFollowsTheChartsJudgeDifficulty)
{
    // Pairs of a header line and the rank it must give. #RANK 0 to 3 map in reverse to 3 to 0 (for
    // example "#RANK 1" gives 2), and #RANK 4 gives 0. Any other value gives 4, and so does no
    // #RANK line at all: 5, -1, a word, or a missing header.
    const std::pair<const char*, int> cases[] = {
        {"#RANK 0", 3}, {"#RANK 1", 2}, {"#RANK 2", 1}, {"#RANK 3", 0}, {"#RANK 4", 0},
        {"#RANK 5", 4}, {"#RANK -1", 4}, {"#RANK easy", 4}, {"#TITLE no rank", 4},
    };
    for (const auto& [header, rank] : cases) {
        ChartFile chart;
        // Each header is parsed as a one-line chart, with a newline so the line is complete.
        chart.parse(QByteArray(header) + "\n");
        EXPECT_EQ(SongListMaker::rankFromChart(chart), rank) << header;
    }
}

TEST(SongListMaker, ByteHeadersAreHeldInRange)
{
    // Each case is (text, fallback, expected). Blanks around the digits and text after them are
    // ignored, so "12 (insane)" gives 12. Values above 255 clamp to 255, even one as large as
    // "99999999999". Empty, non-digit, negative or full-width input gives the fallback of 1.
    const std::tuple<const char*, int, int> cases[] = {
        {"12", 0, 12}, {" 7 ", 0, 7}, {"12 (insane)", 0, 12}, {"300", 0, 255}, {"99999999999", 0, 255},
        {"", 1, 1},    {"abc", 1, 1}, {"-3", 1, 1},            {"０", 1, 1}, // full-width digits are not read
    };
    for (const auto& [text, fallback, expected] : cases)
        EXPECT_EQ(SongListMaker::byteFromHeader(QString::fromUtf8(text), static_cast<std::uint8_t>(fallback)), expected)
            << text;
}

// The flags are the same whether each folder is listed afresh or once for
// the whole run.
TEST(SongListMaker, MediaFlagsTellNoneFoundOrMissing)
{
    // Flag meanings as the cases show them: 0 means no file named (a blank name counts as none), 1
    // means found, and 2 means missing. Names match regardless of case. With two names, one
    // missing one is enough for 2.
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("here.mid")), "MThd");
    writeFile(dir.filePath(QStringLiteral("stage.png")), "png");
    const struct {
        QStringList named;
        bool picture;
        int expected;
    } cases[] = {
        { {}, false, 0 },
        { { QStringLiteral("  ") }, false, 0 },
        { { QStringLiteral("here.mid") }, false, 1 },
        { { QStringLiteral("HERE.MID") }, false, 1 },
        { { QStringLiteral("gone.mid") }, false, 2 },
        { { QStringLiteral("stage.png"), QStringLiteral("STAGE.bmp") }, true, 1 },
        { { QStringLiteral("stage.png"), QStringLiteral("gone.bmp") }, true, 2 },
    };
    FolderListings listings;
    // Every case runs twice: once with no FolderListings, so each lookup looks at the disk, and
    // once with one listings object shared by all cases. Both must give the same flag.
    for (FolderListings* kept : { static_cast<FolderListings*>(nullptr), &listings })
        for (const auto& c : cases)
            EXPECT_EQ(SongListMaker::mediaFlag(c.named, dir.path(), c.picture, kept), c.expected)
                << c.named.join(u',').toStdString() << (kept ? " (listings kept)" : "");
}

TEST(SongListMaker, ChartTextIsKeptInShiftJisAndConvertedFromUtf8)
{
    QTemporaryDir dir;
    // 0xFA 0x58 (an IBM extension character) decodes to a character whose
    // own encoding is 0x87 0x8D: only a byte-for-byte copy keeps the original.
    const QByteArray ibm("\xFA\x58", 2);
    // The expected title is these raw CP932 bytes, so the 0xFA 0x58 pair must come through
    // unchanged.
    const QByteArray sjisTitle = encodeCp932(QStringLiteral("春")) + ibm;
    // This chart sets every field. #RANK 0 must come out as 3, song.mid exists so the MIDI flag is
    // 1, and gone.png is never written so the picture flag is 2.
    writeFile(dir.filePath(QStringLiteral("sjis.bms")),
              "#TITLE " + sjisTitle + "\n#ARTIST " + encodeCp932(QStringLiteral("ｱｰﾃｨｽﾄ"))
                  + "\n#BPM 145.5\n#PLAYLEVEL 9\n#RANK 0\n#PLAYER 3\n#MIDIFILE song.mid\n#STAGEFILE gone.png\n"
                    "#00011:01\n");
    writeFile(dir.filePath(QStringLiteral("song.mid")), "MThd");
    // A UTF-8 chart with no #BPM, #RANK, #PLAYER or media. Its expectations show the defaults: BPM
    // 130, rank 4, player 1, and both flags 0. The title and genre must be re-encoded to CP932.
    writeFile(dir.filePath(QStringLiteral("utf8.bms")),
              QStringLiteral("#TITLE 夏の曲\n#GENRE ロック\n#00011:01\n").toUtf8());
    // This chart has no #TITLE line, and its expected title is "untitled".
    writeFile(dir.filePath(QStringLiteral("untitled.bms")), "#BPM 100\n#00011:01\n");

    // What each chart gives; a field left empty is not looked at.
    const struct {
        // One row per chart. An empty optional field is not checked, while title and chartPath are
        // always checked.
        const char* file;
        QByteArray title;
        std::optional<QByteArray> genre, artist;
        std::optional<float> bpm;
        std::optional<int> level, rank, player, midiFlag, bmpFlag;
    } cases[] = {
        { "sjis.bms", sjisTitle, {}, encodeCp932(QStringLiteral("ｱｰﾃｨｽﾄ")), 145.5f, 9, 3, 3, 1, 2 },
        { "utf8.bms", encodeCp932(QStringLiteral("夏の曲")), encodeCp932(QStringLiteral("ロック")), {}, 130.0f, {}, 4, 1,
          0, 0 },
        { "untitled.bms", QByteArray("untitled"), {}, {}, {}, {}, {}, {}, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QString::fromLatin1(c.file));
        ChartFile chart;
        EncodedFields f;
        // load and fieldsFromChart each return an empty string on success and an error message
        // otherwise.
        ASSERT_EQ(chart.load(path), QString());
        ASSERT_EQ(SongListMaker::fieldsFromChart(chart, path, &f), QString());
        EXPECT_EQ(f.title, c.title);
        // The stored path is the chart's absolute path encoded in CP932, not the path as given.
        EXPECT_EQ(f.chartPath, encodeCp932(QFileInfo(path).absoluteFilePath()));
        if (c.genre) EXPECT_EQ(f.genre, *c.genre);
        if (c.artist) EXPECT_EQ(f.artist, *c.artist);
        if (c.bpm) EXPECT_EQ(f.bpm, *c.bpm);
        if (c.level) EXPECT_EQ(f.level, *c.level);
        if (c.rank) EXPECT_EQ(f.rank, *c.rank);
        if (c.player) EXPECT_EQ(f.player, *c.player);
        if (c.midiFlag) EXPECT_EQ(f.midiFlag, *c.midiFlag);
        if (c.bmpFlag) EXPECT_EQ(f.bmpFlag, *c.bmpFlag);
    }
}

// Chart extensions are matched regardless of case (.BME), and .pms and .bml count as charts while
// .txt does not. Records come out in path order, so "a/y.pms" and "a/z.BME" come before "b.bms".
TEST(SongListMaker, FolderScanFindsChartsAndLeavesOutWhatCannotBeListed)
{
    QTemporaryDir dir;
    const QByteArray chart = "#TITLE t\n#00011:01\n";
    writeFile(dir.filePath(QStringLiteral("b.bms")), chart);
    writeFile(dir.filePath(QStringLiteral("a/z.BME")), chart);
    writeFile(dir.filePath(QStringLiteral("a/y.pms")), chart);
    writeFile(dir.filePath(QStringLiteral("c.bml")), chart);
    writeFile(dir.filePath(QStringLiteral("notes.txt")), chart);
    writeFile(dir.filePath(QStringLiteral("empty.bms")), "");
    // A 124-character file name, long enough that its path cannot fit the record and must be left
    // out with a warning.
    const QString longName = QString(120, u'x') + QStringLiteral(".bms");
    writeFile(dir.filePath(longName), chart);

    SongListMaker maker;
    std::vector<SongListMaker::Progress> progress;
    // Collects every progress report. The last one holds the run's final counts.
    maker.onProgress = [&](const SongListMaker::Progress& p) { progress.push_back(p); };
    ASSERT_TRUE(maker.addFolder(dir.path()));

    QStringList listed;
    for (int i = 0; i < maker.writer().count(); ++i)
        listed << QFileInfo(trimSpaces(recordAt(maker.writer(), i).chartPath)).fileName();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("y.pms"), QStringLiteral("z.BME"), QStringLiteral("b.bms"),
                                   QStringLiteral("c.bml")}));
    ASSERT_EQ(maker.warnings().size(), 2);
    // An empty file is found and read but has no chart lines, so it is left out with a warning
    // instead of being listed.
    EXPECT_TRUE(maker.warnings().join(u'\n').contains(QStringLiteral("empty.bms: left out: holds no chart lines")));
    EXPECT_TRUE(maker.warnings().join(u'\n').contains(longName + QStringLiteral(": left out: its path takes")));
    ASSERT_FALSE(progress.empty());
    // Six files are found and read: the four listed, the empty one, and the long-named one. The
    // notes.txt file is not counted.
    EXPECT_EQ(progress.back().chartsFound, 6);
    EXPECT_EQ(progress.back().chartsRead, 6);

    SongListMaker missing;
    // A folder that does not exist makes addFolder return false and record exactly one error.
    EXPECT_FALSE(missing.addFolder(dir.filePath(QStringLiteral("no-such-folder"))));
    EXPECT_EQ(missing.errors().size(), 1);
}

// Description format as used here: '#' lines are comments and blank lines are skipped. A CRLF
// ending is accepted. Each row has ten tab-separated fields: title, genre, artist, level, rank,
// bpm, player, midi, bmp, chart. The chart field is relative to the description's folder.
TEST(SongListMaker, DescriptionSpellsOutEveryField)
{
    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("charts/one.bms")), "#00011:01\n");
    writeFile(dir.filePath(QStringLiteral("list.tsv")),
              QStringLiteral("# title\tgenre\tartist\tlevel\trank\tbpm\tplayer\tmidi\tbmp\tchart\n"
                             "\n"
                             "  先頭に空白\tﾃｸﾉ\t山田\t12\t4\t145.5\t1\t2\t0\tcharts/one.bms\r\n"
                             "Odd values\tg\ta\t0\t7\t150\t0\t3\t1\tcharts/none.bms\n")
                  .toUtf8());
    SongListMaker maker;
    ASSERT_TRUE(maker.addDescription(dir.filePath(QStringLiteral("list.tsv")))) << maker.errors().join(u'\n').toStdString();
    ASSERT_EQ(maker.writer().count(), 2);

    const SongRecord first = recordAt(maker.writer(), 0);
    EXPECT_EQ(trimSpaces(first.title), QStringLiteral("先頭に空白"));
    // Leading spaces in a title are stored; trimSpaces is used only for comparing.
    EXPECT_TRUE(first.title.startsWith(QStringLiteral("  先頭")));
    EXPECT_EQ(trimSpaces(first.genre), QStringLiteral("ﾃｸﾉ"));
    EXPECT_EQ(first.level, 12);
    EXPECT_EQ(first.rank, 4);
    EXPECT_EQ(first.bpm, 145.5f);
    EXPECT_EQ(first.midiFlag, 2);
    // The relative "charts/one.bms" is stored as an absolute path under the description's folder.
    EXPECT_EQ(trimSpaces(first.chartPath), QDir(dir.path()).absoluteFilePath(QStringLiteral("charts/one.bms")));

    const SongRecord second = recordAt(maker.writer(), 1);
    EXPECT_EQ(second.rank, 7);
    EXPECT_EQ(second.midiFlag, 3);
    // Values outside the usual ranges and a missing chart are kept, with a word.
    const QString warnings = maker.warnings().join(u'\n');
    EXPECT_TRUE(warnings.contains(QStringLiteral("list.tsv:4: the rank 7 is outside 0-4"))) << warnings.toStdString();
    EXPECT_TRUE(warnings.contains(QStringLiteral("list.tsv:4: the MIDI flag 3 is outside 0-2")));
    EXPECT_TRUE(warnings.contains(QStringLiteral("none.bms does not exist")));
}

TEST(SongListMaker, DescriptionMistakesNameTheLine)
{
    // Each row fails in one way: too few fields, a level above 255, a negative rank, a BPM that is
    // not a number, an empty chart field, or an eleventh field.
    const char* lines[] = {
        "only\tthree\tfields",
        "t\tg\ta\t256\t0\t120\t1\t0\t0\tx.bms",
        "t\tg\ta\t1\t-1\t120\t1\t0\t0\tx.bms",
        "t\tg\ta\t1\t0\tfast\t1\t0\t0\tx.bms",
        "t\tg\ta\t1\t0\t120\t1\t0\t0\t",
        "t\tg\ta\t1\t0\t120\t1\t0\t0\tx.bms\textra",
    };
    for (const char* line : lines) {
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("d.tsv")), QByteArray("# comment\n") + line + "\n");
        SongListMaker maker;
        EXPECT_FALSE(maker.addDescription(dir.filePath(QStringLiteral("d.tsv")))) << line;
        ASSERT_EQ(maker.errors().size(), 1) << line;
        EXPECT_TRUE(maker.errors().front().contains(QStringLiteral("d.tsv:2: "))) << maker.errors().front().toStdString();
    }
}

TEST(SongListMaker, StopsAt999RecordsAndCountsTheRest)
{
    QTemporaryDir dir;
    QByteArray text;
    // 1002 rows all point at c.bms, which is written next so that no row gets a missing-chart
    // warning.
    for (int i = 0; i < 1002; ++i)
        text += "t" + QByteArray::number(i) + "\tg\ta\t1\t0\t120\t1\t0\t0\tc.bms\n";
    writeFile(dir.filePath(QStringLiteral("c.bms")), "#00011:01\n");
    writeFile(dir.filePath(QStringLiteral("d.tsv")), text);
    SongListMaker maker;
    ASSERT_TRUE(maker.addDescription(dir.filePath(QStringLiteral("d.tsv"))));
    // Only the first 999 rows in file order are stored, and 1002 - 999 = 3 are counted as left
    // over. The last stored row (index 998) is therefore "t998".
    EXPECT_EQ(maker.writer().count(), 999);
    EXPECT_EQ(maker.leftOverForLimit(), 3);
    EXPECT_EQ(trimSpaces(recordAt(maker.writer(), 998).title), QStringLiteral("t998"));
}

// The demo list is made from its description; the charts themselves must say
// the same, so the list maker run on the folder gives the very same bytes.
TEST(DemoList, DescriptionAgreesWithItsCharts)
{
    // SONGRACK_SOURCE_DIR is a build-defined string macro pasted into the literal, pointing this
    // test at the demo folder in the source tree.
    const QString demo = QStringLiteral(SONGRACK_SOURCE_DIR "/demo");
    SongListMaker fromDescription;
    ASSERT_TRUE(fromDescription.addDescription(demo + QStringLiteral("/demo-list.tsv")))
        << fromDescription.errors().join(u'\n').toStdString();
    EXPECT_TRUE(fromDescription.warnings().isEmpty()) << fromDescription.warnings().join(u'\n').toStdString();
    SongListMaker fromCharts;
    ASSERT_TRUE(fromCharts.addFolder(demo + QStringLiteral("/charts")));
    EXPECT_TRUE(fromCharts.warnings().isEmpty()) << fromCharts.warnings().join(u'\n').toStdString();
    ASSERT_EQ(fromDescription.writer().count(), fromCharts.writer().count());
    for (int i = 0; i < fromCharts.writer().count(); ++i)
        EXPECT_EQ(fromDescription.writer().records()[i], fromCharts.writer().records()[i]) << "record " << i + 1;
}

// The demo list must include at least one record for each rank and flag value, plus the title, BPM
// and file-name edge cases checked below.
TEST(DemoList, CoversWhatTheProgramMustShow)
{
    SongListMaker maker;
    ASSERT_TRUE(maker.addDescription(QStringLiteral(SONGRACK_SOURCE_DIR "/demo/demo-list.tsv")));
    std::set<int> ranks, midi, bmp;
    bool leadingSpaces = false, full25 = false, halfWidthKana = false, spaceInFileName = false;
    bool fractionalBpm = false, wholeBpm = false;
    for (int i = 0; i < maker.writer().count(); ++i) {
        const RecordBytes& bytes = maker.writer().records()[i];
        const SongRecord r = SongRecord::decode(bytes);
        ranks.insert(r.rank);
        midi.insert(r.midiFlag);
        bmp.insert(r.bmpFlag);
        leadingSpaces = leadingSpaces || r.title.startsWith(u' ');
        // True only for a 25-character title whose record byte 49 is not a space filler.
        full25 = full25 || (r.title.size() == 25 && bytes[49] != ' ');
        // The two characters checked are half-width katakana code points.
        halfWidthKana = halfWidthKana || r.title.contains(QChar(0xFF8A)) || r.title.contains(QChar(0xFF7D));
        spaceInFileName = spaceInFileName || QFileInfo(trimSpaces(r.chartPath)).fileName().contains(u' ');
        // A BPM with a fractional part and a whole-number BPM must both be present.
        fractionalBpm = fractionalBpm || r.bpm != std::floor(r.bpm);
        wholeBpm = wholeBpm || r.bpm == std::floor(r.bpm);

        ChartFile chart;
        // Every demo chart must load from its stored path, last between 2 and 8 seconds, and be
        // Shift-JIS encoded.
        ASSERT_EQ(chart.load(trimSpaces(r.chartPath)), QString());
        EXPECT_GE(chart.lengthSeconds(), 2.0) << r.chartPath.toStdString();
        EXPECT_LE(chart.lengthSeconds(), 8.0) << r.chartPath.toStdString();
        EXPECT_EQ(chart.encoding(), ChartFile::Encoding::ShiftJis);
    }
    EXPECT_EQ(ranks, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(midi, (std::set<int>{0, 1, 2}));
    EXPECT_EQ(bmp, (std::set<int>{0, 1, 2}));
    EXPECT_TRUE(leadingSpaces);
    EXPECT_TRUE(full25);
    EXPECT_TRUE(halfWidthKana);
    EXPECT_TRUE(spaceInFileName);
    EXPECT_TRUE(fractionalBpm);
    EXPECT_TRUE(wholeBpm);
}

// The folder scan: which charts it reads and how, what it passes over, the
// list's limit and a cancel.
namespace {

// A title and one channel line: the smallest chart here that is listed. A file with no chart lines
// is left out.
const QByteArray TinyChart = "#TITLE t\n#00011:01\n";

// Returns only the file name of each record's chart path, in list order.
QStringList listedNames(const SongListMaker& maker)
{
    QStringList names;
    for (const RecordBytes& r : maker.writer().records())
        names << QFileInfo(trimSpaces(SongRecord::decode(r).chartPath)).fileName();
    return names;
}

// The record's reading keeps only what a record takes, so it must make the
// very record the whole chart makes: every line rule, #RANDOM included.
TEST(SongListMaker, TheRecordsReadingMakesTheSameRecordAsTheWholeChart)
{
    QTemporaryDir dir;
    // These are the only media files present, so names like gone.bmp, STAGE.bmp or 背景.bmp refer to
    // files that are missing or found only through another extension or case.
    for (const char* name : {"back.bmp", "stage.png", "Kick#1.wav", "song.mid", "sub/deep.bmp"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "x");
    const QByteArray sjisTitle = encodeCp932(QStringLiteral("春の曲"));
    const struct {
        const char* what;
        QByteArray text;
    } cases[] = {
        {"CRLF, comments, '#' in names, empty values",
         "*---- HEADER\r\n// comment\r\n#TITLE  two spaces\r\n#GENRE \r\n#ARTIST a #1\r\n#BPM 150.5\r\n"
         "#PLAYLEVEL 7 (hard)\r\n#RANK 1\r\n#PLAYER 3\r\n#WAV01 Kick#1.wav\r\n#WAV02 \r\n#BMP01 back.bmp\r\n"
         "#BMP02 \r\n#BMP03 STAGE.bmp\r\n#STAGEFILE stage.png\r\n#MIDIFILE song.mid\r\n#00111:0101\r\n"},
        {"a picture missing", "#BMP01 back.bmp\n#BMPzz gone.bmp\n#00111:01\n"},
        {"the last of equal headers wins", "#BMP01 gone.bmp\n#bmp01 back.bmp\n#TITLE a\n#title b\n#00111:01\n"},
        {"#RANDOM blocks", "#RANDOM 2\n#IF 1\n#TITLE taken\n#BMP01 back.bmp\n#ELSE\n#TITLE not taken\n"
                           "#BMP01 gone.bmp\n#ENDIF\n#IF 2\n#RANK 0\n#ELSEIF 1\n#RANK 3\n#END IF\n#00111:01\n"},
        {"lone CRs and blank-indented lines", "#TITLE cr\r  #GENRE g\r\t#BMP0A sub\\deep.bmp\r#00111:01"},
        {"Shift-JIS", "#TITLE " + sjisTitle + "\n#BMP01 " + encodeCp932(QStringLiteral("背景.bmp")) + "\n#00111:01\n"},
        {"UTF-8 with a mark", "\xEF\xBB\xBF#TITLE \xE5\xA4\x8F\n#BMP01 back.bmp\n"},
        {"a picture in a subfolder", "#BMP01 sub/deep.bmp\n#00111:01\n"},
        {"blank-only picture names", "#BMP01    \n#STAGEFILE \t\n#00111:01\n"},
        {"long names", "#" + QByteArray(40, 'X') + " v\n#TITLE t\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The chart file itself is never written; its folder is what matters, because media names
        // are resolved against it.
        const QString path = dir.filePath(QStringLiteral("chart.bms"));
        ChartFile whole, record;
        // Both readings must report the same parse result, whether success or error.
        ASSERT_EQ(whole.parse(c.text), record.parse(c.text, ChartFile::Reading::RecordFields));
        EXPECT_EQ(record.bmpFiles(), whole.bmpFiles());
        FolderListings listings;
        EncodedFields fromWhole, fromRecord, fromRecordListed;
        ASSERT_EQ(SongListMaker::fieldsFromChart(whole, path, &fromWhole), QString());
        ASSERT_EQ(SongListMaker::fieldsFromChart(record, path, &fromRecord), QString());
        // The third build looks up media through a FolderListings instead of the disk, which must
        // not change any flag.
        ASSERT_EQ(SongListMaker::fieldsFromChart(record, path, &fromRecordListed, &listings), QString());
        for (const EncodedFields* f : {&fromRecord, &fromRecordListed}) {
            EXPECT_EQ(f->title, fromWhole.title);
            EXPECT_EQ(f->genre, fromWhole.genre);
            EXPECT_EQ(f->artist, fromWhole.artist);
            EXPECT_EQ(f->level, fromWhole.level);
            EXPECT_EQ(f->rank, fromWhole.rank);
            EXPECT_EQ(f->bpm, fromWhole.bpm);
            EXPECT_EQ(f->player, fromWhole.player);
            EXPECT_EQ(f->midiFlag, fromWhole.midiFlag);
            EXPECT_EQ(f->bmpFlag, fromWhole.bmpFlag);
        }
    }
}

// A folder's listing answers as a look on the disk would.
TEST(SongListMaker, AFoldersListingFindsWhatALookOnTheDiskFinds)
{
    // Compares the listing's answer with locateReferencedFile for each name, once as a picture and
    // once not. The names include other cases, other extensions, several dots, no extension, a
    // bare ".bmp", a non-ASCII name, a folder, a link, a dangling link and a missing file.
    QTemporaryDir dir;
    for (const char* name : {"Back.PNG", "a.b.bmp", "noext", ".bmp", "bga#001 layer.jpg", "曲.bmp", "x.tar.gz"})
        writeFile(dir.filePath(QString::fromUtf8(name)), "x");
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.bmp")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("noext")), dir.filePath(QStringLiteral("link.bmp"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("dangling.bmp"))));
    const char* names[] = {"Back.PNG", "back.png", "BACK.bmp", "back.gif", "back.wav", "a.b.bmp", "A.B.PNG", "a.bmp",
                           "noext", "NOEXT", "noext.bmp", ".bmp", ".BMP", ".png", "bga#001 layer.bmp",
                           "BGA#001 LAYER.jpeg", "曲.bmp", "曲.PNG", "x.tar.gz", "x.tar.bmp", "folder.bmp",
                           "link.bmp", "dangling.bmp", "missing.bmp", "x.TAR.GZ"};
    FolderListings listings;
    // The index for the folder is fetched once, after every fixture entry exists.
    const FolderListings::Index& index = listings.indexOf(dir.path());
    for (const char* name : names)
        for (const bool picture : {true, false}) {
            const QString named = QString::fromUtf8(name);
            const bool onDisk = !ChartFile::locateReferencedFile(named, dir.path(), picture).isEmpty();
            EXPECT_EQ(index.holds(named, picture), onDisk) << name << (picture ? " as a picture" : "");
            // The string_view overload is also tried, but only for names that survive a round trip
            // through Latin-1; "曲.bmp" does not, so it is skipped.
            if (named.toLatin1() == QByteArray(name))
                EXPECT_EQ(index.holds(std::string_view(name), picture), onDisk) << name << " (ASCII)";
        }
}

TEST(SongListMaker, StopsAt999ChartsAndCountsTheRest)
{
    QTemporaryDir dir;
    // Chart i goes into folder p(i % 7). That puts 144 charts in p0 and 143 in each of p1 to p6.
    for (int i = 0; i < 1002; ++i)
        writeFile(dir.filePath(QStringLiteral("p%1/c%2.bms").arg(i % 7).arg(i, 4, 10, QChar(u'0'))), TinyChart);
    SongListMaker maker;
    ASSERT_TRUE(maker.addFolder(dir.path()));
    EXPECT_EQ(maker.writer().count(), 999);
    EXPECT_EQ(maker.leftOverForLimit(), 3);
    // The first 999 in path order are kept: p0 ... p6, each in name order.
    const QStringList names = listedNames(maker);
    EXPECT_EQ(names.first(), QStringLiteral("c0000.bms"));
    // p0 to p5 hold 144 + 5 × 143 = 859 charts, which leaves 140 slots for p6. Folder p6 holds
    // c0006, c0013 and so on; its 140th chart is 6 + 7 × 139 = 979. The left-out charts are 986,
    // 993 and 1000.
    EXPECT_EQ(names.last(), QStringLiteral("c0979.bms")); // p6's last three are left out
}

TEST(SongListMaker, ACancelEndsTheScanKeepingWhatItHas)
{
    QTemporaryDir dir;
    // There are 200 charts spread over 20 folders.
    for (int i = 0; i < 200; ++i)
        writeFile(dir.filePath(QStringLiteral("p%1/c%2.bms").arg(i % 20).arg(i, 3, 10, QChar(u'0'))), TinyChart);

    const struct {
        const char* when;
        std::function<bool(const SongListMaker::Progress&)> cancelAt;
        // The cases show that nothing is stored while folders are still walked: a cancel then
        // keeps 0 records. A cancel while charts are read keeps 40 or 41 records.
        int fewest, most; // records kept
    } cases[] = {
        {"before it starts", [](const SongListMaker::Progress&) { return true; }, 0, 0},
        {"while folders are walked", [](const SongListMaker::Progress& p) { return p.chartsFound >= 50; }, 0, 0},
        {"while charts are read", [](const SongListMaker::Progress& p) { return p.chartsRead >= 40; }, 40, 41},
        {"never", [](const SongListMaker::Progress&) { return false; }, 200, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.when);
        SongListMaker maker;
        // An empty Progress is tested first, so the "before it starts" case is already cancelled
        // before addFolder runs. The chartsFound case stays false for it, because the counts start
        // at zero.
        bool cancelled = c.cancelAt(SongListMaker::Progress{});
        int asked = 0;
        maker.onProgress = [&](const SongListMaker::Progress& p) { cancelled = cancelled || c.cancelAt(p); };
        maker.isCancelled = [&] {
            ++asked;
            return cancelled;
        };
        // A cancel still returns true and records no error. Whatever was stored stays in the
        // writer.
        EXPECT_TRUE(maker.addFolder(dir.path()));
        EXPECT_GE(maker.writer().count(), c.fewest);
        EXPECT_LE(maker.writer().count(), c.most);
        // isCancelled must be polled at least once in every case, including the never-cancelled
        // one.
        EXPECT_GT(asked, 0);
        EXPECT_TRUE(maker.errors().isEmpty());
    }
}

// Each place sits beside one good chart, which is listed all the same.
TEST(SongListMaker, PassesOverPlacesThatCannotBeChartsOrWouldNeverEnd)
{
    const struct {
        const char* what;
        std::function<bool(const QString& folder)> make;
        int skipped;
        QStringList listed;
    } cases[] = {
        {"a named pipe", [](const QString& f) { return ::mkfifo(QFile::encodeName(f + "/pipe.bms").constData(), 0600) == 0; },
         1, {"good.bms"}},
        {"a socket",
         [](const QString& f) {
             const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const QByteArray path = QFile::encodeName(f + "/socket.bme");
             // sun_path has a fixed size. A path that does not fit, or a socket that could not be
             // made, makes the setup fail.
             if (s < 0 || size_t(path.size()) >= sizeof address.sun_path)
                 return false;
             std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
             // A successful bind leaves a socket file on disk, which stays after the descriptor is
             // closed.
             const bool bound = ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
             ::close(s);
             return bound;
         },
         1, {"good.bms"}},
        {"a device", [](const QString& f) { return QFile::link("/dev/null", f + "/device.PMS"); }, 1, {"good.bms"}},
        {"a link back to the folder", [](const QString& f) { return QFile::link(f, f + "/sub/loop"); }, 1, {"good.bms"}},
        {"a link up and a link to itself",
         [](const QString& f) { return QFile::link("..", f + "/sub/up") && QFile::link("self", f + "/sub/self"); }, 2,
         {"good.bms"}},
        {"links up to the folders above it",
         [](const QString& f) {
             // A chart one level above the scanned folder; the two skipped links mean it must
             // never be listed.
             writeFile(f + "/../beside.bms", TinyChart);
             return QFile::link(f + "/..", f + "/sub/parent") && QFile::link("/", f + "/sub/disk");
         },
         2, {"good.bms"}},
        {"a link to a chart listed by an earlier path", // listed once, by the first path
         [](const QString& f) { return QFile::link(f + "/sub/good.bms", f + "/also.bms"); }, 0, {"also.bms"}},
        {"a link to a folder outside",
         [](const QString& f) {
             writeFile(f + ".outside/far.bml", TinyChart);
             // This target is beside the scanned folder, not inside it. The link is followed, and
             // "far/far.bml" comes before "sub/good.bms" in path order.
             return QFile::link(f + ".outside", f + "/far");
         },
         0, {"far.bml", "good.bms"}},
        {"an unreadable folder",
         [](const QString& f) {
             // The superuser reads any folder: nothing is passed over then.
             return QDir().mkpath(f + "/locked") && ::chmod(QFile::encodeName(f + "/locked").constData(), 0) == 0;
         },
         ::geteuid() == 0 ? 0 : 1, {"good.bms"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("charts"));
        writeFile(folder + QStringLiteral("/sub/good.bms"), TinyChart);
        ASSERT_TRUE(c.make(folder));
        SongListMaker maker;
        ASSERT_TRUE(maker.addFolder(folder));
        EXPECT_EQ(maker.skippedPlaces(), c.skipped);
        EXPECT_EQ(listedNames(maker), c.listed);
        EXPECT_TRUE(maker.warnings().isEmpty()) << maker.warnings().join(u'\n').toStdString();
        ::chmod(QFile::encodeName(folder + "/locked").constData(), 0700);
        QDir(dir.filePath(QStringLiteral("charts.outside"))).removeRecursively();
    }
}

} // namespace

// A path too long for the record is written relative to the list's folder
// where that fits, and read back against it names the very chart, even from a
// list folder named through a link; a chart that fits neither way is left out
// with a word on what to do; and what fits whole is written as it always was.
TEST(SongListMaker, APathTooLongIsWrittenRelativeToTheListWhereOnlyThatFits)
{
    QTemporaryDir dir;
    const QByteArray chart = "#TITLE t\n#00011:01\n";
    // 40 double-byte characters make one folder name of 80 bytes.
    const QString deep = dir.filePath(QString(40, QChar(u'長'))); // 80 bytes in Shift-JIS
    writeFile(dir.filePath(QStringLiteral("s.bms")), chart);
    writeFile(deep + QStringLiteral("/a.bms"), chart);
    writeFile(deep + QStringLiteral("/曲/b.bms"), chart);
    // 60 double-byte characters give a 120-byte file name. That is too long whether written whole
    // or relative.
    const QString neither = deep + u'/' + QString(60, QChar(u'譜')) + QStringLiteral(".bms");
    writeFile(neither, chart);
    QDir().mkpath(dir.filePath(QStringLiteral("lists")));
    QDir().mkpath(dir.filePath(QStringLiteral("real/lists")));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("real/lists")), dir.filePath(QStringLiteral("ln"))));
    // Checks the premise: the deep chart's full path exceeds 100 CP932 bytes.
    ASSERT_GT(encodeCp932(deep + QStringLiteral("/a.bms")).size(), 100);

    SongListMaker today;
    ASSERT_TRUE(today.addFolder(dir.path()));
    // With no list folder set, only s.bms is stored; the other three are too long.
    ASSERT_EQ(today.writer().count(), 1) << "without a list folder only the short path fits";

    const struct {
        const char* listFolder;
        const char* firstRelative;
    } cases[] = {
        { "", "a.bms" }, // the deep folder itself
        { "lists", "../" },
        { "ln", "../../" }, // up from where the link leads, not from where it stands
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.listFolder);
        // An empty list-folder name means the deep folder itself.
        const QString listFolder = *c.listFolder ? dir.filePath(QString::fromUtf8(c.listFolder)) : deep;
        SongListMaker maker;
        maker.setListFolder(listFolder);
        ASSERT_TRUE(maker.addFolder(dir.path()));
        ASSERT_EQ(maker.writer().count(), 3);
        EXPECT_EQ(maker.writer().records()[0], today.writer().records()[0]) << "a path that fits is written as before";
        // Record 1 is deep/a.bms, and its stored path starts the way each case's list folder
        // requires.
        EXPECT_TRUE(trimSpaces(recordAt(maker.writer(), 1).chartPath).startsWith(QString::fromUtf8(c.firstRelative)));
        const QStringList charts{dir.filePath(QStringLiteral("s.bms")), deep + QStringLiteral("/a.bms"),
                                 deep + QStringLiteral("/曲/b.bms")};
        for (int i = 0; i < 3; ++i) {
            const QString stored = recordAt(maker.writer(), i).chartPath;
            // Each stored path is resolved against the list folder. Canonical paths are compared
            // so that the link folder still names the same file.
            EXPECT_EQ(QFileInfo(resolveChartPath(stored, listFolder)).canonicalFilePath(),
                      QFileInfo(charts[i]).canonicalFilePath())
                << stored.toStdString();
        }
        // Only the 120-byte name is left out, with one PathUnfit count and one warning naming it.
        EXPECT_EQ(maker.leftOut(SongListMaker::LeftOut::PathUnfit).count, 1);
        ASSERT_EQ(maker.warnings().size(), 1);
        EXPECT_TRUE(maker.warnings()[0].startsWith(neither + QStringLiteral(": left out: ")));
        EXPECT_TRUE(maker.warnings()[0].contains(QStringLiteral("Write the list nearer to the charts")))
            << maker.warnings()[0].toStdString();
    }

    // A folder whose paths all fit gives the same bytes with a list folder or without.
    writeFile(dir.filePath(QStringLiteral("plain/x.bms")), chart);
    writeFile(dir.filePath(QStringLiteral("plain/y/z.bme")), chart);
    SongListMaker plain, plainToday;
    plain.setListFolder(deep);
    ASSERT_TRUE(plain.addFolder(dir.filePath(QStringLiteral("plain"))));
    ASSERT_TRUE(plainToday.addFolder(dir.filePath(QStringLiteral("plain"))));
    EXPECT_EQ(plain.writer().count(), 2);
    // With every path short enough, setting a list folder changes no byte of the list.
    EXPECT_EQ(plain.listBytes(), plainToday.listBytes());
}
