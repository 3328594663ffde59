#include "SoundStarts.h"

#include <algorithm>
#include <array>

namespace songrack {
namespace {

// Any failure gives 0, so without a valid #LNOBJ the visible-note check skips only objects of
// value 0.
int base36Value(const QByteArray& text)
{
    const QByteArray t = text.trimmed();
    if (t.size() != 2)
        return 0;
    const int hi = ChartFile::channelNumber('0', t[0]);
    const int lo = ChartFile::channelNumber('0', t[1]);
    return hi >= 0 && lo >= 0 ? hi * 36 + lo : 0;
}

// The row (first digit) and column (second digit) of a channel written as
// two digits, e.g. "16" is row 1, column 6.
struct ChannelPlace {
    int row;
    int column;
};
// Channel 01 is 1, which gives row 0, column 1; "16" is 1 * 36 + 6 = 42, which gives row 1, column
// 6.
constexpr ChannelPlace placeOf(int channel) { return {channel / 36, channel % 36}; }

} // namespace

std::vector<SoundStart> soundStartsOf(const ChartFile& chart)
{
    const int longNoteEnd = base36Value(chart.rawHeader("LNOBJ"));
    // Which long-note channels (5x and 6x, columns 1-9) have an open note.
    std::array<bool, 2 * 10> longNoteOpen{};

    std::vector<SoundStart> starts;
    // Every object yields at most one start.
    starts.reserve(chart.objects().size());
    for (const ChartFile::TimedObject& o : chart.objects()) {
        const auto [row, column] = placeOf(o.channel);
        // Channel 01 is row 0, which no branch below handles, so it is taken before the column
        // test.
        if (o.channel == 1) {
            starts.push_back({o.seconds, o.value});
            continue;
        }
        if (column < 1 || column > 9)
            continue;
        if (row == 1 || row == 2) {
            if (o.value != longNoteEnd)
                starts.push_back({o.seconds, o.value});
        } else if (row == 5 || row == 6) {
            bool& open = longNoteOpen[size_t((row - 5) * 10 + column)];
            if (!open)
                starts.push_back({o.seconds, o.value});
            // The toggle flips on every object, so the 1st, 3rd, 5th... object of a channel sound,
            // taken in the order objects() gives.
            open = !open;
        }
    }
    return starts;
}

float chartVolumeOf(const ChartFile& chart)
{
    bool ok = false;
    const double percent = chart.rawHeader("VOLWAV").trimmed().toDouble(&ok);
    if (!ok || percent < 0.0)
        return 1.0f;
    // Capped at 1000 %, a gain of 10; for example 50 gives 0.5.
    return float(std::min(percent, 1000.0) / 100.0);
}

} // namespace songrack
