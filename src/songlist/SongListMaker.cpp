/*
 * Builds song list records, either from the charts found by walking a folder tree or from the
 * tab-separated lines of a description file. FolderWalk gathers chart paths with each file's
 * device and inode, addFolder sorts them, loads each chart, maps its headers to EncodedFields and
 * hands them to writer_. A chart path is stored whole when it fits, otherwise relative to
 * listFolder_, otherwise (with keepWholePaths_) blank with the whole path kept in
 * wholeChartPaths_. warnings_, errors_, the leftOut_ tallies and listings_ accumulate across every
 * add call. setListFolder and setKeepWholePaths are read while adding, so they take effect only
 * for calls made after them.
 */
#include "songlist/SongListMaker.h"

#include "songlist/Cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <deque>
#include <set>

#include <dirent.h>
#include <sys/stat.h>

namespace songrack {
namespace {

// Chart text as code page 932 bytes: Shift-JIS as it stands, anything else
// converted.
QByteArray chartText(const ChartFile& chart, const QByteArray& name)
{
    // UTF-8 charts are decoded and re-encoded; for any other encoding the header's raw bytes are
    // kept unchanged.
    if (chart.encoding() == ChartFile::Encoding::Utf8)
        return encodeCp932(chart.header(name));
    return chart.rawHeader(name);
}

// A name in plain ASCII with no folder in it, which a folder's listing can
// answer for as it stands.
bool isPlainName(QByteArrayView name)
{
    // Printable ASCII from space to '~', with neither path separator. An empty name passes, since
    // all_of holds over no characters.
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= ' ' && c <= '~' && c != '\\' && c != '/'; });
}

// Either separator counts, because chart files may name subfolders with '\'.
bool holdsFolder(const QString& name) { return name.contains(u'/') || name.contains(u'\\'); }

bool parseByte(const QString& text, int* value)
{
    bool ok = false;
    // Base 10 after trimming, so "-1", "256", "0x10" and an empty field all fail; *value is left
    // untouched on failure.
    const int v = text.trimmed().toInt(&ok, 10);
    if (!ok || v < 0 || v > 255)
        return false;
    *value = v;
    return true;
}

} // namespace

bool SongListMaker::isChartFileName(const QString& fileName)
{
    static const QStringList suffixes{QStringLiteral(".bms"), QStringLiteral(".bme"), QStringLiteral(".bml"),
                                      QStringLiteral(".pms")};
    return std::any_of(suffixes.begin(), suffixes.end(),
                       [&](const QString& s) { return fileName.endsWith(s, Qt::CaseInsensitive); });
}

std::uint8_t SongListMaker::rankFromChart(const ChartFile& chart)
{
    bool ok = false;
    const int judge = chart.header("RANK").trimmed().toInt(&ok);
    if (!ok || judge < 0 || judge > 4)
        return 4;
    // Worked through: #RANK 0 gives 3, 1 gives 2, 2 gives 1, 3 gives 0, and 4 also gives 0. A
    // missing, non-numeric or out-of-range #RANK such as 5 gives 4.
    return judge == 4 ? 0 : static_cast<std::uint8_t>(3 - judge);
}

std::uint8_t SongListMaker::byteFromHeader(const QString& text, std::uint8_t fallback)
{
    // Leading digits only: "12" and "12 (insane)" both read as 12.
    const QString t = text.trimmed();
    qsizetype digits = 0;
    // Only ASCII digits are counted, because QChar::isDigit also accepts digits from other
    // scripts. A leading sign stops the count, so "-5" falls back.
    while (digits < t.size() && t.at(digits).isDigit() && t.at(digits).unicode() < 128)
        ++digits;
    if (digits == 0)
        return fallback;
    bool ok = false;
    // At most nine digits are parsed, so the number always fits in a long long. "1234567890" reads
    // as 123456789 and then clamps to 255.
    const long long v = t.left(std::min<qsizetype>(digits, 9)).toLongLong(&ok);
    if (!ok)
        return fallback;
    return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255));
}

