/*
 * Reads and writes the level word of the first mixer device that reports volume support. Each call
 * searches the devices again, and a failed search or read gives 0 or no write.
 */
#include "volume/WaveVolume.h"

#include "platform/Mixer.h"

#include <optional>

namespace songrack {
namespace {

std::optional<int> findVolumeDevice(Mixer& mixer)
{
    const int n = mixer.deviceCount();
    for (int i = 0; i < n; ++i) {
        bool supportsVolume = false;
        if (!mixer.queryVolumeSupport(i, &supportsVolume))
            continue;
        if (supportsVolume)
            return i;
    }
    return std::nullopt;
}

} // namespace

std::int32_t GetWaveVolume(Mixer& mixer)
{
    const std::optional<int> device = findVolumeDevice(mixer);
    if (!device)
        return 0;
    std::uint32_t word = 0;
    if (!mixer.readVolume(*device, &word))
        return 0;
    // The cast keeps every bit, so 0xFFFFFFFF comes back as -1.
    return static_cast<std::int32_t>(word);
}

void SetWaveVolume(Mixer& mixer, const std::int32_t& volume)
{
    if (const std::optional<int> device = findVolumeDevice(mixer))
        mixer.writeVolume(*device, static_cast<std::uint32_t>(volume));
}

} // namespace songrack
