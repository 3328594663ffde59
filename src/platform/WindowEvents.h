#pragma once

#include "platform/WindowLister.h"

#include <QtGlobal>
#include <functional>

namespace songrack {

// Tells at once when a window the watch has found may have stopped being the
// player's: it was destroyed, unmapped, or its title changed. The watch then
// looks again; nothing here decides whether the song is over.
class WindowEvents {
public:
    using WindowId = WindowLister::WindowId;

    virtual ~WindowEvents() = default;

    // Watches this window, and only this one: changed is called from the
    // event loop after each such change, until the next watch() or
    // unwatch(). Also called, once, when the window is gone already. Returns
    // the id of the process that shows the window, as the window names it
    // (_NET_WM_PID), or 0 when it names none.
    virtual qint64 watch(WindowId window, std::function<void()> changed) = 0;
    virtual void unwatch() = 0;
};

// No events at all: the watch's ticks still see every end.
class NoWindowEvents : public WindowEvents {
public:
    qint64 watch(WindowId, std::function<void()>) override { return 0; }
    void unwatch() override {}
};

} // namespace songrack
