#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"

#include <cstdint>

// The bands that fade a scrolled area out at the edges it can still scroll
// towards: each band is as deep as the distance left to scroll, up to the
// style's size.

namespace zr {

namespace css {
struct ComputedStyle;
}

class DrawList;
struct PaintProps;

struct EdgeFadeStyle {
    qk::Color color;
    int size = 0; // pixels
};

// The scroll extent per axis: x then y.
struct ScrollExtent {
    int64_t minimum[2] = {0, 0};
    int64_t maximum[2] = {0, 0};
    int64_t position[2] = {0, 0};
};

// Fills out[0..3] (left, right, top, bottom; empty ones zeroed) and answers
// how many bands have area. The top and bottom bands span only the width
// between the left and right ones.
int edgeFadeBands(const qk::RectT<int>& rect, const ScrollExtent& scroll, const EdgeFadeStyle& style,
                  qk::RectT<int> out[4]);

// Draws each band as a four-colour quad: the style's colour at the outer
// edge, transparent towards the content.
void paintEdgeFadeout(DrawList* list, const qk::RectT<int>& rect, const ScrollExtent& scroll,
                      const EdgeFadeStyle& style);

// The fade of a computed style (null: none) at a UI scale: the style's
// scroll-fade size (8 design units when unset) in pixels, rounded, and its
// scroll-fade colour (black at alpha 0x96 when unset). The widget form is in
// edge_fade_style.h.
EdgeFadeStyle resolveEdgeFadeStyle(const css::ComputedStyle* style, float uiScale);

// Fills the strips an overscroll uncovers inside rect with the fill colour:
// a negative component opens a strip at the start (left, top), a positive
// one at the end (right, bottom). The left or right strip takes the full
// height, the top or bottom one the width left beside it; no strip is
// wider than the rect. Nothing when the fill is already painted, clear, or
// there is no overscroll. Overscroll per axis is the position minus the
// minimum below it, minus the maximum above it.
void paintFillOverscroll(DrawList* list, qk::Color fill, bool fillPainted, const qk::RectT<int>& rect,
                         qk::Vec2T<int> overscroll);
// The same with the fill the paint properties hand down.
void paintFillOverscroll(DrawList* list, const PaintProps& props, const qk::RectT<int>& rect,
                         qk::Vec2T<int> overscroll);

} // namespace zr
