#pragma once

// Draws that paint a whole axis-aligned box opaque. Found while the context
// still holds the frame's vertices, they let a pass that redraws one box of
// a window start at the last draw that hides all that lies under the box.

#include <cstdint>
#include <vector>

namespace vg {
struct Context;
struct CompositeOperationState;
} // namespace vg

namespace zr {

struct DrawCover {
    // Pixels the draw paints opaque; empty when it paints no whole box.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Texture coordinates at (x0, y0) and (x1, y1) of a sampled cover.
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    // One colour, no picture: opaque by itself.
    bool solid = false;

    bool empty() const { return !(x1 > x0 && y1 > y0); }
    // box: x0, y0, x1, y1.
    bool contains(const float box[4]) const {
        return !empty() && x0 <= box[0] && y0 <= box[1] && x1 >= box[2] && y1 >= box[3];
    }
};

// One entry per draw command of the frame: the largest opaque-coloured
// rectangle among its first quads that blends over what is there.
void findDrawCovers(const vg::Context* ctx, std::vector<DrawCover>& covers);

// An opaque source drawn under this state replaces the destination.
bool replacesWhenOpaque(const vg::CompositeOperationState& state);
// A destination of alpha 1 keeps alpha 1 under this state.
bool keepsOpaque(const vg::CompositeOperationState& state);

} // namespace zr
