#pragma once

#include <QMargins>
#include <QPoint>
#include <QWidget>
#include <cstdint>
#include <functional>

class QWidget;

namespace songrack {

// Window style values and position flags, kept as the numbers the window
// routines pass through this seam.
namespace win {
constexpr int GWL_STYLE = -16;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_DLGFRAME = 0x00400000;
constexpr std::uint32_t WS_CAPTION = WS_BORDER | WS_DLGFRAME;
constexpr std::uint32_t SWP_NOSIZE = 0x0001;
constexpr std::uint32_t SWP_NOMOVE = 0x0002;
constexpr std::uint32_t SWP_NOZORDER = 0x0004;
constexpr std::uint32_t SWP_FRAMECHANGED = 0x0020;
constexpr std::uint32_t SWP_SHOWWINDOW = 0x0040;
constexpr std::intptr_t HWND_TOP = 0;
constexpr std::intptr_t HWND_TOPMOST = -1;
constexpr std::intptr_t HWND_NOTOPMOST = -2;
} // namespace win

// What the program asks of the window manager for its top-level windows.
class WindowManager {
public:
    virtual ~WindowManager() = default;

    // The window's style word. A window starts with WS_CAPTION set: it has a
    // title bar. Clearing both WS_CAPTION bits removes the title bar in place.
    virtual std::int32_t getWindowLong(QWidget* window, int index) = 0;
    virtual std::int32_t setWindowLong(QWidget* window, int index, std::int32_t value) = 0;
    // insertAfter HWND_TOPMOST / HWND_NOTOPMOST moves the window into or out
    // of the always-on-top band; SWP_SHOWWINDOW shows it if hidden. Returns
    // non-zero on success.
    virtual std::int32_t setWindowPos(QWidget* window, std::intptr_t insertAfter, int x, int y,
                                      int cx, int cy, std::uint32_t flags) = 0;

    // The frame the window manager draws around the window in its current
    // style (title bar and borders), in pixels.
    virtual QMargins frameExtents(QWidget* window) = 0;
    // Asks the window manager for the window's frame now, without waiting
    // for the answer, so that a frameExtents() a little later finds it
    // already there. Makes the native window, with the place and flags the
    // window has: place it first.
    virtual void askFrameExtentsEarly(QWidget* window) { (void)window; }
    // Where the window's client area is on the screen right now, as the
    // window system has it (the toolkit's own idea can lag behind a window
    // manager that has just framed or moved the window).
    virtual QPoint clientPosition(QWidget* window) { return window->geometry().topLeft(); }

    // Calls handler whenever the window manager changes the window's frame
    // on its own (it may redraw a fixed-size window without its resize
    // handle once it is mapped), so outer sizes can be kept.
    virtual void onFrameChange(QWidget* window, std::function<void()> handler)
    {
        (void)window;
        (void)handler;
    }

    // Whether the desktop keeps a window above the others when asked: its
    // window manager names the above state among the ones it supports, or
    // says nothing either way.
    virtual bool offersAlwaysOnTop(QWidget* window)
    {
        (void)window;
        return true;
    }

    // What the main window asks for. Both speak the style word and the
    // position calls above, so a backend keeps to one mechanism for each.
    // The title bar goes on or off in place, without moving the window.
    void setTitleBarVisible(QWidget* window, bool visible);
    // Into or out of the always-on-top band; shows the window if hidden.
    // Returns the position call's result: non-zero on success.
    std::int32_t setAlwaysOnTop(QWidget* window, bool onTop);

    // An interactive move that follows the mouse until the left button is
    // released. Returns when the move has ended or has been handed over to
    // the window manager.
    virtual void startMove(QWidget* window) = 0;
};

} // namespace songrack
