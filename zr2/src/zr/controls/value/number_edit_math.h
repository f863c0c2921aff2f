#pragma once

#include "qk/string/format.h"

#include <cmath>
#include <cstdint>
#include <string_view>
#include <type_traits>

// Number helpers shared by the int and double number edits.
namespace zr::number_edit {

template <typename T> bool isFinite(T v) {
    if constexpr (std::is_floating_point_v<T>) return std::isfinite(v);
    else return true;
}

// Minimum and maximum where a not-a-number operand loses.
template <typename T> T minOf(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(a)) return b;
        if (std::isnan(b)) return a;
    }
    return b < a ? b : a;
}
template <typename T> T maxOf(T a, T b) {
    if constexpr (std::is_floating_point_v<T>) {
        if (std::isnan(a)) return b;
        if (std::isnan(b)) return a;
    }
    return a < b ? b : a;
}

// Toward zero, saturating at the int range; not-a-number gives nanValue.
int truncateToInt(double v, int nanValue);

// Half away from zero, saturating at the int range; not-a-number gives 0.
int roundToInt(double v);

// A sum that stays inside the int range.
int saturatingAdd(int a, int b);
inline double saturatingAdd(double a, double b) { return a + b; }

// Whether a printf format holds, besides literal text and "%%", exactly one
// plain conversion of the right kind (d or i for ints; f, e, g or a in
// either case for doubles) with only flags, width and precision digits.
bool isValueFormat(std::string_view format, bool forInt);

// The value printed with format when it is valid, else with "%d" for ints,
// "%.*f" with digits (0..100) or "%g" (digits -1) for doubles. Returns
// printf's count.
int formatValue(qk::CharBufTarget target, int v, std::string_view format, int digits);
int formatValue(qk::CharBufTarget target, double v, std::string_view format, int digits);

} // namespace zr::number_edit
