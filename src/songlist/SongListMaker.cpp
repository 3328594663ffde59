#include "songlist/SongListMaker.h"

#include "songlist/Cp932.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace songrack {
namespace {

// Chart text as code page 932 bytes: Shift-JIS as it stands, anything else
// converted.
QByteArray chartText(const ChartFile& chart, const QByteArray& name)
{
    if (chart.encoding() == ChartFile::Encoding::Utf8)
        return encodeCp932(chart.header(name));
    return chart.rawHeader(name);
}

bool parseByte(const QString& text, int* value)
{
    bool ok = false;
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
    return judge == 4 ? 0 : static_cast<std::uint8_t>(3 - judge);
}

std::uint8_t SongListMaker::byteFromHeader(const QString& text, std::uint8_t fallback)
{
    // Leading digits only: "12" and "12 (insane)" both read as 12.
    const QString t = text.trimmed();
    qsizetype digits = 0;
    while (digits < t.size() && t.at(digits).isDigit() && t.at(digits).unicode() < 128)
        ++digits;
    if (digits == 0)
        return fallback;
    bool ok = false;
    const long long v = t.left(std::min<qsizetype>(digits, 9)).toLongLong(&ok);
    if (!ok)
        return fallback;
    return static_cast<std::uint8_t>(std::clamp<long long>(v, 0, 255));
}

std::uint8_t SongListMaker::mediaFlag(const QStringList& namedFiles, const QString& chartFolder, bool picture,
                                      FolderListings* listings)
{
    QStringList named;
    for (const QString& n : namedFiles)
        if (!n.trimmed().isEmpty())
            named << n;
    if (named.isEmpty())
        return 0;
    for (const QString& n : named)
        if (ChartFile::locateReferencedFile(n, chartFolder, picture, listings).isEmpty())
            return 2;
    return 1;
}

QString SongListMaker::encodePath(const QString& absolutePath, QByteArray* out)
{
    const QByteArray bytes = encodeCp932(absolutePath);
    if (decodeCp932(bytes.constData(), static_cast<int>(bytes.size())) != absolutePath)
        return QCoreApplication::translate("songrack::SongListMaker",
                                           "its path holds characters that Shift-JIS cannot hold");
    if (bytes.size() > recordlayout::PathWidth)
        return QCoreApplication::translate("songrack::SongListMaker",
                                           "its path takes %1 bytes; a song list record holds %2")
            .arg(bytes.size())
            .arg(recordlayout::PathWidth);
    *out = bytes;
    return {};
}

QString SongListMaker::fieldsFromChart(const ChartFile& chart, const QString& chartPath, EncodedFields* out,
                                       FolderListings* listings)
{
    const QFileInfo info(chartPath);
    EncodedFields f;
    const QString error = encodePath(info.absoluteFilePath(), &f.chartPath);
    if (!error.isEmpty())
        return error;

    f.title = chartText(chart, "TITLE");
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
    f.midiFlag = mediaFlag(midi.isEmpty() ? QStringList() : QStringList{midi}, folder, false, listings);
    QStringList pictures = chart.bmpFiles();
    const QString stage = chart.header("STAGEFILE");
    if (!stage.trimmed().isEmpty())
        pictures.prepend(stage);
    f.bmpFlag = mediaFlag(pictures, folder, true, listings);
    *out = f;
    return {};
}

QString SongListMaker::fieldsFromDescriptionLine(const QString& line, const QString& baseFolder, EncodedFields* out,
                                                 QStringList* notes, bool* pathUnfit)
{
    *pathUnfit = false;
    const QStringList fields = line.split(u'\t');
    if (fields.size() != 10)
        return QCoreApplication::translate("songrack::SongListMaker",
                                           "%1 fields separated by tabs; a record line has 10 "
                                           "(title, genre, artist, level, rank, BPM, player, MIDI, BMP, chart path)")
            .arg(fields.size());

    EncodedFields f;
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
    if (!ok || !std::isfinite(bpm))
        return QCoreApplication::translate("songrack::SongListMaker", "the BPM \"%1\" is not a number").arg(fields[5]);
    f.bpm = bpm;

    const QString chart = fields[9];
    if (chart.isEmpty())
        return QCoreApplication::translate("songrack::SongListMaker", "the chart path is empty");
    const QString absolute = QDir::cleanPath(QDir(baseFolder).absoluteFilePath(chart));
    const QString error = encodePath(absolute, &f.chartPath);
    if (!error.isEmpty()) {
        *pathUnfit = true;
        return QCoreApplication::translate("songrack::SongListMaker", "the chart %1: %2").arg(absolute, error);
    }
    if (!QFileInfo(absolute).isFile())
        notes->append(QCoreApplication::translate("songrack::SongListMaker",
                                                  "the chart %1 does not exist (listed all the same)").arg(absolute));
    *out = f;
    return {};
}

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
    QStringList found;
    // Folder links are not followed: a link back up would never end.
    QDirIterator it(root.absoluteFilePath(), QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        if (!isChartFileName(path))
            continue;
        found << path;
        if (++progress.chartsFound % 50 == 0)
            report(progress);
    }
    found.sort();
    report(progress);

