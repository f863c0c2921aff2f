/*
 * Plans a layer's blur as ping-pong passes between the layer's own target and a scratch target,
 * then turns each planned pass into shader uniforms and a viewport. planLayerBlur must succeed
 * first; layerBlurUniforms and layerBlurViewport then read the plan by pass index, which must be
 * below passCount. Rectangles stay in y-down pixels throughout the plan, and flipY is applied only
 * when a pass is read out.
 */
#include "zr/graphics/render/layer_blur.h"

#include <algorithm>

namespace zr {

namespace {

constexpr float kLevelRadius = 1.69f;
constexpr float kSigmaPerRadius = 0.59171593f; // 1 / 1.69
constexpr uint32_t kMaxLevels = 5;

void setRect(float* out, float x, float y, float w, float h) {
    out[0] = x, out[1] = y, out[2] = w, out[3] = h;
}

// Each pass reads one texture and writes the other, so no pass samples what it is drawing. The
// longest plan, five halvings with horizontal, vertical and final passes, fills exactly the eight
// entries of kMaxPasses.
LayerBlurPass& addPass(LayerBlurPlan& plan, bool fromScratch, uint8_t mode, float stepX, float stepY) {
    LayerBlurPass& p = plan.passes[plan.passCount++];
    p = LayerBlurPass{};
    p.sourceIsScratch = fromScratch;
    p.destIsScratch = !fromScratch;
    p.mode = mode;
    p.step[0] = stepX;
    p.step[1] = stepY;
    return p;
}

void setViewport(LayerBlurPass& p, uint32_t x, uint32_t y, uint32_t w, uint32_t h) {
    p.viewport[0] = uint16_t(x), p.viewport[1] = uint16_t(y), p.viewport[2] = uint16_t(w), p.viewport[3] = uint16_t(h);
}

void sizesOf(const LayerBlurPlan& plan, bool scratch, float* w, float* h) {
    *w = scratch ? plan.scratchWidth : plan.targetWidth;
    *h = scratch ? plan.scratchHeight : plan.targetHeight;
}

} // namespace

// Radius 10 halves to 5, 2.5 and 1.25, which gives three levels. Above the cap of five the
// remaining radius stays larger than kLevelRadius and the Gaussian gets wider instead.
uint32_t layerBlurLevels(float radius) {
    uint32_t levels = 0;
    float r = radius;
    while (r > kLevelRadius && levels < kMaxLevels) {
        r *= 0.5f;
        ++levels;
    }
    return levels;
}

void layerBlurScratchSize(uint16_t width, uint16_t height, float radius, uint16_t* scratchWidth,
                          uint16_t* scratchHeight) {
    *scratchWidth = width;
    *scratchHeight = radius > kLevelRadius ? uint16_t((height + 1) / 2) : height;
}

bool planLayerBlur(const LayerBlurInput& layer, uint16_t targetWidth, uint16_t targetHeight, uint16_t scratchWidth,
                   uint16_t scratchHeight, LayerBlurPlan& plan) {
    plan.targetWidth = targetWidth;
    plan.targetHeight = targetHeight;
    plan.scratchWidth = scratchWidth;
    plan.scratchHeight = scratchHeight;
    plan.passCount = 0;
    const uint32_t W = layer.width, H = layer.height;
    // Written as a negated comparison so that a NaN radius is refused too. passCount is already 0
    // here, so a refused plan holds no passes.
    if (!(layer.radius > 0.5f) || W == 0 || H == 0 || W > targetWidth || H > targetHeight) return false;
    const uint32_t L = layerBlurLevels(layer.radius);
    uint32_t R[4] = {0, 0, W, H};
    if (layer.output[2] != 0 && layer.output[3] != 0) std::copy(layer.output, layer.output + 4, R);
    uint32_t w[kMaxLevels + 1], h[kMaxLevels + 1];
    w[0] = W, h[0] = H;
    for (uint32_t i = 0; i < kMaxLevels; ++i)
        w[i + 1] = (w[i] + 1) / 2, h[i + 1] = (h[i] + 1) / 2;
    // Left edge of each level in its texture: odd levels lie in the scratch, even ones in the
    // target. Level 3 sits to the right of level 1, and level 5 to the right of both. A width of
    // 100 halves to 50, 25, 13, 7 and 4, so five levels need 50 + 13 + 4 = 67 scratch columns.
    const uint32_t x[kMaxLevels + 1] = {0, 0, 0, w[1], w[2], w[1] + w[3]};
    const uint32_t needW[kMaxLevels + 1] = {W, w[1], w[1], w[1] + w[3], w[1] + w[3], w[1] + w[3] + w[5]};
    if (scratchWidth < needW[L] || scratchHeight < (L > 0 ? h[1] : H)) return false;
    // Each halving doubles the size of a texel, so sigma shrinks with it: radius 10 at three
    // levels gives about 0.74 texels.
    const float sigma = layer.radius * kSigmaPerRadius / float(1u << L);
    for (uint32_t i = 0; i < L; ++i) {
        LayerBlurPass& p = addPass(plan, i % 2 == 1, 1, 1.0f, 1.0f);
        setViewport(p, x[i + 1], 0, w[i + 1], h[i + 1]);
        setRect(p.sourceRect, float(x[i]), 0, float(w[i]), float(h[i]));
        std::copy(p.sourceRect, p.sourceRect + 4, p.clampRect);
    }
    const bool odd = L % 2 == 1;
    LayerBlurPass& horizontal = addPass(plan, odd, 0, sigma, 0.0f);
    setViewport(horizontal, 0, 0, w[L], h[L]);
    setRect(horizontal.sourceRect, float(x[L]), 0, float(w[L]), float(h[L]));
    std::copy(horizontal.sourceRect, horizontal.sourceRect + 4, horizontal.clampRect);
    // The final pass must read the scratch. An odd level starts there, so it takes both Gaussian
    // passes to return to it and the final pass only enlarges. An even level starts in the target,
    // so the final pass can do the vertical Gaussian itself.
    if (odd) {
        LayerBlurPass& vertical = addPass(plan, false, 0, 0.0f, sigma);
        setViewport(vertical, 0, 0, w[L], h[L]);
        setRect(vertical.sourceRect, 0, 0, float(w[L]), float(h[L]));
        std::copy(vertical.sourceRect, vertical.sourceRect + 4, vertical.clampRect);
    }
    LayerBlurPass& last = addPass(plan, true, odd ? 1 : 0, odd ? 0.5f : 0.0f, odd ? 0.5f : sigma);
    last.clearDest = true;
    setViewport(last, R[0], R[1], R[2], R[3]);
    const float sx = float(w[L]) / float(W), sy = float(h[L]) / float(H);
    setRect(last.sourceRect, float(R[0]) * sx, float(R[1]) * sy, float(R[2]) * sx, float(R[3]) * sy);
    // Clamping to the whole level, not to the output part, lets the filter read the neighbours
    // just outside the output rectangle.
    setRect(last.clampRect, 0, 0, float(w[L]), float(h[L]));
    return true;
}

LayerBlurUniforms layerBlurUniforms(const LayerBlurPlan& plan, uint32_t pass, bool flipY) {
    const LayerBlurPass& p = plan.passes[pass];
    float ws, hs;
    sizesOf(plan, p.sourceIsScratch, &ws, &hs);
    float src[4], clamp[4];
    std::copy(p.sourceRect, p.sourceRect + 4, src);
    std::copy(p.clampRect, p.clampRect + 4, clamp);
    // A flipped rectangle is measured from the other edge of the whole source texture: y 0 with
    // height 30 in a texture 100 high becomes y 70.
    if (flipY) {
        src[1] = hs - (src[1] + src[3]);
        clamp[1] = hs - (clamp[1] + clamp[3]);
    }
    LayerBlurUniforms u{};
    u.uvStep[0] = p.step[0] / ws, u.uvStep[1] = p.step[1] / hs;
    u.uvScale[0] = src[2] / ws, u.uvScale[1] = src[3] / hs;
    u.uvOffset[0] = src[0] / ws, u.uvOffset[1] = src[1] / hs;
    // The half-texel inset keeps bilinear samples from mixing in texels of a level stored
    // alongside.
    u.uvMin[0] = (clamp[0] + 0.5f) / ws, u.uvMin[1] = (clamp[1] + 0.5f) / hs;
    u.uvMax[0] = (clamp[0] + clamp[2] - 0.5f) / ws, u.uvMax[1] = (clamp[1] + clamp[3] - 0.5f) / hs;
    u.mode = p.mode;
    return u;
}

void layerBlurViewport(const LayerBlurPlan& plan, uint32_t pass, bool flipY, uint16_t* x, uint16_t* y, uint16_t* w,
                       uint16_t* h) {
    const LayerBlurPass& p = plan.passes[pass];
    *x = p.viewport[0], *w = p.viewport[2], *h = p.viewport[3];
    // The flip here uses the destination's height, while the uniforms use the source's.
    const uint16_t destHeight = p.destIsScratch ? plan.scratchHeight : plan.targetHeight;
    *y = flipY ? uint16_t(destHeight - p.viewport[1] - p.viewport[3]) : p.viewport[1];
}

} // namespace zr
