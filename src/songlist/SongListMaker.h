#pragma once

#include "chart/ChartFile.h"
#include "songlist/SongListFile.h"
#include "songlist/SongListWriter.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <functional>

namespace songrack {

// Turns charts into song list records: from the charts found in folders, or
// from a small description file that spells every field out (for lists that
// must carry particular values, such as the demo list and test lists).
//
// Mapping from a chart:
// - title, genre, artist: #TITLE (the file's base name without one), #GENRE,
//   #ARTIST; Shift-JIS text is kept byte for byte, UTF-8 text is converted;
//   the writer cuts them to their fields at a character boundary.
// - level: #PLAYLEVEL (0 without one), player: #PLAYER (1 without one), both
//   held to 0..255; BPM: #BPM (130 without one).
// - rank: the chart's #RANK is a judge difficulty (0 very hard ... 3 easy,
//   4 very easy); the record's rank is a label (0 EASY, 1 NORMAL, 2 HARD,
//   3 VERY HARD, 4 unknown). So record rank = 3 - #RANK, #RANK 4 gives 0, and
//   a chart without a usable #RANK gives 4.
// - MIDI flag: 0 without #MIDIFILE, 1 when the file it names exists, 2 when it
//   is missing. BMP flag: the same over #STAGEFILE and every #BMPxx: 0 when
//   none is named, 1 when all exist, 2 when any is missing. A named file is
//   looked up beside the chart, '\' read as '/', case-insensitively; for
//   pictures another picture extension (.bmp .png .jpg .jpeg .gif) also counts.
// - chart path: absolute; never cut. Where the record cannot hold it (more
//   than 100 bytes in Shift-JIS, or characters Shift-JIS lacks), the path
//   relative to the folder the list is written to, with '/', when that fits
//   (setListFolder); in a list kept in memory (setKeepWholePaths), a blank
//   field with the whole path in wholeChartPaths(); otherwise the chart is
//   left out with a warning.
class SongListMaker {
public:
    // Why a chart found did not become a record, or a place was passed over.
    enum class LeftOut {
        OverLimit,    // found after the list was full
        PathUnfit,    // its path fits the record neither whole nor relative
        Unreadable,   // the chart cannot be read, or is no chart
        SkippedPlace, // a place under a folder that was passed over (skippedPlaces())
    };
    static constexpr int LeftOutKinds = 4;
    // How many of one kind, and the first few of them: paths, with the
    // reason after a colon where there is more to say than the kind.
    struct LeftOutTally {
        int count = 0;
        QStringList first;
    };
    static constexpr int FirstLeftOutKept = 3;

    struct Progress {
        int chartsFound = 0;
        int chartsRead = 0;
    };
    // Called now and then while folders are scanned and charts read.
    std::function<void(const Progress&)> onProgress;
    // Asked now and then while folders are scanned and charts read: once it
    // answers true the scan ends early, keeping what it has. It may be asked
    // from the scanning thread while another thread sets what it reads.
    std::function<bool()> isCancelled;

    // Adds the charts found under folder and its subfolders at any depth, in
    // path order. Links are followed, but a folder is walked once however
    // many links lead to it, and a chart reached by two paths is listed once.
    // Returns false (with the reason in errors()) when the folder cannot be
    // read; a chart that cannot be read is left out with a warning. A cancel
    // (isCancelled) ends it within a folder or a chart, keeping the records
    // made so far.
    bool addFolder(const QString& folder);

    // Adds the records of a description: UTF-8 text, one record per line, ten
    // fields separated by tabs: title, genre, artist, level, rank, BPM,
    // player, MIDI flag, BMP flag, chart path (relative to the description's
    // folder, or absolute). Empty lines and lines starting with '#' are
    // skipped. Byte fields take 0..255, so a list can carry values outside
    // the usual ranges on purpose (with a warning). Returns false, naming the
    // line, on a line that cannot be read.
    bool addDescription(const QString& path);

    // The folder of the list file being made: chart paths too long to be
    // stored whole are stored relative to it where that fits.
    void setListFolder(const QString& folder) { listFolder_ = folder; }
    // For a list read from memory and never written: a chart whose path the
    // record cannot hold keeps its record all the same.
    void setKeepWholePaths(bool keep) { keepWholePaths_ = keep; }
    // Those charts' whole paths, by record index.
    const WholeChartPaths& wholeChartPaths() const { return wholeChartPaths_; }

    const SongListWriter& writer() const { return writer_; }
    const QStringList& warnings() const { return warnings_; }
    const QStringList& errors() const { return errors_; }
    const LeftOutTally& leftOut(LeftOut kind) const { return leftOut_[static_cast<size_t>(kind)]; }
    // Charts that were found after the list was full.
    int leftOverForLimit() const { return leftOut(LeftOut::OverLimit).count; }
    // Places under a folder that were passed over: folders that cannot be
    // read, links that lead back into the walk, and named pipes, sockets or
    // devices bearing a chart's name (never opened: they could block).
    int skippedPlaces() const { return leftOut(LeftOut::SkippedPlace).count; }
    // The records made so far, as the bytes of a song list file.
    QByteArray listBytes() const;

    // The mapping rules, one by one.
    static bool isChartFileName(const QString& fileName);
    static std::uint8_t rankFromChart(const ChartFile& chart);
    static std::uint8_t byteFromHeader(const QString& text, std::uint8_t fallback);
    static std::uint8_t mediaFlag(const QStringList& namedFiles, const QString& chartFolder, bool picture,
                                  FolderListings* listings = nullptr);
    // The BMP flag over #STAGEFILE and every #BMPxx of the chart; with
    // listings, names in plain ASCII are looked up without being decoded.
    static std::uint8_t pictureFlag(const ChartFile& chart, const QString& chartFolder,
                                    FolderListings* listings = nullptr);
    // Empty on success; otherwise why the path cannot be stored. With a list
    // folder, a path that does not fit whole is stored relative to it when
    // that fits.
    static QString encodePath(const QString& absolutePath, QByteArray* out, const QString& listFolder = {});
    // The chart's path from the list's folder, with '/'; a way up ("..") is
    // taken between the real folders, as the system will follow it.
    static QString relativeChartPath(const QString& absolutePath, const QString& listFolder);
    // Empty on success; otherwise why the chart cannot become a record, with
    // pathUnfit set (and every other field filled) when only the chart path
    // cannot be stored.
    static QString fieldsFromChart(const ChartFile& chart, const QString& chartPath, EncodedFields* out,
                                   FolderListings* listings = nullptr, const QString& listFolder = {},
                                   bool* pathUnfit = nullptr);
    // Empty on success; otherwise what is wrong with the line, with pathUnfit
    // set when only the chart path cannot be stored. Notes about odd but
    // accepted values go to notes.
    static QString fieldsFromDescriptionLine(const QString& line, const QString& baseFolder, EncodedFields* out,
                                             QStringList* notes, bool* pathUnfit, const QString& listFolder = {});

private:
    void report(const Progress& p) const
    {
        if (onProgress)
            onProgress(p);
    }
    void tally(LeftOut kind, const QString& what);

    SongListWriter writer_;
    FolderListings listings_;
    QStringList warnings_;
    QStringList errors_;
    std::array<LeftOutTally, LeftOutKinds> leftOut_;
    QString listFolder_;
    bool keepWholePaths_ = false;
    WholeChartPaths wholeChartPaths_;
};

} // namespace songrack
