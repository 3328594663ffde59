#pragma once

// A chart the size of real ones, with its keysounds, for the sound
// benchmarks: 1,000 keysounds of 0.2 to 2 s (44.1 kHz stereo, as WAV or as
// Ogg Vorbis), two minutes at 150 BPM (75 measures), 3,000 notes, 600
// background sounds and 300 picture changes. The same seed makes the same
// chart every time.

#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace soundchart {

constexpr int Sounds = 1000;
constexpr int Measures = 75;
constexpr int NotesPerMeasure = 40; // 3,000 in all
constexpr int BgmPerMeasure = 8;    // 600
constexpr int BgaPerMeasure = 4;    // 300
constexpr int Rate = 44100;

inline std::string base36(int v)
{
    const char* digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    return {digits[v / 36], digits[v % 36]};
}

// Writes the chart and its sounds into folder (made if needed) unless they
// are there already; returns the chart's path. ogg: the sounds as Ogg Vorbis.
inline std::string make(const std::string& folder, bool ogg)
{
    namespace fs = std::filesystem;
    const std::string chartPath = folder + "/song.bms";
    if (fs::exists(chartPath))
        return chartPath;
    fs::create_directories(folder);
    std::mt19937 random(24);
    std::uniform_real_distribution<double> length(0.2, 2.0), pitch(80.0, 1200.0);
    std::vector<float> samples;
    for (int i = 1; i <= Sounds; ++i) {
        const std::string path = folder + "/k" + std::to_string(i) + (ogg ? ".ogg" : ".wav");
        SF_INFO info{};
        info.samplerate = Rate;
        info.channels = 2;
        info.format = ogg ? SF_FORMAT_OGG | SF_FORMAT_VORBIS : SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
        if (!f) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), sf_strerror(nullptr));
            return {};
        }
        const size_t frames = size_t(length(random) * Rate);
        const double f0 = pitch(random);
        samples.assign(frames * 2, 0.0f);
        for (size_t n = 0; n < frames; ++n) {
            // A plucked tone with a few harmonics, decaying, a little wider on the right.
            const double t = double(n) / Rate;
            const double env = std::exp(-3.0 * t);
            const double x = std::sin(2 * M_PI * f0 * t) + 0.4 * std::sin(4 * M_PI * f0 * t) + 0.2 * std::sin(6 * M_PI * f0 * t);
            samples[2 * n] = float(0.3 * env * x);
            samples[2 * n + 1] = float(0.3 * env * (0.9 * x + 0.1 * std::sin(2 * M_PI * f0 * 1.01 * t)));
        }
        sf_writef_float(f, samples.data(), sf_count_t(frames));
        sf_close(f);
    }
    std::ofstream chart(chartPath);
    chart << "#TITLE Sound bench (" << (ogg ? "Ogg Vorbis" : "WAV") << ")\n#BPM 150\n";
    for (int i = 1; i <= Sounds; ++i)
        chart << "#WAV" << base36(i) << " k" << i << ".wav\n"; // named .wav, shipped as .ogg in the Ogg variant
    for (int i = 1; i <= BgaPerMeasure; ++i)
        chart << "#BMP" << base36(i) << " p" << i << ".bmp\n";
    std::uniform_int_distribution<int> sound(1, Sounds);
    const auto line = [&](int measure, const std::string& channel, int slots, int objects, bool pictures) {
        std::vector<int> data(size_t(slots), 0);
        for (int k = 0; k < objects; ++k)
            data[size_t(k * slots / objects)] = pictures ? 1 + k % BgaPerMeasure : sound(random);
        chart << '#' << (measure < 100 ? (measure < 10 ? "00" : "0") : "") << measure << channel << ':';
        for (int v : data)
            chart << base36(v);
        chart << '\n';
    };
    for (int m = 0; m < Measures; ++m) {
        line(m, "01", 8, 4, false);
        line(m, "01", 8, 4, false); // a second lane of background sound
        line(m, "04", 4, BgaPerMeasure, true);
        for (int c = 0; c < 5; ++c)
            line(m, "1" + std::to_string(c + 1), 16, NotesPerMeasure / 10, false);
        for (int c = 0; c < 5; ++c)
            line(m, "2" + std::to_string(c + 1), 16, NotesPerMeasure / 10, false);
    }
    return chartPath;
}

} // namespace soundchart
