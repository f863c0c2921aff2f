#pragma once

#include "zr/styling/css/computed_style.h"

#include <cstdint>

// The record fields behind the properties that hold one number, shared by
// the cascade, which writes declared values into them, and by transitions
// and animations, which read and write them as floats.

namespace zr::css {

// The float field of a property, null for properties that hold no single
// float (font-size and backdrop-filter are stored in other forms).
float* floatFieldOf(ComputedStyle& style, PropertyID property);
// The flag that says the float field holds a percentage, null for
// properties that cannot hold one.
uint8_t* percentFlagOf(ComputedStyle& style, PropertyID property);
// The flag that says an offset (top, left, right, bottom) is set, null for
// other properties.
uint8_t* offsetSetFlagOf(ComputedStyle& style, PropertyID property);

inline const float* floatFieldOf(const ComputedStyle& style, PropertyID property) {
    return floatFieldOf(const_cast<ComputedStyle&>(style), property);
}
inline const uint8_t* percentFlagOf(const ComputedStyle& style, PropertyID property) {
    return percentFlagOf(const_cast<ComputedStyle&>(style), property);
}
inline const uint8_t* offsetSetFlagOf(const ComputedStyle& style, PropertyID property) {
    return offsetSetFlagOf(const_cast<ComputedStyle&>(style), property);
}

} // namespace zr::css
