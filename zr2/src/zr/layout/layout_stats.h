#pragma once

#include <cstdint>

namespace zr {

// How many times a box, grid or flex container laid its children out again
// (a pass that found nothing invalid does not count). Tests and benchmarks
// read it to see that an idle frame lays nothing out. App thread.
struct LayoutStats {
    static inline uint64_t ms_passes = 0;
};

} // namespace zr
