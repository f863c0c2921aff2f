/*
 * Records drawing calls in one of two ways. An attached list forwards them to the vector
 * renderer's command list through the current context, while a detached one keeps a subset as
 * Command objects in its own vector, with path points gathered in path. Beside the recording, the
 * list tracks the depth of pushed states, the depth at which a transform first applied, and the
 * fonts its text uses. reset clears all of this together, so it must run before the list is filled
 * anew.
 */
#include "zr/graphics/render/draw_list.h"

#include "vg/vg_context.h"
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css_paint/css_background_blend.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// The two factors differ in the last float digit. Using one for both would slightly change the
// matrices of either rotation or skew.
constexpr float kDegToRadRotate = 0.017453294f;
constexpr float kDegToRadSkew = 0.017453292f;
// Two triangles that share the diagonal from corner 0 to corner 2. The vertex arrays must
// therefore list the corners in order around the quad.
constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};

// Looked up anew for each call, so recording follows whichever context is current at that moment.
vg::Context* vgc() {
    return ZRSystem::ms_currentVgContext;
}

// The handle's low 16 bits become the first field and the next 16 the second: 0x00030005 gives {5,
// 3}. The 0xFFFF that the gradient creators return on failure gives {0xFFFF, 0}.
vg::GradientHandle gradientOf(GradientHandle h) {
    return {uint16_t(h & 0xFFFF), uint16_t(h >> 16)};
}
vg::ImagePatternHandle patternOf(ImagePatternHandle h) {
    return {uint16_t(h & 0xFFFF), uint16_t(h >> 16)};
}
vg::DashParameters dashOf(const DashParameters& d) {
    return vg::DashParameters{d.dashLength, d.dashRatio, d.dashOffset};
}

// An atlas rectangle of 0xFFFF marks an image that is a texture of its own. The atlasImage methods
// use this to choose between the renderer's two families of image calls.
bool isTexture(ImageHandle image) {
    return atlasRectOf(image) == 0xFFFF;
}

struct BlendRow {
    BlendFactor src, dst, srcAlpha, dstAlpha;
    uint32_t flags;
};

} // namespace

// Every recording goes through here: nothing is recorded without a command
// list or a current renderer context.
#define ZR_RECORD(call)                                                                                              \
    do {                                                                                                             \
        vg::Context* ctx = vgc();                                                                                    \
        if (!detached() && ctx != nullptr) call;                                                                     \
    } while (false)

// On a detached list this is what empties the gathered points. Fills and strokes leave them in
// place.
void DrawList::beginPath() {
    if (detached()) {
        path.clear();
        return;
    }
    ZR_RECORD(vg::clBeginPath(ctx, commandList));
}
// Detached lists store move and line points alike, as one run of points without a mark where a
// move began.
void DrawList::moveTo(float x, float y) {
    if (detached()) {
        path.push_back({x, y});
        return;
    }
    ZR_RECORD(vg::clMoveTo(ctx, commandList, x, y));
}
void DrawList::lineTo(float x, float y) {
    if (detached()) {
        path.push_back({x, y});
        return;
    }
    ZR_RECORD(vg::clLineTo(ctx, commandList, x, y));
}
// Has no detached form: a detached path holds only the points that moveTo, lineTo and rect add.
// The same goes for the other curves, arcs and rounded shapes below.
void DrawList::cubicTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    ZR_RECORD(vg::clCubicTo(ctx, commandList, c1x, c1y, c2x, c2y, x, y));
}
void DrawList::quadraticTo(float cx, float cy, float x, float y) {
    ZR_RECORD(vg::clQuadraticTo(ctx, commandList, cx, cy, x, y));
}
void DrawList::arcTo(float x1, float y1, float x2, float y2, float radius) {
    ZR_RECORD(vg::clArcTo(ctx, commandList, x1, y1, x2, y2, radius));
}
void DrawList::arc(float cx, float cy, float r, float a0, float a1, Winding dir) {
    ZR_RECORD(vg::clArc(ctx, commandList, cx, cy, r, a0, a1, dir));
}
// The detached form appends the corners in order around the rectangle: rect(1, 2, 3, 4) adds (1,
// 2), (4, 2), (4, 6) and (1, 6).
void DrawList::rect(float x, float y, float w, float h) {
    if (detached()) {
        path.insert(path.end(), {{x, y}, {x + w, y}, {x + w, y + h}, {x, y + h}});
        return;
    }
    ZR_RECORD(vg::clRect(ctx, commandList, x, y, w, h));
}
void DrawList::roundedRect(float x, float y, float w, float h, float r) {
    ZR_RECORD(vg::clRoundedRect(ctx, commandList, x, y, w, h, r));
}
void DrawList::roundedRectVarying(float x, float y, float w, float h, float tl, float tr, float br, float bl) {
    ZR_RECORD(vg::clRoundedRectVarying(ctx, commandList, x, y, w, h, tl, tr, br, bl));
}
void DrawList::circle(float cx, float cy, float r) {
    ZR_RECORD(vg::clCircle(ctx, commandList, cx, cy, r));
}
void DrawList::ellipse(float cx, float cy, float rx, float ry) {
    ZR_RECORD(vg::clEllipse(ctx, commandList, cx, cy, rx, ry));
}
// Passes the points as one flat float array, which relies on Vec2T<float> being just x followed by
// y. count is in points, not floats.
void DrawList::polyline(const qk::Vec2T<float>* points, uint32_t count) {
    ZR_RECORD(vg::clPolyline(ctx, commandList, &points->x, count));
}
// A detached list gets no sign that the path was closed.
void DrawList::closePath() {
    ZR_RECORD(vg::clClosePath(ctx, commandList));
}

