#pragma once

#include "songlist/SongRecord.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>
#include <vector>

namespace songrack {

using RecordBytes = std::array<char, recordlayout::Size>;

// One record's fields with its text already in code page 932, so that text
// read from a Shift-JIS chart reaches the list byte for byte.
struct EncodedFields {
    QByteArray title;
    QByteArray genre;
    QByteArray artist;
    std::uint8_t level = 0;
    std::uint8_t rank = 0;
    float bpm = 0.0f;
    std::uint8_t player = 0;
    std::uint8_t midiFlag = 0;
    std::uint8_t bmpFlag = 0;
    QByteArray chartPath;

    // The text fields of record encoded with encodeCp932 (characters that
    // code page 932 cannot hold become '?').
    static EncodedFields fromRecord(const SongRecord& record);
};

// Builds song list files (the program itself only ever reads them; this is
// for the list maker and for tests). Records are collected in memory, then
// written in one go.
class SongListWriter {
public:
    static constexpr int MaxRecords = 999;

    // Text cut to width bytes at a character boundary (a double-byte
    // character never loses its second byte), then filled with spaces.
    static QByteArray fitField(const QByteArray& cp932, int width);

    // Encodes one record into its 219 bytes. The title, genre and artist are
    // cut to their fields; the chart path never is: a path longer than 100
    // bytes is refused. Empty on success, otherwise the reason.
    static QString encode(const EncodedFields& fields, RecordBytes* out);

    // Adds a record at the end. Refuses (with the reason) a chart path that
    // does not fit, a chart path with characters code page 932 cannot hold,
    // and a record beyond MaxRecords.
    QString add(const EncodedFields& fields);
    QString add(const SongRecord& record);

    // Adds a record exactly as it is, whatever it holds and however many
    // there are already: for copies of an existing list, which stays whole.
    void addUnchanged(const RecordBytes& record) { records_.push_back(record); }
    // Bytes written after the last record, as an existing list may have them.
    void setTrailingBytes(const QByteArray& bytes) { trailing_ = bytes; }

    int count() const { return static_cast<int>(records_.size()); }
    const std::vector<RecordBytes>& records() const { return records_; }

    // Writes the records to path through a temporary file in the same folder
    // that is renamed into place, so a reader never sees half a list. An
    // existing file is replaced only when overwrite is true. A list of no
    // records is refused: no program could load it. Empty on success,
    // otherwise the reason.
    QString write(const QString& path, bool overwrite) const;

private:
    std::vector<RecordBytes> records_;
    QByteArray trailing_;
};

} // namespace songrack