std::uint8_t SongListMaker::mediaFlag(const QStringList& namedFiles, const QString& chartFolder, bool picture,
                                      FolderListings* listings)
{
    // Blank names are dropped first. When nothing is left, nothing was named, which gives flag 0.
    QStringList named;
    for (const QString& n : namedFiles)
        if (!n.trimmed().isEmpty())
            named << n;
    if (named.isEmpty())
        return 0;
    for (const QString& n : named) {
        // A bare name is answered by the chart folder's listing. A name with a folder in it, or
        // any name when there are no listings, goes through ChartFile::locateReferencedFile. The
        // first missing name ends the check with 2.
        const bool found = listings && !holdsFolder(n)
            ? listings->indexOf(chartFolder).holds(n.trimmed(), picture)
            : !ChartFile::locateReferencedFile(n, chartFolder, picture, listings).isEmpty();
        if (!found)
            return 2;
    }
    return 1;
}

std::uint8_t SongListMaker::pictureFlag(const ChartFile& chart, const QString& chartFolder, FolderListings* listings)
{
    QStringList others;
    const QString stage = chart.header("STAGEFILE");
    if (!stage.trimmed().isEmpty())
        others << stage;
    bool plainNamed = false;
    const FolderListings::Index* folder = listings ? &listings->indexOf(chartFolder) : nullptr;
    // Without listings every #BMPxx name is decoded and joins the others. With listings, only
    // names that are not plain ASCII are decoded.
    for (const QByteArrayView raw : chart.rawBmpFiles()) {
        if (folder && isPlainName(raw)) {
            plainNamed = true;
            if (!folder->holds(std::string_view(raw.data(), static_cast<size_t>(raw.size())), true))
                return 2;
        } else {
            others << chart.decode(raw.toByteArray());
        }
    }
    const std::uint8_t flag = mediaFlag(others, chartFolder, true, listings);
    // mediaFlag gives 0 when only plain names were named. If all of those were found, the flag is
    // 1. A missing plain name has already returned 2.
    return flag == 0 && plainNamed ? 1 : flag;
}

namespace {

// Empty when the path fits a record (then in *out); otherwise why not, with
// *bytes the size it would take (0 when Shift-JIS cannot hold it at all).
QString fitPath(const QString& path, QByteArray* out, qsizetype* bytes)
{
    // The round trip catches characters code page 932 lacks: if decoding the encoded bytes does
    // not give back the path, the path cannot be stored. *out is written only when the path fits.
    const QByteArray encoded = encodeCp932(path);
    *bytes = 0;
    if (decodeCp932(encoded.constData(), static_cast<int>(encoded.size())) != path)
        return QCoreApplication::translate("songrack::SongListMaker",
                                           "its path holds characters that Shift-JIS cannot hold");
    *bytes = encoded.size();
    // The limit is measured in encoded bytes, not characters, so a double-byte character uses two
    // of the PathWidth bytes.
    if (encoded.size() > recordlayout::PathWidth)
        return QCoreApplication::translate("songrack::SongListMaker",
                                           "its path takes %1 bytes; a song list record holds %2")
            .arg(encoded.size())
            .arg(recordlayout::PathWidth);
    *out = encoded;
    return {};
}

} // namespace

QString SongListMaker::relativeChartPath(const QString& absolutePath, const QString& listFolder)
{
    // Purely lexical. Only results that climb with "../" need the real folders.
    const QString lexical = QDir(listFolder).relativeFilePath(absolutePath);
    if (!lexical.startsWith(QLatin1String("../")))
        return lexical;
    // The list's folder named through a link: "up" from it is up from where
    // the link leads, which the names alone do not tell.
    const QString realFolder = QFileInfo(listFolder).canonicalFilePath();
    const QString realChart = QFileInfo(absolutePath).canonicalFilePath();
    // canonicalFilePath is empty for a path that does not exist, and then the lexical answer
    // stands.
    if (realFolder.isEmpty() || realChart.isEmpty())
        return lexical;
    return QDir(realFolder).relativeFilePath(realChart);
}

