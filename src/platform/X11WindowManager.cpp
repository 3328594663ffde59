#include "platform/X11WindowManager.h"

#include "platform/XcbConnection.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QCursor>
#include <QTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>

namespace songrack {
namespace {

constexpr std::intptr_t HwndBottom = 1;

template <typename T>
using Reply = XcbReply<T>;

bool hasTitleBar(std::int32_t style)
{
    return (static_cast<std::uint32_t>(style) & win::WS_CAPTION) == win::WS_CAPTION;
}

// The toolkit's own X connection, or null on any other platform.
xcb_connection_t* toolkitConnection()
{
    if (!qGuiApp || QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Waits until the X server has handled every request sent so far on c, so a
// window manager reading the window's properties afterwards sees them.
void sync(xcb_connection_t* c)
{
    Reply<xcb_get_input_focus_reply_t>(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// The top-level window's QWindow, with its native window created. The X id
// is always read from the QWindow: a toolkit flag change can replace the X
// window, and the widget's own winId() would then name the dead one.
QWindow* nativeWindow(QWidget* top)
{
    if (!top->windowHandle())
        top->winId();
    return top->windowHandle();
}

// Moves a window with the mouse where no window manager does it: the window
// keeps the offset between the pointer and its top-left corner until the
// left button is released. The moves are the drag's: the widgets under the
// mouse do not see them, as they do not during a window manager's move.
class WindowFollower : public QObject {
public:
    explicit WindowFollower(QWidget* window)
        : QObject(window)
        , window_(window)
        , offset_(QCursor::pos() - window->pos())
    {
        if (s_current)
            s_current->finish();
        s_current = this;
        qApp->installEventFilter(this);
    }

    ~WindowFollower() override
    {
        if (s_current == this)
            s_current = nullptr;
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (!(mouse->buttons() & Qt::LeftButton)) {
                // The release went elsewhere: the drag is over.
                finish();
                return false;
            }
            if (window_)
                window_->move(mouse->globalPosition().toPoint() - offset_);
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                finish();
            return false;
        default:
            return false;
        }
    }

private:
    void finish()
    {
        qApp->removeEventFilter(this);
        if (s_current == this)
            s_current = nullptr;
        deleteLater();
    }

    QPointer<QWidget> window_;
    QPoint offset_;
    static inline WindowFollower* s_current = nullptr;
};

} // namespace

// Sees the window manager's frame changes on the toolkit's own connection:
// it already selects property changes on its top-level windows.
class X11WindowManager::FrameWatch : public QAbstractNativeEventFilter {
public:
    explicit FrameWatch(std::uint32_t frameExtentsAtom) : atom_(frameExtentsAtom)
    {
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~FrameWatch() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    void add(QWidget* window, std::function<void()> handler) { handlers_.push_back({ window, std::move(handler) }); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if ((event->response_type & 0x7F) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* property = static_cast<const xcb_property_notify_event_t*>(message);
        if (property->atom != atom_)
            return false;
        for (const Watched& watched : handlers_) {
            QWidget* window = watched.window;
            if (!window || !window->windowHandle() || window->windowHandle()->winId() != property->window)
                continue;
            // Not from inside the event dispatch: the handler may resize.
            QTimer::singleShot(0, window, watched.handler);
        }
        return false;
    }

private:
    struct Watched {
        QPointer<QWidget> window;
        std::function<void()> handler;
    };
    std::uint32_t atom_;
    std::vector<Watched> handlers_;
};

X11WindowManager::X11WindowManager() = default;

X11WindowManager::~X11WindowManager()
{
    frameWatch_.reset();
    disconnect();
}

void X11WindowManager::onFrameChange(QWidget* window, std::function<void()> handler)
{
    if (!toolkitConnection() || !ensureConnection())
        return;
    if (!frameWatch_)
        frameWatch_ = std::make_unique<FrameWatch>(netFrameExtents_);
    frameWatch_->add(window, std::move(handler));
}

QMargins X11WindowManager::defaultFrame(bool titleBar)
{
    return QMargins(3, titleBar ? 22 : 3, 3, 3);
}

X11WindowManager::WindowRecord& X11WindowManager::record(QWidget* window)
{
    auto found = windows_.find(window);
    if (found != windows_.end())
        return found->second;
    WindowRecord& created = windows_[window];
    // A window starts with a title bar unless it was made without a frame.
    created.style = window->windowFlags().testFlag(Qt::FramelessWindowHint)
        ? 0
        : static_cast<std::int32_t>(win::WS_CAPTION);
    QObject::connect(window, &QObject::destroyed, &context_, [this, window] { windows_.erase(window); });
    return created;
}

std::int32_t X11WindowManager::getWindowLong(QWidget* window, int index)
{
    if (!window || index != win::GWL_STYLE)
        return 0;
    return record(window->window()).style;
}

std::int32_t X11WindowManager::setWindowLong(QWidget* window, int index, std::int32_t value)
{
    if (!window || index != win::GWL_STYLE)
        return 0;
    QWidget* top = window->window();
    WindowRecord& rec = record(top);
    const std::int32_t previous = rec.style;
    rec.style = value;
    if (hasTitleBar(value) != hasTitleBar(previous))
        applyTitleBar(top, rec, hasTitleBar(value));
    return previous;
}

void X11WindowManager::applyTitleBar(QWidget* top, WindowRecord& rec, bool titleBar)
{
    xcb_connection_t* toolkit = toolkitConnection();
    if (!toolkit)
        return;
    top->overrideWindowFlags(top->windowFlags().setFlag(Qt::FramelessWindowHint, !titleBar));
    QWindow* handle = top->windowHandle();
    if (!handle)
        return; // the flags above are the ones the native window will be made with
    const xcb_window_t id = static_cast<xcb_window_t>(handle->winId());
    if (!ensureConnection()) {
        handle->setFlag(Qt::FramelessWindowHint, !titleBar);
        xcb_flush(toolkit);
        return;
    }

    watch(id, true);
    QMargins before;
    const bool hadExtents = readExtents(id, &before);
    const bool framedBefore = isFramed(id);
    if (hadExtents && !framedBefore && isManaged(id))
        before = QMargins(); // an unframed window's extents tell of its last frame
    const QPoint clientBefore = clientPosition(id);
    handle->setFlag(Qt::FramelessWindowHint, !titleBar);
    sync(toolkit);

    // The extents on a window the window manager does not manage (hidden)
    // stay those of the old style: frameExtents() asks for new ones.
    rec.extentsStale = true;
    if (isManaged(id)) {
        // The window manager redraws the frame and then publishes the new
        // extents; the caller sizes the window from them at once.
        QMargins after;
        if (waitForExtents(id, hadExtents ? &before : nullptr, &after)) {
            rec.extentsStale = false;
            rec.seen[titleBar] = true;
            rec.seenExtents[titleBar] = after;
            // A window manager that takes the frame away altogether (or
            // makes a new one) puts the client back where it was on the
            // screen, after the reparenting that ends this wait: the toolkit's
            // idea of the place is already right.
            if (hadExtents && framedBefore && isFramed(id)) {
                // The window manager kept the frame's corner and moved the
                // client into the title bar's place (or out of it). The toolkit
                // hears of that only when its event loop runs again; a resize
                // before then would put the client back where it was, so it is
                // told now. Where the client already is, this moves nothing.
                const QPoint client = clientBefore - QPoint(before.left(), before.top())
                    + QPoint(after.left(), after.top());
                if (top->geometry().topLeft() != client)
                    top->setGeometry(QRect(client, top->size()));
            }
        }
    }
    watch(id, false);
}

void X11WindowManager::applyTopmost(QWidget* top, bool topmost)
{
    xcb_connection_t* toolkit = toolkitConnection();
    if (!toolkit)
        return;
    top->overrideWindowFlags(top->windowFlags().setFlag(Qt::WindowStaysOnTopHint, topmost));
    if (QWindow* handle = top->windowHandle())
        handle->setFlag(Qt::WindowStaysOnTopHint, topmost);
    xcb_flush(toolkit);
}

std::int32_t X11WindowManager::setWindowPos(QWidget* window, std::intptr_t insertAfter, int x, int y, int cx,
                                            int cy, std::uint32_t flags)
{
    if (!window)
        return 0;
    QWidget* top = window->window();
    if (!(flags & win::SWP_NOZORDER)) {
        if (insertAfter == win::HWND_TOPMOST || insertAfter == win::HWND_NOTOPMOST)
            applyTopmost(top, insertAfter == win::HWND_TOPMOST);
        else if (insertAfter == win::HWND_TOP)
            top->raise();
        else if (insertAfter == HwndBottom)
            top->lower();
    }
    if (!(flags & win::SWP_NOMOVE))
        top->move(x, y);
    if (!(flags & win::SWP_NOSIZE)) {
        const QMargins frame = frameExtents(top);
        top->resize(std::max(cx - frame.left() - frame.right(), 1), std::max(cy - frame.top() - frame.bottom(), 1));
    }
    if ((flags & win::SWP_SHOWWINDOW) && !top->isVisible())
        top->show();
    // SWP_FRAMECHANGED: the frame follows the decoration hints by itself;
    // only make sure the window manager has them now.
    if (xcb_connection_t* toolkit = toolkitConnection())
        xcb_flush(toolkit);
    return 1;
}

QMargins X11WindowManager::frameExtents(QWidget* window)
{
    if (!window)
        return defaultFrame(true);
    QWidget* top = window->window();
    WindowRecord& rec = record(top);
    const bool titleBar = hasTitleBar(rec.style);
    xcb_connection_t* toolkit = toolkitConnection();
    if (!toolkit || !ensureConnection())
        return defaultFrame(titleBar);

    QWindow* handle = nativeWindow(top);
    if (!handle)
        return defaultFrame(titleBar);
    const xcb_window_t id = static_cast<xcb_window_t>(handle->winId());

    QMargins extents;
    bool have = false;
    if (rec.extentsStale)
        rec.extentsStale = false;
    else
        have = readExtents(id, &extents);
    // A window manager that unframes a window without a title bar can leave
    // the extents of the frame it had: no frame, no extents.
    if (have && !extents.isNull() && !isFramed(id) && isManaged(id))
        extents = QMargins();
    if (!have && windowManagerRunning()) {
        sync(toolkit);
        watch(id, true);
        requestExtents(id);
        have = waitForExtents(id, nullptr, &extents);
        watch(id, false);
    }
    if (!have)
        return rec.seen[titleBar] ? rec.seenExtents[titleBar] : defaultFrame(titleBar);
    rec.seen[titleBar] = true;
    rec.seenExtents[titleBar] = extents;
    return extents;
}

void X11WindowManager::askFrameExtentsEarly(QWidget* window)
{
    if (!window || !toolkitConnection() || !ensureConnection())
        return;
    QWindow* handle = nativeWindow(window->window());
    if (!handle)
        return;
    const xcb_window_t id = static_cast<xcb_window_t>(handle->winId());
    // The window must exist on the server before the request names it.
    sync(toolkitConnection());
    requestExtents(id);
}

void X11WindowManager::startMove(QWidget* window)
{
    if (!window || !toolkitConnection())
        return;
    // A move follows a held left button; without one there is nothing to end it.
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton))
        return;
    QWidget* top = window->window();
    QWindow* handle = top->windowHandle();
    if (!handle)
        return;
    if (handle->startSystemMove())
        return;
    new WindowFollower(top);
}

// ------------------------------------------------------------ X connection

void X11WindowManager::disconnect()
{
    if (connection_)
        xcb_disconnect(connection_);
    connection_ = nullptr;
}

bool X11WindowManager::ensureConnection()
{
    if (connection_ && !xcb_connection_has_error(connection_))
        return true;
    disconnect();

    std::vector<std::uint32_t> atoms;
    xcb_connection_t* connection = openPrivateConnection(
        {"_NET_FRAME_EXTENTS", "_NET_REQUEST_FRAME_EXTENTS", "_NET_SUPPORTING_WM_CHECK", "WM_STATE",
         "_NET_SUPPORTED", "_NET_WM_STATE_ABOVE"},
        &atoms);
    if (!connection)
        return false;
    connection_ = connection;
    root_ = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    netFrameExtents_ = atoms[0];
    netRequestFrameExtents_ = atoms[1];
    netSupportingWmCheck_ = atoms[2];
    wmState_ = atoms[3];
    netSupported_ = atoms[4];
    netWmStateAbove_ = atoms[5];
    return true;
}

bool X11WindowManager::offersAlwaysOnTop(QWidget* window)
{
    (void)window;
    if (!toolkitConnection() || !ensureConnection())
        return true;
    // A long list: some window managers name a hundred atoms and more.
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, root_, netSupported_, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->type != XCB_ATOM_ATOM || reply->format != 32)
        return true;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + count, netWmStateAbove_) != atoms + count;
}

// Our connection's own selection on the window (the toolkit's stays as it
// is). Listening ends after each wait, and what came meanwhile is dropped, so
// the property changes of a long session do not pile up here.
void X11WindowManager::watch(std::uint32_t id, bool on)
{
    const std::uint32_t mask =
        on ? XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY : XCB_EVENT_MASK_NO_EVENT;
    std::free(xcb_request_check(connection_,
                                xcb_change_window_attributes_checked(connection_, id, XCB_CW_EVENT_MASK, &mask)));
    if (!on) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_))
            std::free(event);
    }
}

