/*
 * Wraps the window-manager calls that change the frame. ToggleCaptionStyle XORs the caption bits
 * into the style, then forces a frame recalculation without moving, sizing or restacking the
 * window. SetTopmost moves the window into or out of the topmost band.
 */
#include "ui/WindowStyle.h"

#include "platform/WindowManager.h"

namespace songrack {

void ToggleCaptionStyle(WindowManager& wm, QWidget* window)
{
    const std::int32_t style = wm.getWindowLong(window, win::GWL_STYLE);
    wm.setWindowLong(window, win::GWL_STYLE, style ^ static_cast<std::int32_t>(win::WS_CAPTION));
    wm.setWindowPos(window, win::HWND_TOP, 0, 0, 0, 0,
                    win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED);
}

std::int32_t SetTopmost(WindowManager& wm, QWidget* form, std::int16_t flag)
{
    constexpr std::uint32_t flags = win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_SHOWWINDOW;
    if (flag == 0)
        return wm.setWindowPos(form, win::HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    if (flag == 1)
        return wm.setWindowPos(form, win::HWND_TOPMOST, 0, 0, 0, 0, flags);
    return 0;
}

} // namespace songrack
