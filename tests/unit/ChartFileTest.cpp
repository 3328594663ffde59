/*
 * Tests ChartFile's parsing. A parameterised table checks lengthSeconds() against tempo,
 * measure-length factors, stops, #RANDOM blocks and odd input. Further tests cover note and object
 * times with their lanes and indexes, header decoding from Shift-JIS and UTF-8, header value
 * rules, load()'s error texts, and how locateReferencedFile resolves names.
 */
#include "chart/ChartFile.h"
#include "songlist/Cp932.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace songrack;

namespace {

// One table row: a chart's text and the lengthSeconds() it must give.
struct LengthCase {
    const char* name;
    const char* chart;
    double seconds;
};

// Each measure of 4/4 lasts 240 / BPM seconds.
const LengthCase lengthCases[] = {
    {"no object lines", "#TITLE x\n#BPM 120\n", 0.0},
    {"one measure at 120", "#BPM 120\n#00011:01010101\n", 2.0},
    {"the highest measure named counts, empty ones between too", "#BPM 120\n#00011:01\n#00311:01\n", 8.0},
    {"a line of empty slots still names its measure", "#BPM 240\n#00011:01\n#00111:0000\n", 2.0},
    {"without #BPM the tempo is 130", "#00011:01\n", 240.0 / 130.0},
    {"fractional BPM", "#BPM 145.5\n#00111:01\n", 2 * 240.0 / 145.5},
    {"measure length factor", "#BPM 120\n#00002:0.5\n#00111:01\n", 1.0 + 2.0},
    {"measure length factor above one", "#BPM 120\n#00102:1.75\n#00111:01\n", 2.0 + 3.5},
    {"hexadecimal tempo change mid-measure", "#BPM 120\n#00003:00F0\n#00011:01\n", 1.0 + 0.5},
    {"tempo change carries into later measures", "#BPM 120\n#00003:F0\n#00211:01\n", 3 * 1.0},
    {"extended tempo change through #BPMxx", "#BPM 120\n#BPM01 60\n#00108:01\n#00111:01\n", 2.0 + 4.0},
    {"extended tempo with a fraction", "#BPM 120\n#BPMAZ 145.5\n#00008:AZ\n", 240.0 / 145.5},
    {"a stop adds its length in the tempo of the moment", "#BPM 120\n#STOP01 192\n#00009:01\n", 2.0 + 2.0},
    {"a stop after a tempo change at the same place", "#BPM 120\n#STOP01 96\n#00003:F0\n#00009:01\n", 1.0 + 0.5},
    {"unknown #BPMxx and #STOPxx are ignored", "#BPM 120\n#00008:05\n#00009:07\n", 2.0},
    {"bad hexadecimal tempo is ignored", "#BPM 120\n#00003:ZZ\n", 2.0},
    {"zero and negative factors are ignored", "#BPM 120\n#00002:0\n#00102:-1\n", 4.0},
    {"only #IF 1 of a #RANDOM block is read",
     "#BPM 120\n#RANDOM 2\n#IF 1\n#00111:01\n#ENDIF\n#IF 2\n#00911:01\n#ENDIF\n", 4.0},
    {"#ELSE is read when no branch was", "#BPM 120\n#RANDOM 2\n#IF 2\n#00911:01\n#ELSE\n#00211:01\n#ENDIF\n", 6.0},
    {"an odd trailing digit is ignored", "#BPM 120\n#00003:F0F\n", 1.0},
    {"lower-case header names and channel digits", "#bpm 240\n#00003:00f0\n#00011:01\n", 1.0},
    {"CRLF line ends", "#BPM 120\r\n#00111:01\r\n", 4.0},
    // A tempo that single precision cannot hold would store BPM 0 in a list
    // and make a measure last longer than a double holds.
    {"a tempo too slow to store is no tempo", "#BPM 1e-300\n#00011:01\n", 240.0 / 130.0},
    {"a change to a tempo too slow to store is ignored", "#BPM 120\n#BPM01 1e-300\n#00008:01\n#00011:01\n", 2.0},
    {"a stop that is not a number is ignored", "#BPM 120\n#STOP01 nan\n#00009:01\n#00011:01\n", 2.0},
};

class ChartLength : public ::testing::TestWithParam<LengthCase> {};

// For example, "#00002:0.5" halves measure 0 to 1 s at BPM 120 and measure 1 keeps its 2 s, giving
// 3 s. "#00003:00F0" switches to 240 halfway through measure 0, giving 1 + 0.5 s.
TEST_P(ChartLength, FollowsTempoMeasuresAndStops)
{
    ChartFile chart;
    // The parse result is not checked; rows with no object lines expect a length of 0.
    chart.parse(GetParam().chart);
    // A 1e-9 tolerance absorbs rounding in lengths such as 240 / 145.5.
    EXPECT_NEAR(chart.lengthSeconds(), GetParam().seconds, 1e-9);
}

// The same renaming as in the other table: every character other than a letter or digit becomes
// '_'.
INSTANTIATE_TEST_SUITE_P(Table, ChartLength, ::testing::ValuesIn(lengthCases),
                         [](const ::testing::TestParamInfo<LengthCase>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

// Shift-JIS bytes as the tests write them, produced by the CP932 encoder.
QByteArray shiftJis(const QString& text) { return encodeCp932(text); }

} // namespace

TEST(ChartFile, NotesFallAtTheirTimes)
{
    ChartFile chart;
    // Measure 0 at 120 (2 s), tempo 240 from measure 1 (1 s per measure).
    chart.parse("#BPM 120\n#00111:0101\n#00016:00000001\n#00103:F0\n#00125:01\n#00101:01\n#00117:01\n");
    ASSERT_EQ(chart.notes().size(), 5u); // channel 01 (background) is no note
    // Sorted by time; the three notes at 2.0 s keep the order of their lines in the text (11, 25,
    // 17).
    const std::pair<double, int> expected[] = {{1.5, 16}, {2.0, 11}, {2.0, 25}, {2.0, 17}, {2.5, 11}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_NEAR(chart.notes()[i].seconds, expected[i].first, 1e-9) << i;
    }
    EXPECT_EQ(chart.notes()[0].channel, 16);
    EXPECT_EQ(chart.notes()[4].channel, 11);
}

TEST(ChartFile, KeepsEveryObjectWithItsLaneAndIndex)
{
    ChartFile chart;
    // Two background lines in measure 0 are two lanes; the timing channels
    // are no objects (the tempo falls to 120 at once: 2 s a measure); a
    // malformed pair and "00" hold nothing; #RANDOM takes #IF 1.
    chart.parse("#BPM 240\n#WAV0a kick.wav\n#wavZZ last.ogg\n#BMP01 a.bmp\n"
                "#00001:0A00\n#00001:00ZZ\n#00003:78\n#00104:01\n#001D1:0A\n#00111:!!0a\n"
                "#RANDOM 2\n#IF 1\n#00107:01\n#ELSE\n#00106:01\n#ENDIF\n");
    struct Expected {
        double seconds;
        int channel;
        int value;
        int lane;
    };
    // "#00003:78" sets tempo 120 (hex 78) at 0 s, so measure 0 lasts 2 s and ZZ, halfway through,
    // falls at 1.0 s. In "#00111:!!0a" the "!!" is skipped and lower-case 0a (10) lands in the
    // second of two slots, at 3.0 s.
    const Expected expected[] = {
        {0.0, 1, 10, 0},                                     // #WAV0A in the first lane
        {1.0, 1, 35 * 36 + 35, 1},                           // ZZ in the second, half a measure in
        {2.0, ChartFile::channelNumber('0', '4'), 1, 0},     // the base picture
        {2.0, ChartFile::channelNumber('D', '1'), 10, 0},    // a mine
        {2.0, ChartFile::channelNumber('0', '7'), 1, 0},     // the layer from the #IF 1 branch
        {3.0, ChartFile::channelNumber('1', '1'), 10, 0},    // the pair after the malformed one
    };
    // The tempo channel 03 and the #ELSE branch's 06 object must not be among the objects.
    ASSERT_EQ(chart.objects().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const ChartFile::TimedObject& o = chart.objects()[i];
        EXPECT_NEAR(o.seconds, expected[i].seconds, 1e-9) << i;
        EXPECT_EQ(o.channel, expected[i].channel) << i;
        EXPECT_EQ(o.value, expected[i].value) << i;
        EXPECT_EQ(o.lane, expected[i].lane) << i;
    }
    EXPECT_EQ(chart.wavFile(10), QStringLiteral("kick.wav"));
    EXPECT_EQ(chart.wavFile(35 * 36 + 35), QStringLiteral("last.ogg"));
    EXPECT_EQ(chart.bmpFile(1), QStringLiteral("a.bmp"));
    // An index with no #WAV line, and index 0, both give an empty name.
    EXPECT_TRUE(chart.wavFile(2).isEmpty());
    EXPECT_TRUE(chart.wavFile(0).isEmpty());
}

TEST(ChartFile, ReadsHeadersInShiftJisAndUtf8Alike)
{
    // The same text goes through three byte forms: Shift-JIS, plain UTF-8 and UTF-8 with a
    // byte-order mark. It includes half-width katakana.
    const QString text = QStringLiteral("#TITLE 春の終わりに\n#ARTIST 山田 花子\n#GENRE ﾃｸﾉ\n#BPM 145.5\n"
                                        "#PLAYLEVEL 7\n#RANK 2\n#STAGEFILE stage.png\n#BMP01 a.bmp\n#WAV01 kick.wav\n");
    ChartFile sjis;
    ASSERT_TRUE(sjis.parse(shiftJis(text)));
    ChartFile utf8;
    ASSERT_TRUE(utf8.parse(text.toUtf8()));
    ChartFile bom;
    // Prefixed with the UTF-8 byte-order mark, which must still be detected as UTF-8 and kept out
    // of the first header.
    ASSERT_TRUE(bom.parse("\xEF\xBB\xBF" + text.toUtf8()));

    EXPECT_EQ(sjis.encoding(), ChartFile::Encoding::ShiftJis);
    EXPECT_EQ(utf8.encoding(), ChartFile::Encoding::Utf8);
    EXPECT_EQ(bom.encoding(), ChartFile::Encoding::Utf8);
    for (const ChartFile* c : {&sjis, &utf8, &bom}) {
        EXPECT_EQ(c->title(), QStringLiteral("春の終わりに"));
        EXPECT_EQ(c->artist(), QStringLiteral("山田 花子"));
        EXPECT_EQ(c->genre(), QStringLiteral("ﾃｸﾉ"));
        EXPECT_EQ(c->bpm(), 145.5);
        EXPECT_EQ(c->header("PLAYLEVEL"), QStringLiteral("7"));
        EXPECT_EQ(c->header("STAGEFILE"), QStringLiteral("stage.png"));
        EXPECT_EQ(c->bmpFiles(), QStringList{QStringLiteral("a.bmp")});
        EXPECT_EQ(c->wavFiles(), QStringList{QStringLiteral("kick.wav")});
    }
    // Shift-JIS text stays as it was in the file.
    EXPECT_EQ(sjis.rawHeader("TITLE"), shiftJis(QStringLiteral("春の終わりに")));
    // Text of ASCII only is reported as Ascii, not as either multibyte encoding.
    ChartFile ascii;
    ascii.parse("#TITLE plain\n");
    EXPECT_EQ(ascii.encoding(), ChartFile::Encoding::Ascii);
}

TEST(ChartFile, HeaderValueRules)
{
    ChartFile chart;
    chart.parse("#TITLE   three spaces first  \n"
                "#title\tlower-case name, tab separator\n"
                "  #ARTIST indented line\n"
                "#GENRE first\n#GENRE last wins\n"
                "#BPM\n"
                "TITLE not a header\n");
    // One separator is dropped; the rest of the leading spaces belong to the
    // value, trailing blanks do not. The second #TITLE wins.
    EXPECT_EQ(chart.title(), QStringLiteral("lower-case name, tab separator"));
    EXPECT_EQ(chart.artist(), QStringLiteral("indented line"));
    EXPECT_EQ(chart.genre(), QStringLiteral("last wins"));
    // An empty #BPM falls back to DefaultBpm, yet the header still counts as present.
    EXPECT_EQ(chart.bpm(), ChartFile::DefaultBpm); // empty #BPM
    EXPECT_TRUE(chart.hasHeader("BPM"));

    ChartFile leading;
    leading.parse("#TITLE   three spaces first  \n");
    // Read alone, the first #TITLE keeps two of its three leading spaces, since only the one
    // separator is dropped.
    EXPECT_EQ(leading.title(), QStringLiteral("  three spaces first"));

    // A picture header with no value names no picture, in either reading.
    for (const auto reading : {ChartFile::Reading::Whole, ChartFile::Reading::RecordFields}) {
        ChartFile pictures;
        // "#BMP03" followed only by blanks is as empty as "#BMP01" with no value at all.
        pictures.parse("#BMP01\n#BMP02 b.bmp\n#BMP03   \n", reading);
        EXPECT_EQ(pictures.bmpFiles(), QStringList{QStringLiteral("b.bmp")});
    }
}

TEST(ChartFile, LoadReportsWhyItCannotRead)
{
    QTemporaryDir dir;
    const QString empty = dir.filePath(QStringLiteral("empty.bms"));
    // Opening for writing creates the file; the temporary QFile closes it at the end of the
    // statement, leaving it empty.
    QFile(empty).open(QIODevice::WriteOnly);
    const QString text = dir.filePath(QStringLiteral("notes.txt"));
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("just some words\nno chart here\n");
    }
    // A named pipe is refused at once, not waited on until something writes.
    const QString pipe = dir.filePath(QStringLiteral("pipe.bms"));
    // A FIFO with owner read and write rights; load() must refuse it without blocking.
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Missing paths and folders give texts that read like the system's error messages; a pipe, an
    // empty file and plain text give load()'s own wording.
    const std::pair<QString, QString> cases[] = {
        {dir.filePath(QStringLiteral("missing.bms")), QStringLiteral("No such file or directory")},
        {pipe, QStringLiteral("not a regular file")},
        {dir.path(), QStringLiteral("Is a directory")},
        {empty, QStringLiteral("holds no chart lines")},
        {text, QStringLiteral("holds no chart lines")},
    };
    for (const auto& [path, reason] : cases) {
        ChartFile chart;
        // load() returns the reason as a string, and an empty string on success.
        EXPECT_EQ(chart.load(path), reason) << path.toStdString();
    }

    // The name holds a space, a semicolon and "$(x)"; load() must still read the file under that
    // exact path.
    const QString good = dir.filePath(QStringLiteral("with space ; $(x).bms"));
    {
        QFile f(good);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(shiftJis(QStringLiteral("#TITLE 曲\n#BPM 240\n#00011:01\n")));
    }
    ChartFile chart;
    EXPECT_EQ(chart.load(good), QString());
    EXPECT_EQ(chart.title(), QStringLiteral("曲"));
    // One measure at BPM 240 lasts 1 s.
    EXPECT_DOUBLE_EQ(chart.lengthSeconds(), 1.0);
}

TEST(ChartFile, FindsFilesItNames)
{
    QTemporaryDir dir;
    // Creates any parent folders, then an empty file at the relative name.
    const auto touch = [&](const QString& name) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        QFile(dir.filePath(name)).open(QIODevice::WriteOnly);
    };
    touch(QStringLiteral("Stage.PNG"));
    touch(QStringLiteral("sub/back.bmp"));
    touch(QStringLiteral("song.mid"));