// The detached command does not keep the fill flags. The 0xFFFF takes the place of a pattern
// handle.
void DrawList::fillPath(qk::Color color, FillFlags flags) {
    if (detached()) return detachedRecord(Kind::FillPath, color, 0, 0, {}, 0xFFFF);
    ZR_RECORD(vg::clFillPath(ctx, commandList, color.value, flags));
}
// Gradients exist only in the renderer's command list, so the gradient overloads of fill and
// stroke leave nothing on a detached list.
void DrawList::fillPath(GradientHandle gradient, FillFlags flags) {
    ZR_RECORD(vg::clFillPath(ctx, commandList, gradientOf(gradient), flags));
}
void DrawList::fillPath(ImagePatternHandle pattern, qk::Color color, FillFlags flags) {
    if (detached()) return detachedRecord(Kind::FillPattern, color, 0, 0, {}, pattern);
    ZR_RECORD(vg::clFillPath(ctx, commandList, patternOf(pattern), color.value, flags));
}
void DrawList::fillPathInstanced(qk::Color color, FillFlags flags, const float* offsets, uint32_t count) {
    ZR_RECORD(vg::clFillPathInstanced(ctx, commandList, color.value, flags, offsets, count));
}
void DrawList::strokePath(qk::Color color, float width, StrokeFlags flags) {
    if (detached()) return detachedRecord(Kind::StrokePath, color, width, flags, {}, 0xFFFF);
    ZR_RECORD(vg::clStrokePath(ctx, commandList, color.value, width, flags));
}
void DrawList::strokePath(GradientHandle gradient, float width, StrokeFlags flags) {
    ZR_RECORD(vg::clStrokePath(ctx, commandList, gradientOf(gradient), width, flags));
}
// Detached pattern strokes have the same kind as plain ones. Only the pattern field tells them
// apart, being 0xFFFF for a plain stroke.
void DrawList::strokePath(ImagePatternHandle pattern, qk::Color color, float width, StrokeFlags flags) {
    if (detached()) return detachedRecord(Kind::StrokePath, color, width, flags, {}, pattern);
    ZR_RECORD(vg::clStrokePath(ctx, commandList, patternOf(pattern), color.value, width, flags));
}
// The one dashed stroke with a detached form. The gradient and pattern overloads below record only
// through the renderer.
void DrawList::strokePathDashed(qk::Color color, float width, StrokeFlags flags, const DashParameters& dash) {
    if (detached()) return detachedRecord(Kind::StrokeDashed, color, width, flags, dash, 0xFFFF);
    ZR_RECORD(vg::clStrokePathDashed(ctx, commandList, color.value, width, flags, dashOf(dash)));
}
void DrawList::strokePathDashed(GradientHandle gradient, float width, StrokeFlags flags, const DashParameters& dash) {
    ZR_RECORD(vg::clStrokePathDashed(ctx, commandList, gradientOf(gradient), width, flags, dashOf(dash)));
}
void DrawList::strokePathDashed(ImagePatternHandle pattern, qk::Color color, float width, StrokeFlags flags,
                                const DashParameters& dash) {
    ZR_RECORD(vg::clStrokePathDashed(ctx, commandList, patternOf(pattern), color.value, width, flags, dashOf(dash)));
}