// The whole path is always tried first. A relative path is tried only when the whole one does not
// fit and a list folder is set.
QString SongListMaker::encodePath(const QString& absolutePath, QByteArray* out, const QString& listFolder)
{
    qsizetype wholeBytes = 0;
    const QString whole = fitPath(absolutePath, out, &wholeBytes);
    if (whole.isEmpty() || listFolder.isEmpty())
        return whole;
    qsizetype relativeBytes = 0;
    const QString relative = relativeChartPath(absolutePath, listFolder);
    // On success fitPath has written the relative bytes into *out, replacing nothing, since the
    // whole path did not fit.
    if (fitPath(relative, out, &relativeBytes).isEmpty())
        return {};
    if (relativeBytes == 0)
        return whole; // no Shift-JIS for the chart's own names: no list can hold it
    // Both sizes are reported. For example, a whole path of 130 bytes and a relative one of 110
    // gives the record's PathWidth message, then "from the list's folder it takes 110 bytes".
    return whole
        + QCoreApplication::translate("songrack::SongListMaker",
                                      "; from the list's folder it takes %1 bytes. Write the list nearer to the "
                                      "charts (in their folder, or one above it)")
              .arg(relativeBytes);
}

QString SongListMaker::fieldsFromChart(const ChartFile& chart, const QString& chartPath, EncodedFields* out,
                                       FolderListings* listings, const QString& listFolder, bool* pathUnfit)
{
    const QFileInfo info(chartPath);
    EncodedFields f;
    f.title = chartText(chart, "TITLE");
    // A blank #TITLE falls back to the base name without its last suffix, so "song.hard.bms" gives
    // "song.hard".
    if (f.title.trimmed().isEmpty())
        f.title = encodeCp932(info.completeBaseName());
    f.genre = chartText(chart, "GENRE");
    f.artist = chartText(chart, "ARTIST");
    f.level = byteFromHeader(chart.header("PLAYLEVEL"), 0);
    f.player = byteFromHeader(chart.header("PLAYER"), 1);
    f.rank = rankFromChart(chart);
    f.bpm = static_cast<float>(chart.bpm());

    const QString folder = info.absolutePath();
    const QString midi = chart.header("MIDIFILE");
    // An empty #MIDIFILE gives an empty list and so flag 0, without a file lookup.
    f.midiFlag = mediaFlag(midi.isEmpty() ? QStringList() : QStringList{midi}, folder, false, listings);
    f.bmpFlag = pictureFlag(chart, folder, listings);

    // *out is filled even when the path does not fit. addFolder relies on this when it keeps a
    // record with a blank path.
    const QString error = encodePath(info.absoluteFilePath(), &f.chartPath, listFolder);
    if (pathUnfit)
        *pathUnfit = !error.isEmpty();
    *out = f;
    return error;
}

