#include "platform/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstring>
#include <mutex>

namespace songrack {

namespace {

constexpr long FullLevel = 0xFFFF;

void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

// An open mixer with its volume element; closed when it goes.
class OpenMixer {
public:
    explicit OpenMixer(const std::string& name)
    {
        if (snd_mixer_open(&mixer_, 0) < 0) {
            mixer_ = nullptr;
            return;
        }
        if (snd_mixer_attach(mixer_, name.c_str()) < 0 || snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0
            || snd_mixer_load(mixer_) < 0) {
            snd_mixer_close(mixer_);
            mixer_ = nullptr;
            return;
        }
        element_ = findVolumeElement();
        if (element_)
            snd_mixer_selem_get_playback_volume_range(element_, &min_, &max_);
    }
    ~OpenMixer()
    {
        if (mixer_)
            snd_mixer_close(mixer_);
    }
    OpenMixer(const OpenMixer&) = delete;
    OpenMixer& operator=(const OpenMixer&) = delete;

    bool isOpen() const { return mixer_ != nullptr; }
    // The element is usable only with a range that has room for a level.
    bool hasVolume() const { return element_ != nullptr && max_ > min_; }

    bool read(std::uint32_t* word) const
    {
        long left = 0;
        if (snd_mixer_selem_get_playback_volume(element_, SND_MIXER_SCHN_FRONT_LEFT, &left) < 0)
            return false;
        long right = left;
        if (!snd_mixer_selem_is_playback_mono(element_)
            && snd_mixer_selem_has_playback_channel(element_, SND_MIXER_SCHN_FRONT_RIGHT)
            && snd_mixer_selem_get_playback_volume(element_, SND_MIXER_SCHN_FRONT_RIGHT, &right) < 0)
            return false;
        *word = toLevel(left) | (toLevel(right) << 16);
        return true;
    }

    void write(std::uint32_t word) const
    {
        long left = toRaw(word & 0xFFFF);
        long right = toRaw(word >> 16);
        if (snd_mixer_selem_is_playback_mono(element_)) {
            snd_mixer_selem_set_playback_volume(element_, SND_MIXER_SCHN_MONO, left);
            return;
        }
        snd_mixer_selem_set_playback_volume(element_, SND_MIXER_SCHN_FRONT_LEFT, left);
        if (snd_mixer_selem_has_playback_channel(element_, SND_MIXER_SCHN_FRONT_RIGHT))
            snd_mixer_selem_set_playback_volume(element_, SND_MIXER_SCHN_FRONT_RIGHT, right);
    }

private:
    snd_mixer_elem_t* findVolumeElement() const
    {
        snd_mixer_elem_t* first = nullptr;
        snd_mixer_elem_t* pcm = nullptr;
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(mixer_); e; e = snd_mixer_elem_next(e)) {
            if (!snd_mixer_selem_is_active(e) || !snd_mixer_selem_has_playback_volume(e))
                continue;
            const char* name = snd_mixer_selem_get_name(e);
            if (std::strcmp(name, "Master") == 0)
                return e;
            if (!pcm && std::strcmp(name, "PCM") == 0)
                pcm = e;
            if (!first)
                first = e;
        }
        return pcm ? pcm : first;
    }

    std::uint32_t toLevel(long raw) const
    {
        if (raw <= min_)
            return 0;
        if (raw >= max_)
            return FullLevel;
        return static_cast<std::uint32_t>(std::lround(double(raw - min_) * FullLevel / double(max_ - min_)));
    }

    long toRaw(std::uint32_t level) const
    {
        return min_ + std::lround(double(level) * double(max_ - min_) / FullLevel);
    }

    snd_mixer_t* mixer_ = nullptr;
    snd_mixer_elem_t* element_ = nullptr;
    long min_ = 0;
    long max_ = 0;
};

std::string nameOf(int device)
{
    if (device < 0)
        return {};
    std::vector<std::string> names = AlsaMixer::deviceNames();
    return device < static_cast<int>(names.size()) ? names[device] : std::string();
}

} // namespace

AlsaMixer::AlsaMixer()
{
    static std::once_flag silenced;
    std::call_once(silenced, [] { snd_lib_error_set_handler(ignoreAlsaError); });
}

std::vector<std::string> AlsaMixer::deviceNames()
{
    std::vector<std::string> names{"default"};
    int card = -1;
    while (snd_card_next(&card) == 0 && card >= 0)
        names.push_back("hw:" + std::to_string(card));
    return names;
}

int AlsaMixer::deviceCount()
{
    return static_cast<int>(deviceNames().size());
}

bool AlsaMixer::queryVolumeSupport(int device, bool* supportsVolume)
{
    std::string name = nameOf(device);
    if (name.empty())
        return false;
    OpenMixer mixer(name);
    if (!mixer.isOpen())
        return false;
    *supportsVolume = mixer.hasVolume();
    return true;
}

bool AlsaMixer::readVolume(int device, std::uint32_t* word)
{
    std::string name = nameOf(device);
    if (name.empty())
        return false;
    OpenMixer mixer(name);
    return mixer.isOpen() && mixer.hasVolume() && mixer.read(word);
}

void AlsaMixer::writeVolume(int device, std::uint32_t word)
{
    std::string name = nameOf(device);
    if (name.empty())
        return;
    OpenMixer mixer(name);
    if (mixer.isOpen() && mixer.hasVolume())
        mixer.write(word);
}

} // namespace songrack
