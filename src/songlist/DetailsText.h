#pragma once

#include <QString>

namespace songrack {

// BPM as the details show it: at most seven significant digits, no trailing
// zeros, no decimal point for a whole number, no leading space (150 -> "150",
// 145.5 -> "145.5"). Very large or small values use an exponent ("1E+10").
QString bpmText(float bpm);

} // namespace songrack
