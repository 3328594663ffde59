// What the catalogues cost at start-up: the locale's catalogue is loaded from
// the program's resources before the window is made, and every caption, tool
// tip and menu item is looked up in it.

#include "platform/Translations.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

using namespace songrack;

namespace {

void BM_InstallJapaneseCatalogue(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(installCatalogue(Language::Japanese));
}
BENCHMARK(BM_InstallJapaneseCatalogue)->Unit(benchmark::kMicrosecond);

// About as many look-ups as the window makes while it is built.
void BM_LookUpFiftyTexts(benchmark::State& state)
{
    installCatalogue(Language::Japanese);
    for (auto _ : state) {
        for (int i = 0; i < 50; ++i)
            benchmark::DoNotOptimize(QCoreApplication::translate("songrack::MainWindow", "Show the player panel"));
    }
}
BENCHMARK(BM_LookUpFiftyTexts)->Unit(benchmark::kMicrosecond);

} // namespace
