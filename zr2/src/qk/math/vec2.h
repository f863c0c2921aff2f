#pragma once

namespace qk {

// Plain 2-vector used for points, sizes and offsets alike.
template <typename T>
struct Vec2T {
    T x = 0;
    T y = 0;

    constexpr Vec2T() = default;
    constexpr Vec2T(T xValue, T yValue) : x(xValue), y(yValue) {}

    constexpr bool operator==(const Vec2T& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2T& o) const { return !(*this == o); }
};

} // namespace qk
