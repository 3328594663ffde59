#pragma once

#include "chart/ChartFile.h"

#include <QWidget>
#include <functional>
#include <vector>

namespace chartplay {

// The score: one lane per key that the chart uses, notes falling towards the
// judge line as the song goes on. It paints only the notes in view, so a long
// dense chart costs no more than a short one.
class ScoreView : public QWidget {
public:
    ScoreView(const std::vector<songrack::ChartFile::Note>& notes, std::function<double()> songSeconds,
              QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct LaneNote {
        double seconds;
        int lane;
    };

    std::vector<LaneNote> notes_; // sorted by time
    int laneCount_ = 8;
    std::vector<int> scratchLanes_;
    std::function<double()> songSeconds_;
};

} // namespace chartplay