QString SongListMaker::fieldsFromDescriptionLine(const QString& line, const QString& baseFolder, EncodedFields* out,
                                                 QStringList* notes, bool* pathUnfit, const QString& listFolder)
{
    *pathUnfit = false;
    const QStringList fields = line.split(u'\t');
    // Exactly ten fields are required, so a stray trailing tab makes eleven and rejects the line.
    if (fields.size() != 10)
        return QCoreApplication::translate("songrack::SongListMaker",
                                           "%1 fields separated by tabs; a record line has 10 "
                                           "(title, genre, artist, level, rank, BPM, player, MIDI, BMP, chart path)")
            .arg(fields.size());

    EncodedFields f;
    // Text that does not survive the code page round trip is only noted. The encoded bytes are
    // kept all the same.
    const auto text = [&](int i, const char* what, QByteArray* to) {
        *to = encodeCp932(fields[i]);
        if (decodeCp932(to->constData(), static_cast<int>(to->size())) != fields[i])
            notes->append(QCoreApplication::translate("songrack::SongListMaker",
                                                      "the %1 holds characters that Shift-JIS cannot hold; they become '?'")
                              .arg(QLatin1String(what)));
    };
    text(0, "title", &f.title);
    text(1, "genre", &f.genre);
    text(2, "artist", &f.artist);

    struct ByteField {
        int index;
        const char* name;
        int usualMax;
        std::uint8_t* to;
    };
    // usualMax marks the ordinary range of each field: rank up to 4, flags up to 2, the rest up to
    // 255. A larger value is noted but kept. The fields are checked in this order, and the first
    // unreadable one rejects the line.
    const ByteField bytes[] = {{3, "level", 255, &f.level}, {4, "rank", 4, &f.rank}, {6, "player", 255, &f.player},
                               {7, "MIDI flag", 2, &f.midiFlag}, {8, "BMP flag", 2, &f.bmpFlag}};
    for (const ByteField& b : bytes) {
        int v = 0;
        if (!parseByte(fields[b.index], &v))
            return QCoreApplication::translate("songrack::SongListMaker",
                                               "the %1 \"%2\" is not a whole number from 0 to 255")
                .arg(QLatin1String(b.name), fields[b.index]);
        if (v > b.usualMax)
            notes->append(QCoreApplication::translate("songrack::SongListMaker",
                                                      "the %1 %2 is outside 0-%3 (kept as it is)")
                              .arg(QLatin1String(b.name))
                              .arg(v)
                              .arg(b.usualMax));
        *b.to = static_cast<std::uint8_t>(v);
    }

    bool ok = false;
    const float bpm = fields[5].trimmed().toFloat(&ok);
    // isfinite also rejects the infinities and NaN that toFloat can parse.
    if (!ok || !std::isfinite(bpm))
        return QCoreApplication::translate("songrack::SongListMaker", "the BPM \"%1\" is not a number").arg(fields[5]);
    f.bpm = bpm;

    const QString chart = fields[9];
    if (chart.isEmpty())
        return QCoreApplication::translate("songrack::SongListMaker", "the chart path is empty");
    // A relative path is taken from the description's folder and then cleaned, so "sub/../a.bms"
    // becomes "a.bms" before its size is measured.
    const QString absolute = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(chart));
    const QString error = encodePath(absolute, &f.chartPath, listFolder);
    // On a path that does not fit, *out is left unwritten, so the caller must not use the fields.
    if (!error.isEmpty()) {
        *pathUnfit = true;
        return QCoreApplication::translate("songrack::SongListMaker", "the chart %1: %2").arg(absolute, error);
    }
    // A missing chart is only noted. The record still carries the path.
    if (!QFileInfo(absolute).isFile())
        notes->append(QCoreApplication::translate("songrack::SongListMaker",
                                                  "the chart %1 does not exist (listed all the same)").arg(absolute));
    *out = f;
    return {};
}

namespace {

// Device and inode identify the file itself, so two paths reaching it through a link compare
// equal.
struct FoundChart {
    QString path;
    dev_t device;
    ino_t inode;
};

// The charts under a folder, walked with the entries' own types so that no
// file is opened or even looked at twice: named pipes, sockets and devices
// are passed over unopened, and a folder is walked once however many links
// lead to it.
class FolderWalk {
public:
    // Only references are stored, so both functions must outlive the walk. In addFolder they are
    // locals of the same scope.
    FolderWalk(const std::function<bool()>& cancelled, const std::function<void(int)>& found)
        : cancelled_(cancelled), found_(found)
    {
    }

