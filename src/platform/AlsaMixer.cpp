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
        if (snd_mixer_open(&m_mixer, 0) < 0) {
            m_mixer = nullptr;
            return;
        }
        if (snd_mixer_attach(m_mixer, name.c_str()) < 0 || snd_mixer_selem_register(m_mixer, nullptr, nullptr) < 0
            || snd_mixer_load(m_mixer) < 0) {
            snd_mixer_close(m_mixer);
            m_mixer = nullptr;
            return;
        }
        m_element = findVolumeElement();
        if (m_element)
            snd_mixer_selem_get_playback_volume_range(m_element, &m_min, &m_max);
    }
    ~OpenMixer()
    {
        if (m_mixer)
            snd_mixer_close(m_mixer);
    }
    OpenMixer(const OpenMixer&) = delete;
    OpenMixer& operator=(const OpenMixer&) = delete;

    bool isOpen() const { return m_mixer != nullptr; }
    // The element is usable only with a range that has room for a level.
    bool hasVolume() const { return m_element != nullptr && m_max > m_min; }

    bool read(std::uint32_t* word) const
    {
        long left = 0;
        if (snd_mixer_selem_get_playback_volume(m_element, SND_MIXER_SCHN_FRONT_LEFT, &left) < 0)
            return false;
        long right = left;
        if (!snd_mixer_selem_is_playback_mono(m_element)
            && snd_mixer_selem_has_playback_channel(m_element, SND_MIXER_SCHN_FRONT_RIGHT)
            && snd_mixer_selem_get_playback_volume(m_element, SND_MIXER_SCHN_FRONT_RIGHT, &right) < 0)
            return false;
        *word = toLevel(left) | (toLevel(right) << 16);
        return true;
    }

    void write(std::uint32_t word) const
    {
        long left = toRaw(word & 0xFFFF);
        long right = toRaw(word >> 16);
        if (snd_mixer_selem_is_playback_mono(m_element)) {
            snd_mixer_selem_set_playback_volume(m_element, SND_MIXER_SCHN_MONO, left);
            return;
        }
        snd_mixer_selem_set_playback_volume(m_element, SND_MIXER_SCHN_FRONT_LEFT, left);
        if (snd_mixer_selem_has_playback_channel(m_element, SND_MIXER_SCHN_FRONT_RIGHT))
            snd_mixer_selem_set_playback_volume(m_element, SND_MIXER_SCHN_FRONT_RIGHT, right);
    }

private:
    snd_mixer_elem_t* findVolumeElement() const
    {
        snd_mixer_elem_t* first = nullptr;
        snd_mixer_elem_t* pcm = nullptr;
        for (snd_mixer_elem_t* e = snd_mixer_first_elem(m_mixer); e; e = snd_mixer_elem_next(e)) {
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
        if (raw <= m_min)
            return 0;
        if (raw >= m_max)
            return FullLevel;
        return static_cast<std::uint32_t>(std::lround(double(raw - m_min) * FullLevel / double(m_max - m_min)));
    }

    long toRaw(std::uint32_t level) const
    {
        return m_min + std::lround(double(level) * double(m_max - m_min) / FullLevel);
    }

    snd_mixer_t* m_mixer = nullptr;
    snd_mixer_elem_t* m_element = nullptr;
    long m_min = 0;
    long m_max = 0;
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
