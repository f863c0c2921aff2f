#pragma once

#include "qk/math/color.h"

#include <cstdint>

namespace zr::css {

struct ComputedStyle;
struct GradientStop;

// The colour at a position (percent) between the stops. hint, when given,
// remembers the segment of the last call so that rising positions search
// from there.
qk::Color sampleGradientStops(const GradientStop* stops, uint8_t count, float position, uint8_t* hint);

// Transparent stops take the colour channels of a visible neighbour so that
// fades do not pass through black; a transparent stop between two different
// colours is doubled. False when nothing changes or the result would exceed
// 255 stops; dst then holds nothing. dst needs room for 255 stops.
bool premultiplyGradientStops(const GradientStop* src, uint8_t count, GradientStop* dst, uint8_t& outCount);

// The stops with every colour through the style's filter functions; false
// (and no copy) without stops or without filter functions.
bool filterGradientStops(const ComputedStyle& style, const GradientStop* src, uint8_t count, GradientStop* dst);

} // namespace zr::css
