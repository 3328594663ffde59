#include "sound-chart/SoundChart.h"
#include "sound/FileRenderer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sndfile.h>

// The player's sound on a chart the size of real ones (sound-chart/SoundChart.h,
// made once under $SONGRACK_SOUND_CHARTS or /tmp/songrack-sound-charts):
//   DecodeFloor     libsndfile alone decoding every keysound one after
//                   another, on one thread: the yardstick
//   ChartDecode     the player's way: found by the name rules, decoded,
//                   made stereo, resampled to the output rate, on the pool
//   Mix             the mixer over the whole song, per second of sound
//                   (cpu_share: the share of one core while playing)
//   Render          the whole chart to a file

namespace {

std::string chartOf(bool ogg)
{
    const QByteArray base = qEnvironmentVariableIsSet("SONGRACK_SOUND_CHARTS") ? qgetenv("SONGRACK_SOUND_CHARTS")
                                                                              : QByteArray("/tmp/songrack-sound-charts");
    return soundchart::make(base.toStdString() + (ogg ? "/ogg" : "/wav"), ogg);
}

void DecodeFloor(benchmark::State& state)
{
    const bool ogg = state.range(0) != 0;
    const std::string chart = chartOf(ogg);
    const std::string folder = chart.substr(0, chart.rfind('/'));
    std::vector<float> buffer;
    for (auto _ : state) {
        int64_t frames = 0;
        for (int i = 1; i <= soundchart::Sounds; ++i) {
            const std::string path = folder + "/k" + std::to_string(i) + (ogg ? ".ogg" : ".wav");
            SF_INFO info{};
            SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
            if (!f) {
                state.SkipWithError("cannot open a keysound");
                return;
            }
            buffer.resize(size_t(info.frames * info.channels));
            frames += sf_readf_float(f, buffer.data(), info.frames);
            sf_close(f);
        }
        benchmark::DoNotOptimize(frames);
    }
}
BENCHMARK(DecodeFloor)->ArgName("ogg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void ChartDecode(benchmark::State& state)
{
    const bool ogg = state.range(0) != 0;
    const int rate = int(state.range(1));
    const int threads = int(state.range(2));
    const std::string chartPath = chartOf(ogg);
    songrack::ChartFile chart;
    chart.load(QString::fromStdString(chartPath));
    const QString folder = QFileInfo(QString::fromStdString(chartPath)).absolutePath();
    int64_t bytes = 0;
    for (auto _ : state) {
        songrack::ChartSound sound(chart, folder, rate, threads);
        sound.startDecoding();
        sound.bank().waitUntilDone();
        bytes = sound.bank().decodedBytes();
        if (sound.leftOutCount() != 0)
            state.SkipWithError("a keysound was left out");
    }
    state.counters["decoded_MB"] = double(bytes) / 1e6;
    state.counters["threads"] = threads;
}
BENCHMARK(ChartDecode)
    ->ArgNames({"ogg", "rate", "threads"})
    ->ArgsProduct({{0, 1}, {44100, 48000}, {1, 2}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

void Mix(benchmark::State& state)
{
    const std::string chartPath = chartOf(false);
    songrack::ChartFile chart;
    chart.load(QString::fromStdString(chartPath));
    const QString folder = QFileInfo(QString::fromStdString(chartPath)).absolutePath();
    songrack::ChartSound sound(chart, folder, 44100);
    sound.decodeHere();
    // The sound server asks for about 10 ms at a time.
    constexpr int Block = 441;
    std::vector<float> out(Block * 2);
    int64_t frames = 0;
    for (auto _ : state) {
        songrack::ChartSound fresh(chart, folder, 44100); // a new mixer over the same files
        state.PauseTiming();
        fresh.decodeHere();
        state.ResumeTiming();
        auto& mixer = fresh.mixer();
        while (!mixer.finished())
            frames += mixer.mix(out.data(), Block);
    }
    const double songSeconds = double(frames) / 44100 / double(state.iterations());
    state.counters["song_s"] = songSeconds;
    state.counters["cpu_share_%"] = benchmark::Counter(songSeconds * double(state.iterations()) / 100.0,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Mix)->Unit(benchmark::kMillisecond)->Iterations(3);

void Render(benchmark::State& state)
{
    const bool ogg = state.range(0) != 0;
    const QString chart = QString::fromStdString(chartOf(false));
    QTemporaryDir dir;
    const QString out = dir.filePath(ogg ? QStringLiteral("song.ogg") : QStringLiteral("song.wav"));
    for (auto _ : state) {
        QStringList problems;
        if (!songrack::FileRenderer::renderToFile(chart, out, &problems).isEmpty())
            state.SkipWithError("the render failed");
    }
}
BENCHMARK(Render)->ArgName("ogg")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