// kind is not set here, so the detached quad relies on the default in Command. The gathered path
// is neither used nor changed.
void DrawList::fillQuad(float x, float y, float w, float h, qk::Color color) {
    if (detached()) {
        Command c;
        c.x = x, c.y = y, c.w = w, c.h = h;
        c.color = color;
        commands.push_back(std::move(c));
        return;
    }
    ZR_RECORD(vg::clFillQuad(ctx, commandList, x, y, w, h, color.value));
}

// src is in texture pixels and is scaled to the 0 to 1 range: in a texture 64 wide, x = 16 and w =
// 32 give u from 0.25 to 0.75.
void DrawList::fillQuad(const qk::RectT<float>& dst, const qk::RectT<float>& src, qk::Color color,
                        TextureHandle texture) {
    vg::Context* ctx = vgc();
    // Tested before the size query, since there is no texture to ask about for 0xFFFF and no
    // renderer to ask without a context.
    if (texture == 0xFFFF || detached() || ctx == nullptr) return;
    uint16_t tw = 0, th = 0;
    vg::getImageSize(ctx, texture, &tw, &th);
    const float W = float(tw), H = float(th);
    const float xy[8] = {dst.x, dst.y, dst.x + dst.w, dst.y, dst.x + dst.w, dst.y + dst.h, dst.x, dst.y + dst.h};
    const float u0 = src.x / W, v0 = src.y / H, u1 = (src.x + src.w) / W, v1 = (src.y + src.h) / H;
    const float uv[8] = {u0, v0, u1, v0, u1, v1, u0, v1};
    // A colour count of 1 goes with the four vertices, so the quad has a single tint.
    vg::clIndexedTriList(ctx, commandList, xy, uv, 4, &color.value, 1, kQuadIndices, 6, texture);
}

void DrawList::fillQuad(const qk::RectT<int>& dst, const qk::RectT<int>& src, TextureHandle texture) {
    fillQuad(qk::RectT<float>(float(dst.x), float(dst.y), float(dst.w), float(dst.h)),
             qk::RectT<float>(float(src.x), float(src.y), float(src.w), float(src.h)), texture);
}

// The colours belong to the corners in order around the quad, starting with c0 at (x, y) and with
// c2 opposite it.
void DrawList::fillQuadMultiColor(float x, float y, float w, float h, qk::Color c0, qk::Color c1, qk::Color c2,
                                  qk::Color c3) {
    vg::Context* ctx = vgc();
    if (detached() || ctx == nullptr) return;
    const float xy[8] = {x, y, x + w, y, x + w, y + h, x, y + h};
    const float* t = ctx->atlasHalfTexel;
    // All four corners sample the same point of the atlas, so the texture adds no variation and
    // only the corner colours change across the quad.
    const float uv[8] = {t[0], t[1], t[0], t[1], t[0], t[1], t[0], t[1]};
    const uint32_t colors[4] = {c0.value, c1.value, c2.value, c3.value};
    vg::clIndexedTriList(ctx, commandList, xy, uv, 4, colors, 4, kQuadIndices, 6, ctx->atlasImages[0]);
}

