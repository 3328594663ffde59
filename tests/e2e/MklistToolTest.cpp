// songrack-mklist as a person runs it: lists from folders and descriptions,
// never replacing a list by accident, and --dump. No display needed.

#include "support/Desktop.h"
#include "support/ScopedEnv.h"

#include "songlist/Cp932.h"
#include "songlist/SongListFile.h"
#include "songlist/SongListWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <unistd.h>

namespace songrack {
namespace {

// Each test gets a fresh temporary folder, and every path it hands to the tool is absolute inside
// that folder.
class MklistToolTest : public ::testing::Test {
protected:
    ToolResult mklist(const QStringList& arguments)
    {
        // Runs the built tool from binDir() with a 20-second limit; the result carries its exit
        // code and its stdout and stderr bytes.
        return runTool(QDir(binDir()).filePath(QStringLiteral("songrack-mklist")), arguments, 20000);
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    // Creates any missing parent folders first, so nested chart paths can be written in one call;
    // a failed open stops only this helper, not the test.
    void write(const QString& name, const QByteArray& bytes)
    {
        QDir().mkpath(QFileInfo(path(name)).absolutePath());
        QFile f(path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QByteArray read(const QString& name) const
    {
        QFile f(path(name));
        // A missing or unreadable file reads as empty bytes, so a comparison with earlier contents
        // fails instead of crashing.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    // Removed with everything in it when the test ends.
    QTemporaryDir dir_;
};

TEST_F(MklistToolTest, MakesAListFromFoldersAndNeverReplacesOneUnasked)
{
    // One chart is in Shift-JIS and one in UTF-8 inside a subfolder, so the scan has to recurse
    // and accept both encodings.
    write(QStringLiteral("charts/a.bms"), encodeCp932(QStringLiteral("#TITLE 春\n#RANK 3\n#00011:01\n")));
    write(QStringLiteral("charts/sub/b.bme"), QStringLiteral("#TITLE 夏\n#00011:01\n").toUtf8());
    const QString list = path(QStringLiteral("out.spq"));

    ToolResult r = mklist({QStringLiteral("-o"), list, path(QStringLiteral("charts"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("2 レコードを"));
    // Each record takes 219 bytes with no header, so two charts make a 438-byte list.
    EXPECT_EQ(QFileInfo(list).size(), 2 * 219);
    SongListFile file;
    ASSERT_EQ(file.open(list), QString());
    SongRecord record;
    // Records are numbered from 1; record 2 holds the chart from the subfolder, stored as an
    // absolute path.
    ASSERT_TRUE(file.read(2, &record));
    EXPECT_EQ(trimSpaces(record.title), QStringLiteral("夏"));
    EXPECT_EQ(trimSpaces(record.chartPath), QDir(path(QStringLiteral("charts/sub"))).filePath(QStringLiteral("b.bme")));
    file.close();

    // The bytes are kept so the refused run below can be shown to leave the list untouched, even
    // though a third chart now exists.
    const QByteArray before = read(QStringLiteral("out.spq"));
    write(QStringLiteral("charts/c.pms"), "#TITLE c\n#00011:01\n");
    r = mklist({QStringLiteral("-o"), list, path(QStringLiteral("charts"))});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("はもうあります。置き換えるには --force")) << r.err.toStdString();
    EXPECT_EQ(read(QStringLiteral("out.spq")), before);

    // With --force the list is rewritten from scratch, and the .pms chart counts as well: 3 × 219
    // bytes.
    r = mklist({QStringLiteral("--force"), QStringLiteral("-o"), list, path(QStringLiteral("charts"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QFileInfo(list).size(), 3 * 219);
}

// A list written beside charts too deep for a record holds their paths
// relative to itself, which Songrack reads against the list's folder; a chart
// that fits neither way is named with what to do; and where every path fits,
// the list is what it always was, wherever it is written.
TEST_F(MklistToolTest, AListBesideDeepChartsHoldsTheirPathsRelativeToItself)
{
    // Fifty two-byte characters fill the whole 100-byte path field, so any absolute path through
    // this folder cannot fit.
    const QString deep = QString(50, QChar(u'曲')); // 100 bytes in Shift-JIS
    const QByteArray chart = "#TITLE t\n#00011:01\n";
    write(deep + QStringLiteral("/a.bms"), chart);
    write(deep + QStringLiteral("/譜面/b.bme"), chart);
    // Sixty more characters make the file name alone 120 bytes, too long even relative to the
    // list, so this chart is dropped with a message.
    const QString neither = deep + u'/' + QString(60, QChar(u'長')) + QStringLiteral(".bms");
    write(neither, chart);
    const QString list = path(deep + QStringLiteral("/list.spq"));

    ToolResult r = mklist({ QStringLiteral("-o"), list, path(deep) });
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString err = QString::fromUtf8(r.err);
    EXPECT_TRUE(err.contains(path(neither) + QStringLiteral(": 外しました: "))) << r.err.toStdString();
    EXPECT_TRUE(err.contains(QStringLiteral("リストを譜面の近く"))) << r.err.toStdString();
    SongListFile file;
    ASSERT_EQ(file.open(list), QString());
    // Only the two charts that fit relative to the list are kept.
    ASSERT_EQ(file.wholeRecordCount(), 2);
    const QString stored[] = { QStringLiteral("a.bms"), QStringLiteral("譜面/b.bme") };
    for (int n = 1; n <= 2; ++n) {
        SongRecord record;
        ASSERT_TRUE(file.read(n, &record));
        EXPECT_EQ(trimSpaces(record.chartPath), stored[n - 1]);
        // The record holds the relative path, while chartPath() resolves it against the list's
        // folder back to the full path.
        EXPECT_EQ(file.chartPath(n), path(deep + u'/' + stored[n - 1]));
    }

    write(QStringLiteral("short/x.bms"), chart);
    write(QStringLiteral("short/y/z.pms"), chart);
    QDir().mkpath(path(QStringLiteral("elsewhere")));
    // Short paths fit as absolute paths, so a list beside the charts and a list elsewhere must
    // come out byte for byte the same.
    for (const char* out : { "short/list.spq", "elsewhere/list.spq" }) {
        r = mklist({ QStringLiteral("-o"), path(QString::fromUtf8(out)), path(QStringLiteral("short")) });
        ASSERT_EQ(r.exitCode, 0) << out << r.err.toStdString();
    }
    const QByteArray beside = read(QStringLiteral("short/list.spq"));
    EXPECT_EQ(beside, read(QStringLiteral("elsewhere/list.spq")));
    ASSERT_EQ(beside.size(), 2 * 219);
    // The path field starts at byte 119 of a record and is 100 bytes long, padded with spaces that
    // trimmed() removes.
    EXPECT_EQ(beside.mid(119, 100).trimmed(), encodeCp932(path(QStringLiteral("short/x.bms")))) << "absolute, as before";
}

TEST_F(MklistToolTest, DumpShowsTheRecordsAsText)
{
    write(QStringLiteral("c.bms"), "#00011:01\n");
    // Ten tab-separated fields: the title keeps its leading spaces, the second field is half-width
    // katakana, and the chart path is relative.
    write(QStringLiteral("d.tsv"), QStringLiteral("  先頭に空白\tﾃｸﾉ\t山田\t12\t4\t145.5\t1\t2\t1\tc.bms\n").toUtf8());
    ToolResult r = mklist({QStringLiteral("--from-description"), path(QStringLiteral("d.tsv")), QStringLiteral("-o"),
                           path(QStringLiteral("d.spq"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // A cut-off copy: a few stray bytes after the last record.
    QFile list(path(QStringLiteral("d.spq")));
    // Three bytes appended after the last whole record, which --dump must report rather than
    // reject.
    ASSERT_TRUE(list.open(QIODevice::Append));
    list.write("xyz");
    list.close();

    r = mklist({QStringLiteral("--dump"), path(QStringLiteral("d.spq"))});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString out = QString::fromUtf8(r.out);
    const QStringList lines = out.split(u'\n', Qt::SkipEmptyParts);
    // A header row, one row per record, and a closing summary line.
    ASSERT_EQ(lines.size(), 3) << out.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("No | Title")));
    const QStringList cells = lines[1].split(QStringLiteral(" | "));
    // Eleven cells: the record number, then the ten fields in description order, with cell 10
    // holding the chart path.
    ASSERT_EQ(cells.size(), 11) << lines[1].toStdString();
    EXPECT_EQ(cells[1].trimmed(), QStringLiteral("先頭に空白"));
    EXPECT_TRUE(cells[1].startsWith(QStringLiteral("  先頭"))); // leading spaces are shown
    EXPECT_EQ(cells[2].trimmed(), QStringLiteral("ﾃｸﾉ"));
    const QStringList numbers{cells[4].trimmed(), cells[5].trimmed(), cells[6].trimmed(), cells[7].trimmed(),
                              cells[8].trimmed(), cells[9].trimmed()};
    EXPECT_EQ(numbers, (QStringList{"12", "4", "145.5", "1", "2", "1"}));
    // The relative c.bms is shown as the full path inside the temporary folder, and the path cell
    // is not padded.
    EXPECT_EQ(cells[10], QDir(dir_.path()).filePath(QStringLiteral("c.bms")));
    EXPECT_EQ(lines[2], QStringLiteral("1 record; 3 trailing bytes hold no record"));
}

TEST_F(MklistToolTest, MistakesAreNamedAndWriteNothing)
{
    write(QStringLiteral("bad.tsv"), "title\tonly two\n");
    write(QStringLiteral("c.bms"), "#00011:01\n");
    struct Case {
        const char* name;
        QStringList arguments;
        int status;
        const char* says;
    };
    // Exit status 2 marks a command line the tool cannot accept; 1 marks input it could not use.
    // The "both inputs" case fails as a usage error before bad.tsv is read.
    const Case cases[] = {
        {"no output", {path(QStringLiteral("."))}, 2, "出力ファイルがありません"},
        {"no input", {QStringLiteral("-o"), path(QStringLiteral("x.spq"))}, 2, "譜面のフォルダーも記述ファイルもありません"},
        {"unknown option", {QStringLiteral("--fast"), QStringLiteral("-o"), path(QStringLiteral("x.spq"))}, 2, "知らないオプション --fast"},
        {"both inputs",
         {QStringLiteral("--from-description"), path(QStringLiteral("bad.tsv")), QStringLiteral("-o"), path(QStringLiteral("x.spq")),
          path(QStringLiteral("."))},
         2, "どちらか一方"},
        {"bad description line",
         {QStringLiteral("--from-description"), path(QStringLiteral("bad.tsv")), QStringLiteral("-o"), path(QStringLiteral("x.spq"))},
         1, "bad.tsv:1: タブ区切りの項目が 2 個"},
        {"missing folder", {QStringLiteral("-o"), path(QStringLiteral("x.spq")), path(QStringLiteral("nowhere"))}, 1, "そのようなフォルダーはありません"},
        {"folder without charts", {QStringLiteral("-o"), path(QStringLiteral("x.spq")), path(QStringLiteral("empty"))}, 1,
         "リストに入れられる譜面がありません"},
        {"dump of a missing list", {QStringLiteral("--dump"), path(QStringLiteral("none.spq"))}, 1, "No such file or directory"},
    };
    // The empty folder exists, unlike "nowhere", so "folder without charts" gives its own message
    // rather than "no such folder".
    QDir().mkpath(path(QStringLiteral("empty")));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ToolResult r = mklist(c.arguments);
        EXPECT_EQ(r.exitCode, c.status);
        EXPECT_TRUE(r.err.contains(c.says)) << r.err.toStdString();
        // Checked after every case: no failure may leave even a partial output list.
        EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("x.spq"))));
    }
}

// A list made on Windows, moved to Linux folders; the list it came from is
// never written, and neither is an existing list unasked.
TEST_F(MklistToolTest, RemapMovesWindowsPathsAndKeepsTheSourceList)
{
    SongListWriter windowsList;
    // A backslash path, a lower-case drive with forward slashes, and a path on another drive; the
    // first two are expected to match D:\BMS, and the third is kept as it is.
    for (const char* chartPath : {"D:\\BMS\\春\\表.bms", "d:/bms/ソ/b.bms", "E:\\other\\c.bms"}) {
        SongRecord r;
        r.title = QStringLiteral("曲");
        r.chartPath = QString::fromUtf8(chartPath);
        ASSERT_EQ(windowsList.add(r), QString());
    }
    // Bytes after the last record are carried into the converted list, so old and new are the same
    // size.
    windowsList.setTrailingBytes("xyz");
    const QString old = path(QStringLiteral("old.spq"));
    ASSERT_EQ(windowsList.write(old, false), QString());
    const QByteArray oldBytes = read(QStringLiteral("old.spq"));
    const QString linuxFolder = path(QStringLiteral("BMS"));
    const QString mapping = QStringLiteral("D:\\BMS=") + linuxFolder;
    const QString converted = path(QStringLiteral("new.spq"));

    // The source list is the last argument and is only read; the converted list goes to -o.
    ToolResult r = mklist({QStringLiteral("--remap"), mapping, QStringLiteral("-o"), converted, old});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("レコード 3: E:\\other\\c.bms はどの --remap にも含まれません")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("譜面のパス 3 個のうち 2 個を置き換えました")) << r.err.toStdString();
    EXPECT_EQ(read(QStringLiteral("old.spq")), oldBytes);
    const QByteArray newBytes = read(QStringLiteral("new.spq"));
    EXPECT_EQ(newBytes.size(), oldBytes.size());
    EXPECT_TRUE(newBytes.endsWith("xyz"));
    SongListFile file;
    ASSERT_EQ(file.open(converted), QString());
    const QStringList expected{linuxFolder + QStringLiteral("/春/表.bms"), linuxFolder + QStringLiteral("/ソ/b.bms"),
                               QStringLiteral("E:\\other\\c.bms")};
    for (int n = 1; n <= 3; ++n) {
        SongRecord record;
        ASSERT_TRUE(file.read(n, &record));
        EXPECT_EQ(trimSpaces(record.chartPath), expected[n - 1]);
        EXPECT_EQ(trimSpaces(record.title), QStringLiteral("曲"));
    }
    file.close();

    // Each refusal must leave both old.spq and new.spq byte for byte as they were.
    struct Refusal {
        const char* name;
        QStringList arguments;
        int status;
        const char* says;
    } refusals[] = {
        {"existing output", {QStringLiteral("--remap"), mapping, QStringLiteral("-o"), converted, old}, 1,
         "はもうあります。置き換えるには --force"},
        {"output is the source", {QStringLiteral("--force"), QStringLiteral("--remap"), mapping, QStringLiteral("-o"), old, old},
         1, "は変換するリストそのものです"},
        {"output is a hard link to the source",
         {QStringLiteral("--force"), QStringLiteral("--remap"), mapping, QStringLiteral("-o"), path(QStringLiteral("same.spq")), old},
         1, "は変換するリストそのものです"},
        {"mapping without a Linux folder", {QStringLiteral("--remap"), QStringLiteral("D:\\BMS"), QStringLiteral("-o"), converted, old},
         2, "Linux のフォルダーは / で始まります"},
        {"two source lists", {QStringLiteral("--remap"), mapping, QStringLiteral("-o"), converted, old, old}, 2,
         "--remap に渡せるのは変換するソングリスト一つだけです"},
    };
    ASSERT_TRUE(QFile::link(old, path(QStringLiteral("soft.spq"))));
    // A hard link gives the source list a second name; the tool must still see that -o names the
    // list it is converting.
    ASSERT_EQ(::link(QFile::encodeName(old).constData(), QFile::encodeName(path(QStringLiteral("same.spq"))).constData()), 0);
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        const ToolResult refused = mklist(c.arguments);
        EXPECT_EQ(refused.exitCode, c.status);
        EXPECT_TRUE(refused.err.contains(c.says)) << refused.err.toStdString();
        EXPECT_EQ(read(QStringLiteral("old.spq")), oldBytes);
        EXPECT_EQ(read(QStringLiteral("new.spq")), newBytes);
    }
}

// A list made on Windows, converted through the drives of a Wine prefix laid
// out as winecfg leaves one; a --remap given beside it wins.
TEST_F(MklistToolTest, WineDrivesConvertDriveLettersThroughThePrefix)
{
    const QString prefix = path(QStringLiteral("prefix"));
    const QString data = path(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/dosdevices")));
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/drive_c")));
    // Laid out as winecfg does: c: is a relative link into the prefix and d: an absolute link
    // elsewhere, and no link is made for Z:.
    ASSERT_TRUE(QFile::link(QStringLiteral("../drive_c"), prefix + QStringLiteral("/dosdevices/c:")));
    ASSERT_TRUE(QFile::link(data, prefix + QStringLiteral("/dosdevices/d:")));
    // WINEPREFIX points at this prefix only while winePrefix is alive, that is, until the end of
    // the test.
    const ScopedEnv winePrefix("WINEPREFIX", QFile::encodeName(prefix).constData());

    SongListWriter windowsList;
    for (const char* chartPath : {"D:\\BMS\\春\\表.bms", "c:/games/x.bms", "Z:\\y.bms", "D:\\BMS\\Other\\o.bms",
                                  "d:\\top.bms"}) {
        SongRecord r;
        r.title = QStringLiteral("曲");
        r.chartPath = QString::fromUtf8(chartPath);
        ASSERT_EQ(windowsList.add(r), QString());
    }
    const QString old = path(QStringLiteral("old.spq"));
    ASSERT_EQ(windowsList.write(old, false), QString());
    const QByteArray oldBytes = read(QStringLiteral("old.spq"));
    const QString converted = path(QStringLiteral("new.spq"));

    // Two --remap rules overlap on drive D: with --wine-drives. The expected paths below show the
    // longer rule D:\BMS\Other winning for o.bms, and D: winning over the d: link for the other D:
    // charts.
    const ToolResult r = mklist({QStringLiteral("--wine-drives"), QStringLiteral("--remap"),
                                 QStringLiteral("D:\\BMS\\Other=/elsewhere"), QStringLiteral("--remap"),
                                 QStringLiteral("D:=/remapped"), QStringLiteral("-o"), converted, old});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("レコード 3: 譜面 Z:\\y.bms はドライブ Z: にあります")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("winecfg の「ドライブ」タブ")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("譜面のパス 5 個のうち 4 個を置き換えました")) << r.err.toStdString();
    EXPECT_EQ(read(QStringLiteral("old.spq")), oldBytes);

    SongListFile file;
    ASSERT_EQ(file.open(converted), QString());
    // c: goes through its relative link to drive_c inside the prefix; Z: has no drive link, so its
    // path is kept and a warning points to winecfg's Drives tab. 4 of 5 paths change.
    const QStringList expected{QStringLiteral("/remapped/BMS/春/表.bms"), prefix + QStringLiteral("/drive_c/games/x.bms"),
                               QStringLiteral("Z:\\y.bms"), QStringLiteral("/elsewhere/o.bms"),
                               QStringLiteral("/remapped/top.bms")};
    for (int n = 1; n <= 5; ++n) {
        SongRecord record;
        ASSERT_TRUE(file.read(n, &record));
        EXPECT_EQ(trimSpaces(record.chartPath), expected[n - 1]) << "record " << n;
    }
    file.close();

    // Without a --remap, the drive's own folder.
    const ToolResult plain = mklist({QStringLiteral("--force"), QStringLiteral("--wine-drives"), QStringLiteral("-o"),
                                     converted, old});
    ASSERT_EQ(plain.exitCode, 0) << plain.err.toStdString();
    ASSERT_EQ(file.open(converted), QString());
    SongRecord first;
    ASSERT_TRUE(file.read(1, &first));
    // With no --remap, the d: link leads to the data folder.
    EXPECT_EQ(trimSpaces(first.chartPath), data + QStringLiteral("/BMS/春/表.bms"));
    file.close();

    // A drive whose folder a song list cannot hold (no Shift-JIS for é):
    // the chart path is kept, and the warning says why.
    ASSERT_TRUE(QFile::link(path(QStringLiteral("café")), prefix + QStringLiteral("/dosdevices/e:")));
    SongListWriter onE;
    SongRecord e;
    e.chartPath = QStringLiteral("E:\\x.bms");
    ASSERT_EQ(onE.add(e), QString());
    // Here old.spq already exists, unlike at the first write(old, false).
    ASSERT_EQ(onE.write(old, true), QString());
    const ToolResult unusable = mklist({QStringLiteral("--force"), QStringLiteral("--wine-drives"), QStringLiteral("-o"),
                                        converted, old});
    // A drive whose folder cannot be stored is not an error: the run still exits 0, keeps E:\x.bms
    // and names the folder in its warning.
    ASSERT_EQ(unusable.exitCode, 0) << unusable.err.toStdString();
    EXPECT_TRUE(unusable.err.contains("café")) << unusable.err.toStdString();
    EXPECT_TRUE(unusable.err.contains("Shift-JIS")) << unusable.err.toStdString();
}

} // namespace
} // namespace songrack
