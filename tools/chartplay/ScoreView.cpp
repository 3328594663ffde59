/*
 * Turns chart notes into lane notes once, then on each paint draws the lanes, the judge line and
 * the notes that lie between just behind and SecondsInView ahead of songSeconds_. Notes are found
 * by binary search, so paint time follows the notes in view.
 */
#include "ScoreView.h"

#include <QPainter>

#include <algorithm>

namespace chartplay {
namespace {

// Worked example: a note 0.6 s ahead is drawn halfway between the top and the judge line.
constexpr double SecondsInView = 1.2;
constexpr int LaneWidth = 28;

// Lane of a note channel within its side, scratch first: channels x6, x1..x5,
// x8, x9 (x7 is the foot pedal, shown with the scratch).
int laneInSide(int key)
{
    switch (key) {
    case 6: case 7: return 0;
    case 1: case 2: case 3: case 4: case 5: return key;
    case 8: return 6;
    case 9: return 7;
    default: return -1;
    }
}

} // namespace

ScoreView::ScoreView(const std::vector<songrack::ChartFile::Note>& notes, std::function<double()> songSeconds,
                     QWidget* parent)
    : QWidget(parent)
    , songSeconds_(std::move(songSeconds))
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    bool secondSide = false;
    for (const auto& n : notes) {
        // Channels whose tens digit is 2 or 6 go to the second side. For example, channel 26 is
        // side 1, key 6, lane 0, so lane index 8.
        const int side = (n.channel / 10 == 2 || n.channel / 10 == 6) ? 1 : 0;
        const int lane = laneInSide(n.channel % 10);
        if (lane < 0)
            continue;
        secondSide = secondSide || side == 1;
        // Notes keep the input order, so lower_bound in paintEvent needs notes given sorted by
        // time.
        notes_.push_back({n.seconds, side * 8 + lane});
    }
    // Sixteen lanes are shown only when some note is on the second side.
    laneCount_ = secondSide ? 16 : 8;
    scratchLanes_ = secondSide ? std::vector<int>{0, 8} : std::vector<int>{0};
    setMinimumSize(laneCount_ * LaneWidth, 200);
}

QSize ScoreView::sizeHint() const { return {laneCount_ * LaneWidth, 320}; }

void ScoreView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(12, 12, 20));
    const double laneW = double(width()) / laneCount_;
    const int judgeY = height() - 24;

    for (int lane = 0; lane < laneCount_; ++lane) {
        const bool scratch = std::find(scratchLanes_.begin(), scratchLanes_.end(), lane) != scratchLanes_.end();
        const QRectF r(lane * laneW, 0, laneW, judgeY);
        p.fillRect(r, scratch ? QColor(30, 18, 24) : (lane % 2 ? QColor(18, 18, 34) : QColor(24, 24, 30)));
        p.setPen(QColor(50, 50, 70));
        p.drawLine(QPointF(lane * laneW, 0), QPointF(lane * laneW, judgeY));
    }
    p.fillRect(QRectF(0, judgeY, width(), 4), QColor(220, 60, 60));

    const double now = songSeconds_();
    // Notes up to 50 ms past are still drawn, just below the judge line.
    const auto first = std::lower_bound(notes_.begin(), notes_.end(), now - 0.05,
                                        [](const LaneNote& n, double t) { return n.seconds < t; });
    for (auto it = first; it != notes_.end() && it->seconds <= now + SecondsInView; ++it) {
        // Worked example: with judgeY 296 and a note 0.6 s ahead, y = 296 - 0.5 * 296 = 148.
        const double y = judgeY - (it->seconds - now) / SecondsInView * judgeY;
        const int key = it->lane % 8;
        // Scratch lanes are red, odd keys are white and even keys are blue.
        const QColor colour = key == 0 ? QColor(230, 70, 70) : (key % 2 ? QColor(235, 235, 235) : QColor(80, 140, 255));
        p.fillRect(QRectF(it->lane * laneW + 2, y - 5, laneW - 4, 6), colour);
    }
}

} // namespace chartplay
