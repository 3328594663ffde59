/*
 * Decodes a 219-byte song list record into a SongRecord using the recordlayout offsets, and
 * supplies space-trimming helpers. Text fields are decoded over their whole width, filling
 * included, so trimming is left to the caller.
 */
#include "songlist/SongRecord.h"

#include "songlist/Cp932.h"

#include <cstring>

namespace songrack {

SongRecord SongRecord::decode(const std::array<char, recordlayout::Size>& bytes)
{
    using namespace recordlayout;
    const auto byteAt = [&](int offset) { return static_cast<std::uint8_t>(bytes[offset]); };

    SongRecord r;
    r.title = decodeTitle(bytes.data());
    r.genre = decodeCp932(bytes.data() + GenreOffset, GenreWidth);
    r.artist = decodeCp932(bytes.data() + ArtistOffset, ArtistWidth);
    r.level = byteAt(LevelOffset);
    r.rank = byteAt(RankOffset);
    // Little-endian single precision, whatever the host's byte order.
    const std::uint32_t bits = std::uint32_t(byteAt(BpmOffset)) | std::uint32_t(byteAt(BpmOffset + 1)) << 8
        | std::uint32_t(byteAt(BpmOffset + 2)) << 16 | std::uint32_t(byteAt(BpmOffset + 3)) << 24;
    std::memcpy(&r.bpm, &bits, sizeof r.bpm);
    r.player = byteAt(PlayerOffset);
    r.midiFlag = byteAt(MidiOffset);
    r.bmpFlag = byteAt(BmpOffset);
    // The path is decoded over its whole 100-byte field, so any filling is part of the result.
    r.chartPath = decodeCp932(bytes.data() + PathOffset, PathWidth);
    return r;
}

QString SongRecord::decodeTitle(const char* recordBytes)
{
    return decodeCp932(recordBytes + recordlayout::TitleOffset, recordlayout::TitleWidth);
}

// Only U+0020 is removed and tabs stay. Text made only of spaces gives an empty string.
QString trimSpaces(const QString& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin) == u' ')
        ++begin;
    while (end > begin && text.at(end - 1) == u' ')
        --end;
    return text.mid(begin, end - begin);
}

// The parameter is taken by value and truncated in place.
QString trimTrailingSpaces(QString text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1) == u' ')
        --end;
    text.truncate(end);
    return text;
}

} // namespace songrack