bool X11WindowManager::readExtents(std::uint32_t id, QMargins* extents)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, id, netFrameExtents_, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 16)
        return false;
    const auto* v = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
    // The property's order is left, right, top, bottom.
    *extents = QMargins(static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]), static_cast<int>(v[3]));
    return true;
}

QPoint X11WindowManager::clientPosition(QWidget* window)
{
    QWidget* top = window->window();
    QWindow* handle = top->windowHandle();
    if (!toolkitConnection() || !handle || !top->isVisible() || !ensureConnection())
        return WindowManager::clientPosition(top);
    // Everything the toolkit asked of the server comes first.
    sync(toolkitConnection());
    return clientPosition(static_cast<std::uint32_t>(handle->winId()));
}

QPoint X11WindowManager::clientPosition(std::uint32_t id)
{
    Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(
        connection_, xcb_translate_coordinates(connection_, id, root_, 0, 0), nullptr));
    return reply ? QPoint(reply->dst_x, reply->dst_y) : QPoint();
}

bool X11WindowManager::isManaged(std::uint32_t id)
{
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection_, xcb_get_property(connection_, 0, id, wmState_, wmState_, 0, 1), nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) < 4)
        return false;
    // WithdrawnState is 0; NormalState and IconicState are managed.
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) != 0;
}

