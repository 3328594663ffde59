#pragma once

#include <cstdint>

class QWidget;

namespace songrack {

class WindowManager;

// Flips both title-bar bits of the window's style and has the frame redrawn.
// It never sets or clears by itself, so the caller's check mark must agree
// with the window.
void ToggleCaptionStyle(WindowManager& wm, QWidget* window);

// Flag 1 puts the window into the always-on-top band, 0 takes it out; any
// other flag makes no call. Returns the platform call's result, or 0.
std::int32_t SetTopmost(WindowManager& wm, QWidget* form, std::int16_t flag);

} // namespace songrack
