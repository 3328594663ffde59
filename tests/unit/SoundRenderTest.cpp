// The chart's sound through the renderer: each autoplay rule with tones of
// their own frequency, read back at the frames where they should (or should
// not) sound.

#include "sound/FileRenderer.h"
#include "sound/SoundStarts.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <numbers>

using namespace songrack;

namespace {

// Every time in these tests turns into frames at this rate. The rendered mix is stereo and
// interleaved, so frame f's left sample is at index 2f.
constexpr int Rate = FileRenderer::DefaultRate;
constexpr float ToneLevel = 0.5f;
// What one tone comes out at: its level through the mixer's headroom.
constexpr double Heard = ToneLevel * VoiceMixer::Headroom;

// Text writes a file that is not sound under a sound file's name.
enum class Kind { Wav, Ogg, Text };

struct ToneFile {
    const char* path;   // as written to disk, under the chart's folder
    double frequency;   // 0: a step of constant level (for exact start frames)
    double seconds;
    Kind kind = Kind::Wav;
};

void writeFile(const QString& folder, const ToneFile& tone)
{
    const QString path = folder + u'/' + QString::fromUtf8(tone.path);
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A Text file gets plain text; no tone settings apply to it.
    if (tone.kind == Kind::Text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a sound, whatever its name says\n");
        return;
    }
    // Tones are mono at 22.05 kHz, so every file is resampled on its way in.
    const int rate = 22050;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = tone.kind == Kind::Ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_FLOAT;
    SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
    ASSERT_NE(file, nullptr) << sf_strerror(nullptr);
    // The sample count is truncated, so 0.3 s at 22050 gives 6615 samples.
    std::vector<float> samples(size_t(tone.seconds * rate));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = tone.frequency > 0 ? ToneLevel * float(std::sin(2 * std::numbers::pi * tone.frequency * double(i) / rate))
                                        : ToneLevel;
    sf_writef_float(file, samples.data(), sf_count_t(samples.size()));
    sf_close(file);
}

// The level of a tone of the given frequency in the left channel over 80 ms
// from the given time (Goertzel through a Hann window).
double levelAt(const std::vector<float>& mix, double seconds, double frequency)
{
    // n is 80 ms of frames: 3528 at 44.1 kHz. A window running past the mix's end reads as silence
    // (0) rather than reading out of range.
    const size_t first = size_t(seconds * Rate);
    const size_t n = size_t(0.08 * Rate);
    if ((first + n) * 2 > mix.size())
        return 0.0;
    const double w = 2 * std::numbers::pi * frequency / Rate;
    const double k = 2 * std::cos(w);
    double s1 = 0, s2 = 0, windowSum = 0;
    for (size_t i = 0; i < n; ++i) {
        // A Hann window damps the window's edges, so a tone starting or stopping near them leaks
        // less into other frequencies.
        const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(n - 1));
        windowSum += hann;
        const double s = mix[(first + i) * 2] * hann + k * s1 - s2;
        s2 = s1;
        s1 = s;
    }
    const double power = s1 * s1 + s2 * s2 - k * s1 * s2;
    // For a sine of amplitude A, the windowed Goertzel magnitude is about A × windowSum / 2.
    // Doubling it and dividing by windowSum gives back A, so a tone heard at Heard reads about
    // Heard.
    return 2 * std::sqrt(std::max(0.0, power)) / windowSum;
}

struct Expect {
    double seconds;
    double frequency;
    double level; // 0: must be silent at that frequency
};

struct RenderCase {
    const char* name;
    std::vector<ToneFile> files;
    const char* chart; // #BPM 240 comes first: a measure is one second
    std::vector<Expect> expects;
    // leftOut is the number of files the chart names that must end up left out.
    int leftOut = 0;
    double minSeconds = 0; // the render lasts at least this long
};

