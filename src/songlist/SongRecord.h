#pragma once

#include <QString>
#include <array>
#include <cstdint>

namespace songrack {

// One record of a song list file: 219 bytes, no gaps, no alignment.
namespace recordlayout {
constexpr int Size = 219;
constexpr int TitleOffset = 0, TitleWidth = 50;
constexpr int GenreOffset = 50, GenreWidth = 30;
constexpr int ArtistOffset = 80, ArtistWidth = 30;
constexpr int LevelOffset = 110;
constexpr int RankOffset = 111;
constexpr int BpmOffset = 112;
constexpr int PlayerOffset = 116;
constexpr int MidiOffset = 117;
constexpr int BmpOffset = 118;
constexpr int PathOffset = 119, PathWidth = 100;
} // namespace recordlayout

// A decoded record. Text fields are as stored (untrimmed); byte fields are
// 0 to 255 whatever the writer put there.
struct SongRecord {
    QString title;
    QString genre;
    QString artist;
    std::uint8_t level = 0;
    std::uint8_t rank = 0;
    float bpm = 0.0f;
    std::uint8_t player = 0;
    std::uint8_t midiFlag = 0;
    std::uint8_t bmpFlag = 0;
    QString chartPath;

    static SongRecord decode(const std::array<char, recordlayout::Size>& bytes);
    // The title alone, from the 219 bytes of a record.
    static QString decodeTitle(const char* recordBytes);
};

// Leading and trailing space characters removed; nothing else.
QString trimSpaces(const QString& text);
// Trailing space characters removed: a fixed-width field's filling, which is
// no part of the text (a chart path may begin with a space).
QString trimTrailingSpaces(QString text);

} // namespace songrack
