#pragma once

#include <cstdint>

namespace zra {

// A stepped parameter that, when moved to another step, sets a row of other
// parameters (a "loader"). Pointed to by the descriptor.
struct ParamLoader {
    uint32_t stepParam = 0; // index of the loader parameter
    int32_t lockParam = -1; // index of a parameter that blocks loading at >= 0.5; -1 none
    uint32_t count = 0;     // number of target parameters
    const uint32_t* targets = nullptr;
    const float* rows = nullptr; // row-major, steps + 1 rows of `count` plain values
};

} // namespace zra