// Each data line is a measure, a channel, then two-character objects spread evenly over that
// measure. At one second per measure, "#00129:0002" puts 02 at 1.5 s, and "#00101:010203" puts 03
// at 1 + 2/3 s.
const RenderCase renderCases[] = {
    {"each 01 line is a lane: two sounds at one moment",
     {{"a.wav", 440, 0.3}, {"b.wav", 660, 0.3}},
     "#WAV01 a.wav\n#WAV02 b.wav\n#00101:01\n#00101:02\n",
     {{1.0, 440, Heard}, {1.0, 660, Heard}}},
    {"visible notes of both sides sound as if hit",
     {{"a.wav", 440, 0.3}, {"b.wav", 660, 0.3}},
     "#WAV01 a.wav\n#WAV02 b.wav\n#00111:01\n#00129:0002\n",
     {{1.0, 440, Heard}, {1.5, 660, Heard}}},
    {"a sound started again cuts its earlier voice",
     // 440 Hz over 0.5 s is a whole number of cycles: two voices would add up.
     {{"a.wav", 440, 1.5}},
     "#WAV01 a.wav\n#00101:0101\n",
     {{1.2, 440, Heard}, {1.6, 440, Heard}}},
    {"a long note sounds at its start only",
     {{"a.wav", 440, 0.3}, {"b.wav", 660, 0.3}, {"c.wav", 880, 0.3}},
     "#LNTYPE 1\n#WAV01 a.wav\n#WAV02 b.wav\n#WAV03 c.wav\n#00151:0102\n#00251:0302\n",
     {{1.0, 440, Heard}, {1.5, 660, 0}, {2.0, 880, Heard}, {2.5, 660, 0}}},
    {"the #LNOBJ object ends a note in silence",
     {{"a.wav", 440, 0.3}, {"z.wav", 660, 0.3}},
     "#LNOBJ ZZ\n#WAV01 a.wav\n#WAVZZ z.wav\n#00111:01ZZ\n",
     {{1.0, 440, Heard}, {1.5, 660, 0}}},
    {"hidden notes, mines and empty slots stay silent",
     {{"mine.wav", 330, 0.3}, {"a.wav", 440, 0.3}, {"b.wav", 660, 0.3}, {"c.wav", 880, 0.3}},
     "#WAV00 mine.wav\n#WAV01 a.wav\n#WAV02 b.wav\n#WAV03 c.wav\n"
     "#00131:01\n#00149:02\n#001D1:03\n#001E9:01\n#00101:0000000003\n",
     {{1.0, 440, 0}, {1.0, 660, 0}, {1.0, 880, 0}, {1.0, 330, 0}, {1.8, 880, Heard}, {1.8, 330, 0}}},
    {"#VOLWAV scales the whole chart",
     {{"a.wav", 440, 0.3}},
     "#VOLWAV 50\n#WAV01 a.wav\n#00101:01\n",
     {{1.0, 440, Heard / 2}}},
    {"names match without regard to case, '\\' as '/'",
     {{"Sounds/Kick.WAV", 440, 0.3}, {"snare.wav", 660, 0.3}},
     "#WAV01 sounds\\kick.wav\n#WAV02 SNARE.WAV\n#00101:0102\n",
     {{1.0, 440, Heard}, {1.5, 660, Heard}}},
    {"a .wav named but shipped as .ogg plays",
     {{"a.ogg", 440, 0.3, Kind::Ogg}},
     "#WAV01 a.wav\n#00101:01\n",
     {{1.0, 440, Heard}}},
    {"a missing and a broken file are left out, the rest plays",
     {{"broken.wav", 0, 0, Kind::Text}, {"a.wav", 440, 0.3}},
     "#WAV01 missing.wav\n#WAV02 broken.wav\n#WAV03 a.wav\n#00101:010203\n",
     {{1.0 + 2.0 / 3, 440, Heard}},
     2},
    {"a sound reaching past the last measure plays to its end",
     {{"long.wav", 440, 3.0}},
     "#WAV01 long.wav\n#00101:01\n",
     {{3.5, 440, Heard}},
     0,
     3.9},
};

// Without this, gtest would print the case as raw struct bytes in failure messages.
void PrintTo(const RenderCase& c, std::ostream* os) { *os << c.name; }

class SoundRender : public ::testing::TestWithParam<RenderCase> {};

