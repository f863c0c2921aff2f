#pragma once

#include "zraudio/seq/roll_marker.h"

#include <vector>

namespace zr::seq {

// A stretch of one time signature.
struct RollSigSpan {
    Tick start = 0;
    // The next span's start; kOpenEndTicks for the last.
    Tick end = kOpenEndTicks;
    Tick barTicks = 0;
    Tick beatTicks = 0;
    // Zero-based number of the bar that begins at start.
    int32_t firstBar = 0;
    int32_t num = 4;
    int32_t den = 4;
};

// The spans of the base signature and the time-signature markers, never
// empty, the first starting at 0. A change inside a bar closes that bar
// early; the partial bar still counts.
void buildSigSpans(int baseNum, int baseDen, const std::vector<RollMarker>& markers, std::vector<RollSigSpan>& spans);

} // namespace zr::seq
