// Loading a full song list and showing one song's details, through the real
// main window with do-nothing platform services.

#include "app/MainWindow.h"
#include "platform/Clock.h"
#include "platform/Mixer.h"
#include "platform/PointerControl.h"
#include "platform/ProcessLauncher.h"
#include "platform/UserDialogs.h"
#include "platform/WindowEvents.h"
#include "platform/WindowLister.h"
#include "platform/WindowManager.h"
#include "songlist/Cp932.h"
#include "songlist/SongListFile.h"

#include <QListWidget>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

using namespace songrack;

namespace {

// One object implements all six platform interfaces with fixed, do-nothing answers, so MainWindow
// starts with no child processes, no mixer devices, no dialogs and no pointer or window-manager
// effects.
struct QuietPlatform : ProcessLauncher, WindowLister, Mixer, PointerControl, WindowManager, UserDialogs {
    QString start(const QString&, const QStringList&, int) override { return {}; }
    QString unfitReason(const QString&) const override { return {}; }
    QList<TitledWindow> topLevelWindows() override { return {}; }
    std::optional<QString> titleOf(WindowId) override { return std::nullopt; }
    int deviceCount() override { return 0; }
    bool queryVolumeSupport(int, bool*) override { return false; }
    bool readVolume(int, std::uint32_t*) override { return false; }
    void writeVolume(int, std::uint32_t) override {}
    void confine(const QRect&) override {}
    void capture(QWidget*) override {}
    void releaseCapture() override {}
    QPoint cursorPos() override { return {}; }
    QRect desktopRect() override { return {}; }
    // Reports the WS_CAPTION style bit as set, whatever window or index is asked for.
    std::int32_t getWindowLong(QWidget*, int) override { return std::int32_t(win::WS_CAPTION); }
    std::int32_t setWindowLong(QWidget*, int, std::int32_t) override { return 0; }
    std::int32_t setWindowPos(QWidget*, std::intptr_t, int, int, int, int, std::uint32_t) override { return 1; }
    QMargins frameExtents(QWidget*) override { return { 1, 20, 1, 4 }; }
    void startMove(QWidget*) override {}
    QString openFileName(QWidget*, const QString&) override { return {}; }
    QString existingFolder(QWidget*) override { return {}; }
    void message(QWidget*, const QString&) override {}

    // The same object fills all six interface slots, followed by its own clock and window-event
    // members.
    Platform platform() { return { *this, *this, *this, *this, *this, *this, clock, windowEvents }; }
    SteadyClock clock;
    NoWindowEvents windowEvents;
};

// A list of 999 records with Japanese titles, genres and artists.
QString writeList(const QTemporaryDir& dir)
{
    QByteArray bytes;
    // Records are written back to back, each filled with spaces first, so the file is MaxSongs ×
    // recordlayout::Size bytes.
    for (int i = 0; i < SongListFile::MaxSongs; ++i) {
        QByteArray record(recordlayout::Size, ' ');
        // Encodes to CP932, cuts the result to the field width and overwrites only that many
        // bytes; a shorter value keeps the trailing spaces of the fill.
        const auto put = [&](int offset, int width, const QString& text) {
            const QByteArray encoded = encodeCp932(text).left(width);
            record.replace(offset, encoded.size(), encoded);
        };
        // Mixes full-width text with half-width katakana, so decoding meets both the double-byte
        // and the single-byte CP932 forms.
        put(recordlayout::TitleOffset, recordlayout::TitleWidth, QStringLiteral("曲名その%1 ～ﾃｽﾄ～").arg(i));
        put(recordlayout::GenreOffset, recordlayout::GenreWidth, QStringLiteral("ジャンル"));
        put(recordlayout::ArtistOffset, recordlayout::ArtistWidth, QStringLiteral("作曲者 %1").arg(i));
        // The rank byte cycles 0 to 4: record 7 gets 2.
        record[recordlayout::RankOffset] = char(i % 5);
        put(recordlayout::PathOffset, recordlayout::PathWidth, QStringLiteral("/home/player/bms/song%1/chart.bms").arg(i));
        bytes += record;
    }
    const QString path = dir.filePath(QStringLiteral("bench.spq"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// Record by record, as details and play read them; from the file, or from
// the same bytes in memory as a list made from a folder is kept.
void readAndDecode999Records(benchmark::State& state, bool inMemory)
{
    QTemporaryDir dir;
    const QString path = writeList(dir);
    QFile bytesOnDisk(path);
    bytesOnDisk.open(QIODevice::ReadOnly);
    // The bytes are read once before the loop, so the in-memory case times only opening and
    // decoding.
    const QByteArray bytes = bytesOnDisk.readAll();
    for (auto _ : state) {
        SongListFile file;
        if (inMemory)
            file.openBytes(bytes);
        else
            file.open(path);
        SongRecord record;
        int n = 0;
        // Records are numbered from 1, and the loop stops at the first failed read, so n ends as
        // the number of records decoded, 999 when all succeed.
        while (file.read(n + 1, &record))
            ++n;
        benchmark::DoNotOptimize(n);
    }
}

void BM_ReadAndDecode999Records(benchmark::State& state) { readAndDecode999Records(state, false); }
BENCHMARK(BM_ReadAndDecode999Records)->Unit(benchmark::kMillisecond);

void BM_ReadAndDecode999RecordsFromMemory(benchmark::State& state) { readAndDecode999Records(state, true); }
BENCHMARK(BM_ReadAndDecode999RecordsFromMemory)->Unit(benchmark::kMillisecond);

// The whole start-up sequence on a 999-song list, up to the window being shown.
void BM_StartUpWith999Songs(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeList(dir);
    QuietPlatform quiet;
    Platform platform = quiet.platform();
    for (auto _ : state) {
        // A new window each iteration, so every start() runs the whole start-up from an empty
        // window.
        MainWindow window(platform, { path }, QStringLiteral("/opt/songrack"));
        benchmark::DoNotOptimize(window.start());
    }
}
BENCHMARK(BM_StartUpWith999Songs)->Unit(benchmark::kMillisecond);

// One details display: the record read again from the file and shown.
void BM_DetailsDisplay(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeList(dir);
    QuietPlatform quiet;
    Platform platform = quiet.platform();
    // Started once outside the loop, so the timing covers only the row change and the details it
    // triggers.
    MainWindow window(platform, { path }, QStringLiteral("/opt/songrack"));
    window.start();
    int row = 0;
    for (auto _ : state) {
        // Moves to a different row each time, cycling 1…998 and then 0, because setting the
        // current row to the row already selected would not change the selection.
        row = (row + 1) % SongListFile::MaxSongs;
        window.ui().songList->setCurrentRow(row);
    }
}
BENCHMARK(BM_DetailsDisplay)->Unit(benchmark::kMicrosecond);

// Switching shuffle on or off rebuilds both lists from the file.
void BM_ShuffleRebuild999(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = writeList(dir);
    QuietPlatform quiet;
    Platform platform = quiet.platform();
    MainWindow window(platform, { path }, QStringLiteral("/opt/songrack"));
    window.start();
    // Each call switches shuffle the other way, so the iterations alternate between turning it on
    // and turning it off.
    for (auto _ : state)
        window.shuffleClicked();
}
BENCHMARK(BM_ShuffleRebuild999)->Unit(benchmark::kMillisecond);

} // namespace
