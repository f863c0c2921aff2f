/*
 * ctxFillPath and ctxStrokePath settle the colour, skip what would be invisible, and pass the
 * tessellator a sink together with a small record on their own stack. The sink receives each
 * finished mesh, first stores it in the active command list cache if there is one, and then emits
 * it as a gradient, pattern, clip, plain or dashed command. Cached meshes are bracketed by
 * cacheBeginDrawItem and cacheEndDrawItem, which must stay paired around the tessellation.
 * Waveform meshes take a separate way in through two flush callbacks that map the positions
 * themselves and do not touch the cache.
 */
#include "vg/command_list_cache.h"
#include "vg/vg_context.h"
#include "vg/vg_context_detail.h"
#include "vg/vg_tessellator.h"
#include "vg/vg_util.h"

#include <cstring>

// Fills and strokes of the current path, and the sinks that turn their
// meshes into draw commands.

namespace vg {

namespace {

enum PaintType : uint32_t { kPaintColor = 0, kPaintGradient = 1, kPaintPattern = 2 };
// Stands in as the tessellation colour where the paint has no single colour, as with gradients, or
// where colour is not used, as with a plain paint recorded into a clip.
constexpr uint32_t kOpaqueBlack = 0xFF000000u;

// Lives on the stack of ctxFillPath and points at its arguments, so the sink may use it only while
// tessFillPath is running.
struct FillSinkData {
    Context* ctx;
    const CtxFillParams* params;
    CommandListCache* cache;
    bool clipping;
};

struct StrokeSinkData {
    Context* ctx;
    const CtxStrokeParams* params;
    CommandListCache* cache;
    bool clipping;
    // Null for a solid stroke; otherwise it may point at a scaled copy local to ctxStrokePath.
    const DashParameters* dash;
};

// A null cache means nothing is being recorded. cacheAddMesh reports the bytes it added, which go
// into the live statistics.
void keepMesh(Context* ctx, CommandListCache* cache, const float* positions, uint32_t v, const uint32_t* colors,
              uint32_t c, const uint16_t* indices, uint32_t n) {
    if (cache == nullptr) return;
    ctx->liveStats.cachedMeshBytes += cacheAddMesh(ctx->allocator, cache, positions, v, colors, c, indices, n);
}

// The paint word packs two 16-bit handle fields, the first in the low half: 0x00020005 becomes {5,
// 2}.
GradientHandle gradientOf(uint32_t paint) {
    return {static_cast<uint16_t>(paint & 0xFFFF), static_cast<uint16_t>(paint >> 16)};
}
ImagePatternHandle patternOf(uint32_t paint) {
    return {static_cast<uint16_t>(paint & 0xFFFF), static_cast<uint16_t>(paint >> 16)};
}

TessState tessStateOf(const State& state) {
    TessState ts;
    std::memcpy(ts.transform, state.transform, sizeof(ts.transform));
    ts.scale = state.avgScale;
    ts.miterLimit = state.miterLimit;
    return ts;
}

// Gradient and pattern paints draw the same way for fills and strokes.
bool emitPainted(Context* ctx, uint32_t type, uint32_t paint, const float* positions, uint32_t v,
                 const uint32_t* colors, uint32_t c, const uint16_t* indices, uint32_t n) {
    if (type == kPaintGradient) {
        createDrawCommand_ColorGradient(ctx, gradientOf(paint), positions, v, colors, c, indices, n);
        return true;
    }
    if (type == kPaintPattern) {
        createDrawCommand_ImagePattern(ctx, patternOf(paint), positions, v, colors, c, indices, n);
        return true;
    }
    // A plain colour is left to the caller, which still has to choose between clip, instanced,
    // dashed and ordinary drawing.
    return false;
}

void emitColored(Context* ctx, bool clipping, const float* positions, uint32_t v, const uint32_t* colors,
                 uint32_t c, const uint16_t* indices, uint32_t n) {
    // A clip takes only the shape; the vertex colours are not passed on.
    if (clipping) {
        createDrawCommand_Clip(ctx, positions, v, indices, n);
    } else {
        createDrawCommand_VertexColor(ctx, positions, v, colors, c, indices, n);
    }
}

void fillPathSink(void* user, const float* positions, uint32_t v, const uint32_t* colors, uint32_t c,
                  const uint16_t* indices, uint32_t n, const float*) {
    const auto* data = static_cast<const FillSinkData*>(user);
    Context* ctx = data->ctx;
    const CtxFillParams& params = *data->params;
    // The mesh is stored once and without instance offsets; ctxFillPath hands those to the cache
    // separately when it ends the item.
    keepMesh(ctx, data->cache, positions, v, colors, c, indices, n);
    if (emitPainted(ctx, params.type, params.paint, positions, v, colors, c, indices, n)) return;
    if (params.numInstances == 0 || params.instances == nullptr) {
        emitColored(ctx, data->clipping, positions, v, colors, c, indices, n);
        return;
    }
    // The translation in m[4] and m[5] is left out below because the mesh already contains it.
    // With a scale of 2 and an instance at (5, 3), the copy moves by (10, 6) whatever the
    // translation is.
    const float* m = ctx->state().transform;
    for (uint32_t i = 0; i < params.numInstances; ++i) {
        const float dx = params.instances[2 * i], dy = params.instances[2 * i + 1];
        // The mesh is in device space already: only the offset is mapped.
        const float offset[6] = {1, 0, 0, 1, dx * m[0] + dy * m[2], dx * m[1] + dy * m[3]};
        // Every instance is written over the previous one in the same scratch array, so
        // emitColored must be finished with the positions when it returns.
        float* shifted = fillScratch(ctx, v);
        vgutil::batchTransformPositions(positions, v, shifted, offset);
        emitColored(ctx, data->clipping, shifted, v, colors, c, indices, n);
    }
}

void emitDashed(Context* ctx, const DashParameters& dash, const float* positions, uint32_t v,
                const uint32_t* colors, uint32_t c, const uint16_t* indices, uint32_t n, const float* distances) {
    // A command holds one set of dash parameters, and allocDrawCommand may continue the last
    // command. The flag must therefore be set before that call when the dash differs, or the
    // assignment after it would change the dash of strokes already queued.
    if (!ctx->forceNewDrawCommand && ctx->numDrawCommands > 0) {
        const DrawCommand& last = ctx->drawCommands[ctx->numDrawCommands - 1];
        const bool sameDash = last.dash.length == dash.length && last.dash.ratio == dash.ratio &&
                              last.dash.offset == dash.offset;
        if (last.type == DrawCommand::Type::TexturedDashed && !sameDash) ctx->forceNewDrawCommand = true;
    }
    DrawCommand* cmd = allocDrawCommand(ctx, v, n, DrawCommand::Type::TexturedDashed, getAtlasImage(ctx));
    cmd->dash = dash;
    writeAtlasVertices(ctx, cmd, positions, v, colors, c);
    VertexBuffer* vb = commandVertexBuffer(ctx, cmd);
    // Distances lie parallel to the positions, so they start behind the vertices the command
    // already has: firstVertex 100 with 20 vertices gives 120.
    const uint32_t at = cmd->firstVertex + cmd->numVertices;
    if (vb->floats == nullptr) vb->floats = static_cast<float*>(allocVertexBufferData(ctx, PoolKind::Float));
    if (distances != nullptr) {
        std::memcpy(vb->floats + at, distances, size_t(v) * 4);
    } else {
        // Pooled arrays come back with their old contents, so missing distances have to be zeroed
        // explicitly.
        std::memset(vb->floats + at, 0, size_t(v) * 4);
    }
    appendIndices(ctx, cmd, indices, v, n);
}

void strokePathSink(void* user, const float* positions, uint32_t v, const uint32_t* colors, uint32_t c,
                    const uint16_t* indices, uint32_t n, const float* distances) {
    const auto* data = static_cast<const StrokeSinkData*>(user);
    Context* ctx = data->ctx;
    const CtxStrokeParams& params = *data->params;
    keepMesh(ctx, data->cache, positions, v, colors, c, indices, n);
    if (emitPainted(ctx, params.type, params.paint, positions, v, colors, c, indices, n)) return;
    // While a clip is recorded the dash is ignored and the mesh goes in as a solid shape.
    if (data->clipping || data->dash == nullptr) {
        emitColored(ctx, data->clipping, positions, v, colors, c, indices, n);
        return;
    }
    emitDashed(ctx, *data->dash, positions, v, colors, c, indices, n, distances);
}

// Compares the whole scaled word with 0, not just its alpha, and so relies on scaleAlpha returning
// 0 for a colour that has faded out.
bool dropsUnder(float alpha, uint32_t color) {
    return scaleAlpha(color, alpha) == 0;
}

void waveformToCommands(void* user, Mesh* mesh, bool gradient) {
    // An empty mesh must leave here, since the first position is read below.
    if (mesh->numVertices == 0) return;
    const auto* sink = static_cast<const WaveformSink*>(user);
    Context* ctx = sink->ctx;
    // This is the same scratch array that instanced fills use. The transform comes from the sink,
    // not from the context's current state.
    float* mapped = fillScratch(ctx, mesh->numVertices);
    vgutil::batchTransformPositions(&mesh->positions[0].x, mesh->numVertices, mapped, sink->transform);
    const uint32_t white = 0xFFFFFFFFu;
    const uint32_t* colors = mesh->colors != nullptr ? mesh->colors : &white;
    // A mesh without colours is drawn with a single white one, and a count of 1 tells the draw
    // call so.
    const uint32_t numColors = mesh->colors != nullptr ? mesh->numVertices : 1;
    if (gradient) {
        createDrawCommand_ColorGradient(ctx, sink->gradient, mapped, mesh->numVertices, colors, numColors,
                                        mesh->indices, mesh->numIndices);
    } else {
        createDrawCommand_VertexColor(ctx, mapped, mesh->numVertices, colors, numColors, mesh->indices,
                                      mesh->numIndices);
    }
}

} // namespace

void ctxFillPath(Context* ctx, const CtxFillParams& params, uint32_t fillFlags) {
    const State& state = ctx->state();
    CommandListCache* cache = activeCache(ctx);
    const bool caching = cache != nullptr;
    const float alpha = caching ? 1.0f : state.globalAlpha;
    const bool clipping = ctx->clip.recordingClip;
    uint32_t color = kOpaqueBlack;
    if (params.type == kPaintColor && !clipping) color = params.paint;
    if (params.type == kPaintPattern) color = params.patternColor;
    // A gradient's colours are not known here, and a plain paint's colour does not matter to a
    // clip, so neither may be dropped for being transparent.
    const bool droppable = (params.type == kPaintColor && !clipping) || params.type == kPaintPattern;
    // While caching, even a fill that is invisible under the present global alpha is recorded.
    // This return is therefore taken only when no draw item would be opened.
    if (!caching && droppable && dropsUnder(alpha, color)) return;
    if (caching) cacheBeginDrawItem(ctx->allocator, cache, state.transform);
    FillSinkData data{ctx, &params, cache, clipping};
    const MeshSink sink{&data, fillPathSink};
    const bool antiAliased = (fillFlags & FillFlags::AntiAliased) != 0 && !clipping;
    tessFillPath(ctx->tessellator, tessStateOf(state), fillFlags, antiAliased, color, params.type == kPaintColor,
                 sink);
    if (caching) cacheEndDrawItem(ctx->allocator, cache, params.instances, params.numInstances);
}

// mayCache set to false draws the stroke without recording it, even if a cache is active.
void ctxStrokePath(Context* ctx, const CtxStrokeParams& params, float width, uint32_t strokeFlags,
                   const DashParameters* dash, bool mayCache) {
    const State& state = ctx->state();
    const TessState ts = tessStateOf(state);
    CommandListCache* cache = mayCache ? activeCache(ctx) : nullptr;
    const bool caching = cache != nullptr;
    const float alpha = caching ? 1.0f : state.globalAlpha;
    const bool clipping = ctx->clip.recordingClip;
    uint32_t color = kOpaqueBlack;
    if (params.type != kPaintGradient && !(params.type == kPaintColor && clipping)) {
        const uint32_t paintColor = params.type == kPaintColor ? params.paint : params.patternColor;
        // The drop test uses the colour the tessellator gives for this width and these flags, not
        // the raw paint colour.
        color = tessStrokeColor(ctx->tessellator, ts, width, strokeFlags, paintColor);
        if (!caching && dropsUnder(alpha, color)) return;
    }
    // Declared out here because dash may point to it until tessellation is done.
    DashParameters scaled;
    if (params.type != kPaintColor) {
        // Gradient and pattern strokes are always solid.
        dash = nullptr;
    } else if (dash != nullptr && (strokeFlags & StrokeFlags::FixedWidth) == 0) {
        // Works on a copy so that the caller's parameters stay as they are. At an average scale of
        // 2 a length of 6 becomes 12, while a fixed-width stroke keeps 6; ratio and offset are not
        // scaled.
        scaled = *dash;
        scaled.length *= state.avgScale;
        dash = &scaled;
    }
    if (caching) cacheBeginDrawItem(ctx->allocator, cache, state.transform);
    StrokeSinkData data{ctx, &params, cache, clipping, dash};
    const MeshSink sink{&data, strokePathSink};
    const bool antiAliased = (strokeFlags & StrokeFlags::AntiAliased) != 0 && !clipping;
    tessStrokePath(ctx->tessellator, ts, width, strokeFlags, antiAliased, color, dash, sink);
    // Strokes have no instances, so the item is closed with an empty list.
    if (caching) cacheEndDrawItem(ctx->allocator, cache, nullptr, 0);
}

// user must point to a WaveformSink; its gradient is not read on this route.
void waveformFlushCallback(void* user, Mesh* mesh) {
    waveformToCommands(user, mesh, false);
}

// Needs a valid gradient in the sink, which replaces the plain vertex-colour command; the mapping
// and colours are handled the same way.
void waveformGradientFlushCallback(void* user, Mesh* mesh) {
    waveformToCommands(user, mesh, true);
}

} // namespace vg
