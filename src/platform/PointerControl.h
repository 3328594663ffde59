#pragma once

#include <QPoint>
#include <QRect>

class QWidget;

namespace songrack {

// The mouse pointer, in screen pixels.
class PointerControl {
public:
    virtual ~PointerControl() = default;

    // Holds the pointer inside rect (right and bottom edges exclusive, as
    // QRect's right() + 1 and bottom() + 1). Confining to desktopRect()
    // gives the whole screen back.
    virtual void confine(const QRect& rect) = 0;
    // Every pointer event goes to widget until releaseCapture().
    virtual void capture(QWidget* widget) = 0;
    virtual void releaseCapture() = 0;
    virtual QPoint cursorPos() = 0;
    // The primary screen, origin 0, 0.
    virtual QRect desktopRect() = 0;
};

} // namespace songrack
