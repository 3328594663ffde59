/*
 * Builds per-layer picture timelines from a chart's timed objects. The constructor walks
 * ChartFile::objects() once and keeps only the base and overlay channels, merging objects that
 * fall on one moment. at() then looks both layers up by binary search. uses() folds every change
 * into one record per picture, ordered by when it first appears.
 */
#include "chart/BgaTimeline.h"

#include <algorithm>
#include <limits>
#include <map>

namespace songrack {
namespace {

constexpr int BaseChannel = ChartFile::channelNumber('0', '4');
constexpr int OverlayChannel = ChartFile::channelNumber('0', '7');

// Comparing only the last entry is enough because the input is sorted by time; two objects at one
// moment leave a single Change holding the later picture.
void addChange(std::vector<BgaTimeline::Change>& changes, double seconds, int picture)
{
    // Objects come in time order, those of one moment in file order.
    if (!changes.empty() && changes.back().seconds == seconds)
        changes.back().picture = picture;
    else
        changes.push_back({seconds, picture});
}

int pictureAt(const std::vector<BgaTimeline::Change>& changes, double seconds)
{
    // upper_bound finds the first change strictly later than seconds, so the one before it is in
    // force. With changes at 2.0 and 5.0, the second picture shows at exactly 5.0, and 0 shows
    // before 2.0.
    const auto after = std::upper_bound(changes.begin(), changes.end(), seconds,
                                        [](double t, const BgaTimeline::Change& c) { return t < c.seconds; });
    return after == changes.begin() ? 0 : std::prev(after)->picture;
}

} // namespace

BgaTimeline::BgaTimeline(const ChartFile& chart)
{
    for (const ChartFile::TimedObject& o : chart.objects()) {
        if (o.channel != BaseChannel && o.channel != OverlayChannel)
            continue;
        // An index whose picture name comes back empty is stored as 0, so at() and uses() treat it
        // as a blank layer.
        const int picture = chart.bmpFile(o.value).isEmpty() ? 0 : o.value;
        addChange(o.channel == BaseChannel ? base_ : overlay_, o.seconds, picture);
    }
}

BgaTimeline::Frame BgaTimeline::at(double seconds) const
{
    return {pictureAt(base_, seconds), pictureAt(overlay_, seconds)};
}

std::vector<BgaTimeline::Use> BgaTimeline::uses() const
{
    constexpr double Forever = std::numeric_limits<double>::infinity();
    std::map<int, Use> byPicture;
    for (const std::vector<Change>* changes : {&base_, &overlay_}) {
        const bool base = changes == &base_;
        for (size_t i = 0; i < changes->size(); ++i) {
            const Change& c = (*changes)[i];
            if (c.picture == 0)
                continue;
            // A change lasts until the next one on its layer, even a change to 0. Base changes of
            // 5 at 1 s, 0 at 3 s and 5 at 7 s give picture 5 a firstShown of 1 and a lastShown of
            // infinity.
            const double until = i + 1 < changes->size() ? (*changes)[i + 1].seconds : Forever;
            const auto [it, added] = byPicture.try_emplace(c.picture, Use{c.picture, c.seconds, until});
            Use& use = it->second;
            if (!added) {
                use.firstShown = std::min(use.firstShown, c.seconds);
                use.lastShown = std::max(use.lastShown, until);
            }
            (base ? use.onBase : use.onOverlay) = true;
        }
    }
    std::vector<Use> uses;
    uses.reserve(byPicture.size());
    for (const auto& [picture, use] : byPicture)
        uses.push_back(use);
    std::stable_sort(uses.begin(), uses.end(), [](const Use& a, const Use& b) { return a.firstShown < b.firstShown; });
    return uses;
}

} // namespace songrack