void DrawList::strokeQuad(float x, float y, float w, float h, qk::Color color, float width) {
    ZR_RECORD(vg::clStrokeQuad(ctx, commandList, x, y, w, h, color.value, width));
}
void DrawList::boxShadow(float x, float y, float w, float h, float radius, float blur, qk::Color color, bool inset,
                         float ow, float oh, float orad, float ox, float oy) {
    ZR_RECORD(vg::clBoxShadow(ctx, commandList, x, y, w, h, radius, blur, color.value, inset, ow, oh, orad, ox, oy));
}
void DrawList::indexedTriList(const float* positions, const float* uvs, uint32_t vertexCount,
                              const qk::Color* colors, uint32_t colorCount, const uint16_t* indices,
                              uint32_t indexCount, TextureHandle texture) {
    // The colours are read as 32-bit words below, so Color must stay exactly four bytes.
    // createMultiStopLinearGradient makes the same cast and depends on this too.
    static_assert(sizeof(qk::Color) == 4);
    ZR_RECORD(vg::clIndexedTriList(ctx, commandList, positions, uvs, vertexCount,
                                   reinterpret_cast<const uint32_t*>(colors), colorCount, indices, indexCount,
                                   texture));
}
void DrawList::waveform(const float* samples, uint32_t count, float first, float second, qk::Color c0, qk::Color c1,
                        bool antiAliased) {
    ZR_RECORD(vg::clWaveform(ctx, commandList, samples, count, first, second, c0.value, c1.value, antiAliased));
}
void DrawList::waveform(const float* samples, uint32_t count, float first, float second, GradientHandle gradient,
                        bool antiAliased) {
    ZR_RECORD(vg::clWaveform(ctx, commandList, samples, count, first, second, gradientOf(gradient), antiAliased));
}

// Clips and scissors have no detached form, so a detached list's commands carry no trace of them.
void DrawList::beginClip(ClipRule rule) {
    ZR_RECORD(vg::clBeginClip(ctx, commandList, rule));
}
void DrawList::endClip() {
    ZR_RECORD(vg::clEndClip(ctx, commandList));
}
void DrawList::resetClip() {
    ZR_RECORD(vg::clResetClip(ctx, commandList));
}
// The renderer call takes centre and half size: a rectangle at (10, 20) of 100 x 40 is passed as
// centre (60, 40) with halves 50 and 20.
void DrawList::pushClipRoundedRect(float x, float y, float w, float h, float r1, float r2, float r3, float r4) {
    ZR_RECORD(vg::clPushClipRoundedRect(ctx, commandList, x + w / 2, y + h / 2, w / 2, h / 2, r1, r2, r3, r4));
}
void DrawList::popClipRoundedRect() {
    ZR_RECORD(vg::clPopClipRoundedRect(ctx, commandList));
}

// Returns 0xFFFF when nothing could be recorded, as do the other gradient creators. The handle is
// made for this command list, so it belongs with the drawing recorded here.
GradientHandle DrawList::createLinearGradient(float sx, float sy, float ex, float ey, qk::Color inner,
                                              qk::Color outer) {
    vg::Context* ctx = vgc();
    if (detached() || ctx == nullptr) return 0xFFFF;
    return vg::handleWord(vg::clCreateLinearGradient(ctx, commandList, sx, sy, ex, ey, inner.value, outer.value));
}
GradientHandle DrawList::createMultiStopLinearGradient(float sx, float sy, float ex, float ey, const qk::Color* colors,
                                                       const float* stops, uint32_t count, bool repeat) {
    vg::Context* ctx = vgc();
    if (detached() || ctx == nullptr) return 0xFFFF;
    return vg::handleWord(vg::clCreateMultiStopLinearGradient(
        ctx, commandList, sx, sy, ex, ey, reinterpret_cast<const uint32_t*>(colors), stops, count, repeat));
}
GradientHandle DrawList::createBoxGradient(float x, float y, float w, float h, float r, float feather,
                                           qk::Color inner, qk::Color outer) {
    vg::Context* ctx = vgc();
    if (detached() || ctx == nullptr) return 0xFFFF;
    return vg::handleWord(
        vg::clCreateBoxGradient(ctx, commandList, x, y, w, h, r, feather, inner.value, outer.value));
}
GradientHandle DrawList::createRadialGradient(float cx, float cy, float r0, float r1, qk::Color inner,
                                              qk::Color outer) {
    vg::Context* ctx = vgc();
    if (detached() || ctx == nullptr) return 0xFFFF;
    return vg::handleWord(vg::clCreateRadialGradient(ctx, commandList, cx, cy, r0, r1, inner.value, outer.value));
}
// The result without a command list or context is 0 here, not the 0xFFFF of the gradient creators.
ImagePatternHandle DrawList::createImagePattern(float cx, float cy, float w, float h, float angle,
                                                TextureHandle texture) {
    vg::Context* ctx = vgc();
    if (detached() || ctx == nullptr) return 0;
    return vg::handleWord(vg::clCreateImagePattern(ctx, commandList, cx, cy, w, h, angle, texture));
}