bool X11WindowManager::isFramed(std::uint32_t id)
{
    Reply<xcb_query_tree_reply_t> reply(xcb_query_tree_reply(connection_, xcb_query_tree(connection_, id), nullptr));
    return reply && reply->parent != root_;
}

bool X11WindowManager::windowManagerRunning()
{
    auto checkWindow = [this](xcb_window_t w) -> xcb_window_t {
        Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, w, netSupportingWmCheck_, XCB_ATOM_WINDOW, 0, 1),
            nullptr));
        if (!reply || reply->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(reply.get()) < 4)
            return XCB_WINDOW_NONE;
        return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    };
    // A window manager that has gone leaves its check window id behind on
    // the root; the window itself names itself only while it lives.
    const xcb_window_t check = checkWindow(root_);
    return check != XCB_WINDOW_NONE && checkWindow(check) == check;
}

void X11WindowManager::requestExtents(std::uint32_t id)
{
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = id;
    event.type = netRequestFrameExtents_;
    xcb_send_event(connection_, 0, root_,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(connection_);
}

// Waits for the window manager to set the window's extents: a property
// change, and, when unlike is given, a value other than that one (an older
// change may still be queued). A managed window put back on the root has no
// frame: its extents are none, whatever the property still says. At most
// FrameWaitMs.
bool X11WindowManager::waitForExtents(std::uint32_t id, const QMargins* unlike, QMargins* extents)
{
    xcb_flush(connection_);
    QElapsedTimer clock;
    clock.start();
    // A new value that is already there needs no notification.
    bool changed = unlike != nullptr;
    for (;;) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (notify->window == id && notify->atom == netFrameExtents_)
                    changed = true;
            } else if ((event->response_type & 0x7f) == XCB_REPARENT_NOTIFY) {
                const auto* notify = reinterpret_cast<xcb_reparent_notify_event_t*>(event);
                if (notify->window == id && notify->parent == root_ && unlike && !unlike->isNull()) {
                    std::free(event);
                    *extents = QMargins();
                    return true;
                }
            }
            std::free(event);
        }
        if (changed && readExtents(id, extents) && (!unlike || *extents != *unlike))
            return true;
        changed = false;
        const qint64 left = FrameWaitMs - clock.elapsed();
        if (left <= 0 || xcb_connection_has_error(connection_))
            return false;
        pollfd fd = {xcb_get_file_descriptor(connection_), POLLIN, 0};
        ::poll(&fd, 1, static_cast<int>(left));
    }
}

} // namespace songrack
