/*
 * Loads the ALSA mixer functions once into a table that every call shares, then serves each Mixer
 * request on its own. Each request turns a device index into an ALSA name, opens an OpenMixer for
 * that name, does the query, read or write on the element it picked, and closes the mixer on
 * return. OpenMixer scales between the element's raw range and the two 16-bit halves of a level
 * word. Only the function table lasts beyond a call.
 */
#include "platform/AlsaMixer.h"

#include <alsa/asoundlib.h>

#include <cmath>
#include <cstring>
#include <dlfcn.h>

namespace songrack {

namespace {

// The top of one 16-bit half of a level word; toLevel and toRaw scale between it and the element's
// min_..max_.
constexpr long FullLevel = 0xFFFF;

// The sound library is loaded on first use, not linked: the window opens
// without any sound (the level is read when the player panel first
// unfolds), and a linked library costs every start its loading and a few
// hundred kilobytes of relocated pages. Without the library every device
// fails to open, as a machine with no sound would.
#define SONGRACK_ALSA_FUNCTIONS(X)                                                                                     \
    X(snd_card_next)                                                                                                   \
    X(snd_lib_error_set_handler)                                                                                       \
    X(snd_mixer_attach)                                                                                                \
    X(snd_mixer_close)                                                                                                 \
    X(snd_mixer_elem_next)                                                                                             \
    X(snd_mixer_first_elem)                                                                                            \
    X(snd_mixer_load)                                                                                                  \
    X(snd_mixer_open)                                                                                                  \
    X(snd_mixer_selem_get_name)                                                                                        \
    X(snd_mixer_selem_get_playback_volume)                                                                             \
    X(snd_mixer_selem_get_playback_volume_range)                                                                       \
    X(snd_mixer_selem_has_playback_channel)                                                                            \
    X(snd_mixer_selem_has_playback_volume)                                                                             \
    X(snd_mixer_selem_is_active)                                                                                       \
    X(snd_mixer_selem_is_playback_mono)                                                                                \
    X(snd_mixer_selem_register)                                                                                        \
    X(snd_mixer_selem_set_playback_volume)

// One pointer per function in the list, each typed as the library's own function; callers test
// only loaded, which is set only when every pointer resolved.
struct AlsaLibrary {
#define SONGRACK_ALSA_POINTER(name) decltype(&::name) name = nullptr;
    SONGRACK_ALSA_FUNCTIONS(SONGRACK_ALSA_POINTER)
#undef SONGRACK_ALSA_POINTER
    bool loaded = false;
};

// Takes the same arguments as ALSA's error handler and does nothing with them.
void ignoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

AlsaLibrary loadAlsa()
{
    AlsaLibrary lib;
    // Kept for the life of the process: the sound server's plugins stay
    // loaded by it anyway.
    void* handle = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    // With no library, lib keeps loaded false, so every OpenMixer fails to open and deviceNames
    // lists only "default".
    if (!handle)
        return lib;
    // all turns false at the first symbol that is missing, and then the whole table is thrown
    // away, so a partly resolved table is never used.
    bool all = true;
#define SONGRACK_ALSA_RESOLVE(name)                                                                                   \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));                                          \
    all = all && lib.name;
    SONGRACK_ALSA_FUNCTIONS(SONGRACK_ALSA_RESOLVE)
#undef SONGRACK_ALSA_RESOLVE
    if (!all)
        return AlsaLibrary {};
    lib.loaded = true;
    // ALSA's own messages on stderr are silenced: a missing device is an
    // ordinary answer here.
    lib.snd_lib_error_set_handler(ignoreAlsaError);
    return lib;
}

const AlsaLibrary& alsa()
{
    // A function-local static, so the library is loaded on the first call only; a load that failed
    // is not tried again during the run.
    static const AlsaLibrary lib = loadAlsa();
    return lib;
}

// An open mixer with its volume element; closed when it goes.
class OpenMixer {
public:
    // Any failure in open, attach, register or load leaves mixer_ null, so isOpen is false; a
    // mixer that opened but failed later is closed first. Even after success element_ may be null
    // when no element qualifies.
    explicit OpenMixer(const std::string& name)
    {
        if (!a_.loaded || a_.snd_mixer_open(&mixer_, 0) < 0) {
            mixer_ = nullptr;
            return;
        }
        if (a_.snd_mixer_attach(mixer_, name.c_str()) < 0 || a_.snd_mixer_selem_register(mixer_, nullptr, nullptr) < 0
            || a_.snd_mixer_load(mixer_) < 0) {
            a_.snd_mixer_close(mixer_);
            mixer_ = nullptr;
            return;
        }
        element_ = findVolumeElement();
        // With no element the range stays 0..0, so hasVolume is false.
        if (element_)
            a_.snd_mixer_selem_get_playback_volume_range(element_, &min_, &max_);
    }
    ~OpenMixer()
    {
        if (mixer_)
            a_.snd_mixer_close(mixer_);
    }
    // Copies are forbidden because two of them would close the same mixer twice.
    OpenMixer(const OpenMixer&) = delete;
    OpenMixer& operator=(const OpenMixer&) = delete;

    bool isOpen() const { return mixer_ != nullptr; }
    // The element is usable only with a range that has room for a level.
    bool hasVolume() const { return element_ != nullptr && max_ > min_; }