// The depth is counted even when nothing is recorded, so it follows the push and pop pairs on
// detached lists too.
void DrawList::pushState() {
    ++stateDepth;
    ZR_RECORD(vg::clPushState(ctx, commandList));
}
void DrawList::popState() {
    // A surplus pop leaves the depth at 0 instead of wrapping, though the pop itself is still
    // recorded.
    if (stateDepth != 0) --stateDepth;
    // Leaving the state in which the mark was set also undoes that transform. For example, push,
    // scale, pop sets the mark at depth 1 and clears it on reaching depth 0. A mark set at depth 0
    // stays until reset.
    if (stateDepth < transformMark) transformMark = -1;
    ZR_RECORD(vg::clPopState(ctx, commandList));
}
void DrawList::resetScissor() {
    ZR_RECORD(vg::clResetScissor(ctx, commandList));
}
void DrawList::setScissor(float x, float y, float w, float h) {
    ZR_RECORD(vg::clSetScissor(ctx, commandList, x, y, w, h));
}
void DrawList::intersectScissor(float x, float y, float w, float h) {
    ZR_RECORD(vg::clIntersectScissor(ctx, commandList, x, y, w, h));
}

// Keeps the shallowest depth that has a transform. Later transforms in deeper states must not
// replace it, or popping them would clear the mark while the outer transform still applies.
void DrawList::markTransform() {
    if (transformMark < 0) transformMark = stateDepth;
}
// Leaves the mark as it is, so the mark tells that a transform was recorded, not that the current
// matrix differs from identity.
void DrawList::transformIdentity() {
    ZR_RECORD(vg::clTransformIdentity(ctx, commandList));
}
// Does not set the mark: a shift changes neither size nor direction, unlike the scale, rotation
// and skew below.
void DrawList::transformTranslate(float x, float y) {
    ZR_RECORD(vg::clTransformTranslate(ctx, commandList, x, y));
}
void DrawList::transformScale(float sx, float sy) {
    markTransform();
    ZR_RECORD(vg::clTransformScale(ctx, commandList, sx, sy));
}
void DrawList::transformRotate(float radians) {
    markTransform();
    ZR_RECORD(vg::clTransformRotate(ctx, commandList, radians));
}
void DrawList::transformRotateDeg(float degrees) {
    transformRotate(degrees * kDegToRadRotate);
}
void DrawList::transformSkew(float kx, float ky) {
    markTransform();
    ZR_RECORD(vg::clTransformSkew(ctx, commandList, kx, ky));
}
// Skew factors are tangents of the angles, so 45 degrees gives a factor of about 1.
void DrawList::transformSkewDeg(float ax, float ay) {
    transformSkew(std::tan(ax * kDegToRadSkew), std::tan(ay * kDegToRadSkew));
}
// Marked whatever the matrix holds, even if it is the identity or a plain shift.
void DrawList::transformMult(const float mtx[6], TransformOrder order) {
    markTransform();
    ZR_RECORD(vg::clTransformMult(ctx, commandList, mtx, order));
}
void DrawList::setViewBox(float x, float y, float w, float h) {
    markTransform();
    ZR_RECORD(vg::clSetViewBox(ctx, commandList, x, y, w, h));
}
void DrawList::globalAlphaMultiply(float factor) {
    ZR_RECORD(vg::clGlobalAlphaMultiply(ctx, commandList, factor));
}
void DrawList::globalAlphaSet(float alpha) {
    ZR_RECORD(vg::clGlobalAlphaSet(ctx, commandList, alpha));
}
void DrawList::setMiterLimit(float limit) {
    ZR_RECORD(vg::clSetMiterLimit(ctx, commandList, limit));
}
void DrawList::globalTextureFlags(TextureFlags flags) {
    ZR_RECORD(vg::clGlobalImageFlags(ctx, commandList, flags));
}
void DrawList::globalCompositeBlendFunc(BlendFactor src, BlendFactor dst) {
    ZR_RECORD(vg::clGlobalCompositeBlendFunc(ctx, commandList, src, dst));
}
// The closing 0 means no composite flags, so the caller's factors must suit the source colours as
// they are. globalBlendMode can ask for a premultiplied source instead.
void DrawList::globalCompositeBlendFuncSeparate(BlendFactor srcRGB, BlendFactor dstRGB, BlendFactor srcAlpha,
                                                BlendFactor dstAlpha) {
    ZR_RECORD(vg::clGlobalCompositeBlendFuncSeparate(ctx, commandList, srcRGB, dstRGB, srcAlpha, dstAlpha, 0));
}