    struct Case {
        const char* named;
        bool picture;
        const char* found; // relative to the folder, "" for none
    };
    // For pictures, the lookup ignores case and may swap the extension (stage.bmp finds
    // Stage.PNG); backslashes work as folder separators. For music, there is no extension swap,
    // and an empty name finds nothing.
    const Case cases[] = {
        {"Stage.PNG", true, "Stage.PNG"},
        {"stage.png", true, "Stage.PNG"},     // case differs
        {"stage.bmp", true, "Stage.PNG"},     // a .bmp shipped as .png
        {"sub\\back.bmp", true, "sub/back.bmp"},
        {"song.mid", false, "song.mid"},
        {"song.midi", false, ""},             // no extension swap for music
        {"stage.bmp", false, ""},
        {"missing.png", true, ""},
        {"", true, ""},
    };
    for (const Case& c : cases) {
        const QString found = ChartFile::locateReferencedFile(QString::fromUtf8(c.named), dir.path(), c.picture);
        // An empty expected name means no file should be found; cleanPath makes both sides
        // comparable whatever their separators.
        const QString expected = *c.found ? QDir(dir.path()).filePath(QString::fromUtf8(c.found)) : QString();
        EXPECT_EQ(QDir::cleanPath(found), QDir::cleanPath(expected)) << c.named;
    }
}
