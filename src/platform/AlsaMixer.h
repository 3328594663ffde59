#pragma once

#include "platform/Mixer.h"

#include <string>
#include <vector>

namespace songrack {

// Output levels through the ALSA mixer API.
//
// Devices, in an order that stays put while the machine's cards do: device 0
// is ALSA's "default" control, which on a desktop with PulseAudio or PipeWire
// is the sound server's master level; then one device per sound card
// ("hw:N"), by card number. A device supports volume when it has an active
// element with a playback volume ("Master" first, then "PCM", then the first
// such element); a device that cannot be opened fails its capability query.
//
// Levels map linearly between the element's range and 0..65535, rounded to
// the nearest, so that a level written reads back within one mixer step. The
// low half of a level word is the front left channel, the high half the
// front right; a mono element reads into both halves and is set from the low
// half.
//
// Every call opens the mixer afresh: an open ALSA mixer caches its values and
// would miss changes made by other programs. Over a sound server that costs a
// connection per call, which is fine for a start-up read and a write per knob
// release. ALSA's own messages on stderr are silenced: a missing device is an
// ordinary answer here.
class AlsaMixer : public Mixer {
public:
    int deviceCount() override;
    bool queryVolumeSupport(int device, bool* supportsVolume) override;
    bool readVolume(int device, std::uint32_t* word) override;
    void writeVolume(int device, std::uint32_t word) override;

    // The ALSA names of the devices, index for index ("default", "hw:0", ...).
    static std::vector<std::string> deviceNames();
};

} // namespace songrack