TEST_P(SoundRender, PlaysByTheAutoplayRules)
{
    const RenderCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const ToneFile& f : c.files)
        writeFile(dir.path(), f);
    ChartFile chart;
    ASSERT_TRUE(chart.parse(QByteArray("#BPM 240\n") + c.chart));
    ChartSound sound(chart, dir.path(), Rate);
    sound.startDecoding();
    const std::vector<float> mix = FileRenderer::render(sound);
    // On failure, the message shows the bank's problems, one per line.
    EXPECT_EQ(sound.leftOutCount(), c.leftOut) << sound.bank().problems().join(u'\n').toStdString();
    // mix.size() / 2 is the frame count. The render must reach the chart's length, or minSeconds
    // where a sound rings past it.
    EXPECT_GE(double(mix.size() / 2) / Rate, std::max(c.minSeconds, chart.lengthSeconds()));
    for (const Expect& e : c.expects) {
        // Checking 10 ms late puts the 80 ms window wholly after the sound's start.
        const double level = levelAt(mix, e.seconds + 0.01, e.frequency);
        if (e.level == 0)
            EXPECT_LT(level, 0.01) << e.frequency << " Hz at " << e.seconds << " s";
        else
            EXPECT_NEAR(level, e.level, 0.2 * e.level) << e.frequency << " Hz at " << e.seconds << " s";
    }
}

