#include "platform/AlsaMixer.h"

#include <benchmark/benchmark.h>

// What a level read or write costs when the mixer is opened afresh each
// time: over a sound server each call opens a connection to it; without one
// each call is a failed attempt.

namespace {

void BM_MixerQueryDefault(benchmark::State& state)
{
    songrack::AlsaMixer mixer;
    bool ok = false;
    for (auto _ : state) {
        bool supports = false;
        ok = mixer.queryVolumeSupport(0, &supports);
        benchmark::DoNotOptimize(supports);
    }
    state.SetLabel(ok ? "device opens" : "device fails");
}
BENCHMARK(BM_MixerQueryDefault)->Unit(benchmark::kMillisecond);

void BM_MixerReadDefault(benchmark::State& state)
{
    songrack::AlsaMixer mixer;
    bool supports = false;
    if (!mixer.queryVolumeSupport(0, &supports) || !supports) {
        state.SkipWithError("no volume on ALSA's default device (no sound server?)");
        return;
    }
    for (auto _ : state) {
        std::uint32_t word = 0;
        benchmark::DoNotOptimize(mixer.readVolume(0, &word));
    }
}
BENCHMARK(BM_MixerReadDefault)->Unit(benchmark::kMillisecond);

// What the start-up read does as a whole: count, query, read.
void BM_MixerFindAndRead(benchmark::State& state)
{
    songrack::AlsaMixer mixer;
    for (auto _ : state) {
        std::uint32_t word = 0;
        int count = mixer.deviceCount();
        for (int i = 0; i < count; ++i) {
            bool supports = false;
            if (mixer.queryVolumeSupport(i, &supports) && supports) {
                mixer.readVolume(i, &word);
                break;
            }
        }
        benchmark::DoNotOptimize(word);
    }
}
BENCHMARK(BM_MixerFindAndRead)->Unit(benchmark::kMillisecond);

} // namespace