    // Callers check hasVolume first. right starts equal to left, so a mono element, or one without
    // a front right channel, puts one level in both halves. For example, in range 0..100, left 50
    // and right 100 give 32768 and 65535, and the word is 0xFFFF8000.
    bool read(std::uint32_t* word) const
    {
        long left = 0;
        if (a_.snd_mixer_selem_get_playback_volume(element_, SND_MIXER_SCHN_FRONT_LEFT, &left) < 0)
            return false;
        long right = left;
        if (!a_.snd_mixer_selem_is_playback_mono(element_)
            && a_.snd_mixer_selem_has_playback_channel(element_, SND_MIXER_SCHN_FRONT_RIGHT)
            && a_.snd_mixer_selem_get_playback_volume(element_, SND_MIXER_SCHN_FRONT_RIGHT, &right) < 0)
            return false;
        *word = toLevel(left) | (toLevel(right) << 16);
        return true;
    }

    // A mono element takes only the low half; on a stereo element without a front right channel
    // the high half is dropped.
    void write(std::uint32_t word) const
    {
        long left = toRaw(word & 0xFFFF);
        long right = toRaw(word >> 16);
        if (a_.snd_mixer_selem_is_playback_mono(element_)) {
            a_.snd_mixer_selem_set_playback_volume(element_, SND_MIXER_SCHN_MONO, left);
            return;
        }
        a_.snd_mixer_selem_set_playback_volume(element_, SND_MIXER_SCHN_FRONT_LEFT, left);
        if (a_.snd_mixer_selem_has_playback_channel(element_, SND_MIXER_SCHN_FRONT_RIGHT))
            a_.snd_mixer_selem_set_playback_volume(element_, SND_MIXER_SCHN_FRONT_RIGHT, right);
    }

private:
    // Skips inactive elements and those without a playback volume. It returns "Master" at once,
    // otherwise the first "PCM", otherwise the first that qualified; it returns null when none
    // did.
    snd_mixer_elem_t* findVolumeElement() const
    {
        snd_mixer_elem_t* first = nullptr;
        snd_mixer_elem_t* pcm = nullptr;
        for (snd_mixer_elem_t* e = a_.snd_mixer_first_elem(mixer_); e; e = a_.snd_mixer_elem_next(e)) {
            if (!a_.snd_mixer_selem_is_active(e) || !a_.snd_mixer_selem_has_playback_volume(e))
                continue;
            const char* name = a_.snd_mixer_selem_get_name(e);
            if (std::strcmp(name, "Master") == 0)
                return e;
            if (!pcm && std::strcmp(name, "PCM") == 0)
                pcm = e;
            if (!first)
                first = e;
        }
        return pcm ? pcm : first;
    }

    // Raw values outside the range are clamped to 0 or FullLevel. In range -10..10, raw 0 gives 10
    // * 65535 / 20 = 32767.5, which rounds to 32768.
    std::uint32_t toLevel(long raw) const
    {
        if (raw <= min_)
            return 0;
        if (raw >= max_)
            return FullLevel;
        return static_cast<std::uint32_t>(std::lround(double(raw - min_) * FullLevel / double(max_ - min_)));
    }

    // Level 0 gives min_ and 65535 gives max_. In range 0..100, level 32768 gives 50.0008, which
    // rounds to 50 and reads back as 32768.
    long toRaw(std::uint32_t level) const
    {
        return min_ + std::lround(double(level) * double(max_ - min_) / FullLevel);
    }

    // Building an OpenMixer calls alsa(), so the library is loaded at that point if nothing has
    // loaded it yet.
    const AlsaLibrary& a_ = alsa();
    snd_mixer_t* mixer_ = nullptr;
    snd_mixer_elem_t* element_ = nullptr;
    long min_ = 0;
    long max_ = 0;
};

// A negative index, or one past the cards present now, gives an empty name, which callers treat as
// failure; the cards are listed again on every call.
std::string nameOf(int device)
{
    if (device < 0)
        return {};
    std::vector<std::string> names = AlsaMixer::deviceNames();
    return device < static_cast<int>(names.size()) ? names[device] : std::string();
}

} // namespace

std::vector<std::string> AlsaMixer::deviceNames()
{
    // "default" is always device 0, even without the library; card numbers are added until
    // snd_card_next fails or reports -1.
    std::vector<std::string> names{"default"};
    const AlsaLibrary& a = alsa();
    int card = -1;
    while (a.loaded && a.snd_card_next(&card) == 0 && card >= 0)
        names.push_back("hw:" + std::to_string(card));
    return names;
}

// Lists the cards anew on each call; the count is at least 1.
int AlsaMixer::deviceCount()
{
    return static_cast<int>(deviceNames().size());
}

// Returns false when the device cannot be named or opened; *supportsVolume is written only when it
// returns true.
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

// Also false when there is no usable element; *word is then left as it was.
bool AlsaMixer::readVolume(int device, std::uint32_t* word)
{
    std::string name = nameOf(device);
    if (name.empty())
        return false;
    OpenMixer mixer(name);
    return mixer.isOpen() && mixer.hasVolume() && mixer.read(word);
}

// Does nothing, without any report, when the device cannot be named or opened or has no usable
// element.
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
