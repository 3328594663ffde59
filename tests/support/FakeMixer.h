#pragma once

#include "platform/Mixer.h"

#include <utility>
#include <vector>

namespace songrack {

// Stands in for the mixer: a table of devices with settable answers. Every
// capability query, read and write is recorded by device number; a write
// changes the device's level word, so a later read returns it.
class FakeMixer : public Mixer {
public:
    struct Device {
        bool queryFails = false;
        bool supportsVolume = true;
        bool readFails = false;
        std::uint32_t word = 0;
    };

    int deviceCount() override { return static_cast<int>(devices.size()); }

    bool queryVolumeSupport(int device, bool* supportsVolume) override
    {
        queried.push_back(device);
        if (!valid(device) || devices[device].queryFails)
            return false;
        *supportsVolume = devices[device].supportsVolume;
        return true;
    }

    bool readVolume(int device, std::uint32_t* word) override
    {
        reads.push_back(device);
        if (!valid(device) || devices[device].readFails)
            return false;
        *word = devices[device].word;
        return true;
    }

    void writeVolume(int device, std::uint32_t word) override
    {
        writes.emplace_back(device, word);
        if (valid(device))
            devices[device].word = word;
    }

    std::vector<Device> devices;
    std::vector<int> queried;
    std::vector<int> reads;
    std::vector<std::pair<int, std::uint32_t>> writes;

private:
    bool valid(int device) const { return device >= 0 && device < static_cast<int>(devices.size()); }
};

} // namespace songrack
