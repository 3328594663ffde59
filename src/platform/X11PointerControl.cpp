#include "platform/X11PointerControl.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <cstdlib>
#include <dlfcn.h>
#include <memory>

namespace songrack {
namespace {

struct FreeDeleter {
    void operator()(void* p) const { std::free(p); }
};
template <typename T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The toolkit's own X connection, or null on any other platform. The grab
// must belong to the toolkit's client: a grab is reported to the client that
// holds it, and only the toolkit's client can drop its own implicit grab.
xcb_connection_t* toolkitConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Void requests are checked here so that none of their errors reaches the
// toolkit's event queue.
void check(xcb_connection_t* c, xcb_void_cookie_t cookie)
{
    std::free(xcb_request_check(c, cookie));
}

// The XInput library, loaded on the first knob drag: every start would
// otherwise load and relocate it for a gesture most runs never make.
struct XInputLibrary {
    xcb_extension_t* id = nullptr;
    decltype(&::xcb_input_xi_get_client_pointer) getClientPointer = nullptr;
    decltype(&::xcb_input_xi_get_client_pointer_reply) getClientPointerReply = nullptr;
    decltype(&::xcb_input_xi_ungrab_device_checked) ungrabDevice = nullptr;

    bool loaded() const { return id && getClientPointer && getClientPointerReply && ungrabDevice; }
};

const XInputLibrary& xinput()
{
    static const XInputLibrary lib = [] {
        XInputLibrary l;
        void* handle = ::dlopen("libxcb-xinput.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return l;
        l.id = static_cast<xcb_extension_t*>(::dlsym(handle, "xcb_input_id"));
        l.getClientPointer = reinterpret_cast<decltype(l.getClientPointer)>(
            ::dlsym(handle, "xcb_input_xi_get_client_pointer"));
        l.getClientPointerReply = reinterpret_cast<decltype(l.getClientPointerReply)>(
            ::dlsym(handle, "xcb_input_xi_get_client_pointer_reply"));
        l.ungrabDevice = reinterpret_cast<decltype(l.ungrabDevice)>(
            ::dlsym(handle, "xcb_input_xi_ungrab_device_checked"));
        return l;
    }();
    return lib;
}

// Drops the XInput 2 grab the toolkit holds on the pointer: the implicit one
// of a press, or its QWidget::grabMouse() grab. While it is held, a core
// grab fails with AlreadyGrabbed.
void dropToolkitGrab(xcb_connection_t* c)
{
    const XInputLibrary& xi = xinput();
    if (!xi.loaded())
        return;
    const xcb_query_extension_reply_t* present = xcb_get_extension_data(c, xi.id);
    if (!present || !present->present)
        return;
    Reply<xcb_input_xi_get_client_pointer_reply_t> pointer(
        xi.getClientPointerReply(c, xi.getClientPointer(c, XCB_WINDOW_NONE), nullptr));
    if (!pointer)
        return;
    check(c, xi.ungrabDevice(c, XCB_CURRENT_TIME, pointer->deviceid));
}

xcb_window_t windowId(QWidget* widget)
{
    QWidget* top = widget ? widget->window() : nullptr;
    QWindow* handle = top ? top->windowHandle() : nullptr;
    return handle ? static_cast<xcb_window_t>(handle->winId()) : XCB_WINDOW_NONE;
}

} // namespace

X11PointerControl::~X11PointerControl()
{
    release();
}

void X11PointerControl::confine(const QRect& rect)
{
    xcb_connection_t* c = toolkitConnection();
    if (!c)
        return;
    QRect area = rect.normalized();
    if (area.contains(desktopRect())) {
        release();
        return;
    }
    area.setWidth(std::max(area.width(), 1));
    area.setHeight(std::max(area.height(), 1));

    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    if (!confineWindow_) {
        confineWindow_ = xcb_generate_id(c);
        const std::uint32_t overrideRedirect = 1;
        check(c, xcb_create_window_checked(c, 0, confineWindow_, root, static_cast<std::int16_t>(area.x()),
                                           static_cast<std::int16_t>(area.y()),
                                           static_cast<std::uint16_t>(area.width()),
                                           static_cast<std::uint16_t>(area.height()), 0,
                                           XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
                                           XCB_CW_OVERRIDE_REDIRECT, &overrideRedirect));
    }
    // At the bottom of the stack the window confines without ever being the
    // window under the pointer, so the program's windows keep their events.
    const std::uint32_t geometry[] = {static_cast<std::uint32_t>(area.x()), static_cast<std::uint32_t>(area.y()),
                                      static_cast<std::uint32_t>(area.width()),
                                      static_cast<std::uint32_t>(area.height()), XCB_STACK_MODE_BELOW};
    check(c, xcb_configure_window_checked(c, confineWindow_,
                                          XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH
                                              | XCB_CONFIG_WINDOW_HEIGHT | XCB_CONFIG_WINDOW_STACK_MODE,
                                          geometry));
    check(c, xcb_map_window_checked(c, confineWindow_));

    // Events away from the program's windows go to the grab window: the
    // captured widget's window, else the window under the pointer.
    xcb_window_t grabWindow = windowId(QWidget::mouseGrabber());
    if (!grabWindow && captured_)
        grabWindow = windowId(captured_);
    if (!grabWindow) {
        QWindow* under = QGuiApplication::topLevelAt(QCursor::pos());
        if (!under)
            under = QGuiApplication::focusWindow();
        if (under)
            grabWindow = static_cast<xcb_window_t>(under->winId());
    }
    if (!grabWindow)
        grabWindow = confineWindow_;

    if (!grabPointer(grabWindow))
        release();
}

bool X11PointerControl::grabPointer(std::uint32_t grabWindow)
{
    xcb_connection_t* c = toolkitConnection();
    if (!c || !confineWindow_)
        return false;
    dropToolkitGrab(c);
    const std::uint16_t events = XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE
        | XCB_EVENT_MASK_POINTER_MOTION | XCB_EVENT_MASK_ENTER_WINDOW | XCB_EVENT_MASK_LEAVE_WINDOW;
    Reply<xcb_grab_pointer_reply_t> reply(xcb_grab_pointer_reply(
        c,
        xcb_grab_pointer(c, 1, grabWindow, events, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, confineWindow_,
                         XCB_CURSOR_NONE, XCB_CURRENT_TIME),
        nullptr));
    grabbed_ = reply && reply->status == XCB_GRAB_STATUS_SUCCESS;
    grabWindow_ = grabbed_ ? grabWindow : 0;
    return grabbed_;
}

void X11PointerControl::release()
{
    xcb_connection_t* c = toolkitConnection();
    if (!c) {
        grabbed_ = false;
        confineWindow_ = 0;
        return;
    }
    if (grabbed_)
        check(c, xcb_ungrab_pointer_checked(c, XCB_CURRENT_TIME));
    if (confineWindow_)
        check(c, xcb_destroy_window_checked(c, confineWindow_));
    xcb_flush(c);
    grabbed_ = false;
    grabWindow_ = 0;
    confineWindow_ = 0;
}

void X11PointerControl::capture(QWidget* widget)
{
    if (!widget)
        return;
    captured_ = widget;
    widget->grabMouse();
    // The toolkit's grab asks the server for an XInput 2 grab of its own,
    // which must not take the place of the confining one.
    if (grabbed_) {
        const xcb_window_t window = windowId(widget);
        if (!grabPointer(window ? window : grabWindow_))
            release();
    }
}

void X11PointerControl::releaseCapture()
{
    if (QWidget* grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();
    captured_ = nullptr;
    // The confinement outlives the capture, until confine() gives it up.
    if (grabbed_ && !grabPointer(grabWindow_))
        release();
}

QPoint X11PointerControl::cursorPos()
{
    return QCursor::pos();
}

QRect X11PointerControl::desktopRect()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? QRect(QPoint(0, 0), screen->geometry().size()) : QRect();
}

} // namespace songrack
