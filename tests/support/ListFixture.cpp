/*
 * Builds song list files byte by byte for tests. A FixtureRecord collects its field values through
 * chained setters, and bytes() lays them into a space-filled record at the recordlayout offsets.
 * Raw patches are applied last. ListFixture joins records end to end, adds any stray tail, and
 * writeTo() puts the result on disk.
 */
#include "support/ListFixture.h"

#include "songlist/Cp932.h"
#include "songlist/SongRecord.h"

#include <QFile>
#include <cstring>
#include <gtest/gtest.h>

namespace songrack {

namespace {

// Copies at most width bytes of value to offset. A shorter value leaves the rest of the field as
// the spaces the record was filled with, so that padding needs no extra step.
void putField(QByteArray& record, int offset, int width, const QByteArray& value)
{
    const QByteArray cut = value.left(width);
    std::memcpy(record.data() + offset, cut.constData(), size_t(cut.size()));
}

} // namespace

FixtureRecord FixtureRecord::song(const QString& title, const QString& chartPath)
{
    FixtureRecord r;
    // Every setter returns the record itself, so the calls chain; only title and chart path vary
    // between calls.
    r.title(title).genre(QStringLiteral("Genre")).artist(QStringLiteral("Artist"));
    r.level(5).rank(2).bpm(150.0f).player(1).midi(0).bmp(0);
    r.chartPath(chartPath);
    return r;
}

FixtureRecord& FixtureRecord::title(const QString& text) { return titleBytes(encodeCp932(text)); }
FixtureRecord& FixtureRecord::genre(const QString& text) { return genreBytes(encodeCp932(text)); }
FixtureRecord& FixtureRecord::artist(const QString& text) { return artistBytes(encodeCp932(text)); }
FixtureRecord& FixtureRecord::chartPath(const QString& text) { return chartPathBytes(encodeCp932(text)); }

FixtureRecord& FixtureRecord::titleBytes(const QByteArray& bytes) { title_ = bytes; return *this; }
FixtureRecord& FixtureRecord::genreBytes(const QByteArray& bytes) { genre_ = bytes; return *this; }
FixtureRecord& FixtureRecord::artistBytes(const QByteArray& bytes) { artist_ = bytes; return *this; }
FixtureRecord& FixtureRecord::chartPathBytes(const QByteArray& bytes) { chartPath_ = bytes; return *this; }

FixtureRecord& FixtureRecord::level(std::uint8_t value) { level_ = value; return *this; }
FixtureRecord& FixtureRecord::rank(std::uint8_t value) { rank_ = value; return *this; }
FixtureRecord& FixtureRecord::player(std::uint8_t value) { player_ = value; return *this; }
FixtureRecord& FixtureRecord::midi(std::uint8_t value) { midi_ = value; return *this; }
FixtureRecord& FixtureRecord::bmp(std::uint8_t value) { bmp_ = value; return *this; }

// Takes the float's bit pattern unchanged. bytes() then writes it low byte first, so the file is
// little-endian on any host. For example, 150.0f is 0x43160000 and goes to disk as 00 00 16 43.
FixtureRecord& FixtureRecord::bpm(float value)
{
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bpmBits(bits);
}

FixtureRecord& FixtureRecord::bpmBits(std::uint32_t bits)
{
    bpmBits_ = bits;
    return *this;
}

FixtureRecord& FixtureRecord::rawAt(int offset, const QByteArray& bytes)
{
    // Patches are kept in the order given and applied in that order by bytes(), so a later patch
    // wins where two overlap.
    patches_.emplace_back(offset, bytes);
    return *this;
}

QByteArray FixtureRecord::bytes() const
{
    using namespace recordlayout;
    // The whole record starts as spaces, so every text field is space-padded without a separate
    // fill.
    QByteArray record(Size, ' ');
    putField(record, TitleOffset, TitleWidth, title_);
    putField(record, GenreOffset, GenreWidth, genre_);
    putField(record, ArtistOffset, ArtistWidth, artist_);
    record[LevelOffset] = char(level_);
    record[RankOffset] = char(rank_);
    for (int i = 0; i < 4; ++i)
        record[BpmOffset + i] = char((bpmBits_ >> (8 * i)) & 0xFF);
    record[PlayerOffset] = char(player_);
    record[MidiOffset] = char(midi_);
    record[BmpOffset] = char(bmp_);
    putField(record, PathOffset, PathWidth, chartPath_);
    // Runs after all fields are laid out, so a patch overrides any setter. Each patch is cut at
    // the record's end (width Size - offset), so it can never make the record longer.
    for (const auto& [offset, patch] : patches_)
        putField(record, offset, Size - offset, patch);
    return record;
}

ListFixture ListFixture::numbered(int n)
{
    ListFixture list;
    // Numbering starts at 1 to match the titles; n of zero or less gives an empty list.
    for (int i = 1; i <= n; ++i)
        list.add(FixtureRecord::song(QStringLiteral("Song %1").arg(i), QStringLiteral("charts/song%1.bms").arg(i)));
    return list;
}

ListFixture& ListFixture::add(const FixtureRecord& record)
{
    records_.append(record);
    return *this;
}

ListFixture& ListFixture::appendStray(int k, char fill)
{
    stray_.append(QByteArray(k, fill));
    return *this;
}

QByteArray ListFixture::bytes() const
{
    QByteArray file;
    file.reserve(records_.size() * recordlayout::Size + stray_.size());
    for (const FixtureRecord& record : records_)
        file.append(record.bytes());
    // The stray tail follows the last record. For example, two records plus appendStray(5) give 2
    // × 219 + 5 = 443 bytes.
    file.append(stray_);
    return file;
}

QString ListFixture::writeTo(const QString& path) const
{
    QFile file(path);
    const QByteArray content = bytes();
    // Truncate drops any old content, so a shorter list replaces a longer one completely. A short
    // write counts as a failure, just like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size()) {
        // ADD_FAILURE does not abort, and the path is still returned, so the test goes on and
        // fails at the end.
        ADD_FAILURE() << "cannot write the song list " << path.toStdString() << ": " << file.errorString().toStdString();
        return path;
    }
    return path;
}

} // namespace songrack