    // False when the root itself cannot be read.
    bool walk(const QString& root)
    {
        // The folders above the root: a link up to one of them (a Wine
        // prefix's drive z: to /) would walk the whole disk.
        QString above = QFileInfo(root).canonicalFilePath();
        // The root itself is not entered; each parent up to "/" is, "/" included. A root that does
        // not exist has an empty canonical path and adds no parents.
        while (!above.isEmpty() && above != QLatin1String("/")) {
            above = QFileInfo(above).path();
            struct stat st {};
            if (::stat(QFile::encodeName(above).constData(), &st) == 0)
                above_.insert({st.st_dev, st.st_ino});
        }
        // A root that cannot be opened fails the walk and is not counted as a skipped place.
        if (!openFolder(root, true))
            return false;
        // Real folders first, then folders reached through links: a link to a
        // folder the walk passes anyway is passed over, wherever it stands.
        while (!stopped && (!folders_.empty() || !linked_.empty())) {
            // folders_ is used as a stack, giving depth first. linked_ is drained in order, and
            // only once no real folder is waiting. A folder's identity is claimed the first time
            // it is opened, so real folders claim theirs before any link to them does.
            if (!folders_.empty()) {
                const QString folder = std::move(folders_.back());
                folders_.pop_back();
                openFolder(folder, false);
            } else {
                const QString folder = std::move(linked_.front());
                linked_.pop_front();
                openFolder(folder, false);
            }
        }
        return true;
    }

    std::vector<FoundChart> charts;
    int skipped = 0;
    QStringList firstSkipped; // the first few places passed over
    bool stopped = false;     // cancelled before the end

private:
    void skip(const QString& place)
    {
        // Every skip is counted, but only the first FirstLeftOutKept places are kept by name.
        if (++skipped <= SongListMaker::FirstLeftOutKept)
            firstSkipped << place;
    }

    bool openFolder(const QString& path, bool root)
    {
        // A cancel returns true, so cancelling at the root still reads as a readable folder with
        // stopped set.
        if (cancelled_()) {
            stopped = true;
            return true;
        }
        DIR* dir = ::opendir(QFile::encodeName(path).constData());
        struct stat st {};
        // fstat on the opened handle identifies the folder actually opened, even when the path was
        // reached through a link.
        if (!dir || ::fstat(::dirfd(dir), &st) != 0) {
            if (dir)
                ::closedir(dir);
            if (!root)
                skip(path);
            return false;
        }
        // A folder above the root, or one already walked, is counted as skipped and not listed
        // again.
        if (above_.count({st.st_dev, st.st_ino}) || !visited_.insert({st.st_dev, st.st_ino}).second) {
            ::closedir(dir);
            skip(path);
            return true;
        }
        const dev_t device = st.st_dev;
        const int fd = ::dirfd(dir);
        const QString prefix = path.endsWith(u'/') ? path : path + u'/';
        int entries = 0;
        while (const dirent* entry = ::readdir(dir)) {
            // Cancellation is asked once every 256 entries, which keeps huge folders responsive
            // without asking on each entry.
            if (++entries % 256 == 0 && cancelled_()) {
                stopped = true;
                break;
            }
            const char* name = entry->d_name;
            if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                continue;
            unsigned char type = entry->d_type;
            dev_t entryDevice = device;
            ino_t inode = entry->d_ino;
            const bool link = type == DT_LNK;
            // fstatat without AT_SYMLINK_NOFOLLOW follows a link to its target. It is also needed
            // when the filesystem reports no entry type.
            if (link || type == DT_UNKNOWN) {
                if (::fstatat(fd, name, &st, 0) != 0) {
                    // A link that leads round in a circle is passed over; one
                    // that leads nowhere is no place at all.
                    if (errno == ELOOP)
                        skip(prefix + QFile::decodeName(name));
                    continue;
                }
                // Anything neither a folder nor a regular file is treated as a pipe-like entry, so
                // a chart-named one is skipped and never opened.
                type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_FIFO;
                // A link's identity is its target's. Other entries use d_ino and the folder's own
                // device.
                entryDevice = st.st_dev;
                inode = st.st_ino;
            }
            const QString entryPath = prefix + QFile::decodeName(name);
            if (type == DT_DIR) {
                if (link)
                    linked_.push_back(entryPath);
                else
                    folders_.push_back(entryPath);
            } else if (SongListMaker::isChartFileName(entryPath)) {
                if (type == DT_REG) {
                    charts.push_back({entryPath, entryDevice, inode});
                    found_(static_cast<int>(charts.size()));
                } else {
                    skip(entryPath);
                }
            }
        }
        ::closedir(dir);
        return true;
    }

