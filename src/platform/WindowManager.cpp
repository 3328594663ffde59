/*
 * Builds the title-bar and always-on-top requests only from the backend's style-word and position
 * primitives, so a backend needs to supply just those.
 */
#include "platform/WindowManager.h"

namespace songrack {

void WindowManager::setTitleBarVisible(QWidget* window, bool visible)
{
    const auto caption = static_cast<std::int32_t>(win::WS_CAPTION);
    const std::int32_t style = getWindowLong(window, win::GWL_STYLE);
    // Both caption bits are set or cleared together; every other style bit is written back as
    // read.
    setWindowLong(window, win::GWL_STYLE, visible ? style | caption : style & ~caption);
    // The frame is redrawn for the new style; the window keeps its place.
    setWindowPos(window, win::HWND_TOP, 0, 0, 0, 0,
                 win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_NOZORDER | win::SWP_FRAMECHANGED);
}

std::int32_t WindowManager::setAlwaysOnTop(QWidget* window, bool onTop)
{
    return setWindowPos(window, onTop ? win::HWND_TOPMOST : win::HWND_NOTOPMOST, 0, 0, 0, 0,
                        win::SWP_NOSIZE | win::SWP_NOMOVE | win::SWP_SHOWWINDOW);
}

} // namespace songrack
