// The folder scan of the list maker: which charts it reads and how, what it
// passes over, the list's limit and a cancel.

#include "songlist/Cp932.h"
#include "songlist/SongListMaker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace songrack;

namespace {

// Makes any missing parent folders first, so callers can pass nested names such as "sub/deep.bmp".
// A failed open records a fatal failure that names the path, then returns from this helper without
// writing.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    f.write(bytes);
}

// This is the smallest chart the scan tests use: one title header and one data line.
const QByteArray TinyChart = "#TITLE t\n#00011:01\n";

// Decodes each record the writer holds, in record order. It trims the space-padded chart path and
// keeps only the file name, so tests can compare listings without the temporary folder's path.
QStringList listedNames(const SongListMaker& maker)
{
    QStringList names;
    for (const RecordBytes& r : maker.writer().records())
        names << QFileInfo(trimSpaces(SongRecord::decode(r).chartPath)).fileName();
    return names;
}

// The record's reading keeps only what a record takes, so it must make the
// very record the whole chart makes: every line rule, #RANDOM included.
TEST(SongListScan, TheRecordsReadingMakesTheSameRecordAsTheWholeChart)
{
    QTemporaryDir dir;
    // Only these referenced files exist. The cases also name gone.bmp, STAGE.bmp and 背景.bmp, which
    // are absent, so both readings must agree on misses as well as on hits.
    for (const char* name : {"back.bmp", "stage.png", "Kick#1.wav", "song.mid", "sub/deep.bmp"})
        writeFile(dir.filePath(QString::fromLatin1(name)), "x");
    // The title is encoded to CP932 bytes, so the Shift-JIS case feeds the parser raw text that is
    // not UTF-8.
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
        // chart.bms is never written. The path only places the chart in the folder where the
        // referenced files were made.
        const QString path = dir.filePath(QStringLiteral("chart.bms"));
        ChartFile whole, record;
        // Both parses must give the same result, success or failure, before their fields are
        // compared.
        ASSERT_EQ(whole.parse(c.text), record.parse(c.text, ChartFile::Reading::RecordFields));
        EXPECT_EQ(record.bmpFiles(), whole.bmpFiles());
        FolderListings listings;
        EncodedFields fromWhole, fromRecord, fromRecordListed;
        ASSERT_EQ(SongListMaker::fieldsFromChart(whole, path, &fromWhole), QString());
        ASSERT_EQ(SongListMaker::fieldsFromChart(record, path, &fromRecord), QString());
        // This third call also hands over a FolderListings, so the fields must not change when
        // picture lookups go through its folder index.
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
TEST(SongListScan, AFoldersListingFindsWhatALookOnTheDiskFinds)
{
    QTemporaryDir dir;
    // The names cover odd cases: upper-case endings, several dots, no ending, a name that is only
    // an ending, '#' and spaces, non-ASCII text and a double ending.
    for (const char* name : {"Back.PNG", "a.b.bmp", "noext", ".bmp", "bga#001 layer.jpg", "曲.bmp", "x.tar.gz"})
        writeFile(dir.filePath(QString::fromUtf8(name)), "x");
    // This is a folder whose name looks like a picture.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("folder.bmp")));
    // link.bmp points at a real file. dangling.bmp points at "gone", which does not exist.
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("noext")), dir.filePath(QStringLiteral("link.bmp"))));
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("gone")), dir.filePath(QStringLiteral("dangling.bmp"))));
    const char* names[] = {"Back.PNG", "back.png", "BACK.bmp", "back.gif", "back.wav", "a.b.bmp", "A.B.PNG", "a.bmp",
                           "noext", "NOEXT", "noext.bmp", ".bmp", ".BMP", ".png", "bga#001 layer.bmp",
                           "BGA#001 LAYER.jpeg", "曲.bmp", "曲.PNG", "x.tar.gz", "x.tar.bmp", "folder.bmp",
                           "link.bmp", "dangling.bmp", "missing.bmp", "x.TAR.GZ"};
    FolderListings listings;
    const FolderListings::Index& index = listings.indexOf(dir.path());
    for (const char* name : names)
        for (const bool picture : {true, false}) {
            const QString named = QString::fromUtf8(name);
            // locateReferencedFile is the look on the disk. The index must agree with it for every
            // name, both as a picture and as any other file.
            const bool onDisk = !ChartFile::locateReferencedFile(named, dir.path(), picture).isEmpty();
            EXPECT_EQ(index.holds(named, picture), onDisk) << name << (picture ? " as a picture" : "");
            // Only pure ASCII names pass this check: any other character changes either the
            // Latin-1 form or the UTF-8 bytes. So the string_view overload is tried on ASCII names
            // alone.
            if (named.toLatin1() == QByteArray(name))
                EXPECT_EQ(index.holds(std::string_view(name), picture), onDisk) << name << " (ASCII)";
        }
}