    const std::function<bool()>& cancelled_;
    const std::function<void(int)>& found_;
    std::vector<QString> folders_;
    std::deque<QString> linked_;
    std::set<std::pair<dev_t, ino_t>> visited_;
    std::set<std::pair<dev_t, ino_t>> above_;
};

} // namespace

bool SongListMaker::addFolder(const QString& folder)
{
    const QFileInfo root(folder);
    if (!root.isDir()) {
        const QString why = root.exists() ? QCoreApplication::translate("songrack::SongListMaker", "not a folder")
                                          : QCoreApplication::translate("songrack::SongListMaker", "no such folder");
        errors_ << QStringLiteral("%1: %2").arg(folder, why);
        return false;
    }
    if (!root.isReadable()) {
        errors_ << QCoreApplication::translate("songrack::SongListMaker", "%1: the folder cannot be read").arg(folder);
        return false;
    }

    Progress progress;
    // With no isCancelled set, the walk never stops early.
    const std::function<bool()> cancelled = [this] { return isCancelled && isCancelled(); };
    const std::function<void(int)> found = [&](int count) {
        progress.chartsFound = count;
        // Progress is reported once every 50 charts found. For example, 120 charts give reports at
        // 50 and 100, with the final count reported after sorting.
        if (count % 50 == 0)
            report(progress);
    };
    FolderWalk walk(cancelled, found);
    if (!walk.walk(root.absoluteFilePath())) {
        errors_ << QCoreApplication::translate("songrack::SongListMaker", "%1: the folder cannot be read").arg(folder);
        return false;
    }
    for (const QString& place : std::as_const(walk.firstSkipped))
        tally(LeftOut::SkippedPlace, place);
    // tally has already counted the named places, so only the rest is added. With 7 skipped and 3
    // named, tally adds 3 and this line adds 4.
    leftOut_[static_cast<size_t>(LeftOut::SkippedPlace)].count += walk.skipped - walk.firstSkipped.size();
    if (walk.stopped)
        return true; // cancelled while walking: nothing read, nothing to sort
    std::vector<FoundChart>& charts = walk.charts;
    // Sorting by path makes the record order, and which of two linked paths to one chart is kept,
    // the same on every run.
    std::sort(charts.begin(), charts.end(), [](const FoundChart& a, const FoundChart& b) { return a.path < b.path; });
    report(progress);

    // A chart reached by two paths (through a link) is listed once, by the
    // first of them.
    std::set<std::pair<dev_t, ino_t>> seen;
    for (const FoundChart& found : charts) {
        if (cancelled())
            break;
        ++progress.chartsRead;
        if (progress.chartsRead % 20 == 0)
            report(progress);
        // Duplicates are dropped before the limit check, so they never count as over the limit.
        // They still advance chartsRead.
        if (!seen.insert({found.device, found.inode}).second)
            continue;
        if (writer_.count() >= SongListWriter::MaxRecords) {
            tally(LeftOut::OverLimit, found.path);
            continue;
        }
        ChartFile chart;
        const QString loadError = chart.load(found.path, ChartFile::Reading::RecordFields);
        if (!loadError.isEmpty()) {
            warnings_ << QCoreApplication::translate("songrack::SongListMaker", "%1: left out: %2").arg(found.path, loadError);
            tally(LeftOut::Unreadable, QStringLiteral("%1: %2").arg(found.path, loadError));
            continue;
        }
        EncodedFields fields;
        bool pathUnfit = false;
        QString error = fieldsFromChart(chart, found.path, &fields, &listings_, listFolder_, &pathUnfit);
        // With whole paths kept, an unfit path is not an error: the record gets a blank path
        // field.
        const bool keptWhole = pathUnfit && keepWholePaths_;
        if (keptWhole) {
            fields.chartPath.clear();
            error.clear();
        }
        if (error.isEmpty())
            error = writer_.add(fields);
        if (!error.isEmpty()) {
            warnings_ << QCoreApplication::translate("songrack::SongListMaker", "%1: left out: %2").arg(found.path, error);
            tally(pathUnfit ? LeftOut::PathUnfit : LeftOut::Unreadable, QStringLiteral("%1: %2").arg(found.path, error));
        } else if (keptWhole) {
            // The record was just added, so count - 1 is its 0-based index.
            wholeChartPaths_.insert(writer_.count() - 1, QFileInfo(found.path).absoluteFilePath());
        }
    }
    report(progress);
    return true;
}

