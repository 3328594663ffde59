/*
 * Renders a chart offline by pulling blocks of interleaved stereo frames from the chart sound's
 * mixer until the mixer reports finished, and handing each block to a sink. render gathers every
 * block in memory. renderToFile loads the chart, starts decoding, opens a libsndfile writer whose
 * format follows the output name's suffix, and streams the blocks into it. If a write fails, it
 * deletes the file. It reads the problem list only after the bank's decoding threads have been
 * joined.
 */
#include "FileRenderer.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <sndfile.h>

#include <algorithm>
#include <thread>

namespace songrack {
namespace {

// Frames per mix call; the block buffer holds twice as many floats, one per channel.
constexpr int BlockFrames = 4096;

} // namespace

// The suffix is compared in lower case, so "Song.WAV" gives 16-bit WAV; any other ending, or none,
// gives 0, which renderToFile reports before loading the chart.
int FileRenderer::formatFor(const QString& outPath)
{
    const QString ext = QFileInfo(outPath).suffix().toLower();
    if (ext == u"wav")
        return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    if (ext == u"flac")
        return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    if (ext == u"ogg")
        return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    return 0;
}

void FileRenderer::renderInto(ChartSound& sound, const std::function<bool(const float*, int)>& sink)
{
    std::vector<float> block(size_t(BlockFrames) * 2);
    VoiceMixer& mixer = sound.mixer();
    while (!mixer.finished()) {
        const std::int64_t at = mixer.position();
        int n = mixer.mix(block.data(), BlockFrames);
        // On the last block the mixer may have mixed past the song's end; the count is trimmed to
        // what remains, e.g. at = 1000, endFrame 1500, n = 4096 gives 500 frames, and never below
        // 0.
        if (mixer.finished())
            n = int(std::clamp<std::int64_t>(mixer.endFrame() - at, 0, n));
        if (n == 0) {
            // Waiting for the decoders: the file gets no silence for it.
            std::this_thread::yield();
            continue;
        }
        // A sink returning false stops rendering at once, leaving the rest of the song unmixed.
        if (!sink(block.data(), n))
            return;
    }
}

std::vector<float> FileRenderer::render(ChartSound& sound)
{
    std::vector<float> all;
    renderInto(sound, [&](const float* frames, int n) {
        all.insert(all.end(), frames, frames + size_t(n) * 2);
        return true;
    });
    return all;
}

QString FileRenderer::renderToFile(const QString& chartPath, const QString& outPath, QStringList* problems, int rate)
{
    const int format = formatFor(outPath);
    if (format == 0)
        return QCoreApplication::translate("songrack::FileRenderer", "%1: the file name must end in .wav, .flac or .ogg").arg(outPath);
    ChartFile chart;
    if (const QString error = chart.load(chartPath); !error.isEmpty())
        return QStringLiteral("%1: %2").arg(chartPath, error);

    ChartSound sound(chart, QFileInfo(chartPath).absolutePath(), rate);
    sound.startDecoding();

    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 2;
    info.format = format;
    SNDFILE* file = sf_open(QFile::encodeName(outPath).constData(), SFM_WRITE, &info);
    if (!file)
        return QStringLiteral("%1: %2").arg(outPath, QString::fromLocal8Bit(sf_strerror(nullptr)));
    QString error;
    renderInto(sound, [&](const float* frames, int n) {
        if (sf_writef_float(file, frames, n) == n)
            return true;
        error = QStringLiteral("%1: %2").arg(outPath, QString::fromLocal8Bit(sf_strerror(file)));
        return false;
    });
    sf_close(file);
    if (!error.isEmpty())
        QFile::remove(outPath); // half a song is no use to anyone
    // Joined after the file is closed, on success and on failure alike, so the problem list copied
    // below is final rather than partial.
    sound.bank().waitUntilDone();
    if (problems)
        *problems = sound.bank().problems();
    return error;
}

} // namespace songrack
