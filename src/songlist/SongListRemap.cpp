/*
 * Rewrites the chart paths of a code page 932 song list so that paths under a Windows folder point
 * under a Linux folder instead. parsePathMapping turns each "WINDOWS=/LINUX" argument into a
 * PathMapping that holds the Windows folder's components and the Linux folder already encoded.
 * remapSongList cuts the list bytes into fixed-size records, takes out each path field and passes
 * it to remapChartPath. remapChartPath splits the path into components, scanning with lead bytes
 * in mind, picks the deepest mapping that matches, and joins that mapping's Linux folder to the
 * rest of the path. A record that is not remapped keeps its bytes and is reported as a problem,
 * and any bytes after the last whole record are kept aside.
 */
#include "songlist/SongListRemap.h"

#include "songlist/Cp932.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <cstring>

namespace songrack {
namespace {

// The byte after a lead byte is its trail byte, which can be 0x5C, the backslash, so the scans
// below skip both bytes together.
bool isLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }
bool isSeparator(char c) { return c == '\\' || c == '/'; }

struct Component {
    qsizetype begin = 0;
    qsizetype end = 0;
};

// The components of a code page 932 path and where each ends; separators
// are only single bytes outside a double-byte character.
std::vector<Component> components(const QByteArray& path)
{
    std::vector<Component> parts;
    qsizetype start = 0;
    qsizetype i = 0;
    // A component is recorded only when it is non-empty, so doubled, leading or trailing
    // separators give no empty parts: "D:\BMS\" yields "D:" (0 to 2) and "BMS" (3 to 6).
    const auto close = [&](qsizetype end) {
        if (end > start)
            parts.push_back({start, end});
    };
    while (i < path.size()) {
        const unsigned char c = static_cast<unsigned char>(path[i]);
        // A lead byte that is the path's last byte has no trail byte, so it is stepped over as a
        // single byte.
        if (isLeadByte(c) && i + 1 < path.size()) {
            i += 2;
        } else if (isSeparator(path[i])) {
            close(i);
            start = ++i;
        } else {
            ++i;
        }
    }
    // The last component runs to the end of the path, since no separator follows it.
    close(path.size());
    return parts;
}

// Backslashes that are separators, turned into slashes.
QByteArray withSlashes(const QByteArray& path)
{
    QByteArray out = path;
    for (qsizetype i = 0; i < out.size();) {
        if (isLeadByte(static_cast<unsigned char>(out[i])) && i + 1 < out.size()) {
            i += 2;
            continue;
        }
        if (out[i] == '\\')
            out[i] = '/';
        ++i;
    }
    return out;
}

} // namespace

std::optional<PathMapping> parsePathMapping(const QString& text, QString* error)
{
    // Only the first "=/" splits the text, and mid(split + 1) keeps the slash:
    // "D:\BMS=/home/u/BMS" gives split 6, the Windows folder "D:\BMS" and the Linux folder
    // "/home/u/BMS".
    const qsizetype split = text.indexOf(QStringLiteral("=/"));
    // error is written through with no null check, so callers must pass a valid pointer.
    if (split < 0) {
        *error = QCoreApplication::translate("songrack::SongListRemap",
                                             "\"%1\" is not WINDOWS-FOLDER=/LINUX/FOLDER (the Linux folder must start with /)")
                     .arg(text);
        return std::nullopt;
    }
    PathMapping mapping;
    mapping.windowsFolder = text.left(split);
    mapping.linuxFolder = text.mid(split + 1);
    // Either slash separates and empty parts are dropped, so "D:\BMS\" and "D:/BMS" both give
    // "D:", "BMS".
    mapping.windowsParts = mapping.windowsFolder.split(QRegularExpression(QStringLiteral("[\\\\/]")), Qt::SkipEmptyParts);
    if (mapping.windowsParts.isEmpty()) {
        *error = QCoreApplication::translate("songrack::SongListRemap", "\"%1\" names no Windows folder before the =").arg(text);
        return std::nullopt;
    }
    // "/home/u/BMS//" becomes "/home/u/BMS", while a lone "/" is left as it is.
    while (mapping.linuxFolder.size() > 1 && mapping.linuxFolder.endsWith(u'/'))
        mapping.linuxFolder.chop(1);
    mapping.linuxCp932 = encodeCp932(mapping.linuxFolder);
    // Characters that cannot be encoded do not survive the round trip, so the folder is refused
    // here and is never written altered into records.
    if (decodeCp932(mapping.linuxCp932.constData(), static_cast<int>(mapping.linuxCp932.size())) != mapping.linuxFolder) {
        *error = QCoreApplication::translate("songrack::SongListRemap",
                                             "%1 holds characters that a song list (Shift-JIS) cannot hold").arg(mapping.linuxFolder);
        return std::nullopt;
    }
    return mapping;
}

