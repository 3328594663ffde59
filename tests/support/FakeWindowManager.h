#pragma once

#include "platform/WindowManager.h"

#include <QHash>
#include <QList>
#include <QWidget>

namespace songrack {

// Stands in for the window manager: keeps a style word per window (starting
// with the title bar), answers frame extents for the current style, and
// records every position call and every move.
class FakeWindowManager : public WindowManager {
public:
    struct PosCall {
        std::intptr_t insertAfter;
        std::uint32_t flags;
    };

    std::int32_t getWindowLong(QWidget* window, int index) override
    {
        return index == win::GWL_STYLE ? styleOf(window) : 0;
    }
    std::int32_t setWindowLong(QWidget* window, int index, std::int32_t value) override
    {
        const std::int32_t old = styleOf(window);
        if (index == win::GWL_STYLE)
            styles[window] = value;
        return old;
    }
    std::int32_t setWindowPos(QWidget* window, std::intptr_t insertAfter, int, int, int, int,
                              std::uint32_t flags) override
    {
        posCalls.append({ insertAfter, flags });
        if (insertAfter == win::HWND_TOPMOST)
            topmost[window] = true;
        else if (insertAfter == win::HWND_NOTOPMOST)
            topmost[window] = false;
        return posResult;
    }
    QMargins frameExtents(QWidget* window) override
    {
        return hasTitleBar(window) ? withTitleBar : withoutTitleBar;
    }
    void startMove(QWidget*) override { ++moves; }
    bool offersAlwaysOnTop(QWidget*) override { return offersAbove; }

    bool hasTitleBar(QWidget* window) { return (styleOf(window) & std::int32_t(win::WS_CAPTION)) != 0; }
    bool isTopmost(QWidget* window) const { return topmost.value(window, false); }

    // The frame of the machine this was measured on: openbox's default theme.
    QMargins withTitleBar { 1, 20, 1, 4 };
    QMargins withoutTitleBar { 0, 0, 0, 0 };
    // Whether the desktop names the above state among those it supports.
    bool offersAbove = true;
    std::int32_t posResult = 1;
    QHash<QWidget*, std::int32_t> styles;
    QHash<QWidget*, bool> topmost;
    QList<PosCall> posCalls;
    int moves = 0;

private:
    std::int32_t styleOf(QWidget* window)
    {
        if (!styles.contains(window))
            styles[window] = std::int32_t(win::WS_CAPTION | 0x10000000u); // visible, with a title bar
        return styles[window];
    }
};

} // namespace songrack