// Turns a blend mode into renderer factors by table lookup. It replaces the factors of the two
// functions above, as all three set the same composite state.
void DrawList::globalBlendMode(BlendMode mode) {
    using F = BlendFactor;
    constexpr uint32_t kPremultiply = vg::CompositeFlags::PremultiplySource;
    // Row n serves the mode with value n + 1, so the rows must stay in the order of the enum. The
    // two flagged rows need a source already multiplied by its alpha: in the third, colour 0.5 at
    // alpha 0.5 counts as 0.25, and over 0.8 it gives 0.25 x 0.8 + 0.8 x 0.5 = 0.6.
    static constexpr BlendRow kRows[] = {
        {F::SrcAlpha, F::OneMinusSrcAlpha, F::SrcAlpha, F::OneMinusSrcAlpha, 0},
        {F::SrcAlpha, F::One, F::One, F::One, 0},
        {F::DstColor, F::OneMinusSrcAlpha, F::DstAlpha, F::OneMinusSrcAlpha, kPremultiply},
        {F::One, F::OneMinusSrcColor, F::One, F::OneMinusSrcAlpha, kPremultiply},
        {F::One, F::Zero, F::One, F::Zero, 0},
        {F::OneMinusDstColor, F::Zero, F::SrcAlpha, F::Zero, 0},
    };
    const auto index = static_cast<uint32_t>(mode);
    // Mode 0 and values past the table record nothing, so the blending set before stays in force.
    if (index == 0 || index > std::size(kRows)) return;
    const BlendRow& r = kRows[index - 1];
    ZR_RECORD(vg::clGlobalCompositeBlendFuncSeparate(ctx, commandList, r.src, r.dst, r.srcAlpha, r.dstAlpha, r.flags));
}

