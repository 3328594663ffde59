#pragma once

#include "platform/WindowEvents.h"

#include <cstdint>
#include <memory>

struct xcb_connection_t;
class QSocketNotifier;

namespace songrack {

// Window events over an X connection of its own, opened at the first
// watch() and kept: the watched window's structure changes (destroy, unmap)
// and property changes (its two title properties) are selected on it, and
// the connection's descriptor is watched by the event loop, so nothing runs
// between events. A watch costs one round trip, which also reads the
// window's _NET_WM_PID; unwatch() costs none.
//
// Without an X server nothing is ever reported (the ticks still look).
class XcbWindowEvents : public WindowEvents {
public:
    XcbWindowEvents();
    ~XcbWindowEvents() override;

    XcbWindowEvents(const XcbWindowEvents&) = delete;
    XcbWindowEvents& operator=(const XcbWindowEvents&) = delete;

    qint64 watch(WindowId window, std::function<void()> changed) override;
    void unwatch() override;

private:
    bool ensureConnection();
    void disconnect();
    void readEvents();
    void selectOn(WindowId window, std::uint32_t mask);

    xcb_connection_t* connection_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::uint32_t netWmName_ = 0;
    std::uint32_t netWmPid_ = 0;
    WindowId window_ = 0;
    std::function<void()> changed_;
};

} // namespace songrack
