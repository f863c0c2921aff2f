#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"

namespace zr {
class DrawList;
class BitmapFragmentManager;
} // namespace zr

namespace zr::css {

struct ComputedStyle;

// Draws a box from its computed style. Drop and outer shadows go first,
// then the background (colour, gradient, images), inset shadows, the
// borders or their image and last the outline, under the style's own
// rotation, skew and scale. rect is the border box in list units; style
// lengths other than percentages are multiplied by scale. Without a
// fragment manager no image is drawn. The caller handles opacity, clipping
// and the content.
void paintCSSStyle(DrawList* list, const qk::RectT<int>& rect, const ComputedStyle* style,
                   BitmapFragmentManager* manager, float scale);

// True when painting the style would draw nothing at all.
bool paintsNothing(const ComputedStyle& style);
// True when the style's border image replaces its borders.
bool hasBorderImage(const ComputedStyle& style);

// A percentage radius is a share of base (the smaller side of the box).
float resolveCornerRadius(float value, bool percent, float base, float scale);
// Shrinks all four radii by one factor so that neighbours fit each side.
void clampCornerRadii(float width, float height, float& topLeft, float& topRight, float& bottomRight,
                      float& bottomLeft);
// The style's corner radii for a width x height box (top-left, top-right,
// bottom-right, bottom-left), resolved and clamped.
void resolveCornerRadii(const ComputedStyle& style, float width, float height, float scale, float radii[4]);

// The colour through the style's filter functions, unchanged without any.
qk::Color filterColor(const ComputedStyle& style, qk::Color color);

} // namespace zr::css
