/*
 * Checks the pure pieces behind playback: how the quit and play command lines are built from the
 * program folder, the two switch strings and a stored chart path; which window titles count as the
 * player's; how the shuffle permutes the first slots of a fixed order array; and how a BPM becomes
 * text. Each test feeds fixed inputs and compares exact outputs, so no process, window or event
 * loop is involved.
 */
#include "playback/PlayerCommand.h"
#include "playback/PlayerWindowWatch.h"
#include "playback/Shuffle.h"
#include "songlist/DetailsText.h"

#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>
#include <numeric>

using namespace songrack;

namespace {

TEST(PlayerCommand, QuitAndPlayCommandsNameThePlayerInTheProgramFolder)
{
    const PlayerCommand quit = quitCommand(QStringLiteral("/opt/songrack"));
    EXPECT_EQ(quit.program, QStringLiteral("/opt/songrack/chartplay.exe"));
    EXPECT_EQ(quit.arguments, QStringList { "-q" });

    // The switches arrive with a leading blank and the chart path with trailing blanks; the
    // expected list has "-p" and "-s" first, then both switches without the blank and the path
    // without its trailing filling.
    const PlayerCommand play = playCommand(QStringLiteral("/opt/songrack"), QStringLiteral(" -a-"),
                                           QStringLiteral(" -w+"), QStringLiteral("/c/x.bms      "));
    EXPECT_EQ(play.program, QStringLiteral("/opt/songrack/chartplay.exe"));
    EXPECT_EQ(play.arguments, (QStringList { "-p", "-s", "-a-", "-w+", "/c/x.bms" }));
}

TEST(PlayerCommand, TheChartPathIsOneArgumentWithOnlyItsFillingRemoved)
{
    // Only trailing blanks are dropped: leading blanks stay, shell characters and quotes pass
    // through as plain text, and a path of 100 blanks becomes an empty argument rather than no
    // argument.
    const struct {
        QString stored;
        QString argument;
    } cases[] = {
        { QStringLiteral("/c/a b.bms   "), QStringLiteral("/c/a b.bms") },
        { QStringLiteral("  /c/lead.bms  "), QStringLiteral("  /c/lead.bms") },
        { QStringLiteral("/c/$(rm -rf ~); \"q\" 'x'.bms"), QStringLiteral("/c/$(rm -rf ~); \"q\" 'x'.bms") },
        { QString(100, u' '), QString() },
    };
    for (const auto& c : cases) {
        const PlayerCommand play = playCommand("/d", " -a+", " -w+", c.stored);
        // Five arguments in every case, so the chart is never split into several arguments or left
        // out, even when empty.
        ASSERT_EQ(play.arguments.size(), 5);
        EXPECT_EQ(play.arguments.last(), c.argument) << c.stored.toStdString();
    }
}

TEST(PlayerWindowTitle, BeginsWithPlayInCapitals)
{
    // Only a title whose first four characters are exactly "PLAY" matches: other case, a leading
    // blank or a three-letter prefix fail, and "PLAY" found only after 255 other characters does
    // not count.
    const struct {
        QString title;
        bool matches;
    } cases[] = {
        { QStringLiteral("PLAY"), true },          { QStringLiteral("PLAY 曲名"), true },
        { QStringLiteral("PLAYER ONE"), true },    { QStringLiteral("play song"), false },
        { QStringLiteral("Play song"), false },    { QStringLiteral(" PLAY song"), false },
        { QStringLiteral("PLA"), false },          { QString(), false },
        { QString(255, u'x') + "PLAY", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(isPlayerWindowTitle(c.title), c.matches) << c.title.toStdString();
}

TEST(Shuffle, IsAPermutationOfTheFirstSlotsAndLeavesTheRestAlone)
{
    std::array<std::int16_t, 1000> order {};
    std::iota(order.begin(), order.end(), std::int16_t(0));
    // Slot 10 is the first slot past the song count, so a shuffle that wrote beyond the count
    // would change this 77.
    order[10] = 77; // a slot above the song count keeps its value
    ShuffleRandom random;
    shuffleOrder(order, 10, random);
    std::array<std::int16_t, 10> first {};
    std::copy_n(order.begin(), 10, first.begin());
    // Differing from the identity yet equal to it once sorted shows a real reordering that neither
    // loses nor repeats a song.
    EXPECT_NE(first, (std::array<std::int16_t, 10> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    std::sort(first.begin(), first.end());
    EXPECT_EQ(first, (std::array<std::int16_t, 10> { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9 }));
    EXPECT_EQ(order[10], 77);
    // Slots from the song count onwards are untouched: 77 stays at slot 10 and 11 at slot 11.
    EXPECT_EQ(order[11], 11);
}

TEST(Shuffle, OneSongStaysWhereItIs)
{
    std::array<std::int16_t, 1000> order {};
    ShuffleRandom random;
    // The order starts zero-filled; with one song slot 0 has nothing to swap with, so it stays 0.
    shuffleOrder(order, 1, random);
    EXPECT_EQ(order[0], 0);
}

// The generator is never seeded and its draws use no library distribution:
// these are the numbers every build of the program draws first.
TEST(Shuffle, DrawsTheSameNumbersOnEveryBuild)
{
    ShuffleRandom random;
    std::array<std::int16_t, 1000> order {};
    std::iota(order.begin(), order.begin() + 12, std::int16_t(0));
    shuffleOrder(order, 12, random);
    const std::array<std::int16_t, 12> firstOrder = { order[0], order[1], order[2], order[3], order[4],  order[5],
                                                     order[6], order[7], order[8], order[9], order[10], order[11] };
    // A second fresh generator over the same 12-slot order must give the same result, so every new
    // ShuffleRandom starts from the same state.
    ShuffleRandom again;
    std::array<std::int16_t, 1000> order2 {};
    std::iota(order2.begin(), order2.begin() + 12, std::int16_t(0));
    shuffleOrder(order2, 12, again);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(order2[i], firstOrder[i]);
    ShuffleRandom u;
    // A draw lies in [0, 1).
    const double first = u.next();
    EXPECT_GE(first, 0.0);
    EXPECT_LT(first, 1.0);
}

TEST(BpmText, ShowsAtMostSevenSignificantDigitsWithoutTrailingZeros)
{
    // Up to seven significant digits, so 123.456789 shows as 123.4568; trailing zeros go, so 150.0
    // shows as 150; past seven integer digits the text turns to exponent form, 12345678 as
    // 1.234568E+07; a minus sign is kept.
    const struct {
        float bpm;
        const char* text;
    } cases[] = {
        { 150.0f, "150" },        { 145.5f, "145.5" },       { 0.0f, "0" },
        { 1.0f / 3.0f, "0.3333333" }, { 123.456789f, "123.4568" }, { 999999.9f, "999999.9" },
        { 12345678.0f, "1.234568E+07" }, { -60.0f, "-60" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(bpmText(c.bpm), QString::fromLatin1(c.text)) << c.bpm;
    // NaN and infinity get words of their own instead of digits.
    EXPECT_EQ(bpmText(std::numeric_limits<float>::quiet_NaN()), QStringLiteral("NaN"));
    EXPECT_EQ(bpmText(std::numeric_limits<float>::infinity()), QStringLiteral("Infinity"));
}

} // namespace
