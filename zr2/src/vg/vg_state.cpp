/*
 * Edits the top level of the context's state stack. Scissor, image flags and blending belong to
 * the draw commands, so changing them calls forceNewCommands, while transform, alpha and miter
 * limit are stored without it. The transform calls wrap the bare matrix functions further down and
 * refresh the cached avgScale when the linear part may have changed. Pushing copies the whole
 * level and popping returns to the one below, comparing it with the last command.
 */
#include "vg/vg_state.h"

#include "vg/vg_context.h"
#include "vg/vg_context_detail.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vg {

namespace {

// The new blending isn't compared with the old, so setting the same operation again also forces
// new commands.
void setComposite(Context* ctx, const CompositeOperationState& op) {
    ctx->state().compositeOp = op;
    forceNewCommands(ctx);
}

// Must follow every change to the first four matrix elements; the translation in the last two has
// no effect on avgScale.
void linearChanged(State& state) {
    state.avgScale = averageScale(state.transform);
}

// Needs at least one draw command, since it reads the last one; ctxPopState tests for that first.
bool matchesLastCommand(const Context* ctx, const State& state) {
    const DrawCommand& last = ctx->drawCommands[ctx->numDrawCommands - 1];
    for (int i = 0; i < 4; ++i) {
        // Compared in the converted form that commands store, not as the state's raw floats.
        if (last.scissor[i] != scissorComponent(state.scissor[i])) return false;
    }
    return last.imageFlags == static_cast<uint16_t>(state.imageFlags) && last.compositeState == state.compositeOp;
}

} // namespace

// Averages the lengths of the matrix's two rows, so a rotation leaves the result alone and
// mirroring counts as positive. Scaling the identity by 2 and 4 gives (2 + 4) / 2 = 3.
float averageScale(const float* m) {
    const float sx = std::sqrt(m[0] * m[0] + m[2] * m[2]);
    const float sy = std::sqrt(m[1] * m[1] + m[3] * m[3]);
    return (sx + sy) * 0.5f;
}

void pushState(Context* ctx) {
    // An ignored push adds no level, so the pop paired with it drops an earlier one.
    if (ctx->stateIndex + 1 >= ctx->config.maxStateStackSize) return;
    ctx->states[ctx->stateIndex + 1] = ctx->states[ctx->stateIndex];
    ++ctx->stateIndex;
}

void popState(Context* ctx) {
    ctxPopState(ctx);
}

void ctxPopState(Context* ctx) {
    if (ctx->stateIndex == 0) return;
    --ctx->stateIndex;
    // The last command may have been recorded under the level just left. When the restored
    // scissor, flags and blending equal it, no break is requested.
    if (ctx->numDrawCommands > 0 && !matchesLastCommand(ctx, ctx->state())) forceNewCommands(ctx);
}

void resetScissor(Context* ctx) {
    float* s = ctx->state().scissor;
    s[0] = s[1] = 0;
    s[2] = ctx->canvasWidth;
    s[3] = ctx->canvasHeight;
    forceNewCommands(ctx);
}

// Maps (x, y) as a point and (w, h) as a vector without the translation, then clamps both corners
// to the canvas. Under the identity, x = -10 and w = 30 give the span 0 to 20, not 0 to 30. An
// extent that turns negative becomes 0.
void setScissor(Context* ctx, float x, float y, float w, float h) {
    State& state = ctx->state();
    const float* m = state.transform;
    const float px = m[0] * x + m[2] * y + m[4], py = m[1] * x + m[3] * y + m[5];
    const float dx = m[0] * w + m[2] * h, dy = m[1] * w + m[3] * h;
    const float cw = ctx->canvasWidth, ch = ctx->canvasHeight;
    const float lx = std::clamp(px, 0.0f, cw), ly = std::clamp(py, 0.0f, ch);
    const float hx = std::clamp(px + dx, 0.0f, cw), hy = std::clamp(py + dy, 0.0f, ch);
    state.scissor[0] = lx;
    state.scissor[1] = ly;
    state.scissor[2] = std::max(hx - lx, 0.0f);
    state.scissor[3] = std::max(hy - ly, 0.0f);
    forceNewCommands(ctx);
}

