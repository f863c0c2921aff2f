#pragma once

namespace qk {

// A closed interval: minimum, then maximum.
template <typename T> struct RangeT {
    T min = T();
    T max = T();

    constexpr RangeT() = default;
    constexpr RangeT(T minimum, T maximum) : min(minimum), max(maximum) {}
    bool operator==(const RangeT&) const = default;
};

} // namespace qk
