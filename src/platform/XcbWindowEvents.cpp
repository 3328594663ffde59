#include "platform/XcbWindowEvents.h"

#include "platform/XcbConnection.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QTimer>
#include <xcb/xcb.h>

namespace songrack {

XcbWindowEvents::XcbWindowEvents() = default;

XcbWindowEvents::~XcbWindowEvents()
{
    disconnect();
}

void XcbWindowEvents::disconnect()
{
    notifier_.reset();
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
}

bool XcbWindowEvents::ensureConnection()
{
    if (connection_ && !xcb_connection_has_error(connection_))
        return true;
    disconnect();
    if (!QCoreApplication::instance())
        return false;
    std::vector<std::uint32_t> atoms;
    xcb_connection_t* connection = openPrivateConnection({"_NET_WM_NAME", "_NET_WM_PID"}, &atoms);
    if (!connection)
        return false;
    connection_ = connection;
    netWmName_ = atoms[0];
    netWmPid_ = atoms[1];
    notifier_ = std::make_unique<QSocketNotifier>(xcb_get_file_descriptor(connection_), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { readEvents(); });
    return true;
}

void XcbWindowEvents::selectOn(WindowId window, std::uint32_t mask)
{
    xcb_change_window_attributes(connection_, window, XCB_CW_EVENT_MASK, &mask);
}

qint64 XcbWindowEvents::watch(WindowId window, std::function<void()> changed)
{
    unwatch();
    if (!ensureConnection())
        return 0;
    window_ = window;
    changed_ = std::move(changed);
    const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Checked, so a window that went before the selection is told of too;
    // the property read behind it makes the same round trip answer both.
    const xcb_void_cookie_t select =
        xcb_change_window_attributes_checked(connection_, window, XCB_CW_EVENT_MASK, &mask);
    const xcb_get_property_cookie_t pidCookie =
        xcb_get_property(connection_, 0, window, netWmPid_, XCB_ATOM_CARDINAL, 0, 1);
    XcbReply<xcb_get_property_reply_t> pidReply(xcb_get_property_reply(connection_, pidCookie, nullptr));
    XcbReply<xcb_generic_error_t> error(xcb_request_check(connection_, select));
    qint64 pid = 0;
    if (pidReply && pidReply->format == 32 && xcb_get_property_value_length(pidReply.get()) >= 4)
        pid = *static_cast<const std::uint32_t*>(xcb_get_property_value(pidReply.get()));
    if (error) {
        const WindowId gone = window_;
        QTimer::singleShot(0, notifier_.get(), [this, gone] {
            if (window_ != gone || !changed_)
                return;
            // The callback may watch another window or none.
            std::function<void()> call = changed_;
            call();
        });
    }
    // Events that came with the replies are already read off the socket.
    QTimer::singleShot(0, notifier_.get(), [this] { readEvents(); });
    return pid;
}

void XcbWindowEvents::unwatch()
{
    if (connection_ && window_ != 0) {
        // No more events from a window nobody asks about; a window already
        // gone only earns an error event, which is read and dropped.
        selectOn(window_, XCB_EVENT_MASK_NO_EVENT);
        xcb_flush(connection_);
    }
    window_ = 0;
    changed_ = nullptr;
}

void XcbWindowEvents::readEvents()
{
    if (!connection_)
        return;
    bool changed = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
        XcbReply<xcb_generic_event_t> owned(event);
        switch (event->response_type & ~0x80) {
        case XCB_DESTROY_NOTIFY:
            changed = changed || reinterpret_cast<xcb_destroy_notify_event_t*>(event)->window == window_;
            break;
        case XCB_UNMAP_NOTIFY:
            changed = changed || reinterpret_cast<xcb_unmap_notify_event_t*>(event)->window == window_;
            break;
        case XCB_PROPERTY_NOTIFY: {
            const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            changed = changed
                      || (property->window == window_
                          && (property->atom == netWmName_ || property->atom == XCB_ATOM_WM_NAME));
            break;
        }
        default: // errors of windows gone, configure and other notices
            break;
        }
    }
    if (xcb_connection_has_error(connection_)) {
        // The server went; the ticks go on looking, and the next watch
        // connects again.
        notifier_.reset();
        xcb_disconnect(connection_);
        connection_ = nullptr;
        window_ = 0;
    }
    if (changed && changed_) {
        // The callback may watch another window or none.
        std::function<void()> call = changed_;
        call();
    }
}

} // namespace songrack
