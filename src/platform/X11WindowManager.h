#pragma once

#include "platform/WindowManager.h"

#include <QMargins>
#include <QPoint>
#include <QObject>
#include <cstdint>
#include <memory>
#include <unordered_map>

struct xcb_connection_t;

namespace songrack {

// The window manager as the program's top-level windows see it on X11.
//
// The title bar and the always-on-top band both go through the toolkit's own
// window flags (FramelessWindowHint, WindowStaysOnTopHint) set on the
// window's QWindow, which changes _MOTIF_WM_HINTS and _NET_WM_STATE in place:
// no unmap, no new X window. One mechanism for both, because any later flag
// change makes the toolkit rewrite both properties from its own flags; the
// widget's flag record is kept in step as well, so a recreated window comes
// back in the same modes. openbox keeps the frame's top-left corner where it
// is when the decorations change: the client moves into the title bar's place.
//
// The style word is kept here per window; only its two WS_CAPTION bits mean
// anything (both set: title bar shown).
//
// frameExtents() reads _NET_FRAME_EXTENTS over an X connection of its own.
// After a title-bar change the window manager needs a few milliseconds to
// publish the new extents; setWindowLong() waits for that property change (at
// most FrameWaitMs), because the caller sizes the window from the extents at
// once, and tells the toolkit where the window manager has put the client.
// The connection listens to the window's property changes only during that
// wait. mutter takes the frame away altogether when the title bar goes (the
// client is put back on the root where it was on the screen) and leaves
// _NET_FRAME_EXTENTS as it was: a managed window whose parent is the root
// has no frame, and its extents are taken as none. A window the window manager does not manage (never shown, or hidden)
// gets its extents through _NET_REQUEST_FRAME_EXTENTS. Without a window
// manager the frame is defaultFrame().
//
// startMove() hands the move to the window manager (_NET_WM_MOVERESIZE);
// without one the window follows the mouse itself until the left button is
// released, and startMove() returns at once in both cases.
//
// offersAlwaysOnTop() reads the root's _NET_SUPPORTED each time: a window
// manager that lists states but not _NET_WM_STATE_ABOVE (Weston, sway) keeps
// nothing above the others. A desktop without the list is given the benefit
// of the doubt.
//
// On a platform other than xcb (offscreen tests) nothing reaches a window
// system: the style word is kept, frameExtents() is defaultFrame(), and the
// rest does nothing but show a hidden window for SWP_SHOWWINDOW.
class X11WindowManager : public WindowManager {
public:
    static constexpr int FrameWaitMs = 250;

    X11WindowManager();
    ~X11WindowManager() override;

    X11WindowManager(const X11WindowManager&) = delete;
    X11WindowManager& operator=(const X11WindowManager&) = delete;

    std::int32_t getWindowLong(QWidget* window, int index) override;
    std::int32_t setWindowLong(QWidget* window, int index, std::int32_t value) override;
    std::int32_t setWindowPos(QWidget* window, std::intptr_t insertAfter, int x, int y, int cx, int cy,
                              std::uint32_t flags) override;
    QMargins frameExtents(QWidget* window) override;
    void askFrameExtentsEarly(QWidget* window) override;
    void startMove(QWidget* window) override;
    void onFrameChange(QWidget* window, std::function<void()> handler) override;
    QPoint clientPosition(QWidget* window) override;
    bool offersAlwaysOnTop(QWidget* window) override;

    // The frame taken where no window manager draws one: 3 pixels on every
    // side, and a 19-pixel title bar on top while the title bar is shown.
    static QMargins defaultFrame(bool titleBar);

private:
    struct WindowRecord {
        std::int32_t style = 0;
        bool extentsStale = false;        // _NET_FRAME_EXTENTS still tells of the old style
        bool seen[2] = {false, false};    // extents last read per style (index: title bar shown)
        QMargins seenExtents[2];
    };

    WindowRecord& record(QWidget* window);
    void applyTitleBar(QWidget* window, WindowRecord& record, bool titleBar);
    void applyTopmost(QWidget* window, bool topmost);

    bool ensureConnection();
    void disconnect();
    void watch(std::uint32_t id, bool on);
    bool readExtents(std::uint32_t id, QMargins* extents);
    QPoint clientPosition(std::uint32_t id);
    bool isManaged(std::uint32_t id);
    bool isFramed(std::uint32_t id);
    bool windowManagerRunning();
    void requestExtents(std::uint32_t id);
    bool waitForExtents(std::uint32_t id, const QMargins* unlike, QMargins* extents);

    class FrameWatch;
    std::unique_ptr<FrameWatch> frameWatch_;
    std::unordered_map<QWidget*, WindowRecord> windows_;
    QObject context_; // ends the clean-up connections with this object

    xcb_connection_t* connection_ = nullptr;
    std::uint32_t root_ = 0;
    std::uint32_t netFrameExtents_ = 0;
    std::uint32_t netRequestFrameExtents_ = 0;
    std::uint32_t netSupportingWmCheck_ = 0;
    std::uint32_t wmState_ = 0;
    std::uint32_t netSupported_ = 0;
    std::uint32_t netWmStateAbove_ = 0;
};

} // namespace songrack
