#pragma once

#include "songlist/SongListWriter.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace songrack {

// Moving a song list made on Windows to Linux: chart paths under a Windows
// folder ("D:\BMS") become paths under a Linux folder ("/home/u/BMS").

struct PathMapping {
    QString windowsFolder;    // as given
    QString linuxFolder;      // absolute, without a trailing slash (but "/" stays)
    QStringList windowsParts; // the folder's components: "D:", "BMS"
    QByteArray linuxCp932;    // linuxFolder as the record stores it
};

// "WINDOWS=LINUX", e.g. "D:\BMS=/home/u/BMS". Split at the first "=/": a
// Windows name cannot hold a slash, so an "=" in either folder's names is
// fine. Nothing on failure, with the reason in error.
std::optional<PathMapping> parsePathMapping(const QString& text, QString* error);

enum class RemapStatus {
    Remapped,
    NotCovered, // no mapping's folder holds the path: kept
    TooLong,    // the new path would not fit in the record: kept
};

struct RemappedPath {
    RemapStatus status = RemapStatus::NotCovered;
    QByteArray path; // the new path in code page 932 (Remapped and TooLong)
    int mapping = -1; // which mapping applied
};

// One chart path (code page 932, without its filling). The Windows folder is
// matched on whole components, without regard to case, with "\" and "/"
// alike: "D:\BMSX\a.bms" is not under "D:\BMS". Where several folders hold
// the path the deepest wins (so "D:\BMS\Other" can go elsewhere than
// "D:\BMS"), and of equal ones the first given. The path is walked knowing
// the lead bytes of double-byte characters, so a 0x5C trail byte (as in
// "ソ" or "表") is never taken for a backslash; the part below the folder is
// kept byte for byte, with its backslashes turned into slashes.
RemappedPath remapChartPath(const QByteArray& cp932Path, const std::vector<PathMapping>& mappings);

struct RemapProblem {
    int recordNumber = 0; // 1-based
    RemapStatus status = RemapStatus::NotCovered;
    QString oldPath;
    QString newPath; // TooLong: what it would have been
    int newBytes = 0;
};

struct ListRemap {
    std::vector<RecordBytes> records;
    QByteArray trailingBytes; // after the last whole record, kept as they are
    int remapped = 0;
    std::vector<RemapProblem> problems;
};

// Every record of a list file's bytes, with the chart path of each remapped
// where a mapping covers it. Every other byte of a record stays as it was.
// The path field is the bytes up to its first NUL, without the spaces at
// their end; a new path is filled up as the old one was: with NULs when a NUL
// followed the old path, with spaces otherwise.
ListRemap remapSongList(const QByteArray& listBytes, const std::vector<PathMapping>& mappings);

} // namespace songrack
