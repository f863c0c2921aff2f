#pragma once

#include <cstdint>

namespace qk {

// Margins and insets in whole units; signed so that negative margins can pull
// content outwards.
struct EdgeInset {
    int16_t left = 0;
    int16_t top = 0;
    int16_t right = 0;
    int16_t bottom = 0;

    constexpr EdgeInset() = default;
    constexpr EdgeInset(int16_t l, int16_t t, int16_t r, int16_t b) : left(l), top(t), right(r), bottom(b) {}

    constexpr bool operator==(const EdgeInset& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    constexpr bool operator!=(const EdgeInset& o) const { return !(*this == o); }
};

} // namespace qk
