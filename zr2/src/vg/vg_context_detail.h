#pragma once

#include "vg/vg_context.h"

// Steps of the context's life cycle shared between its source files.

namespace vg {

void updateAtlasHalfTexel(Context* ctx);
void createFirstAtlasImage(Context* ctx);
void destroyAtlasImages(Context* ctx);
void destroyAllImages(Context* ctx);

// Pool maintenance of vg::frame and the context's teardown.
bool poolsOversized(Context* ctx);
void shrinkPools(Context* ctx);
void rememberPoolUse(Context* ctx);
void freeBuffers(Context* ctx);

// A scissor value as a draw command keeps it: truncated, negative as 0,
// kept to 16 bits.
inline uint16_t scissorComponent(float value) {
    if (!(value > 0.0f)) return 0;
    return static_cast<uint16_t>(static_cast<uint32_t>(value < 4294967040.0f ? value : 4294967040.0f));
}

// Both batching flags: the next geometry starts new draw and clip commands.
inline void forceNewCommands(Context* ctx) {
    ctx->forceNewDrawCommand = true;
    ctx->forceNewClipCommand = true;
}

// Copies indices rebased on the command's vertices and counts v and n.
void appendIndices(Context* ctx, DrawCommand* cmd, const uint16_t* indices, uint32_t v, uint32_t n);
// One colour per vertex (c == v) or colors[0] for all, alpha scaled by the
// global alpha.
void writeVertexColors(Context* ctx, uint32_t* dst, const uint32_t* colors, uint32_t v, uint32_t c);

// Positions, the atlas's white texel as UV and colours for v vertices at
// the command's next vertex; the counts are left to appendIndices.
void writeAtlasVertices(Context* ctx, DrawCommand* cmd, const float* positions, uint32_t v, const uint32_t* colors,
                        uint32_t c);

// Device-space scratch positions for count points, grown on demand.
float* fillScratch(Context* ctx, uint32_t count);

} // namespace vg
