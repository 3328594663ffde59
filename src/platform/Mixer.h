#pragma once

#include <cstdint>

namespace songrack {

// The sound card's output levels, device by device. A level word holds the
// left channel in its low 16 bits and the right channel in its high 16 bits,
// each 0x0000 (silence) to 0xFFFF (full level).
class Mixer {
public:
    virtual ~Mixer() = default;

    virtual int deviceCount() = 0;
    // False when the query itself fails; otherwise *supportsVolume tells
    // whether the device's level can be read and set.
    virtual bool queryVolumeSupport(int device, bool* supportsVolume) = 0;
    // False when the level cannot be read.
    virtual bool readVolume(int device, std::uint32_t* word) = 0;
    virtual void writeVolume(int device, std::uint32_t word) = 0;
};

} // namespace songrack