// Cuts against the current scissor, so the area can only shrink. A scissor from 10 to 60 met by a
// span from 40 to 80 leaves 40 to 60, a width of 20.
bool intersectScissor(Context* ctx, float x, float y, float w, float h) {
    State& state = ctx->state();
    const float* m = state.transform;
    const float px = m[0] * x + m[2] * y + m[4], py = m[1] * x + m[3] * y + m[5];
    const float dx = m[0] * w + m[2] * h, dy = m[1] * w + m[3] * h;
    float* s = state.scissor;
    const float lx = std::max(px, s[0]), ly = std::max(py, s[1]);
    // The old right and bottom edges must be read before the writes below replace the origin they
    // are computed from.
    const float hx = std::min(px + dx, s[0] + s[2]), hy = std::min(py + dy, s[1] + s[3]);
    s[0] = lx;
    s[1] = ly;
    s[2] = std::max(hx - lx, 0.0f);
    s[3] = std::max(hy - ly, 0.0f);
    forceNewCommands(ctx);
    // The cut scissor stays stored even when the answer is false.
    return s[2] >= 1.0f && s[3] >= 1.0f;
}

void transformIdentity(Context* ctx) {
    State& state = ctx->state();
    const float identity[6] = {1, 0, 0, 1, 0, 0};
    std::memcpy(state.transform, identity, sizeof(identity));
    state.avgScale = 1.0f;
}

void transformScale(Context* ctx, float sx, float sy) {
    State& state = ctx->state();
    matrixScale(state.transform, sx, sy);
    linearChanged(state);
}

void transformTranslate(Context* ctx, float dx, float dy) {
    // Moves only the last two elements, so avgScale stays valid.
    matrixTranslate(ctx->state().transform, dx, dy);
}

void transformRotate(Context* ctx, float angle) {
    State& state = ctx->state();
    matrixRotate(state.transform, angle);
    linearChanged(state);
}

void transformSkew(Context* ctx, float kx, float ky) {
    State& state = ctx->state();
    matrixSkew(state.transform, kx, ky);
    linearChanged(state);
}

void transformMult(Context* ctx, const float* m, TransformOrder order) {
    ctxTransformMult(ctx, m, order);
}

void ctxTransformMult(Context* ctx, const float* m, TransformOrder order) {
    State& state = ctx->state();
    matrixMult(state.transform, m, order);
    linearChanged(state);
}

void setViewBox(Context* ctx, float x, float y, float w, float h) {
    State& state = ctx->state();
    // A refused box leaves both the transform and avgScale as they were.
    if (matrixViewBox(state.transform, x, y, w, h, ctx->canvasWidth, ctx->canvasHeight)) linearChanged(state);
}

void matrixScale(float* m, float sx, float sy) {
    m[0] *= sx, m[1] *= sx, m[2] *= sy, m[3] *= sy;
}

// The offset passes through the linear part first: after a scale by 2, dx = 10 moves the origin by
// 20.
void matrixTranslate(float* m, float dx, float dy) {
    m[4] += m[0] * dx + m[2] * dy;
    m[5] += m[1] * dx + m[3] * dy;
}

void matrixRotate(float* m, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // Copies are needed because the first two elements are overwritten before the last two are
    // computed.
    const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    m[0] = c * m0 + s * m2;
    m[1] = c * m1 + s * m3;
    m[2] = c * m2 - s * m0;
    m[3] = c * m3 - s * m1;
}

// kx and ky are plain factors, not angles: on the identity, x' = x + kx * y and y' = y + ky * x.
void matrixSkew(float* m, float kx, float ky) {
    const float m0 = m[0], m1 = m[1], m2 = m[2], m3 = m[3];
    m[0] = m0 + ky * m2;
    m[1] = m1 + ky * m3;
    m[2] = m2 + kx * m0;
    m[3] = m3 + kx * m1;
}

// Computes a * b, where b acts on a point first. With m a scale by 2 and other a shift by 10, Post
// gives a translation of 20 and Pre one of 10. Only m is copied, so other must not overlap it.
void matrixMult(float* m, const float* other, TransformOrder order) {
    float t[6];
    std::memcpy(t, m, sizeof(t));
    const float* a = order == TransformOrder::Post ? t : other;
    const float* b = order == TransformOrder::Post ? other : t;
    m[0] = a[0] * b[0] + a[2] * b[1];
    m[1] = a[1] * b[0] + a[3] * b[1];
    m[2] = a[0] * b[2] + a[2] * b[3];
    m[3] = a[1] * b[2] + a[3] * b[3];
    m[4] = a[0] * b[4] + a[2] * b[5] + a[4];
    m[5] = a[1] * b[4] + a[3] * b[5] + a[5];
}

