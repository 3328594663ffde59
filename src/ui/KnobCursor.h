#pragma once

#include <QCursor>

namespace songrack {

// The volume knob's own pointer: a small upright bar with arrows to either side.
QCursor knobCursor();

} // namespace songrack