    QSet<QString> seen;
    for (const QString& path : std::as_const(found)) {
        ++progress.chartsRead;
        if (progress.chartsRead % 20 == 0)
            report(progress);
        const QString canonical = QFileInfo(path).canonicalFilePath();
        if (seen.contains(canonical))
            continue;
        seen.insert(canonical);
        if (writer_.count() >= SongListWriter::MaxRecords) {
            ++leftOver_;
            continue;
        }
        ChartFile chart;
        const QString loadError = chart.load(path);
        if (!loadError.isEmpty()) {
            warnings_ << QCoreApplication::translate("songrack::SongListMaker",
                                                     "%1: left out: %2").arg(path, loadError);
            continue;
        }
        EncodedFields fields;
        QString error = fieldsFromChart(chart, path, &fields, &listings_);
        if (error.isEmpty())
            error = writer_.add(fields);
        if (!error.isEmpty())
            warnings_ << QCoreApplication::translate("songrack::SongListMaker", "%1: left out: %2").arg(path, error);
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
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray raw = lines[i];
        if (raw.endsWith('\r'))
            raw.chop(1);
        if (i == 0 && raw.startsWith("\xEF\xBB\xBF"))
            raw.remove(0, 3);
        if (raw.trimmed().isEmpty() || raw.startsWith('#'))
            continue;
        const QString where = QStringLiteral("%1:%2").arg(path).arg(i + 1);
        const QString line = QString::fromUtf8(raw);
        if (line.toUtf8() != raw) {
            errors_ << QCoreApplication::translate("songrack::SongListMaker",
                                                   "%1: the line is not UTF-8 text").arg(where);
            return false;
        }
        EncodedFields fields;
        QStringList notes;
        bool pathUnfit = false;
        const QString error = fieldsFromDescriptionLine(line, baseFolder, &fields, &notes, &pathUnfit);
        for (const QString& note : std::as_const(notes))
            warnings_ << QStringLiteral("%1: %2").arg(where, note);
        if (!error.isEmpty()) {
            // A path that does not fit leaves the record out, as for charts
            // found in folders; anything else is a mistake in the description.
            if (pathUnfit) {
                warnings_ << QCoreApplication::translate("songrack::SongListMaker",
                                                         "%1: left out: %2").arg(where, error);
                continue;
            }
            errors_ << QStringLiteral("%1: %2").arg(where, error);
            return false;
        }
        if (writer_.count() >= SongListWriter::MaxRecords) {
            ++leftOver_;
            continue;
        }
        const QString addError = writer_.add(fields);
        if (!addError.isEmpty())
            warnings_ << QCoreApplication::translate("songrack::SongListMaker",
                                                     "%1: left out: %2").arg(where, addError);
    }
    return true;
}

} // namespace songrack

namespace songrack {

QByteArray SongListMaker::listBytes() const
{
    QByteArray bytes;
    bytes.reserve(writer_.count() * recordlayout::Size);
    for (const RecordBytes& r : writer_.records())
        bytes.append(r.data(), static_cast<qsizetype>(r.size()));
    return bytes;
}

} // namespace songrack
