#include "platform/PosixProcessLauncher.h"

#include <benchmark/benchmark.h>

// The time start() takes to hand a program to the system and return; the
// child runs on. Ended children are reaped by later starts.

namespace {

void BM_StartTrue(benchmark::State& state)
{
    songrack::PosixProcessLauncher launcher;
    for (auto _ : state) {
        QString reason = launcher.start(QStringLiteral("/bin/true"), {QStringLiteral("-q")}, songrack::ShowNormal);
        if (!reason.isEmpty()) {
            state.SkipWithError(reason.toStdString().c_str());
            break;
        }
    }
}
BENCHMARK(BM_StartTrue)->Unit(benchmark::kMicrosecond);

void BM_StartMissingProgram(benchmark::State& state)
{
    songrack::PosixProcessLauncher launcher;
    for (auto _ : state)
        benchmark::DoNotOptimize(launcher.start(QStringLiteral("/nonexistent/chartplay.exe"), {}, songrack::ShowNormal));
}
BENCHMARK(BM_StartMissingProgram)->Unit(benchmark::kMicrosecond);

} // namespace
