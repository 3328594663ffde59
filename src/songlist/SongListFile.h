#pragma once

#include "songlist/SongRecord.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace songrack {

// The song list file, opened for reading only. Records are read by their
// 1-based record number every time they are needed; nothing is cached.
// A list made from a folder of charts is never written: it is read from the
// bytes a file would hold, kept in memory, in exactly the same way.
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
    // Reads the list from bytes laid out as in a file.
    void openBytes(QByteArray bytes);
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

private:
    // Reads size bytes at offset, or as many as there are before the end.
    size_t readAt(qint64 offset, char* into, size_t size) const;

    int fd_ = -1;
    QByteArray bytes_;
    bool inMemory_ = false;
    bool eof_ = false;
};

} // namespace songrack
