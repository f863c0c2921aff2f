#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace bench {

// The same pseudo-random input in [-1, 1) on every run and machine, so both
// sides of a comparison transform identical samples.
inline std::vector<float> noiseSignal(size_t count) {
    std::vector<float> data(count);
    uint32_t state = 12345;
    for (float& v : data) {
        state = state * 1664525u + 1013904223u;
        v = float(state >> 8) / float(1 << 23) - 1.0f;
    }
    return data;
}

} // namespace bench
