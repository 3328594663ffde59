#pragma once

#include "chart/ChartFile.h"

#include <vector>

namespace songrack {

// Which of the chart's pictures (#BMPxx) the song shows at each moment:
// the base picture (channel 04) and the layer drawn over it (channel 07).
// The miss layer (channel 06) shows only when a player misses a note, which
// an autoplay never does, so it is left out.
//
// A layer changes at each of its objects and holds until the next. An
// object naming an index with no #BMPxx empties its layer: charts use that
// to take a picture away. Of several objects of one layer at one moment, the
// last in the file wins.
class BgaTimeline {
public:
    enum class Layer { Base, Overlay };

    // Picture indexes: 1 to 1295; 0 is no picture.
    struct Change {
        double seconds = 0.0;
        int picture = 0;
    };
    struct Frame {
        int base = 0;
        int overlay = 0;
        bool operator==(const Frame&) const = default;
    };

    BgaTimeline() = default;
    explicit BgaTimeline(const ChartFile& chart);

    bool isEmpty() const { return base_.empty() && overlay_.empty(); }
    // What shows at a moment of the song; a change at that very moment has happened.
    Frame at(double seconds) const;
    // A layer's changes in time order, one per moment.
    const std::vector<Change>& changes(Layer layer) const { return layer == Layer::Base ? base_ : overlay_; }

    // Each picture the song shows, once, by the moment it first shows: the
    // order to read them in. lastShown is when it last goes away (the end of
    // the song for one still showing then: infinity).
    struct Use {
        int picture = 0;
        double firstShown = 0.0;
        double lastShown = 0.0;
        bool onBase = false;    // shown as the base picture at some moment
        bool onOverlay = false; // shown on the layer at some moment
    };
    std::vector<Use> uses() const;

private:
    std::vector<Change> base_;
    std::vector<Change> overlay_;
};

} // namespace songrack
