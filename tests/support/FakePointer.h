#pragma once

#include "platform/PointerControl.h"

#include <QList>
#include <QStringList>

namespace songrack {

// Stands in for the mouse pointer: a settable position, kept inside the
// confinement rectangle as the real pointer would be, and a log of calls.
class FakePointer : public PointerControl {
public:
    void confine(const QRect& rect) override
    {
        confinedTo = rect;
        calls.append(rect == desktop ? QStringLiteral("free") : QStringLiteral("confine"));
        moveTo(position);
    }
    void capture(QWidget* widget) override
    {
        captured = widget;
        calls.append(QStringLiteral("capture"));
    }
    void releaseCapture() override
    {
        captured = nullptr;
        calls.append(QStringLiteral("release"));
    }
    QPoint cursorPos() override { return position; }
    QRect desktopRect() override { return desktop; }

    // Moves the pointer, held inside the confinement like the real one.
    void moveTo(QPoint p)
    {
        p.setX(qBound(confinedTo.left(), p.x(), confinedTo.right()));
        p.setY(qBound(confinedTo.top(), p.y(), confinedTo.bottom()));
        position = p;
    }

    QRect desktop { 0, 0, 1280, 1024 };
    QRect confinedTo = desktop;
    QPoint position { 100, 100 };
    QWidget* captured = nullptr;
    QStringList calls;
};

} // namespace songrack
