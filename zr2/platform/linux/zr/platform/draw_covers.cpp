/*
 * Finds, for the draw commands of a frame, the rectangle each one surely paints opaque, by reading
 * its triangles back from the context's vertex and index buffers. findDrawCovers hands each
 * command to commandCover, which turns away clipped or otherwise blended ones and tries quadCover
 * on six indices at a time. Whatever can't be shown to be a full box is reported as empty: a miss
 * only loses a shortcut, while a false cover would hide pixels that are still needed.
 */
#include "zr/platform/draw_covers.h"

#include "vg/vg_context.h"

#include <algorithm>

namespace zr {

namespace {

using vg::BlendFactor;

// Quads looked at in one command: a batched command keeps its covering
// backgrounds at its start.
constexpr uint32_t kQuadsLooked = 64;

struct Corner {
    float x, y, u, v;
    uint32_t color;
};

bool samePlace(const Corner& a, const Corner& b) {
    return a.x == b.x && a.y == b.y;
}

// Two triangles on the corners of one rectangle, split along a diagonal,
// opaque at every corner, their texture coordinates following x and y.
bool quadCover(const Corner c[6], DrawCover& out) {
    float x0 = c[0].x, x1 = c[0].x, y0 = c[0].y, y1 = c[0].y;
    for (int k = 1; k < 6; ++k) {
        x0 = std::min(x0, c[k].x), x1 = std::max(x1, c[k].x);
        y0 = std::min(y0, c[k].y), y1 = std::max(y1, c[k].y);
    }
    if (!(x1 > x0 && y1 > y0)) return false;
    for (int k = 0; k < 6; ++k) {
        // The edges are copies of these same coordinates, so exact comparison works. A rotated or
        // bevelled shape has a point off the edges and fails here, as does a NaN.
        if ((c[k].x != x0 && c[k].x != x1) || (c[k].y != y0 && c[k].y != y1)) return false;
        if ((c[k].color >> 24) != 0xFFu) return false;
    }
    for (int t = 0; t < 6; t += 3) {
        if (samePlace(c[t], c[t + 1]) || samePlace(c[t], c[t + 2]) || samePlace(c[t + 1], c[t + 2]))
            return false;
    }
    // The two triangles share exactly two opposite corners, so between
    // them they hold all four.
    int shared = 0;
    const Corner* one = nullptr;
    const Corner* other = nullptr;
    for (int a = 0; a < 3; ++a)
        for (int b = 3; b < 6; ++b)
            if (samePlace(c[a], c[b])) {
                ++shared;
                (one == nullptr ? one : other) = &c[a];
            }
    // Each triangle holds three of the four corners, so at least two are shared and both pointers
    // are set. Three shared means one triangle twice; two along one edge would leave part of the
    // box bare. (0,0) (10,0) (10,10) with (0,0) (10,10) (0,10) shares the diagonal and passes.
    if (shared != 2 || one->x == other->x || one->y == other->y) return false;
    const Corner* low = nullptr;
    const Corner* high = nullptr;
    for (int k = 0; k < 6; ++k) {
        if (c[k].x == x0 && c[k].y == y0) low = &c[k];
        if (c[k].x == x1 && c[k].y == y1) high = &c[k];
    }
    if (low == nullptr || high == nullptr) return false;
    // Texture coordinates follow the axes: u with x, v with y.
    for (int k = 0; k < 6; ++k) {
        // A shared corner occurs twice and the later copy set low or high, so this also makes both
        // copies agree.
        if (c[k].u != (c[k].x == x0 ? low->u : high->u)) return false;
        if (c[k].v != (c[k].y == y0 ? low->v : high->v)) return false;
    }
    out = {};
    out.x0 = x0, out.y0 = y0, out.x1 = x1, out.y1 = y1;
    out.u0 = low->u, out.v0 = low->v, out.u1 = high->u, out.v1 = high->v;
    return true;
}

DrawCover commandCover(const vg::Context* ctx, const vg::DrawCommand& cmd, const vg::IndexBuffer& ib) {
    DrawCover best;
    if (cmd.type != vg::DrawCommand::Type::Textured || cmd.numClipCommands != 0 || cmd.roundedRectClip != 0 ||
        !replacesWhenOpaque(cmd.compositeState) || cmd.vertexBufferIndex >= ctx->numVertexBuffers)
        return best;
    const vg::VertexBuffer& vb = ctx->vertexBuffers[cmd.vertexBufferIndex];
    if (vb.positions == nullptr || vb.colors == nullptr || vb.uvs == nullptr) return best;
    const uint32_t quads = std::min(cmd.numIndices / 6, kQuadsLooked);
    for (uint32_t q = 0; q < quads; ++q) {
        const uint32_t first = cmd.firstIndex + 6 * q;
        // Running past the indices ends the search; a vertex out of range skips only its own quad.
        if (first + 6 > ib.count) break;
        Corner c[6];
        bool inside = true;
        for (int k = 0; k < 6 && inside; ++k) {
            const uint32_t v = cmd.firstVertex + ib.indices[first + k];
            inside = v < vb.numVertices;
            if (inside)
                c[k] = {vb.positions[2 * v], vb.positions[2 * v + 1], vb.uvs[2 * v], vb.uvs[2 * v + 1],
                        vb.colors[v]};
        }
        DrawCover found;
        if (!inside || !quadCover(c, found)) continue;
        // Vertex alpha says nothing of a picture's alpha, so a sampled cover is left marked as not
        // solid.
        found.solid = cmd.whiteTexelOnly;
        if ((found.x1 - found.x0) * (found.y1 - found.y0) > (best.x1 - best.x0) * (best.y1 - best.y0))
            best = found;
    }
    return best;
}

} // namespace

bool replacesWhenOpaque(const vg::CompositeOperationState& s) {
    // At source alpha 1 both factors are 1 and OneMinusSrcAlpha is 0, leaving the source alone.
    const auto unit = [](BlendFactor f) { return f == BlendFactor::One || f == BlendFactor::SrcAlpha; };
    return unit(s.srcRGB) && unit(s.srcAlpha) && s.dstRGB == BlendFactor::OneMinusSrcAlpha &&
           s.dstAlpha == BlendFactor::OneMinusSrcAlpha && s.flags == 0;
}

bool keepsOpaque(const vg::CompositeOperationState& s) {
    // Source alpha 0.25 over 1 gives 0.25 + 0.75 = 1; a SrcAlpha factor would give 0.8125.
    return s.srcAlpha == BlendFactor::One && s.dstAlpha == BlendFactor::OneMinusSrcAlpha;
}

void findDrawCovers(const vg::Context* ctx, std::vector<DrawCover>& covers) {
    // Filled before the early returns, so covers can be indexed by command number even when
    // nothing is found.
    covers.assign(ctx->numDrawCommands, DrawCover{});
    if (ctx->currentIndexBuffer >= ctx->numIndexBuffers) return;
    const vg::IndexBuffer& ib = ctx->indexBuffers[ctx->currentIndexBuffer];
    if (ib.indices == nullptr) return;
    for (uint32_t i = 0; i < ctx->numDrawCommands; ++i)
        covers[i] = commandCover(ctx, ctx->drawCommands[i], ib);
}

} // namespace zr