TEST(SongListScan, StopsAt999ChartsAndCountsTheRest)
{
    QTemporaryDir dir;
    // i % 7 spreads the charts: p0 gets 144 of them (i = 0, 7, ... 1001) and p1 to p6 get 143
    // each. The four-digit padding makes name order match number order.
    for (int i = 0; i < 1002; ++i)
        writeFile(dir.filePath(QStringLiteral("p%1/c%2.bms").arg(i % 7).arg(i, 4, 10, QChar(u'0'))), TinyChart);
    SongListMaker maker;
    ASSERT_TRUE(maker.addFolder(dir.path()));
    EXPECT_EQ(maker.writer().count(), 999);
    EXPECT_EQ(maker.leftOverForLimit(), 3);
    // The first 999 in path order are kept: p0 ... p6, each in name order.
    const QStringList names = listedNames(maker);
    EXPECT_EQ(names.first(), QStringLiteral("c0000.bms"));
    // p0 to p5 hold 144 + 5 × 143 = 859 charts, so p6 gives 140 of its 143. p6's k-th chart is 6 +
    // 7k, and k = 139 gives c0979, so c0986, c0993 and c1000 are the ones dropped.
    EXPECT_EQ(names.last(), QStringLiteral("c0979.bms")); // p6's last three are left out
}

TEST(SongListScan, ACancelEndsTheScanKeepingWhatItHas)
{
    QTemporaryDir dir;
    for (int i = 0; i < 200; ++i)
        writeFile(dir.filePath(QStringLiteral("p%1/c%2.bms").arg(i % 20).arg(i, 3, 10, QChar(u'0'))), TinyChart);

    const struct {
        const char* when;
        std::function<bool(const SongListMaker::Progress&)> cancelAt;
        // The read case allows 41 because one more chart may be read between chartsRead reaching
        // 40 and the maker's next isCancelled call.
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
        // Asking with an empty Progress lets the "before it starts" case begin already cancelled.
        // The other cases only trip once real progress arrives.
        bool cancelled = c.cancelAt(SongListMaker::Progress{});
        int asked = 0;
        // The flag latches: once cancelAt says yes it stays true. The maker learns of it only
        // through isCancelled, and each call to isCancelled is counted in asked.
        maker.onProgress = [&](const SongListMaker::Progress& p) { cancelled = cancelled || c.cancelAt(p); };
        maker.isCancelled = [&] {
            ++asked;
            return cancelled;
        };
        // A cancel is not a failure: addFolder still returns true and records no errors. A cancel
        // during the folder walk keeps no records at all.
        EXPECT_TRUE(maker.addFolder(dir.path()));
        EXPECT_GE(maker.writer().count(), c.fewest);
        EXPECT_LE(maker.writer().count(), c.most);
        EXPECT_GT(asked, 0);
        EXPECT_TRUE(maker.errors().isEmpty());
    }
}

// Each place sits beside one good chart, which is listed all the same.
TEST(SongListScan, PassesOverPlacesThatCannotBeChartsOrWouldNeverEnd)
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
             // Requiring the path to be shorter than sun_path leaves room for the zero terminator,
             // which address{} already set.
             if (s < 0 || size_t(path.size()) >= sizeof address.sun_path)
                 return false;
             std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
             // The bind leaves socket.bme on disk as a socket file. Closing the descriptor
             // afterwards does not remove it.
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
        {"a link to a chart already listed", [](const QString& f) { return QFile::link(f + "/sub/good.bms", f + "/also.bms"); },
         0, {"good.bms"}},
        {"a link to a folder outside",
         [](const QString& f) {
             // charts.outside sits beside the charts folder. Following the far link lists far.bml,
             // and it comes before sub/good.bms in path order.
             writeFile(f + ".outside/far.bml", TinyChart);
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
        // Each case gets a fresh temporary folder.
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("charts"));
        writeFile(folder + QStringLiteral("/sub/good.bms"), TinyChart);
        ASSERT_TRUE(c.make(folder));
        SongListMaker maker;
        ASSERT_TRUE(maker.addFolder(folder));
        EXPECT_EQ(maker.skippedPlaces(), c.skipped);
        EXPECT_EQ(listedNames(maker), c.listed);
        // Passed-over places are counted, not warned about.
        EXPECT_TRUE(maker.warnings().isEmpty()) << maker.warnings().join(u'\n').toStdString();
        ::chmod(QFile::encodeName(folder + "/locked").constData(), 0700);
        QDir(dir.filePath(QStringLiteral("charts.outside"))).removeRecursively();
    }
}

} // namespace