// A texture image is drawn by its texture handle and any other by its atlas rectangle. The methods
// below make the same choice.
void DrawList::atlasImage(ImageHandle image, float x, float y, qk::Color color, FlipFlags flip) {
    if (isTexture(image)) {
        ZR_RECORD(vg::clTexImage(ctx, commandList, textureOf(image), x, y, color.value, flip));
    } else {
        ZR_RECORD(vg::clAtlasImage(ctx, commandList, atlasRectOf(image), x, y, color.value, flip));
    }
}
void DrawList::atlasImageStretch(ImageHandle image, float x, float y, float w, float h, qk::Color color,
                                 FlipFlags flip) {
    if (isTexture(image)) {
        ZR_RECORD(vg::clTexImageStretch(ctx, commandList, textureOf(image), x, y, w, h, color.value, flip));
    } else {
        ZR_RECORD(vg::clAtlasImageStretch(ctx, commandList, atlasRectOf(image), x, y, w, h, color.value, flip));
    }
}
void DrawList::atlasImageStretchPart(ImageHandle image, const float part[8], qk::Color color, FlipFlags flip) {
    if (isTexture(image)) {
        ZR_RECORD(vg::clTexImageStretchPart(ctx, commandList, textureOf(image), part, color.value, flip));
    } else {
        ZR_RECORD(vg::clAtlasImageStretchPart(ctx, commandList, atlasRectOf(image), part, color.value, flip));
    }
}
void DrawList::atlasImageBox(ImageHandle image, float x, float y, float w, float h, const uint16_t insets[4],
                             qk::Color color, FlipFlags flip) {
    if (isTexture(image)) {
        ZR_RECORD(vg::clTexImageBox(ctx, commandList, textureOf(image), x, y, w, h, insets, color.value, flip));
    } else {
        ZR_RECORD(vg::clAtlasImageBox(ctx, commandList, atlasRectOf(image), x, y, w, h, insets, color.value, flip));
    }
}
void DrawList::atlasImageBoxBorder(ImageHandle image, float x, float y, float w, float h, const uint16_t insets[4],
                                   qk::Color color, FlipFlags flip) {
    if (isTexture(image)) {
        ZR_RECORD(vg::clTexImageBoxBorder(ctx, commandList, textureOf(image), x, y, w, h, insets, color.value, flip));
    } else {
        ZR_RECORD(vg::clAtlasImageBoxBorder(ctx, commandList, atlasRectOf(image), x, y, w, h, insets, color.value, flip));
    }
}
// Differs from atlasImageBoxAxisY only in the boolean handed to the renderer, which is false for X
// and true for Y.
void DrawList::atlasImageBoxAxisX(ImageHandle image, float x, float y, float w, float h, uint16_t first,
                                  uint16_t second, qk::Color color, FlipFlags flip) {
    if (isTexture(image)) {
        ZR_RECORD(vg::clTexImageBoxAxis(ctx, commandList, textureOf(image), x, y, w, h, first, second, color.value,
                                        false, flip));
    } else {
        ZR_RECORD(vg::clAtlasImageBoxAxis(ctx, commandList, atlasRectOf(image), x, y, w, h, first, second, color.value,
                                          false, flip));
    }
}
void DrawList::atlasImageBoxAxisY(ImageHandle image, float x, float y, float w, float h, uint16_t first,
                                  uint16_t second, qk::Color color, FlipFlags flip) {
    if (isTexture(image)) {
        ZR_RECORD(vg::clTexImageBoxAxis(ctx, commandList, textureOf(image), x, y, w, h, first, second, color.value,
                                        true, flip));
    } else {
        ZR_RECORD(vg::clAtlasImageBoxAxis(ctx, commandList, atlasRectOf(image), x, y, w, h, first, second, color.value,
                                          true, flip));
    }
}
// A texture takes all eight insets, so the array must hold that many. border has an effect only in
// the texture branch.
void DrawList::atlasImageBoxEx(ImageHandle image, float x, float y, float w, float h, const uint16_t insets[8],
                               qk::Color color, bool border, FlipFlags flip) {
    if (isTexture(image)) {
        ZR_RECORD(vg::clTexImageBoxEx(ctx, commandList, textureOf(image), x, y, w, h, insets, color.value, border,
                                      flip));
    } else {
        // The atlas has no separate screen insets: the first four serve.
        ZR_RECORD(vg::clAtlasImageBox(ctx, commandList, atlasRectOf(image), x, y, w, h, insets, color.value, flip));
    }
}

// Holds one FontPtr for each distinct font until reset, because the recorded text is given only
// the raw pointer. The first test is a shortcut for runs of text in one font, and the scan keeps
// the list free of duplicates.
void DrawList::keepFont(Font* font) {
    if (!fonts.empty() && fonts.back().get() == font) return;
    for (const FontPtr& kept : fonts)
        if (kept.get() == font) return;
    fonts.emplace_back(font);
}

// A detached command holds its own FontPtr and a copy of the glyphs, so the caller's array may go
// away after the call.
void DrawList::text(float x, float y, Font* font, const PositionedGlyph* glyphs, unsigned count, qk::Color color) {
    if (detached()) {
        Command c;
        c.kind = Kind::Text;
        c.x = x, c.y = y;
        c.font = FontPtr(font);
        c.glyphs.assign(glyphs, glyphs + count);
        c.color = color;
        commands.push_back(std::move(c));
        return;
    }
    keepFont(font);
    ZR_RECORD(vg::clPosText(ctx, commandList, font, glyphs, count, x, y, color.value));
}