// gtest parameter names allow only letters, digits and '_', so every other character becomes '_'.
// For example, "#VOLWAV scales" becomes "_VOLWAV_scales".
INSTANTIATE_TEST_SUITE_P(Table, SoundRender, ::testing::ValuesIn(renderCases),
                         [](const auto& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST(SoundRender, EachSoundStartsOnTheFrameItsTimeFallsOn)
{
    QTemporaryDir dir;
    // A frequency of 0 gives a constant step, so the sound's first sample is already at full level
    // and its start frame can be checked exactly.
    writeFile(dir.path(), {"step.wav", 0, 0.1});
    ChartFile chart;
    // Slots at 1/3 and 2/3 of a measure of one second, and one in a measure
    // after a tempo change.
    ASSERT_TRUE(chart.parse("#BPM 240\n#WAV01 step.wav\n#00001:000101\n#00103:01E0\n#00101:0001\n"));
    ChartSound sound(chart, dir.path(), Rate);
    sound.decodeHere();
    const std::vector<float> mix = FileRenderer::render(sound);
    const std::vector<SoundStart> starts = soundStartsOf(chart);
    ASSERT_EQ(starts.size(), 3u);
    for (const SoundStart& s : starts) {
        // The start time is rounded to the nearest frame. The left sample there must be at Heard,
        // and the one just before it silent. The earliest start is at 1/3 s, so frame − 1 never
        // underflows.
        const size_t frame = size_t(std::llround(s.seconds * Rate));
        ASSERT_LT(frame * 2 + 1, mix.size());
        EXPECT_EQ(mix[(frame - 1) * 2], 0.0f) << s.seconds;
        EXPECT_NEAR(mix[frame * 2], Heard, 0.01) << s.seconds;
    }
}

TEST(SoundRender, WritesWavFlacAndOggThatReadBack)
{
    QTemporaryDir dir;
    writeFile(dir.path(), {"a.wav", 440, 0.5});
    QFile chart(dir.filePath(QStringLiteral("song.bms")));
    ASSERT_TRUE(chart.open(QIODevice::WriteOnly));
    chart.write("#BPM 240\n#WAV01 a.wav\n#00001:01\n");
    chart.close();
    for (const char* ending : {"wav", "flac", "ogg"}) {
        const QString out = dir.filePath(QStringLiteral("out.") + QLatin1String(ending));
        QStringList problems;
        // The output format follows the file ending.
        EXPECT_EQ(FileRenderer::renderToFile(chart.fileName(), out, &problems), QString()) << ending;
        SF_INFO info{};
        SNDFILE* file = sf_open(QFile::encodeName(out).constData(), SFM_READ, &info);
        ASSERT_NE(file, nullptr) << ending;
        // The buffer is sized for two channels, since sf_readf_float reads whole frames.
        std::vector<float> mix(size_t(info.frames) * 2);
        sf_readf_float(file, mix.data(), info.frames);
        sf_close(file);
        EXPECT_EQ(info.samplerate, Rate);
        // One measure at 240 BPM makes a one-second render.
        EXPECT_NEAR(double(info.frames) / Rate, 1.0, 0.01) << ending;
        EXPECT_NEAR(levelAt(mix, 0.1, 440), Heard, 0.1 * Heard) << ending;
    }
    // An ending with no matching format is refused, and so is a chart that does not exist.
    EXPECT_FALSE(FileRenderer::renderToFile(chart.fileName(), dir.filePath(QStringLiteral("out.mp4")), nullptr).isEmpty());
    EXPECT_FALSE(FileRenderer::renderToFile(dir.filePath(QStringLiteral("none.bms")), dir.filePath(QStringLiteral("x.wav")), nullptr).isEmpty());
}

TEST(SoundRender, ALimiterRoundsOffDenseMomentsBelowFullScale)
{
    // Levels of 0.75 or less pass unchanged.
    EXPECT_EQ(VoiceMixer::limit(0.5f), 0.5f);
    EXPECT_EQ(VoiceMixer::limit(-0.75f), -0.75f);
    float last = 0.75f;
    for (float x : {0.8f, 1.0f, 1.5f, 2.0f, 8.0f, 100.0f}) {
        const float y = VoiceMixer::limit(x);
        // Above that, the output keeps rising through 2.0, never passes 1.0, and stays
        // odd-symmetric around zero.
        if (x <= 2.0f)
            EXPECT_GT(y, last) << x;
        EXPECT_LE(y, 1.0f) << x;
        EXPECT_EQ(VoiceMixer::limit(-x), -y);
        last = y;
    }
}

} // namespace

namespace {

TEST(SoundBank, LeavesOutWhatWouldPassTheMemoryCapAndSaysSo)
{
    QTemporaryDir dir;
    writeFile(dir.path(), {"short.wav", 440, 0.5});
    writeFile(dir.path(), {"long.wav", 440, 2.0});
    // Room for half a second of stereo float at 44.1 kHz, and a little more.
    SoundBank bank(Rate, 1, std::int64_t(0.6 * Rate) * 2 * 4);
    bank.decodeAll({{1, dir.filePath(QStringLiteral("short.wav")), QStringLiteral("short.wav")},
                    {2, dir.filePath(QStringLiteral("long.wav")), QStringLiteral("long.wav")}});
    ASSERT_NE(bank.sound(1), nullptr);
    EXPECT_NEAR(double(bank.sound(1)->frames) / Rate, 0.5, 0.01);
    EXPECT_EQ(bank.sound(2), nullptr);
    // A sound left out counts as ready, not as still decoding.
    EXPECT_TRUE(bank.ready(2));
    EXPECT_EQ(bank.leftOutCount(), 1);
    ASSERT_EQ(bank.problems().size(), 1);
    // The problem message starts with the file's name.
    EXPECT_TRUE(bank.problems()[0].startsWith(QStringLiteral("long.wav: "))) << bank.problems()[0].toStdString();
    EXPECT_LE(bank.decodedBytes(), std::int64_t(0.6 * Rate) * 2 * 4);
}

} // namespace

TEST(ChartSound, PlaysAtTheRateOfTheSongsFirstSoundElseTheServers)
{
    QTemporaryDir dir;
    writeFile(dir.path(), {"first.wav", 440, 0.1});  // 22.05 kHz, as every tone here
    writeFile(dir.path(), {"text.wav", 0, 0, Kind::Text});
    {
        SF_INFO info{};
        info.samplerate = 44100;
        info.channels = 1;
        info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* file = sf_open(QFile::encodeName(dir.filePath(QStringLiteral("cd.wav"))).constData(), SFM_WRITE, &info);
        ASSERT_NE(file, nullptr);
        // Only the header's 44.1 kHz rate matters here; the 64 frames are silence.
        const short silence[64] = {};
        sf_writef_short(file, silence, 64);
        sf_close(file);
    }
    constexpr int Server = 48000;
    struct Case {
        const char* name;
        const char* chart;
        int rate;
    } const cases[] = {
        {"the first sound in time, not in #WAV order", "#WAV01 cd.wav\n#WAV02 first.wav\n#00001:0201\n", 22050},
        {"the first sound of several lanes at one moment", "#WAV01 cd.wav\n#WAV02 first.wav\n#00001:01\n#00001:02\n", 44100},
        {"a file not found is passed over", "#WAV01 gone.wav\n#WAV02 first.wav\n#00001:0102\n", 22050},
        {"a file that is no sound is passed over", "#WAV01 text.wav\n#WAV02 first.wav\n#00001:0102\n", 22050},
        {"no sound at all", "#WAV01 gone.wav\n#00001:01\n", Server},
        {"silent channels do not count", "#WAV01 first.wav\n#00031:01\n", Server},
    };
    for (const Case& c : cases) {
        ChartFile chart;
        ASSERT_TRUE(chart.parse(QByteArray("#BPM 240\n") + c.chart)) << c.name;
        EXPECT_EQ(ChartSound::songRate(chart, dir.path(), Server), c.rate) << c.name;
    }
}
