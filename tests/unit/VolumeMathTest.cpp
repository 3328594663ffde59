/*
 * Checks the wave volume read and write through a FakeMixer, and the maths between a 32-bit level
 * word and the volume knob's position. The devices are built as { query fails, has volume control,
 * read fails, word }, as the test names show. The fake logs which devices were queried, read and
 * written. The knob runs from pixel 56 to 188 and is placed by the low half of the word, and each
 * pixel sets 496 units in both halves.
 */
#include "support/FakeMixer.h"
#include "volume/KnobMath.h"
#include "volume/WaveVolume.h"

#include <gtest/gtest.h>

using namespace songrack;

namespace {

using Device = FakeMixer::Device;

TEST(WaveVolume, NoDeviceReadsZeroAndWritesNothing)
{
    FakeMixer mixer;
    EXPECT_EQ(GetWaveVolume(mixer), 0);
    SetWaveVolume(mixer, 0x12341234);
    EXPECT_TRUE(mixer.writes.empty());
}

TEST(WaveVolume, TheFirstDeviceWithVolumeControlServesAndLaterOnesAreNeverAsked)
{
    FakeMixer mixer;
    mixer.devices = { Device { false, false, false, 0x1111 }, Device { false, false, false, 0x2222 },
                      Device { false, true, false, 0x3333 }, Device { false, true, false, 0x4444 } };
    EXPECT_EQ(GetWaveVolume(mixer), 0x3333);
    // Device 3 is never queried once device 2 serves, and the write goes to that same device.
    EXPECT_EQ(mixer.queried, (std::vector<int> { 0, 1, 2 }));
    SetWaveVolume(mixer, 0x01F001F0);
    ASSERT_EQ(mixer.writes.size(), 1u);
    EXPECT_EQ(mixer.writes[0], (std::pair<int, std::uint32_t> { 2, 0x01F001F0 }));
}

TEST(WaveVolume, ADeviceWhoseQueryFailsIsSkippedEvenIfItWouldShowVolume)
{
    FakeMixer mixer;
    mixer.devices = { Device { true, true, false, 0x1111 }, Device { false, true, false, 0x2222 } };
    EXPECT_EQ(GetWaveVolume(mixer), 0x2222);
}

TEST(WaveVolume, AFailedReadGivesZeroThoughALaterDeviceCouldBeRead)
{
    FakeMixer mixer;
    mixer.devices = { Device { false, true, true, 0x1111 }, Device { false, true, false, 0x2222 } };
    EXPECT_EQ(GetWaveVolume(mixer), 0);
    // Only device 0 is read: a failed read ends the search instead of moving on to the next
    // device.
    EXPECT_EQ(mixer.reads, std::vector<int> { 0 });
}

TEST(WaveVolume, TheWordIsSignedWithTheRightChannelInTheHighHalf)
{
    FakeMixer mixer;
    mixer.devices = { Device { false, true, false, 0xFFFF1234u } };
    const std::int32_t word = GetWaveVolume(mixer);
    // 0xFFFF1234 comes back as a negative int32, and writing it back leaves both halves as they
    // were.
    EXPECT_LT(word, 0);
    EXPECT_EQ(static_cast<std::uint32_t>(word), 0xFFFF1234u);
    SetWaveVolume(mixer, word);
    EXPECT_EQ(mixer.devices[0].word, 0xFFFF1234u) << "two different halves set two different levels";
}

TEST(KnobMath, PlacementFollowsTheLeftChannel)
{
    const struct {
        std::uint32_t word;
        float position;
    } cases[] = {
        { 0x00000000u, 56.0f },  { 0x0000FFFFu, 188.0f }, { 0x00008000u, 122.00101f },
        { 0xFFFF0000u, 56.0f },  { 0x1234FFFFu, 188.0f },
    };
    // Only the low half places the knob: 0x8000 gives 56 + 32768 / 65535 × 132 ≈ 122.001, and the
    // high half of 0x1234FFFF or 0xFFFF0000 changes nothing.
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(knobPositionForLevel(static_cast<std::int32_t>(c.word)), c.position) << std::hex << c.word;
}

TEST(KnobMath, ReleaseSetsFourHundredNinetySixUnitsPerPixelInBothHalves)
{
    const struct {
        float position;
        std::optional<std::uint32_t> word;
    } cases[] = {
        { 56.0f, 0x00000000u },  { 57.0f, 0x01F001F0u },  { 120.0f, 0x7C007C00u },
        { 188.0f, 0xFFC0FFC0u }, { 55.0f, std::nullopt }, { 189.0f, std::nullopt },
        { 0.0f, std::nullopt },  { 300.0f, std::nullopt },
    };
    // Each pixel past 56 adds 496 to each half: 57 gives 0x01F0, 120 gives 64 × 496 = 0x7C00, and
    // 188 gives 132 × 496 = 0xFFC0. A position outside 56..188 gives no level.
    for (const auto& c : cases) {
        const std::optional<std::int32_t> level = levelForKnobPosition(c.position);
        ASSERT_EQ(level.has_value(), c.word.has_value()) << c.position;
        if (level)
            EXPECT_EQ(static_cast<std::uint32_t>(*level), *c.word) << c.position;
    }
}

TEST(KnobMath, AKnobLeftAtFullScaleSetsSlightlyLessThanFullScale)
{
    const float position = knobPositionForLevel(0x0000FFFF);
    const std::optional<std::int32_t> level = levelForKnobPosition(position);
    ASSERT_TRUE(level);
    // 0xFFFF places the knob at 188, which releases as 132 × 496 = 0xFFC0 in each half, short of
    // 0xFFFF.
    EXPECT_EQ(static_cast<std::uint32_t>(*level), 0xFFC0FFC0u);
}

} // namespace
