#pragma once

#include <QByteArray>
#include <QString>
#include <QList>
#include <cstdint>
#include <utility>
#include <vector>

namespace songrack {

// One record of a song list file as the bytes a writer puts on disk, built
// field by field. Text fields are padded with spaces to their width, as the
// writers of these files do, and cut at the width in bytes (which may split a
// double-byte character, as a real writer's cut does). The text setters
// encode into code page 932; the *Bytes setters write exactly what they are
// given, for fields no encoder would produce.
class FixtureRecord {
public:
    FixtureRecord() = default;

    // A plausible record: the title, genre "Genre", artist "Artist", level 5,
    // rank 2, 150 BPM, player 1, no MIDI, no BMP, chart path chartPath.
    static FixtureRecord song(const QString& title, const QString& chartPath = {});

    FixtureRecord& title(const QString& text);
    FixtureRecord& genre(const QString& text);
    FixtureRecord& artist(const QString& text);
    FixtureRecord& chartPath(const QString& text);
    FixtureRecord& titleBytes(const QByteArray& bytes);
    FixtureRecord& genreBytes(const QByteArray& bytes);
    FixtureRecord& artistBytes(const QByteArray& bytes);
    FixtureRecord& chartPathBytes(const QByteArray& bytes);

    FixtureRecord& level(std::uint8_t value);
    FixtureRecord& rank(std::uint8_t value);
    FixtureRecord& bpm(float value);         // little-endian single precision
    FixtureRecord& bpmBits(std::uint32_t bits); // any four bytes, NaN included
    FixtureRecord& player(std::uint8_t value);
    FixtureRecord& midi(std::uint8_t value);
    FixtureRecord& bmp(std::uint8_t value);

    // Overwrites bytes at a record offset after everything else; for layouts
    // no setter makes (NULs inside a field, a field without padding...).
    FixtureRecord& rawAt(int offset, const QByteArray& bytes);

    // Exactly 219 bytes.
    QByteArray bytes() const;

private:
    QByteArray title_, genre_, artist_, chartPath_;
    std::uint8_t level_ = 0, rank_ = 0, player_ = 0, midi_ = 0, bmp_ = 0;
    std::uint32_t bpmBits_ = 0;
    std::vector<std::pair<int, QByteArray>> patches_;
};

// A whole song list file: records one after another, no header, and
// optionally a tail of stray bytes (a file whose size is not a multiple of
// 219, as a cut-off copy leaves it).
class ListFixture {
public:
    ListFixture() = default;

    // n plausible records titled "Song 1" ... "Song n" with chart paths
    // "charts/song1.bms" ... (see FixtureRecord::song).
    static ListFixture numbered(int n);

    ListFixture& add(const FixtureRecord& record);
    // Appends k stray bytes after the records (fill byte 'x' unless given).
    ListFixture& appendStray(int k, char fill = 'x');

    int recordCount() const { return int(records_.size()); }
    FixtureRecord& record(int index) { return records_[index]; }

    QByteArray bytes() const;
    // Writes the file (replacing one that is there) and returns its path;
    // fails the current test when it cannot be written.
    QString writeTo(const QString& path) const;

private:
    QList<FixtureRecord> records_;
    QByteArray stray_;
};

} // namespace songrack
