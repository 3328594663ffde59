// Making a song list from a large tree of charts: the whole scan, and how
// soon a cancel ends it.

#include "songlist/SongListMaker.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>

using namespace songrack;

namespace {

constexpr int Folders = 2000;
constexpr int ChartsPerFolder = 10;

// 20,000 charts in 2,000 folders, made once for every case: short charts
// (the header a record takes, a few sounds and pictures, a few measures), as
// only the first 999 are read and the rest are only found.
const QString& chartTree()
{
    static QTemporaryDir dir;
    static const QString path = [] {
        for (int f = 0; f < Folders; ++f) {
            const QString folder = dir.filePath(QStringLiteral("pack%1/song").arg(f, 4, 10, QChar(u'0')));
            QDir().mkpath(folder);
            for (int c = 0; c < ChartsPerFolder; ++c) {
                QFile chart(folder + QStringLiteral("/chart%1.bms").arg(c));
                if (!chart.open(QIODevice::WriteOnly))
                    return QString();
                QByteArray text = "#PLAYER 1\r\n#GENRE Bench\r\n#TITLE Song " + QByteArray::number(f * 10 + c)
                    + "\r\n#ARTIST a\r\n#BPM 150\r\n#PLAYLEVEL 7\r\n#RANK 2\r\n";
                for (int i = 1; i <= 20; ++i)
                    text += "#WAV" + QByteArray::number(i + 10) + " kick#" + QByteArray::number(i) + ".wav\r\n";
                text += "#BMP01 back.bmp\r\n";
                for (int m = 0; m < 8; ++m)
                    text += "#00" + QByteArray::number(m) + "11:0101010101010101\r\n";
                chart.write(text);
            }
        }
        return dir.path();
    }();
    return path;
}

void BM_ScanFolder20000Charts(benchmark::State& state)
{
    const QString& tree = chartTree();
    for (auto _ : state) {
        SongListMaker maker;
        maker.addFolder(tree);
        state.counters["records"] = maker.writer().count();
        state.counters["left_over"] = maker.leftOverForLimit();
    }
}
BENCHMARK(BM_ScanFolder20000Charts)->Unit(benchmark::kMillisecond);

// From the moment the cancel is asked for to addFolder's return. The cancel
// comes while folders are walked (state.range(0) == 0: at the 10,000th chart
// found) or while charts are read (1: at the 500th chart read).
void BM_CancelScan20000Charts(benchmark::State& state)
{
    const QString& tree = chartTree();
    const bool whileReading = state.range(0) == 1;
    for (auto _ : state) {
        std::atomic<bool> cancelled{false};
        std::chrono::steady_clock::time_point askedAt;
        SongListMaker maker;
        maker.isCancelled = [&] { return cancelled.load(std::memory_order_relaxed); };
        maker.onProgress = [&](const SongListMaker::Progress& p) {
            if (!cancelled && (whileReading ? p.chartsRead >= 500 : p.chartsFound >= 10000)) {
                askedAt = std::chrono::steady_clock::now();
                cancelled = true;
            }
        };
        maker.addFolder(tree);
        const auto returned = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(returned - askedAt).count());
        state.counters["records"] = maker.writer().count();
    }
}
BENCHMARK(BM_CancelScan20000Charts)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(20);

} // namespace