// Maps the box onto the canvas, each axis with its own scale. For a canvas 800 wide and a box with
// x = 100 and w = 400, sx is 2 and the shift -200, so 100 lands on 0 and 500 on 800.
bool matrixViewBox(float* m, float x, float y, float w, float h, float canvasWidth, float canvasHeight) {
    if (std::fabs(w) < 1e-5f || std::fabs(h) < 1e-5f) return false;
    const float sx = canvasWidth / w, sy = canvasHeight / h;
    m[0] *= sx, m[1] *= sx, m[2] *= sy, m[3] *= sy;
    // Uses the elements already scaled above, so the order of these steps matters.
    m[4] -= m[0] * x + m[2] * y;
    m[5] -= m[1] * x + m[3] * y;
    return true;
}

void setGlobalAlpha(Context* ctx, float alpha) {
    ctx->state().globalAlpha = alpha;
}

void setMiterLimit(Context* ctx, float limit) {
    ctx->state().miterLimit = limit;
}

void setGlobalImageFlags(Context* ctx, uint32_t flags) {
    // Unchanged flags return early to avoid breaking the run of commands.
    if (ctx->state().imageFlags == flags) return;
    ctx->state().imageFlags = flags;
    forceNewCommands(ctx);
}

void setGlobalCompositeOperation(Context* ctx, CompositeOperation op) {
    using B = BlendFactor;
    struct Row {
        B src, dst, srcAlpha;
    };
    // Rows follow the order of the CompositeOperation enumerators, whose value is the index. The
    // destination factor serves both colour and alpha.
    static constexpr Row kRows[] = {
        {B::SrcAlpha, B::OneMinusSrcAlpha, B::One},
        {B::DstAlpha, B::Zero, B::DstAlpha},
        {B::OneMinusDstAlpha, B::Zero, B::OneMinusDstAlpha},
        {B::DstAlpha, B::OneMinusSrcAlpha, B::DstAlpha},
        {B::OneMinusDstAlpha, B::One, B::OneMinusDstAlpha},
        {B::Zero, B::SrcAlpha, B::Zero},
        {B::Zero, B::OneMinusSrcAlpha, B::Zero},
        {B::OneMinusDstAlpha, B::SrcAlpha, B::OneMinusDstAlpha},
        {B::SrcAlpha, B::One, B::One},
        {B::One, B::Zero, B::One},
        {B::OneMinusDstAlpha, B::OneMinusSrcAlpha, B::OneMinusDstAlpha},
    };
    const auto index = static_cast<uint32_t>(op);
    // A value beyond the table falls back to row 0, SourceOver.
    const Row& row = kRows[index < std::size(kRows) ? index : 0];
    setComposite(ctx, {row.src, row.dst, row.srcAlpha, row.dst, 0});
}

void setGlobalCompositeBlendFunc(Context* ctx, BlendFactor src, BlendFactor dst) {
    setComposite(ctx, {src, dst, src, dst, 0});
}

void setGlobalCompositeBlendFuncSeparate(Context* ctx, BlendFactor srcRGB, BlendFactor dstRGB,
                                         BlendFactor srcAlpha, BlendFactor dstAlpha, uint32_t flags) {
    // The only setter that stores caller flags; the other two reset them to 0.
    setComposite(ctx, {srcRGB, dstRGB, srcAlpha, dstAlpha, flags});
}

float getGlobalAlpha(Context* ctx) {
    return ctx->state().globalAlpha;
}

void getTransform(Context* ctx, float* out) {
    std::memcpy(out, ctx->state().transform, 6 * sizeof(float));
}

void getScissor(Context* ctx, float* out) {
    std::memcpy(out, ctx->state().scissor, 4 * sizeof(float));
}

void getGlobalCompositeOperation(Context* ctx, CompositeOperationState* out) {
    *out = ctx->state().compositeOp;
}

} // namespace vg
