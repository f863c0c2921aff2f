#pragma once

namespace qk {

// A closed interval: min then max. Nothing keeps them in order; owners that
// need min <= max sort them when they store one.
template <typename T>
struct RangeT {
    T min = 0;
    T max = 0;

    constexpr RangeT() = default;
    constexpr RangeT(T low, T high) : min(low), max(high) {}

    constexpr bool operator==(const RangeT& o) const { return min == o.min && max == o.max; }
    constexpr bool operator!=(const RangeT& o) const { return !(*this == o); }
};

} // namespace qk
