#pragma once

#include "platform/PointerControl.h"

#include <QPointer>
#include <cstdint>

class QWidget;

namespace songrack {

// The mouse pointer on X11.
//
// confine() holds the pointer with a core pointer grab confined to an
// override-redirect input-only window laid over the rectangle and kept at the
// bottom of the stack, so it never takes an event itself. The grab is made on
// the toolkit's own X connection with owner_events set: over the program's
// windows the toolkit receives the pointer events as usual, so the widget
// that was pressed keeps getting its moves and its release; elsewhere they
// are reported to the program's window under the pointer at the time of the
// grab. A press gives the toolkit an implicit XInput 2 grab, which would make
// a core grab fail, so that one is dropped first. The grab stays after the
// button is released, until confine(desktopRect()) or a rectangle holding the
// whole desktop gives the pointer back.
//
// capture() makes the widget the toolkit's mouse grabber (QWidget::grabMouse):
// every pointer event goes to it. While the pointer is confined the toolkit's
// own X grab cannot be taken, and the confining grab carries the events.
//
// On a platform other than xcb (offscreen tests) confine() does nothing;
// capture() and releaseCapture() work on the toolkit's grab alone.
class X11PointerControl : public PointerControl {
public:
    X11PointerControl() = default;
    ~X11PointerControl() override;

    X11PointerControl(const X11PointerControl&) = delete;
    X11PointerControl& operator=(const X11PointerControl&) = delete;

    void confine(const QRect& rect) override;
    void capture(QWidget* widget) override;
    void releaseCapture() override;
    QPoint cursorPos() override;
    QRect desktopRect() override;

    // True while confine() holds the pointer.
    bool isConfined() const { return grabbed_; }

private:
    void release();
    bool grabPointer(std::uint32_t grabWindow);

    std::uint32_t confineWindow_ = 0;
    std::uint32_t grabWindow_ = 0;
    bool grabbed_ = false;
    QPointer<QWidget> captured_;
};

} // namespace songrack
