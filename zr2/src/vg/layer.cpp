/*
 * Draws one quad textured with a layer's image, under a temporary identity transform and a blend
 * chosen by the composite mode, then puts back the three state fields it changed. A new draw
 * command is forced before and after the quad, so that its blend factors stay off neighbouring
 * drawing.
 */
#include "vg/layer.h"

#include "vg/vg_context.h"
#include "vg/vg_draw.h"

#include <algorithm>

namespace vg {

void layerEmitComposite(Context* ctx, const Layer& layer, float alpha) {
    State& state = ctx->state();
    const State saved = state;
    static constexpr float kIdentity[6] = {1, 0, 0, 1, 0, 0};
    std::copy(kIdentity, kIdentity + 6, state.transform);
    CompositeOperationState& op = state.compositeOp;
    if (layer.compositeMode == 0) {
        op.srcRGB = op.srcAlpha = BlendFactor::One;
        op.dstRGB = op.dstAlpha = BlendFactor::OneMinusSrcAlpha;
    } else {
        // The destination is masked by the layer.
        op.srcRGB = op.srcAlpha = BlendFactor::Zero;
        op.dstRGB = op.dstAlpha = BlendFactor::SrcAlpha;
    }
    op.flags = layer.compositeMode == 2 ? CompositeFlags::LuminanceAlpha : 0;
    ctx->forceNewDrawCommand = true;

    uint16_t imageW = 0xFFFF;
    uint16_t imageH = 0xFFFF;
    // A failed size query gives u and v of 0 instead of a division by zero.
    if (layer.image != kInvalidImage && !getImageSize(ctx, layer.image, &imageW, &imageH)) imageW = imageH = 0;
    // The image may be larger than the layer: 100 pixels of a 128 wide image give u = 0.78125.
    const float u = imageW != 0 ? static_cast<float>(layer.w) / imageW : 0.0f;
    const float v = imageH != 0 ? static_cast<float>(layer.h) / imageH : 0.0f;
    const bool flipped = ctx->config.renderTargetFlippedY != 0;
    const float v0 = flipped ? v : 0.0f;
    const float v1 = flipped ? 0.0f : v;
    const float x0 = layer.x;
    const float y0 = layer.y;
    const float x1 = x0 + layer.w;
    const float y1 = y0 + layer.h;
    const float positions[8] = {x0, y0, x1, y0, x1, y1, x0, y1};
    const float uvs[8] = {0, v0, u, v0, u, v1, 0, v1};
    // Two alphas of 0.5 give 64, hence 0x40404040.
    const uint32_t c = static_cast<uint32_t>(std::clamp(saved.globalAlpha * alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    const uint32_t color = c | c << 8 | c << 16 | c << 24; // premultiplied white
    static constexpr uint16_t kIndices[6] = {0, 1, 2, 0, 2, 3};
    // Already in the vertex colour, so it must not count twice.
    state.globalAlpha = 1.0f;
    ctxIndexedTriList(ctx, positions, uvs, 4, &color, 1, kIndices, 6, layer.image);

    state.globalAlpha = saved.globalAlpha;
    std::copy(saved.transform, saved.transform + 6, state.transform);
    state.compositeOp = saved.compositeOp;
    ctx->forceNewDrawCommand = true;
}

} // namespace vg
