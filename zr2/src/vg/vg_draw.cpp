/*
 * Turns drawing calls into commands on a Context. Path calls build up the path held by the
 * context's tessellator, starting with beginPath, and a later fill or stroke packs its paint into
 * a small record for ctxFillPath or ctxStrokePath. Triangle lists and box shadows skip the path:
 * they allocate a draw command, write its vertices and then append its indices. Waveforms hand
 * their samples to the tessellator's stroker together with a flush callback.
 */
#include "vg/vg_draw.h"

#include "vg/vg_context.h"
#include "vg/vg_context_detail.h"
#include "vg/vg_paint.h"
#include "vg/vg_tessellator.h"
#include "vg/vg_util.h"

#include <algorithm>
#include <cstring>

namespace vg {

namespace {

Path* path(Context* ctx) {
    return tessPath(ctx->tessellator);
}

// type says how paint is read: 0 for a packed colour, 1 for a gradient, 2 for an image pattern.
// Only the pattern overloads pass a tint, and a null dash means a solid line.
void stroke(Context* ctx, uint32_t type, uint32_t paint, uint32_t tint, float width, uint32_t flags,
            const DashParameters* dash) {
    const CtxStrokeParams params{type, paint, tint};
    ctxStrokePath(ctx, params, width, flags, dash, true);
}

void fill(Context* ctx, uint32_t type, uint32_t paint, uint32_t tint, uint32_t flags) {
    CtxFillParams params;
    params.type = type;
    params.paint = paint;
    params.patternColor = tint;
    ctxFillPath(ctx, params, flags);
}

} // namespace

void beginPath(Context* ctx) {
    // The scale and tolerances are handed over here, at the start of the path, so a transform set
    // after beginPath does not change what this call passed on.
    tessBeginPath(ctx->tessellator, ctx->state().avgScale, ctx->tessTolerance, ctx->fringeWidth);
}
void moveTo(Context* ctx, float x, float y) {
    pathMoveTo(path(ctx), x, y);
}
void lineTo(Context* ctx, float x, float y) {
    pathLineTo(path(ctx), x, y);
}
void cubicTo(Context* ctx, float c1x, float c1y, float c2x, float c2y, float x, float y) {
    pathCubicTo(path(ctx), c1x, c1y, c2x, c2y, x, y);
}
void quadraticTo(Context* ctx, float cx, float cy, float x, float y) {
    pathQuadraticTo(path(ctx), cx, cy, x, y);
}
void arc(Context* ctx, float cx, float cy, float r, float a0, float a1, Winding winding) {
    pathArc(path(ctx), cx, cy, r, a0, a1, winding);
}
void arcTo(Context* ctx, float x1, float y1, float x2, float y2, float radius) {
    pathArcTo(path(ctx), x1, y1, x2, y2, radius);
}
void rect(Context* ctx, float x, float y, float w, float h) {
    pathRect(path(ctx), x, y, w, h);
}
void roundedRect(Context* ctx, float x, float y, float w, float h, float r) {
    pathRoundedRect(path(ctx), x, y, w, h, r);
}
void roundedRectVarying(Context* ctx, float x, float y, float w, float h, float topLeft, float topRight,
                        float bottomRight, float bottomLeft) {
    pathRoundedRectVarying(path(ctx), x, y, w, h, topLeft, topRight, bottomRight, bottomLeft);
}
void circle(Context* ctx, float cx, float cy, float r) {
    pathCircle(path(ctx), cx, cy, r);
}
void ellipse(Context* ctx, float cx, float cy, float rx, float ry) {
    pathEllipse(path(ctx), cx, cy, rx, ry);
}
void polyline(Context* ctx, const float* coords, uint32_t numPoints) {
    pathPolyline(path(ctx), coords, numPoints);
}
void closePath(Context* ctx) {
    pathClose(path(ctx));
}

void fillPath(Context* ctx, uint32_t color, uint32_t fillFlags) {
    fill(ctx, 0, color, 0, fillFlags);
}
void fillPath(Context* ctx, GradientHandle gradient, uint32_t fillFlags) {
    fill(ctx, 1, paintOf(gradient), 0, fillFlags);
}
void fillPath(Context* ctx, ImagePatternHandle pattern, uint32_t tint, uint32_t fillFlags) {
    fill(ctx, 2, paintOf(pattern), tint, fillFlags);
}

void fillPathInstanced(Context* ctx, uint32_t color, uint32_t fillFlags, const float* offsets, uint32_t count) {
    // No offsets means no copies, so nothing is drawn. Otherwise offsets must hold 2 * count
    // floats.
    if (count == 0) return;
    CtxFillParams params;
    params.paint = color;
    params.instances = offsets;
    params.numInstances = count;
    ctxFillPath(ctx, params, fillFlags);
}

void strokePath(Context* ctx, uint32_t color, float width, uint32_t strokeFlags) {
    stroke(ctx, 0, color, 0, width, strokeFlags, nullptr);
}
void strokePath(Context* ctx, GradientHandle gradient, float width, uint32_t strokeFlags) {
    stroke(ctx, 1, paintOf(gradient), 0, width, strokeFlags, nullptr);
}
void strokePath(Context* ctx, ImagePatternHandle pattern, uint32_t tint, float width, uint32_t strokeFlags) {
    stroke(ctx, 2, paintOf(pattern), tint, width, strokeFlags, nullptr);
}
void strokePathDashed(Context* ctx, uint32_t color, float width, uint32_t strokeFlags, const DashParameters& dash) {
    stroke(ctx, 0, color, 0, width, strokeFlags, &dash);
}
void strokePathDashed(Context* ctx, GradientHandle gradient, float width, uint32_t strokeFlags,
                      const DashParameters& dash) {
    stroke(ctx, 1, paintOf(gradient), 0, width, strokeFlags, &dash);
}
void strokePathDashed(Context* ctx, ImagePatternHandle pattern, uint32_t tint, float width, uint32_t strokeFlags,
                      const DashParameters& dash) {
    stroke(ctx, 2, paintOf(pattern), tint, width, strokeFlags, &dash);
}

void indexedTriList(Context* ctx, const float* positions, const float* uvs, uint32_t numVertices,
                    const uint32_t* colors, uint32_t numColors, const uint16_t* indices, uint32_t numIndices,
                    ImageHandle image) {
    ctxIndexedTriList(ctx, positions, uvs, numVertices, colors, numColors, indices, numIndices, image);
}

void ctxIndexedTriList(Context* ctx, const float* positions, const float* uvs, uint32_t numVertices,
                       const uint32_t* colors, uint32_t numColors, const uint16_t* indices, uint32_t numIndices,
                       ImageHandle image) {
    // One command addresses one vertex buffer; larger lists are refused.
    if (numVertices > ctx->config.maxVBVertices || (numColors == 0 && numVertices > 0)) return;
    // The atlas is substituted before the command is allocated because commands merge on the image
    // handle; this lets such triangles join neighbouring atlas draws.
    if (image == kInvalidImage) image = getAtlasImage(ctx);
    DrawCommand* cmd = allocDrawCommand(ctx, numVertices, numIndices, DrawCommand::Type::Textured, image);
    VertexBuffer* vb = commandVertexBuffer(ctx, cmd);
    // cmd may be an earlier command being extended, so writing starts behind the vertices it
    // already holds: firstVertex 100 with 4 vertices gives at = 104, which is float 208 in
    // positions and uvs. appendIndices raises numVertices, so it has to come after the vertex
    // writes.
    const uint32_t at = cmd->firstVertex + cmd->numVertices;
    vgutil::batchTransformPositions(positions, numVertices, vb->positions + size_t(at) * 2, ctx->state().transform);
    if (uvs != nullptr) {
        std::memcpy(vb->uvs + size_t(at) * 2, uvs, size_t(numVertices) * 8);
    } else {
        vgutil::memset64(vb->uvs + size_t(at) * 2, numVertices, ctx->atlasHalfTexel);
    }
    // A colour count that differs from the vertex count falls back to the first colour for the
    // whole list: 3 colours for 4 vertices use colors[0] alone.
    writeVertexColors(ctx, vb->colors + at, colors, numVertices, numColors == numVertices ? numVertices : 1);
    appendIndices(ctx, cmd, indices, numVertices, numIndices);
}

void waveform(Context* ctx, const float* samples, uint32_t count, float first, float second, uint32_t firstColor,
              uint32_t secondColor, bool antiAliased) {
    ctxWaveform(ctx, samples, count, first, second, firstColor, secondColor, antiAliased);
}

void ctxWaveform(Context* ctx, const float* samples, uint32_t count, float first, float second,
                 uint32_t firstColor, uint32_t secondColor, bool antiAliased) {
    const State& state = ctx->state();
    if (count < 2) return;
    // One visible colour is enough to keep the band; it is skipped only when both fade out.
    if (scaleAlpha(firstColor, state.globalAlpha) == 0 && scaleAlpha(secondColor, state.globalAlpha) == 0) return;
    WaveformSink sink{ctx, {}, {}};
    std::memcpy(sink.transform, state.transform, sizeof(sink.transform));
    // flush points at sink on this stack frame, so it may be used only while the stroker call
    // below runs.
    const FlushCallback flush{&sink, waveformFlushCallback};
    Stroker* stroker = tessStroker(ctx->tessellator);
    if (antiAliased) {
        strokerWaveformAA(stroker, samples, count, first, second, firstColor, secondColor, flush);
    } else {
        strokerWaveform(stroker, samples, count, first, second, firstColor, secondColor, flush);
    }
}

void waveform(Context* ctx, const float* samples, uint32_t count, float first, float second,
              GradientHandle gradient, bool antiAliased) {
    const State& state = ctx->state();
    // The gradient supplies the colour, so only the global alpha is tested here, and the stroker
    // is given opaque white for both of its colours.
    if (count < 2 || state.globalAlpha <= 0.0f || !isValid(gradient)) return;
    WaveformSink sink{ctx, {}, gradient};
    std::memcpy(sink.transform, state.transform, sizeof(sink.transform));
    const FlushCallback flush{&sink, waveformGradientFlushCallback};
    Stroker* stroker = tessStroker(ctx->tessellator);
    const uint32_t white = 0xFFFFFFFFu;
    if (antiAliased) {
        strokerWaveformAA(stroker, samples, count, first, second, white, white, flush);
    } else {
        strokerWaveform(stroker, samples, count, first, second, white, white, flush);
    }
}

void boxShadow(Context* ctx, float x, float y, float w, float h, float radius, float blur, uint32_t color,
               bool inset, float outerWidth, float outerHeight, float outerRadius, float outerOffsetX,
               float outerOffsetY) {
    ctxBoxShadow(ctx, x, y, w, h, radius, blur, color, inset, outerWidth, outerHeight, outerRadius, outerOffsetX,
                 outerOffsetY);
}

void ctxBoxShadow(Context* ctx, float x, float y, float w, float h, float r, float blur, uint32_t color, bool inset,
                  float ow, float oh, float orad, float ox, float oy) {
    const State& state = ctx->state();
    // A negative size collapses to zero at the middle of the span it covered: x = 10, w = -4
    // becomes x = 8, w = 0. The comma keeps both assignments under the if.
    if (w < 0) x += w * 0.5f, w = 0;
    if (h < 0) y += h * 0.5f, h = 0;
    const uint32_t a = scaleAlpha(color, state.globalAlpha);
    // Inside replay a gradient index is used even by an invisible shadow, so
    // the list's own gradient handles keep their places.
    if (a == 0 && ctx->submitDepth == 0) return;
    GradientHandle handle;
    Gradient* g = takeGradient(ctx, &handle);
    if (g == nullptr || a == 0) return;
    const float hw = w * 0.5f, hh = h * 0.5f;
    const float cx = x + hw, cy = y + hh;
    // The corner radius is held between 0 and half the shorter side: a 40 by 10 box with r = 8
    // gets 5.
    const float rr = std::min(std::max(r, 0.0f), std::min(hw, hh));
    const float sigma = std::max(blur, 0.5f);
    // The outer box counts only for an inset shadow with both outer sizes positive. Otherwise ohw,
    // ohh and orr are worked out but not used.
    const bool outer = inset && ow > 0 && oh > 0;
    const float ohw = ow * 0.5f, ohh = oh * 0.5f;
    const float orr = std::min(std::max(orad, 0.0f), std::min(ohw, ohh));
    // A plain translation to the box centre, which is why the extents stored below are half sizes.
    const float centre[6] = {1, 0, 0, 1, cx, cy};
    storePaintMatrix(ctx, centre, g->matrix);
    g->extent[0] = hw;
    g->extent[1] = hh;
    g->radius = rr;
    g->feather = sigma;
    // The colour goes in without the global alpha, which travels in the vertex colours below;
    // scaling it here too would apply it twice.
    colorToFloats(color, g->innerColor);
    // outerColor carries shape data here instead of a colour: the inset flag, then the outer box's
    // half width, half height and radius, those three being 0 without an outer box.
    g->outerColor[0] = inset ? 1.0f : 0.0f;
    g->outerColor[1] = outer ? ohw : 0.0f;
    g->outerColor[2] = outer ? ohh : 0.0f;
    g->outerColor[3] = outer ? orr : 0.0f;

    // The quad reaches past the box to leave room for the blur: blur 4 gives a pad of 13, so a box
    // from 0 to 100 is covered from -13 to 113.
    const float pad = 3.0f * sigma + 1.0f;
    float qx0 = x - pad, qy0 = y - pad, qx1 = x + w + pad, qy1 = y + h + pad;
    // With an outer box the quad covers that box at its offset instead: cx = 50, ox = 5, ohw = 60
    // and pad = 13 span -18 to 128.
    if (outer) {
        qx0 = cx + ox - ohw - pad, qy0 = cy + oy - ohh - pad;
        qx1 = cx + ox + ohw + pad, qy1 = cy + oy + ohh + pad;
    }
    DrawCommand* cmd = allocDrawCommand(ctx, 4, 6, DrawCommand::Type::BoxShadow, handle.idx);
    cmd->shadowParams[0] = ox;
    cmd->shadowParams[1] = oy;
    cmd->shadowZero = 0;
    VertexBuffer* vb = commandVertexBuffer(ctx, cmd);
    const uint32_t at = cmd->firstVertex + cmd->numVertices;
    const float quad[8] = {qx0, qy0, qx1, qy0, qx1, qy1, qx0, qy1};
    vgutil::batchTransformPositions(quad, 4, vb->positions + size_t(at) * 2, state.transform);
    // Written directly rather than through writeVertexColors, which would scale by the global
    // alpha a second time. A global alpha of 0.5 gives white at about half alpha.
    const uint32_t white = state.globalAlpha >= 1.0f ? 0xFFFFFFFFu : withAlpha(0xFFFFFFFFu, scaleAlpha(0xFF000000u, state.globalAlpha));
    vgutil::memset32(vb->colors + at, 4, &white);
    vgutil::memset64(vb->uvs + size_t(at) * 2, 4, ctx->atlasHalfTexel);
    // The corners run around the quad, and the two triangles share the diagonal from corner 0 to
    // corner 2.
    static const uint16_t kQuad[6] = {0, 1, 2, 0, 2, 3};
    appendIndices(ctx, cmd, kQuad, 4, 6);
}

} // namespace vg
