#pragma once

#include "songlist/SongRecord.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

namespace songrack {

// Record index -> the whole path of a chart whose record cannot hold it (too
// long, or characters Shift-JIS lacks): the record's own path field is blank.
using WholeChartPaths = QHash<int, QString>;

// The file a record's chart path names. A path neither absolute nor with a
// drive letter is relative to the folder of the list that holds it (lists
// written beside deep charts keep them so); an absolute path, a drive path
// and any path of a list without a folder stay as they are. The record's
// filling spaces are never part of it.
QString resolveChartPath(const QString& storedPath, const QString& listFolder);

// The song list file, opened for reading only. Records are read by their
// 1-based record number every time they are needed; nothing is cached.
// A list made from a folder of charts is never written: it is read from the
// bytes a file would hold, kept in memory, in exactly the same way, with the
// whole path of every chart whose record cannot hold it beside the bytes.
class SongListFile {
public:
    static constexpr int MaxSongs = 999;

    SongListFile() = default;
    ~SongListFile();
    SongListFile(const SongListFile&) = delete;
    SongListFile& operator=(const SongListFile&) = delete;
    SongListFile(SongListFile&& other) noexcept;
    SongListFile& operator=(SongListFile&& other) noexcept;

    // Opens path for reading. Returns an empty string on success, otherwise
    // the reason in the user's words ("No such file or directory", "Is a
    // directory", "Permission denied"...).
    QString open(const QString& path);
    // Reads the list from bytes laid out as in a file, with the paths their
    // records cannot hold.
    void openBytes(QByteArray bytes, WholeChartPaths wholeChartPaths = {});
    void close();
    bool isOpen() const { return fd_ >= 0 || inMemory_; }

    // Reads record number n (1-based). A read that finds fewer than 219 bytes
    // sets end of file; the bytes it did find are decoded, the rest reads as
    // empty. Returns false when it found fewer than 219 bytes.
    bool read(int recordNumber, SongRecord* record);
    bool atEnd() const { return eof_; }
    // The same read, leaving the end-of-file state as it was: for onlookers
    // that must not change what the reader sees.
    bool peek(int recordNumber, SongRecord* record) const;

    // The titles of the first records, untrimmed, read in one go: all that
    // the start-up lists need of them. At most limit titles; *more tells
    // whether a whole record follows them. The end-of-file state is that of
    // reading record by record up to the first one not taken.
    QStringList readTitles(int limit, bool* more);

    // Whole records in the file right now.
    qint64 wholeRecordCount() const;

    // The file record n (1-based) names, for the player and anyone else who
    // needs the chart itself (resolveChartPath). Empty when the list holds no
    // such record. Leaves the end-of-file state as it was.
    QString chartPath(int recordNumber) const;
    // The folder relative chart paths are read against: the list file's own,
    // empty for a list in memory.
    const QString& listFolder() const { return listFolder_; }

private:
    // Reads size bytes at offset, or as many as there are before the end.
    size_t readAt(qint64 offset, char* into, size_t size) const;

    int fd_ = -1;
    QByteArray bytes_;
    WholeChartPaths wholeChartPaths_;
    QString listFolder_;
    bool inMemory_ = false;
    bool eof_ = false;
};

} // namespace songrack
