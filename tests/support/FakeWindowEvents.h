#pragma once

#include "platform/WindowEvents.h"

#include <QHash>

namespace songrack {

// Stands in for the window events: remembers the window watched and the
// process id it is to name (pids, by window id; 0 for any other), and
// reports a change when the test says so.
class FakeWindowEvents : public WindowEvents {
public:
    qint64 watch(WindowId window, std::function<void()> changed) override
    {
        ++watches;
        watched = window;
        changed_ = std::move(changed);
        return pids.value(window, 0);
    }
    void unwatch() override
    {
        watched = 0;
        changed_ = nullptr;
    }

    // The watched window was destroyed, unmapped or retitled.
    void change()
    {
        if (changed_) {
            std::function<void()> call = changed_;
            call();
        }
    }

    WindowId watched = 0;
    int watches = 0;
    QHash<WindowId, qint64> pids;

private:
    std::function<void()> changed_;
};

} // namespace songrack