RemappedPath remapChartPath(const QByteArray& cp932Path, const std::vector<PathMapping>& mappings)
{
    RemappedPath result;
    const std::vector<Component> parts = components(cp932Path);
    std::vector<QString> decoded;
    decoded.reserve(parts.size());
    // Each component is decoded separately so it can be compared with windowsParts without regard
    // to case.
    for (const Component& part : parts)
        decoded.push_back(decodeCp932(cp932Path.constData() + part.begin, static_cast<int>(part.end - part.begin)));

    qsizetype bestDepth = 0;
    for (int m = 0; m < static_cast<int>(mappings.size()); ++m) {
        const QStringList& folder = mappings[m].windowsParts;
        // Because the test uses "<=", a mapping only as deep as the current best is skipped, so
        // among equal depths the first mapping given wins. For "D:\BMS\Other\x.bms", "D:\BMS"
        // (depth 2) is replaced by "D:\BMS\Other" (depth 3).
        if (folder.size() > static_cast<qsizetype>(parts.size()) || folder.size() <= bestDepth)
            continue;
        bool under = true;
        for (qsizetype i = 0; i < folder.size() && under; ++i)
            under = decoded[i].compare(folder[i], Qt::CaseInsensitive) == 0;
        if (under) {
            bestDepth = folder.size();
            result.mapping = m;
        }
    }
    if (result.mapping < 0)
        return result;

    const PathMapping& mapping = mappings[result.mapping];
    QByteArray rest;
    // The rest starts at the first component below the folder and runs to the end of the raw
    // bytes, so its separators are kept as they were apart from backslashes becoming slashes. A
    // path equal to the folder itself leaves rest empty.
    if (bestDepth < static_cast<qsizetype>(parts.size()))
        rest = withSlashes(cp932Path.mid(parts[bestDepth].begin));
    QByteArray path = mapping.linuxCp932;
    if (!rest.isEmpty()) {
        // Without this check a Linux folder of "/" would produce "//".
        if (!path.endsWith('/'))
            path += '/';
        path += rest;
    }
    result.path = path;
    // A TooLong result still carries the path it would have had, so the problem report can show
    // it.
    result.status = path.size() > recordlayout::PathWidth ? RemapStatus::TooLong : RemapStatus::Remapped;
    return result;
}

ListRemap remapSongList(const QByteArray& listBytes, const std::vector<PathMapping>& mappings)
{
    using namespace recordlayout;
    ListRemap list;
    // For example, 440 bytes hold 2 whole records (438 bytes) and leave 2 trailing bytes.
    const qsizetype whole = listBytes.size() / Size;
    list.trailingBytes = listBytes.mid(whole * Size);
    list.records.reserve(static_cast<size_t>(whole));
    for (qsizetype n = 0; n < whole; ++n) {
        RecordBytes record{};
        std::memcpy(record.data(), listBytes.constData() + n * Size, Size);
        const QByteArray field(record.data() + PathOffset, PathWidth);
        // With no NUL, the whole 100-byte field, minus its trailing spaces, is the path.
        const qsizetype nul = field.indexOf('\0');
        QByteArray oldPath = nul < 0 ? field : field.left(nul);
        while (oldPath.endsWith(' '))
            oldPath.chop(1);

        const RemappedPath remapped = remapChartPath(oldPath, mappings);
        if (remapped.status == RemapStatus::Remapped) {
            // The new path is filled the same way the old one was, with NULs when the old path
            // ended in a NUL and with spaces otherwise.
            const char filling = nul < 0 ? ' ' : '\0';
            QByteArray newField = remapped.path;
            // A status of Remapped guarantees the path fits in PathWidth, so the fill count is
            // never negative and exactly PathWidth bytes are copied.
            newField.append(PathWidth - newField.size(), filling);
            std::memcpy(record.data() + PathOffset, newField.constData(), PathWidth);
            ++list.remapped;
        } else {
            RemapProblem problem;
            problem.recordNumber = static_cast<int>(n + 1);
            problem.status = remapped.status;
            problem.oldPath = decodeCp932(oldPath.constData(), static_cast<int>(oldPath.size()));
            problem.newPath = decodeCp932(remapped.path.constData(), static_cast<int>(remapped.path.size()));
            // This counts code page 932 bytes, not characters, to compare with PathWidth.
            problem.newBytes = static_cast<int>(remapped.path.size());
            list.problems.push_back(problem);
        }
        list.records.push_back(record);
    }
    return list;
}

} // namespace songrack