bool SongListMaker::addDescription(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        errors_ << QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    const QString baseFolder = QFileInfo(path).absolutePath();
    // Lines are split on '\n' alone. A trailing '\r' is removed from each line below.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        // A byte order mark is removed only from the first line.
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        // Only a '#' in the very first column marks a comment. Lines that hold nothing but
        // whitespace are skipped too.
        if (raw.trimmed().isEmpty() || raw.startsWith('#'))
            continue;
        // Line numbers count every line from 1, including skipped ones, so they match an editor.
        const QString where = QStringLiteral("%1:%2").arg(path).arg(i + 1);
        const QString line = QString::fromUtf8(raw);
        // A line that does not survive the UTF-8 round trip held invalid bytes. It stops the
        // description, and records already added stay in the writer.
        if (line.toUtf8() != raw) {
            errors_ << QCoreApplication::translate("songrack::SongListMaker",
                                                   "%1: the line is not UTF-8 text").arg(where);
            return false;
        }
        EncodedFields fields;
        QStringList notes;
        bool pathUnfit = false;
        const QString error = fieldsFromDescriptionLine(line, baseFolder, &fields, &notes, &pathUnfit, listFolder_);
        for (const QString& note : std::as_const(notes))
            warnings_ << QStringLiteral("%1: %2").arg(where, note);
        if (!error.isEmpty()) {
            // A path that does not fit leaves the record out, as for charts
            // found in folders; anything else is a mistake in the description.
            if (pathUnfit) {
                warnings_ << QCoreApplication::translate("songrack::SongListMaker",
                                                         "%1: left out: %2").arg(where, error);
                tally(LeftOut::PathUnfit, QStringLiteral("%1: %2").arg(where, error));
                continue;
            }
            errors_ << QStringLiteral("%1: %2").arg(where, error);
            return false;
        }
        // The limit is checked after the line is parsed, so a faulty line is still reported even
        // when the list is full.
        if (writer_.count() >= SongListWriter::MaxRecords) {
            tally(LeftOut::OverLimit, where);
            continue;
        }
        const QString addError = writer_.add(fields);
        // A writer refusal is only warned about and not tallied.
        if (!addError.isEmpty())
            warnings_ << QCoreApplication::translate("songrack::SongListMaker",
                                                     "%1: left out: %2").arg(where, addError);
    }
    return true;
}

} // namespace songrack

namespace songrack {

void SongListMaker::tally(LeftOut kind, const QString& what)
{
    LeftOutTally& t = leftOut_[static_cast<size_t>(kind)];
    // The count grows every time, but only the first FirstLeftOutKept entries are kept.
    if (++t.count <= FirstLeftOutKept)
        t.first << what;
}

QByteArray SongListMaker::listBytes() const
{
    QByteArray bytes;
    // Records are appended in the writer's order, each recordlayout::Size bytes, so record n
    // starts at (n - 1) times Size.
    bytes.reserve(writer_.count() * recordlayout::Size);
    for (const RecordBytes& r : writer_.records())
        bytes.append(r.data(), static_cast<qsizetype>(r.size()));
    return bytes;
}

} // namespace songrack
