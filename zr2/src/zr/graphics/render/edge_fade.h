#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"

#include <cstdint>

// The bands that fade a scrolled area out at the edges it can still scroll
// towards: each band is as deep as the distance left to scroll, up to the
// style's size.

namespace zr {

class DrawList;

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

} // namespace zr
