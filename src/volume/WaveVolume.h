#pragma once

#include <cstdint>

namespace songrack {

class Mixer;

// The level of the first device that supports volume control. Devices after
// it are never looked at; a device whose query fails is skipped.
// Returns 0 when there is no such device or its level cannot be read.
std::int32_t GetWaveVolume(Mixer& mixer);

// Sets both channels of that device from the word; no call without a device.
void SetWaveVolume(Mixer& mixer, const std::int32_t& volume);

} // namespace songrack
