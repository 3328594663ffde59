// What songrack-mklist reads from outside, against any bytes: the input is a
// chart (header, object lines, #RANDOM blocks, timing) mapped to a record the
// way the list maker maps a chart found in a folder, and each of its lines is
// also read as a line of a list description.
//
// Besides "no crash, no sanitizer report", the target checks what a list made
// from any chart must hold:
// - BPM is a positive finite number, rank 0 to 4, the MIDI and BMP flags 0 to
//   2, the length and every note time finite and not negative, notes in time
//   order;
// - a record made from a chart or a description line encodes into 219 bytes
//   that read back with the same byte fields and BPM, and a chart path that
//   reads back as the path it was made from.

#include "chart/ChartFile.h"
#include "songlist/Cp932.h"
#include "songlist/SongListMaker.h"
#include "songlist/SongListWriter.h"
#include "songlist/SongRecord.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

using namespace songrack;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "chart_fuzzer: %s\n", what);
    std::abort();
}

void check(bool condition, const char* what)
{
    if (!condition)
        fail(what);
}

// A chart folder with a few files a chart may name, so the media flags see
// both found and missing files.
QString chartFolder()
{
    static const QString folder = [] {
        const QString dir = QDir::temp().filePath(QStringLiteral("songrack-chart-fuzzer-%1").arg(::getpid()));
        QDir().mkpath(dir);
        for (const char* name : {"stage.png", "Back.BMP", "song.mid", "a.wav"}) {
            QFile f(QDir(dir).filePath(QLatin1String(name)));
            if (f.open(QIODevice::WriteOnly))
                f.write("x");
        }
        return dir;
    }();
    return folder;
}

// The record's bytes read back agree with what was encoded.
void checkEncodes(const EncodedFields& f)
{
    RecordBytes bytes{};
    const QString error = SongListWriter::encode(f, &bytes);
    check(error.isEmpty(), "a record the maker accepted does not encode");
    const SongRecord r = SongRecord::decode(bytes);
    check(r.level == f.level && r.rank == f.rank && r.player == f.player && r.midiFlag == f.midiFlag
              && r.bmpFlag == f.bmpFlag,
          "a byte field reads back different");
    check(std::memcmp(&r.bpm, &f.bpm, sizeof r.bpm) == 0, "the BPM reads back different");
    const QString path = decodeCp932(f.chartPath.constData(), static_cast<int>(f.chartPath.size()));
    check(r.chartPath.left(path.size()) == path, "the chart path reads back different");
    check(r.title.size() <= recordlayout::TitleWidth && r.genre.size() <= recordlayout::GenreWidth
              && r.artist.size() <= recordlayout::ArtistWidth,
          "a text field reads back longer than its width");
}

void checkChart(const QByteArray& input)
{
    ChartFile chart;
    chart.parse(input);

    const double bpm = chart.bpm();
    check(std::isfinite(bpm) && bpm > 0.0, "the chart's BPM is not a positive number");
    check(std::isfinite(chart.lengthSeconds()) && chart.lengthSeconds() >= 0.0,
          "the chart's length is not a finite number of seconds");
    double last = 0.0;
    for (const ChartFile::Note& note : chart.notes()) {
        check(std::isfinite(note.seconds) && note.seconds >= 0.0, "a note time is not a finite number of seconds");
        check(note.seconds >= last, "notes out of time order");
        last = note.seconds;
    }
    check(chart.notes().empty() || last <= chart.lengthSeconds() + 1e-6 * (1.0 + chart.lengthSeconds()),
          "a note after the end of the chart");
    chart.wavFiles();

    const QString path = QDir(chartFolder()).filePath(QStringLiteral("chart.bms"));
    EncodedFields fields;
    const QString error = SongListMaker::fieldsFromChart(chart, path, &fields);
    check(error.isEmpty(), "a chart in a short ASCII path could not become a record");
    check(fields.rank <= 4, "a chart gave a rank outside 0-4");
    check(fields.midiFlag <= 2 && fields.bmpFlag <= 2, "a chart gave a media flag outside 0-2");
    check(std::isfinite(fields.bpm) && fields.bpm > 0.0f, "a chart gave a BPM that is not a positive number");
    check(!fields.title.trimmed().isEmpty(), "a chart gave an empty title");
    checkEncodes(fields);
}

void checkDescriptionLines(const QByteArray& input)
{
    for (const QByteArray& raw : input.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        EncodedFields fields;
        QStringList notes;
        bool pathUnfit = false;
        const QString error = SongListMaker::fieldsFromDescriptionLine(line, chartFolder(), &fields, &notes, &pathUnfit);
        if (!error.isEmpty())
            continue;
        check(std::isfinite(fields.bpm), "a description line gave a BPM that is not a number");
        checkEncodes(fields);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return -1;
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    checkChart(input);
    checkDescriptionLines(input);

    // Header values as numbers, the way the maker reads #PLAYLEVEL and #PLAYER.
    const QString text = QString::fromUtf8(input.left(64));
    SongListMaker::byteFromHeader(text, 7);
    return 0;
}
