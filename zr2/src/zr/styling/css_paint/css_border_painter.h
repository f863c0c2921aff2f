#pragma once

#include "qk/math/color.h"

#include <cstdint>

namespace zr {
class DrawList;
} // namespace zr

namespace zr::css {

// Strokes an outline at distance offset outside the box (x, y, w, h); the
// radii are the box's own corner radii, grown with the distance.
void strokeOutline(DrawList* list, float x, float y, float w, float h, float width, float offset, qk::Color color,
                   uint8_t style, float topLeft, float topRight, float bottomRight, float bottomLeft);

// Widths of 3-D border bands, scaled down per axis to fit the box.
void clampBevelWidths(float w, float h, float& top, float& right, float& bottom, float& left);
// Border-image widths, scaled down by one factor to fit the box.
void clampBorderImageWidths(float w, float h, float& top, float& right, float& bottom, float& left);

// The shaded colour of groove, ridge, inset and outset sides.
qk::Color darkenBorderColor(qk::Color color);

} // namespace zr::css
