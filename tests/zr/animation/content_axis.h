#pragma once

#include "zr/animation/scroller_axis.h"

#include <algorithm>
#include <cstdint>

namespace zr::test {

// One axis of scrollable content for driving a scroller axis: scrolling by
// a delta stops at the edges and reports what did not fit.
struct ContentAxis {
    int64_t min = 0;
    int64_t max = 1000;
    int64_t pos = 0;

    ScrollAxisInfo info() const { return {min, max, pos}; }
    int64_t scrollBy(int64_t delta) {
        const int64_t target = pos + delta;
        pos = std::clamp(target, min, max);
        return target - pos;
    }
};

} // namespace zr::test
