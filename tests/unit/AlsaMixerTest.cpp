/*
 * Checks AlsaMixer's device list: "default" first, then "hw:" names, with a count that matches a
 * mixer's. It also checks that indices outside the list fail without touching output, and that
 * with an unreachable sound server and no cards device 0 has no volume control.
 */
#include "platform/AlsaMixer.h"
#include "support/ScopedEnv.h"

#include <gtest/gtest.h>

using songrack::ScopedEnv;
using songrack::AlsaMixer;

TEST(AlsaMixer, DevicesStartWithTheDefaultControlThenCardsInOrder)
{
    std::vector<std::string> names = AlsaMixer::deviceNames();
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "default");
    for (size_t i = 1; i < names.size(); ++i)
        EXPECT_EQ(names[i].rfind("hw:", 0), 0u) << names[i];
    AlsaMixer mixer;
    EXPECT_EQ(mixer.deviceCount(), static_cast<int>(names.size()));
}

TEST(AlsaMixer, DevicesOutsideTheListFailQuietly)
{
    AlsaMixer mixer;
    // Covers one below the list, one past its end, and far past it.
    for (int device : {-1, mixer.deviceCount(), 1000}) {
        bool supports = true;
        // The word starts at a marker value so a failed read can be seen to have left it
        // unchanged.
        std::uint32_t word = 0x12345678;
        EXPECT_FALSE(mixer.queryVolumeSupport(device, &supports)) << device;
        EXPECT_FALSE(mixer.readVolume(device, &word)) << device;
        EXPECT_EQ(word, 0x12345678u) << "a failed read leaves the word alone";
        // writeVolume returns nothing; on these devices it only has to return.
        mixer.writeVolume(device, 0xFFFFFFFF);
    }
}

TEST(AlsaMixer, WithoutSoundServerOrCardThereIsNoVolumeDevice)
{
    // Sends the default control to a sound server that does not exist.
    ScopedEnv server("PULSE_SERVER", "unix:/nonexistent/songrack-test");
    AlsaMixer mixer;
    // Real cards may back the default control, so the test only holds on a machine without them.
    if (mixer.deviceCount() > 1)
        GTEST_SKIP() << "this machine has sound cards; the default control may be one";
    bool supports = true;
    std::uint32_t word = 0;
    EXPECT_FALSE(mixer.queryVolumeSupport(0, &supports));
    EXPECT_FALSE(mixer.readVolume(0, &word));
    mixer.writeVolume(0, 0x7C007C00); // no device: nothing happens, nothing breaks
}
