/*
 * Keeps two kinds of clip for later draw commands: a range of recorded clip commands, and nested
 * rounded rectangles stored in canvas pixels. Changing either one forces a new draw command, so
 * geometry batched earlier is not joined by geometry under another clip. Rounded rectangles are
 * appended as numbered records, where 0 means no clip, and a stack remembers which number to
 * return to. Records stay in place until beginViewport resets their count.
 */
#include "vg/vg_clip.h"

#include "vg/vg_context.h"

#include <algorithm>
#include <cmath>

namespace vg {

namespace {

constexpr float kCornerEps = 1e-4f;

bool near(float a, float b) {
    return std::fabs(a - b) <= kCornerEps;
}

// The intersection of two rounded rects; each corner keeps the larger
// radius of the boxes that own it.
RoundedRectClip intersect(const RoundedRectClip& next, const RoundedRectClip& parent) {
    const float nlx = next.cx - next.halfWidth, nly = next.cy - next.halfHeight;
    const float nhx = next.cx + next.halfWidth, nhy = next.cy + next.halfHeight;
    const float plx = parent.cx - parent.halfWidth, ply = parent.cy - parent.halfHeight;
    const float phx = parent.cx + parent.halfWidth, phy = parent.cy + parent.halfHeight;
    const float lx = std::max(nlx, plx), ly = std::max(nly, ply);
    float hx = std::min(nhx, phx), hy = std::min(nhy, phy);
    // Disjoint boxes collapse to zero size instead of getting negative extents: 0..10 against
    // 20..30 gives lx = 20, hx = 10, and hx becomes 20.
    if (lx > hx) hx = lx;
    if (ly > hy) hy = ly;
    const float cornerX[4] = {lx, hx, hx, lx};
    const float cornerY[4] = {ly, ly, hy, hy};
    const float nextX[4] = {nlx, nhx, nhx, nlx}, nextY[4] = {nly, nly, nhy, nhy};
    const float parentX[4] = {plx, phx, phx, plx}, parentY[4] = {ply, ply, phy, phy};
    RoundedRectClip r{(lx + hx) * 0.5f, (ly + hy) * 0.5f, (hx - lx) * 0.5f, (hy - ly) * 0.5f, {}};
    // A corner formed by edges of different boxes belongs to neither and stays square. With equal
    // heights, next 50..150 of radius 4 and parent 0..100 of radius 8 give 50..100 with radii 4,
    // 8, 8, 4.
    for (int i = 0; i < 4; ++i) {
        const bool nextOwns = near(cornerX[i], nextX[i]) && near(cornerY[i], nextY[i]);
        const bool parentOwns = near(cornerX[i], parentX[i]) && near(cornerY[i], parentY[i]);
        r.radii[i] = std::max(nextOwns ? next.radii[i] : 0.0f, parentOwns ? parent.radii[i] : 0.0f);
    }
    return r;
}

} // namespace

void beginClip(Context* ctx, ClipRule rule) {
    ctx->clip.clipRule = rule;
    ctx->clip.clipFirst = ctx->numClipCommands;
    ctx->clip.clipCount = 0;
    ctx->clip.recordingClip = true;
    // Otherwise the first shape could extend a clip command that lies before clipFirst, outside
    // the recorded range.
    ctx->forceNewClipCommand = true;
}

void endClip(Context* ctx) {
    // With 3 commands at beginClip and 5 now, the range starts at 3 and counts 2.
    ctx->clip.clipCount = ctx->numClipCommands - ctx->clip.clipFirst;
    ctx->clip.recordingClip = false;
    ctx->forceNewDrawCommand = true;
}

void resetClip(Context* ctx) {
    // Leaving early keeps the current batch whole when no clip is set.
    if (ctx->clip.clipFirst == kNoClip) return;
    ctx->clip.clipFirst = kNoClip;
    ctx->clip.clipCount = 0;
    ctx->forceNewDrawCommand = true;
}

void pushClipRoundedRect(Context* ctx, float cx, float cy, float hw, float hh, float r0, float r1, float r2,
                         float r3) {
    // Records are named by a 16-bit number: a viewport holds at most 65535.
    if (ctx->roundedRectClipDepth >= kMaxRoundedRectClips || ctx->numRoundedRectClips >= 0xFFFF) return;
    if (ctx->numRoundedRectClips == ctx->roundedRectClipCapacity) {
        const uint32_t capacity = std::max<uint32_t>(16, ctx->roundedRectClipCapacity * 2);
        RoundedRectClip* grown = arrayRealloc<RoundedRectClip>(ctx->allocator, ctx->roundedRectClips, capacity, 8);
        if (grown == nullptr) return;
        ctx->roundedRectClips = grown;
        ctx->roundedRectClipCapacity = capacity;
    }
    const float* m = ctx->state().transform;
    // Half extents use only the linear part of the transform, and fabs keeps them positive under
    // mirroring. Scale 2 with offset 10 turns centre 5 and half width 3 into 20 and 6.
    RoundedRectClip clip{m[0] * cx + m[2] * cy + m[4],
                         m[1] * cx + m[3] * cy + m[5],
                         std::fabs(m[0] * hw + m[2] * hh),
                         std::fabs(m[1] * hw + m[3] * hh),
                         {r0, r1, r2, r3}};
    // The current record already includes its ancestors, so one intersection covers the whole
    // nesting.
    if (ctx->currentRoundedRectClip != 0)
        clip = intersect(clip, ctx->roundedRectClips[ctx->currentRoundedRectClip - 1]);
    ctx->roundedRectClips[ctx->numRoundedRectClips++] = clip;
    ctx->roundedRectClipStack[ctx->roundedRectClipDepth++] = ctx->currentRoundedRectClip;
    // Taken after the increment, so the number is the index plus one.
    ctx->currentRoundedRectClip = static_cast<uint16_t>(ctx->numRoundedRectClips);
    ctx->forceNewDrawCommand = true;
}

void popClipRoundedRect(Context* ctx) {
    if (ctx->roundedRectClipDepth == 0) return;
    ctx->currentRoundedRectClip = ctx->roundedRectClipStack[--ctx->roundedRectClipDepth];
    ctx->forceNewDrawCommand = true;
}

} // namespace vg
