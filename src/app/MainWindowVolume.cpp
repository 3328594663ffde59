// The volume knob: a small bar dragged along its track. The level is written
// only on release, never during the drag.

#include "app/MainWindow.h"
#include "platform/PointerControl.h"
#include "platform/WindowManager.h"
#include "ui/KnobCursor.h"
#include "ui/Twips.h"
#include "volume/KnobMath.h"
#include "volume/WaveVolume.h"

#include <QAccessible>
#include <cmath>

namespace songrack {
namespace {

void moveKnob(QWidget* knob, float left)
{
    knob->move(static_cast<int>(std::lround(left)), knob->y());
    if (QAccessible::isActive()) {
        QAccessibleValueChangeEvent moved(knob, QVariant());
        QAccessible::updateAccessibility(&moved);
    }
}

} // namespace

void MainWindow::placeVolumeKnob()
{
    knobPlaced_ = true;
    state_.knobLeft = knobPositionForLevel(GetWaveVolume(platform_.mixer));
    moveKnob(ui_.volumeKnob, state_.knobLeft);
}

void MainWindow::ensureVolumeKnobPlaced()
{
    if (!knobPlaced_)
        placeVolumeKnob();
}

// Where the track starts on the screen, worked out afresh at every press and
// move from the window's current placement: the client area's screen
// position plus the window's right (or bottom) border.
QPoint MainWindow::knobOrigin()
{
    const QMargins frame = platform_.windowManager.frameExtents(this);
    const QPoint client = mapToGlobal(QPoint(0, 0));
    const int outerLeft = (client.x() - frame.left()) * TwipsPerPixel;
    const int outerTop = (client.y() - frame.top()) * TwipsPerPixel;
    const int outerWidth = (width() + frame.left() + frame.right()) * TwipsPerPixel;
    const int outerHeight = (height() + frame.top() + frame.bottom()) * TwipsPerPixel;
    const int rightEdge = (outerLeft + outerWidth) / TwipsPerPixel;
    const int bottomEdge = (outerTop + outerHeight) / TwipsPerPixel;
    return { rightEdge - width(), bottomEdge - height() };
}

void MainWindow::knobPressed()
{
    state_.knobDragging = true;
    const QPoint origin = knobOrigin();
    // The pointer stays on the track: x from origin + 57 to origin + 188.
    // Vertically it is held to the knob's own height.
    QWidget* knob = ui_.volumeKnob;
    const int left = origin.x() + static_cast<int>(knob::ZeroPosition) + 1;
    const int top = mapToGlobal(QPoint(0, knob->y())).y();
    platform_.pointer.confine(QRect(left, top, knob::TrackLength, knob->height()));
    platform_.pointer.capture(knob);
    knob->setCursor(Qt::SizeHorCursor);
}

void MainWindow::knobMoved()
{
    if (!state_.knobDragging) {
        ui_.volumeKnob->raise();
        return;
    }
    const QPoint pointer = platform_.pointer.cursorPos();
    state_.knobLeft = static_cast<float>(pointer.x() - knobOrigin().x());
    moveKnob(ui_.volumeKnob, state_.knobLeft);
}

void MainWindow::knobReleased()
{
    if (!state_.knobDragging)
        return;
    platform_.pointer.releaseCapture();
    platform_.pointer.confine(platform_.pointer.desktopRect());
    state_.knobDragging = false;
    if (const std::optional<std::int32_t> level = levelForKnobPosition(state_.knobLeft))
        SetWaveVolume(platform_.mixer, *level);
    else
        reportError(tr("Enter a value from 0 to 65535."));
    ui_.volumeKnob->setCursor(knobCursor());
}

} // namespace songrack
