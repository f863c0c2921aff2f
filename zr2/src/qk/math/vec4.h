#pragma once

namespace qk {

// Four values of one type, as x, y, z and w.
template <typename T> struct Vec4T {
    T x = T(), y = T(), z = T(), w = T();

    constexpr Vec4T() = default;
    constexpr Vec4T(T x, T y, T z, T w) : x(x), y(y), z(z), w(w) {}
    bool operator==(const Vec4T&) const = default;
};

} // namespace qk