// Copies the description field by field into the renderer's own type, with each rectangle
// flattened to x, y, w, h. Every beginLayer needs a matching endLayer.
void DrawList::beginLayer(const LayerDesc& d) {
    vg::LayerDesc desc;
    const float rect[4] = {d.rect.x, d.rect.y, d.rect.w, d.rect.h};
    const float output[4] = {d.outputRect.x, d.outputRect.y, d.outputRect.w, d.outputRect.h};
    std::copy(rect, rect + 4, desc.rect);
    std::copy(output, output + 4, desc.outputRect);
    desc.opacity = d.opacity;
    desc.blurRadius = d.blurRadius;
    desc.key = d.key;
    desc.flags = d.flags;
    desc.compositeMode = d.compositeMode;
    ZR_RECORD(vg::clBeginLayer(ctx, commandList, desc));
}
void DrawList::endLayer() {
    ZR_RECORD(vg::clEndLayer(ctx, commandList));
}
// Blurs what lies behind rect by opening a layer flagged as backdrop and closing it again. The
// colour is drawn inside the layer as a tint, and a fully transparent one is skipped to save a
// quad.
void DrawList::backdropBlur(const qk::RectT<float>& rect, float radius, qk::Color color) {
    LayerDesc desc;
    desc.rect = rect;
    desc.blurRadius = radius;
    desc.flags = vg::LayerFlags::Backdrop;
    beginLayer(desc);
    if (color.a() != 0) fillQuad(rect, color);
    endLayer();
}

// The changed state travels as a flag bit beside the id and stamp.
void DrawList::beginMark(uint64_t id, uint32_t stamp, bool changed) {
    ZR_RECORD(vg::clBeginMark(ctx, commandList, id, stamp, changed ? vg::MarkFlags::Changed : 0));
}
void DrawList::endMark() {
    ZR_RECORD(vg::clEndMark(ctx, commandList));
}

// A stale handle, or the lack of a current manager, is ignored. The liveness test must come first,
// since list(handle) is dereferenced at once.
void DrawList::addDrawList(DrawListHandle handle) {
    DrawListManager* manager = DrawListManager::current();
    if (manager == nullptr || !manager->isLive(handle)) return;
    ZR_RECORD(vg::clSubmitCommandList(ctx, commandList, manager->list(handle)->commandList));
}

// The renderer's callback has another signature, so a small adapter is registered instead. fn
// travels as the first pointer and user as the second, and the adapter casts fn back and calls it
// with user. The lambda must capture nothing, or it would not convert to a plain function pointer.
void DrawList::addDrawCallback(void (*fn)(void*), void* user) {
    ZR_RECORD(vg::clAddCallback(
        ctx, commandList,
        [](vg::Context*, void* f, void* u) { reinterpret_cast<void (*)(void*)>(f)(u); },
        reinterpret_cast<void*>(fn), user));
}

// Empties the list for reuse. The command list itself is reset, not given up, so recording can go
// on with the same handle.
void DrawList::reset() {
    commands.clear();
    path.clear();
    vg::Context* ctx = vgc();
    if (!detached() && ctx != nullptr) vg::resetCommandList(ctx, commandList);
    // Fonts are let go only after the command list is cleared, because its text commands refer to
    // them by raw pointer.
    while (!fonts.empty())
        fonts.pop_back();
    // Pushes that were never popped are forgotten here, so the next recording starts at depth 0
    // without a mark.
    stateDepth = 0;
    transformMark = -1;
    // The blended CSS backgrounds this list drew may be evicted again.
    css::releaseCompositePins(compositePins);
}

void DrawList::compact() {
    ZR_RECORD(vg::compactCommandList(ctx, commandList));
}

// Does not depend on whether the list is detached. The 0 means that there is no context to ask, so
// callers must not divide by the result unchecked.
uint32_t DrawList::maxBatchVertices() const {
    vg::Context* ctx = vgc();
    return ctx != nullptr ? vg::getMaxVerticesPerDrawCall(ctx) : 0;
}

// Stores a copy of the gathered points and leaves path intact, so one path can serve several
// commands: rect, fillPath and strokePath yield two commands with the same four points.
void DrawList::detachedRecord(Kind kind, qk::Color color, float width, StrokeFlags strokeFlags,
                              const DashParameters& dash, ImagePatternHandle pattern) {
    Command c;
    c.kind = kind;
    c.color = color;
    c.width = width;
    c.flags = strokeFlags;
    c.dash = dash;
    c.pattern = pattern;
    c.path = path;
    commands.push_back(std::move(c));
}

#undef ZR_RECORD

} // namespace zr
