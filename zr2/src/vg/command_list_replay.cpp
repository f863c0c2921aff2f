/*
 * Performs a recorded command list again on a context. A submission checks the handle and nesting
 * depth, offers a cacheable list to its cache, and otherwise walks the buffer, where a command is
 * a header with type and payload size followed by the payload. The walk feeds the open marks, then
 * replays the command, which yields the offset to go on from: normally the next command, but a
 * layer can jump past its content. A ReplayWalk carries the paint bases that turn list-local
 * handles into context handles, and the skip flag for culling. Nested lists re-enter through the
 * same submission, with a walk of their own.
 */
#include "vg/command_list_replay.h"

#include "vg/command_list_cache.h"
#include "vg/command_list_images.h"
#include "vg/layer.h"
#include "vg/vg.h"
#include "vg/vg_context_detail.h"
#include "vg/vg_path.h"
#include "vg/vg_pos_text.h"
#include "vg/vg_tessellator.h"
#include "vg/vg_util.h"

#include <algorithm>
#include <cmath>

namespace vg {

namespace {

// Layer indices are kept in a byte, so this value can mean none only as long as real indices stay
// below 255.
constexpr uint8_t kNoLayer = 255;
constexpr uint32_t kStrokeQuadFlags = 8; // square caps, miter joins, no fringe

// Reads a payload by byte offset, not by element index: the second float is f(4), the third f(8).
// The offsets used below must match the layout in which the command was recorded.
struct Cursor {
    const uint8_t* p;
    float f(uint32_t at) const { return getAt<float>(p, at); }
    uint32_t u(uint32_t at) const { return getAt<uint32_t>(p, at); }
};

uint32_t typeAt(const CommandList* list, uint32_t offset) {
    return getAt<uint32_t>(list->commandBuffer + offset, 0);
}

// The size word at byte 4 counts the payload without its header, so both are added. This lets the
// walk step over a command whose type it does not know.
uint32_t nextOffset(const CommandList* list, uint32_t offset) {
    return offset + kCommandHeaderSize + getAt<uint32_t>(list->commandBuffer + offset, 4);
}

// Has to run after whatever may change the scissor, or fills would be judged by the old one.
// Without culling, skip keeps its initial false and nothing is dropped.
void updateSkip(ReplayWalk& walk) {
    if (walk.cull) walk.skip = scissorEmpty(walk.ctx);
}

// Type 0 takes paint as a colour, 1 as a gradient handle word and 2 as an image pattern handle
// word. The callers give a patternColor other than 0 just for type 2.
void fillWith(Context* ctx, uint32_t type, uint32_t paint, uint32_t patternColor, uint32_t flags,
              const float* instances = nullptr, uint32_t numInstances = 0) {
    CtxFillParams params;
    params.type = type;
    params.paint = paint;
    params.patternColor = patternColor;
    params.instances = instances;
    params.numInstances = numInstances;
    ctxFillPath(ctx, params, flags);
}

// Uses the same type numbers as fillWith. A null dashAt means a solid stroke; otherwise the dash
// block is copied into a local that lives until the stroke call returns.
void strokeWith(Context* ctx, uint32_t type, uint32_t paint, uint32_t patternColor, float width, uint32_t flags,
                const uint8_t* dashAt) {
    CtxStrokeParams params;
    params.type = type;
    params.paint = paint;
    params.patternColor = patternColor;
    DashParameters dash;
    if (dashAt != nullptr) std::memcpy(&dash, dashAt, sizeof(dash));
    ctxStrokePath(ctx, params, width, flags, dashAt != nullptr ? &dash : nullptr, true);
}

// Payload order differs by family: fills start with flags, then paint; strokes start with width,
// flags, then paint. Image pattern variants put the colour before the handle, which moves the
// handle one word on, from 4 to 8 for fills and from 8 to 12 for strokes.
void replayFillOrStroke(ReplayWalk& walk, CommandType type, Cursor c) {
    Context* ctx = walk.ctx;
    switch (type) {
    case CommandType::FillPath: fillWith(ctx, 0, c.u(4), 0, c.u(0)); break;
    case CommandType::FillPathInstanced:
        if (c.u(8) != 0) {
            // Flags, paint and the instance count take 12 bytes, so the instance floats start
            // right after them and are read in place from the list's buffer.
            fillWith(ctx, 0, c.u(4), 0, c.u(0), reinterpret_cast<const float*>(c.p + 12), c.u(8));
        } else if (CommandListCache* cache = activeCache(ctx)) {
            // Nothing drawn, but the cache keeps one item per fill so that
            // later items stay aligned with their commands.
            cacheBeginDrawItem(ctx->allocator, cache, ctx->state().transform);
            cacheEndDrawItem(ctx->allocator, cache, nullptr, 0);
        }
        break;
    case CommandType::FillPathGradient: fillWith(ctx, 1, handleWord(mapGradient(walk, c.u(4))), 0, c.u(0)); break;
    case CommandType::FillPathImagePattern:
        fillWith(ctx, 2, handleWord(mapPattern(walk, c.u(8))), c.u(4), c.u(0));
        break;
    case CommandType::StrokePath: strokeWith(ctx, 0, c.u(8), 0, c.f(0), c.u(4), nullptr); break;
    case CommandType::StrokePathGradient:
        strokeWith(ctx, 1, handleWord(mapGradient(walk, c.u(8))), 0, c.f(0), c.u(4), nullptr);
        break;
    case CommandType::StrokePathImagePattern:
        strokeWith(ctx, 2, handleWord(mapPattern(walk, c.u(12))), c.u(8), c.f(0), c.u(4), nullptr);
        break;
    case CommandType::StrokePathDashed: strokeWith(ctx, 0, c.u(8), 0, c.f(0), c.u(4), c.p + 12); break;
    case CommandType::StrokePathDashedGradient:
        strokeWith(ctx, 1, handleWord(mapGradient(walk, c.u(8))), 0, c.f(0), c.u(4), c.p + 12);
        break;
    // The extra colour word pushes the dash block to byte 16, where the other dashed strokes have
    // it at 12.
    case CommandType::StrokePathDashedImagePattern:
        strokeWith(ctx, 2, handleWord(mapPattern(walk, c.u(12))), c.u(8), c.f(0), c.u(4), c.p + 16);
        break;
    default: break;
    }
}

// Path commands run even while the walk is skipping, because walkList drops just fills and
// strokes. A path begun under an empty scissor is therefore complete if the scissor opens before
// its fill.
void replayPath(Context* ctx, CommandType type, Cursor c) {
    switch (type) {
    case CommandType::BeginPath: beginPath(ctx); break;
    case CommandType::MoveTo: moveTo(ctx, c.f(0), c.f(4)); break;
    case CommandType::LineTo: lineTo(ctx, c.f(0), c.f(4)); break;
    case CommandType::CubicTo: cubicTo(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.f(16), c.f(20)); break;
    case CommandType::QuadraticTo: quadraticTo(ctx, c.f(0), c.f(4), c.f(8), c.f(12)); break;
    case CommandType::ArcTo: arcTo(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.f(16)); break;
    case CommandType::Arc: arc(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.f(16), static_cast<Winding>(c.u(20))); break;
    case CommandType::Rect: rect(ctx, c.f(0), c.f(4), c.f(8), c.f(12)); break;
    case CommandType::RoundedRect: roundedRect(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.f(16)); break;
    case CommandType::RoundedRectVarying:
        roundedRectVarying(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.f(16), c.f(20), c.f(24), c.f(28));
        break;
    case CommandType::Circle: circle(ctx, c.f(0), c.f(4), c.f(8)); break;
    case CommandType::Ellipse: ellipse(ctx, c.f(0), c.f(4), c.f(8), c.f(12)); break;
    case CommandType::Polyline: polyline(ctx, reinterpret_cast<const float*>(c.p + 4), c.u(0)); break;
    case CommandType::ClosePath: closePath(ctx); break;
    default: break;
    }
}

// The payload holds four arrays, each led by its count, then the image handle. With 4 positions, 4
// uvs, 1 colour and 6 indices the arrays end at bytes 36, 72, 80 and 96, so the image is read at
// 96.
void replayIndexedTriList(Context* ctx, Cursor c) {
    uint32_t at = 0;
    // Moves at past the count and the data it returns, so the calls must stay in recorded order.
    // No padding is added: three indices advance it by 4 + 6 = 10 bytes.
    auto take = [&](uint32_t elementBytes, uint32_t* count) {
        *count = c.u(at);
        const uint8_t* data = c.p + at + 4;
        at += 4 + *count * elementBytes;
        return data;
    };
    uint32_t nv = 0, nuv = 0, nc = 0, ni = 0;
    const auto* positions = reinterpret_cast<const float*>(take(8, &nv));
    const auto* uvs = reinterpret_cast<const float*>(take(8, &nuv));
    const auto* colors = reinterpret_cast<const uint32_t*>(take(4, &nc));
    const auto* indices = reinterpret_cast<const uint16_t*>(take(2, &ni));
    const auto image = getAt<ImageHandle>(c.p, at);
    // An empty uv array is passed as null rather than as a pointer to nothing, while the vertex
    // count comes from the positions alone.
    ctxIndexedTriList(ctx, positions, nuv != 0 ? uvs : nullptr, nv, colors, nc, indices, ni, image);
}

// Builds the draw straight from four corners without going through the path. The corners are put
// through the transform here, since the draw call is handed finished positions, and one colour
// serves the four vertices.
void replayFillQuad(Context* ctx, Cursor c) {
    const float x = c.f(0), y = c.f(4), w = c.f(8), h = c.f(12);
    const float corners[8] = {x, y, x + w, y, x + w, y + h, x, y + h};
    float mapped[8];
    vgutil::batchTransformPositions(corners, 4, mapped, ctx->state().transform);
    const uint32_t color = c.u(16);
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static constexpr uint16_t kQuadIndices[6] = {0, 1, 2, 0, 2, 3};
    createDrawCommand_VertexColor(ctx, mapped, 4, &color, 1, kQuadIndices, 6);
}

// Unlike the filled quad, this one starts a new path in the context, so later commands cannot
// count on a path built before it.
void replayStrokeQuad(Context* ctx, Cursor c) {
    beginPath(ctx);
    pathRect(tessPath(ctx->tessellator), c.f(0), c.f(4), c.f(8), c.f(12));
    CtxStrokeParams params;
    params.paint = c.u(16);
    ctxStrokePath(ctx, params, c.f(20), kStrokeQuadFlags, nullptr, false);
}

void replayCallback(Context* ctx, Cursor c) {
    // Keeps the callback out of the draw command before it. The flag is set again at the end so
    // that the next draw does not join the callback's command.
    ctx->forceNewDrawCommand = true;
    DrawCommand* cmd = allocDrawCommand(ctx, 0, 0, DrawCommand::Type::Callback, kInvalidHandle);
    cmd->callback = getAt<CommandCallback>(c.p, 0);
    cmd->callbackUser[0] = getAt<void*>(c.p, 8);
    cmd->callbackUser[1] = getAt<void*>(c.p, 16);
    ctx->forceNewDrawCommand = true;
}

// The fixed arguments come after the samples, so their offsets depend on the sample count. The
// plain form has one word more than the gradient form, which moves its closing flag from at + 12
// to at + 16.
void replayWaveform(ReplayWalk& walk, CommandType type, Cursor c) {
    const uint32_t n = c.u(0);
    const auto* samples = reinterpret_cast<const float*>(c.p + 4);
    // A count word and eight bytes per sample: 100 samples put the first argument at byte 4 + 800
    // = 804.
    const uint32_t at = 4 + 8 * n;
    if (type == CommandType::Waveform) {
        ctxWaveform(walk.ctx, samples, n, c.f(at), c.f(at + 4), c.u(at + 8), c.u(at + 12), c.u(at + 16) != 0);
    } else {
        waveform(walk.ctx, samples, n, c.f(at), c.f(at + 4), mapGradient(walk, c.u(at + 8)), c.u(at + 12) != 0);
    }
}

// Results of the create calls are not kept. Later commands reach these paints by adding a
// list-local index to the walk's base, so creations must run in recorded order and must not be
// culled.
void replayPaintCreation(Context* ctx, CommandType type, Cursor c) {
    switch (type) {
    case CommandType::CreateLinearGradient:
        ctxCreateLinearGradient(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.u(16), c.u(20));
        break;
    case CommandType::CreateMultiStopLinearGradient: {
        // The local arrays hold kMaxGradientStops entries, so a larger recorded count is cut and
        // the stops beyond it are left out.
        const uint32_t m = std::min(c.u(16), kMaxGradientStops);
        uint32_t colors[kMaxGradientStops];
        float stops[kMaxGradientStops];
        for (uint32_t i = 0; i < m; ++i) {
            // Stops are stored as colour and offset pairs from byte 24: stop 1 has its colour at
            // 32 and its offset at 36.
            colors[i] = c.u(24 + 8 * i);
            stops[i] = c.f(28 + 8 * i);
        }
        createLinearGradientStops(ctx, c.f(0), c.f(4), c.f(8), c.f(12), colors, stops, m, c.u(20) != 0);
        break;
    }
    case CommandType::CreateBoxGradient:
        ctxCreateBoxGradient(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.f(16), c.f(20), c.u(24), c.u(28));
        break;
    case CommandType::CreateRadialGradient:
        ctxCreateRadialGradient(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.u(16), c.u(20));
        break;
    case CommandType::CreateImagePattern:
        ctxCreateImagePattern(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.f(16), getAt<ImageHandle>(c.p, 20));
        break;
    default: break;
    }
}

// State commands run even while fills are being skipped. If they were dropped too, a scissor that
// had become empty could not be opened again within the list. Those that set, narrow or restore
// the scissor refresh skip afterwards.
void replayStateCommand(ReplayWalk& walk, CommandType type, Cursor c) {
    Context* ctx = walk.ctx;
    switch (type) {
    case CommandType::PushState: pushState(ctx); break;
    case CommandType::PopState:
        ctxPopState(ctx);
        updateSkip(walk);
        break;
    case CommandType::ResetScissor:
        resetScissor(ctx);
        walk.skip = false;
        break;
    case CommandType::SetScissor:
        setScissor(ctx, c.f(0), c.f(4), c.f(8), c.f(12));
        updateSkip(walk);
        break;
    case CommandType::IntersectScissor:
        intersectScissor(ctx, c.f(0), c.f(4), c.f(8), c.f(12));
        updateSkip(walk);
        break;
    case CommandType::SetMiterLimit: setMiterLimit(ctx, c.f(0)); break;
    case CommandType::TransformIdentity: transformIdentity(ctx); break;
    case CommandType::TransformScale: transformScale(ctx, c.f(0), c.f(4)); break;
    case CommandType::TransformTranslate: transformTranslate(ctx, c.f(0), c.f(4)); break;
    case CommandType::TransformRotate: transformRotate(ctx, c.f(0)); break;
    case CommandType::TransformSkew: transformSkew(ctx, c.f(0), c.f(4)); break;
    case CommandType::TransformMult:
        // The matrix is six floats read in place, 24 bytes, and the order word follows it.
        ctxTransformMult(ctx, reinterpret_cast<const float*>(c.p), static_cast<TransformOrder>(c.u(24)));
        break;
    case CommandType::SetViewBox: setViewBox(ctx, c.f(0), c.f(4), c.f(8), c.f(12)); break;
    case CommandType::GlobalAlphaSet: setGlobalAlpha(ctx, c.f(0)); break;
    case CommandType::GlobalAlphaMultiply: ctx->state().globalAlpha *= c.f(0); break;
    case CommandType::GlobalImageFlags: setGlobalImageFlags(ctx, c.u(0)); break;
    case CommandType::GlobalCompositeOperation:
        setGlobalCompositeOperation(ctx, static_cast<CompositeOperation>(c.u(0)));
        break;
    case CommandType::GlobalCompositeBlendFunc:
        setGlobalCompositeBlendFunc(ctx, static_cast<BlendFactor>(c.u(0)), static_cast<BlendFactor>(c.u(4)));
        break;
    case CommandType::GlobalCompositeBlendFuncSeparate:
        setGlobalCompositeBlendFuncSeparate(ctx, static_cast<BlendFactor>(c.u(0)), static_cast<BlendFactor>(c.u(4)),
                                            static_cast<BlendFactor>(c.u(8)), static_cast<BlendFactor>(c.u(12)),
                                            c.u(16));
        break;
    default: break;
    }
}

void replayClip(Context* ctx, CommandType type, Cursor c) {
    switch (type) {
    case CommandType::BeginClip: beginClip(ctx, static_cast<ClipRule>(c.u(0))); break;
    case CommandType::EndClip: endClip(ctx); break;
    case CommandType::ResetClip: resetClip(ctx); break;
    case CommandType::PushClipRoundedRect:
        pushClipRoundedRect(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.f(16), c.f(20), c.f(24), c.f(28));
        break;
    case CommandType::PopClipRoundedRect: popClipRoundedRect(ctx); break;
    default: break;
    }
}

// Paint counts only move forward over skipped content; they stay within the
// tables so that a mapped handle never names a record past their end.
void advancePaintCounts(Context* ctx, uint16_t gradients, uint16_t patterns) {
    // The sum is taken wider than 16 bits before it is limited. With 65000 + 1000 it gives 66000
    // and is cut to the maximum, where a 16-bit sum would wrap to 464.
    ctx->numGradients = uint16_t(std::min<uint32_t>(ctx->numGradients + gradients, ctx->config.maxGradients));
    ctx->numImagePatterns =
        uint16_t(std::min<uint32_t>(ctx->numImagePatterns + patterns, ctx->config.maxImagePatterns));
}

// Passes over a layer's commands but still counts the paints they would have created, as handles
// recorded after the layer count them too. With 2 gradients before the layer and 3 inside, the
// next one has local index 5, and the count must stand at base + 5. The end offset has to lie past
// the matching EndLayer, since no scope is open for it to close.
uint32_t skipLayerContent(ReplayWalk& walk, const uint8_t* payload) {
    advancePaintCounts(walk.ctx, getAt<uint16_t>(payload, LayerPayload::GradientCount),
                       getAt<uint16_t>(payload, LayerPayload::PatternCount));
    const uint32_t end = getAt<uint32_t>(payload, LayerPayload::EndOffset);
    // An end offset of 0 means no end was recorded, and the rest of the list is passed over.
    return end != 0 ? end : walk.list->commandBufferPos;
}

// A layer's box on the canvas: its corners under the transform, kept inside
// the scissor, widened to whole pixels.
struct PixelBox {
    // Whole pixel values kept as floats, so they can be subtracted from the transform and scissor
    // directly.
    float lo[2];
    int size[2];
};

// Takes the bounds of the four mapped corners, so a rotated layer gets the upright box around it.
// The scissor is compared after the transform, as it is already in canvas units. An axis running
// from 10.3 to 20.1 becomes 10 to 21, size 11.
PixelBox pixelBox(Context* ctx, const float* r) {
    const float corners[8] = {r[0], r[1], r[0] + r[2], r[1], r[0] + r[2], r[1] + r[3], r[0], r[1] + r[3]};
    float mapped[8];
    vgutil::batchTransformPositions(corners, 4, mapped, ctx->state().transform);
    const float* s = ctx->state().scissor;
    PixelBox box{};
    for (int axis = 0; axis < 2; ++axis) {
        float lo = mapped[axis], hi = mapped[axis];
        for (int i = 1; i < 4; ++i) {
            lo = std::min(lo, mapped[2 * i + axis]);
            hi = std::max(hi, mapped[2 * i + axis]);
        }
        lo = std::floor(std::max(lo, s[axis]));
        hi = std::ceil(std::min(hi, s[axis] + s[axis + 2]));
        box.lo[axis] = lo;
        // An axis that lies outside the scissor gets size 0 instead of a negative one, which
        // replayBeginLayer takes as nothing to draw.
        box.size[axis] = hi > lo ? static_cast<int>(hi - lo) : 0;
    }
    return box;
}

// The state is pushed even at full opacity, because replayEndLayer pops one state for a layer
// drawn this way. Opacity goes into the draws one by one, so overlapping shapes in the layer show
// through each other.
void applyLayerOpacity(Context* ctx, float opacity) {
    pushState(ctx);
    if (opacity < 1.0f) ctx->state().globalAlpha *= opacity;
}

// Saves the clip fields as they are now, so it must come before they are changed for the layer.
// The caller makes sure that numLayerScopes is below kMaxLayerScopes. With direct set, the layer
// has no target and layer is kNoLayer.
LayerScope& pushScope(Context* ctx, uint8_t layer, uint8_t direct) {
    LayerScope& scope = ctx->layerScopes[ctx->numLayerScopes++];
    scope.clip = ctx->clip;
    scope.roundedRectClip = ctx->currentRoundedRectClip;
    scope.roundedRectClipDepth = ctx->roundedRectClipDepth;
    scope.layer = layer;
    scope.direct = direct;
    return scope;
}

// Asks the layer callback for a target; the new record's index, or
// kNoLayer when the layer must do without one.
uint8_t acquireLayer(Context* ctx, const LayerDesc& desc, const uint8_t* payload, const PixelBox& box) {
    const ContextConfig& config = ctx->config;
    // The room in the layer table is tested before the callback is asked, so a target is not
    // acquired when there is no record to keep it in.
    if (config.layerAcquire == nullptr || ctx->layers == nullptr || ctx->numLayers >= config.maxLayers ||
        box.size[0] > 8192 || box.size[1] > 8192)
        return kNoLayer;
    uint32_t flags = desc.flags;
    if (getAt<uint32_t>(payload, LayerPayload::ContainsClip) != 0) flags |= 4;
    // A backdrop layer gets the same bit as soon as the context holds clip commands, even if its
    // own content has no clip.
    if ((desc.flags & LayerFlags::Backdrop) != 0 && ctx->numClipCommands > 0) flags |= 4;
    uint16_t target = 0, image = kInvalidImage;
    bool reused = false;
    // A refusal leaves the context untouched up to here, so the caller can still draw the content
    // without a target.
    if (!config.layerAcquire(config.layerAcquireUser, uint16_t(box.size[0]), uint16_t(box.size[1]), flags, desc.key,
                             &target, &image, &reused))
        return kNoLayer;
    const uint8_t parent = ctx->numLayerScopes > 0 ? ctx->layerScopes[ctx->numLayerScopes - 1].layer : kNoLayer;
    Layer& layer = ctx->layers[ctx->numLayers];
    layer = Layer{};
    layer.key = desc.key;
    // The range starts empty. replayEndLayer moves its end once the content is drawn, while a
    // reused layer draws no content and keeps it empty.
    layer.firstDrawCommand = layer.endDrawCommand = ctx->numDrawCommands;
    layer.backdropFirstDrawCommand = parent != kNoLayer ? ctx->layers[parent].firstDrawCommand : 0;
    layer.opacity = desc.opacity;
    // The radius is recorded in the list's own units and brought to canvas scale here.
    layer.blurRadius = desc.blurRadius * ctx->state().avgScale;
    layer.x = uint16_t(box.lo[0]), layer.y = uint16_t(box.lo[1]);
    layer.w = uint16_t(box.size[0]), layer.h = uint16_t(box.size[1]);
    // An output rectangle without width or height stands for the whole layer. Otherwise it is
    // mapped with the current transform, so this must happen before enterLayer shifts it, and
    // stored relative to the layer's corner: 120 on the canvas in a layer starting at 100 gives
    // 20.
    if (desc.outputRect[2] > 0 && desc.outputRect[3] > 0) {
        const PixelBox out = pixelBox(ctx, desc.outputRect);
        layer.outputX = uint16_t(std::max(out.lo[0] - box.lo[0], 0.0f));
        layer.outputY = uint16_t(std::max(out.lo[1] - box.lo[1], 0.0f));
        layer.outputW = uint16_t(out.size[0]);
        layer.outputH = uint16_t(out.size[1]);
    } else {
        layer.outputW = layer.w, layer.outputH = layer.h;
    }
    layer.target = target;
    layer.image = image;
    layer.parent = parent;
    layer.flags = uint8_t(flags);
    layer.reused = reused ? 1 : 0;
    layer.compositeMode = uint8_t(desc.compositeMode);
    return uint8_t(ctx->numLayers++);
}

// Draws the layer's content into its target: layer space starts at the
// box's corner, without the parent's clips and alpha.
void enterLayer(Context* ctx, uint8_t index, const PixelBox& box) {
    // The scope keeps the clip fields and the pushed state keeps transform, scissor and alpha.
    // Both must be saved before the changes below, and replayEndLayer puts both back.
    pushScope(ctx, index, 0);
    pushState(ctx);
    State& state = ctx->state();
    // Moves the result of the transform, not its input: with the box at 100, a point that fell on
    // canvas x 130 now falls on 30 in the target.
    state.transform[4] -= box.lo[0];
    state.transform[5] -= box.lo[1];
    float* s = state.scissor;
    // Shifts the scissor by the box's corner and cuts it to the target. A scissor from 50 with
    // width 200, against a box at 100 of size 120, runs from -50 to 150 and ends as 0 to 120. The
    // far edge is worked out before s[axis] is overwritten, as it needs the old origin.
    for (int axis = 0; axis < 2; ++axis) {
        const float origin = std::max(s[axis] - box.lo[axis], 0.0f);
        const float far = std::min(s[axis] - box.lo[axis] + s[axis + 2], float(box.size[axis]));
        s[axis] = origin;
        s[axis + 2] = std::max(far - origin, 0.0f);
    }
    state.globalAlpha = 1.0f;
    ctx->clip.clipFirst = kNoClip;
    ctx->clip.clipCount = 0;
    ctx->currentRoundedRectClip = 0;
    // The layer's range begins at the next draw command, so its first draw must not be merged into
    // one of the parent's.
    ctx->forceNewDrawCommand = true;
}

// Chooses how a layer is drawn and returns where to go on. With a fresh target the content is
// replayed into it; with a reused target just the composite is drawn and the content passed over;
// without a target the content is drawn straight into the parent with its alpha lowered. In the
// cases that go on with the next command something is left open for EndLayer to close.
uint32_t replayBeginLayer(ReplayWalk& walk, uint32_t offset, const uint8_t* payload) {
    Context* ctx = walk.ctx;
    LayerDesc desc;
    std::memcpy(&desc, payload, sizeof(desc));
    const uint32_t next = nextOffset(walk.list, offset);
    const PixelBox box = pixelBox(ctx, desc.rect);
    if (box.size[0] < 1 || box.size[1] < 1) return skipLayerContent(walk, payload);
    if (ctx->numLayerScopes < kMaxLayerScopes) {
        const uint8_t index = acquireLayer(ctx, desc, payload, box);
        if (index != kNoLayer) {
            const Layer& layer = ctx->layers[index];
            if (layer.reused == 0) {
                enterLayer(ctx, index, box);
                updateSkip(walk);
                return next;
            }
            // The target still holds its picture, so the layer takes its place in the pass order
            // and is composited at once, without entering a scope.
            ctx->layerPassOrder[ctx->numLayerPasses++] = index;
            layerEmitComposite(ctx, layer, layer.opacity);
            return skipLayerContent(walk, payload);
        }
        // Drawing straight into the parent reproduces opacity alone, so a layer with another
        // composite mode is left out as a whole instead of being drawn wrongly.
        if (desc.compositeMode != 0) return skipLayerContent(walk, payload);
        applyLayerOpacity(ctx, desc.opacity);
        pushScope(ctx, kNoLayer, 1);
    } else {
        if (desc.compositeMode != 0) return skipLayerContent(walk, payload);
        applyLayerOpacity(ctx, desc.opacity);
        // The scope table is full, so deeper layers are merely counted. That is enough, because
        // the state pushed by applyLayerOpacity is what has to be undone for them.
        ++ctx->directLayers;
    }
    updateSkip(walk);
    return next;
}

void replayEndLayer(ReplayWalk& walk) {
    Context* ctx = walk.ctx;
    // Counted layers begin just when the scope table is full, so they lie inside the layers in the
    // table and must be closed first. An EndLayer with nothing open changes no state.
    if (ctx->directLayers > 0) {
        --ctx->directLayers;
        ctxPopState(ctx);
    } else if (ctx->numLayerScopes > 0) {
        const LayerScope scope = ctx->layerScopes[--ctx->numLayerScopes];
        if (scope.direct != 0) {
            ctxPopState(ctx);
        } else {
            Layer& layer = ctx->layers[scope.layer];
            // The range is closed before the composite is emitted, so the composite belongs to the
            // parent and not to the layer it draws.
            layer.endDrawCommand = ctx->numDrawCommands;
            // Layers enter the pass order as they end. An inner layer ends before the one around
            // it, so its target is listed ahead of the layer that samples it.
            ctx->layerPassOrder[ctx->numLayerPasses++] = scope.layer;
            // Clip and state go back to the parent's before layerEmitComposite is called, so the
            // composite is placed with the parent's transform, clips and alpha.
            ctx->clip = scope.clip;
            ctx->currentRoundedRectClip = scope.roundedRectClip;
            ctx->roundedRectClipDepth = scope.roundedRectClipDepth;
            ctxPopState(ctx);
            ctx->forceNewDrawCommand = true;
            layerEmitComposite(ctx, layer, layer.opacity);
        }
    }
    updateSkip(walk);
}

} // namespace

// Less than one unit in either direction counts as empty, so a width of 0.5 is empty and a width
// of 1 is not.
bool scissorEmpty(Context* ctx) {
    const float* s = ctx->state().scissor;
    return s[2] < 1.0f || s[3] < 1.0f;
}

// Must be called before the list creates a paint: the current counts become the bases, which makes
// local index 0 the first gradient or pattern this list creates.
ReplayWalk beginReplayWalk(Context* ctx, const CommandList* list, bool cull) {
    return ReplayWalk{ctx, list, ctx->numGradients, ctx->numImagePatterns, cull, false};
}

// Bit 16 marks an index local to the list; without it the low 16 bits are used as they stand. With
// a base of 10, 0x10003 gives 13 and 0x00003 gives 3.
GradientHandle mapGradient(const ReplayWalk& walk, uint32_t word) {
    const auto idx = static_cast<uint16_t>(word & 0xFFFF);
    if ((word >> 16 & 1u) == 0) return GradientHandle{idx, 0};
    return GradientHandle{static_cast<uint16_t>(idx + walk.gradientBase), 0};
}

ImagePatternHandle mapPattern(const ReplayWalk& walk, uint32_t word) {
    const auto idx = static_cast<uint16_t>(word & 0xFFFF);
    if ((word >> 16 & 1u) == 0) return ImagePatternHandle{idx, 0};
    return ImagePatternHandle{static_cast<uint16_t>(idx + walk.patternBase), 0};
}

// Dispatches by numeric ranges of CommandType, so renumbering its values means changing the ranges
// here and in walkList. A type without a case is stepped over by its payload size.
uint32_t replayCommand(ReplayWalk& walk, uint32_t offset) {
    Context* ctx = walk.ctx;
    const uint32_t typeValue = typeAt(walk.list, offset);
    const auto type = static_cast<CommandType>(typeValue);
    const Cursor c{walk.list->commandBuffer + offset + kCommandHeaderSize};
    if (typeValue <= 13) {
        replayPath(ctx, type, c);
    } else if (isFillOrStroke(typeValue)) {
        replayFillOrStroke(walk, type, c);
    } else if (typeValue >= 49 && typeValue <= 53) {
        replayPaintCreation(ctx, type, c);
    } else if (typeValue >= 54 && typeValue <= 72) {
        replayStateCommand(walk, type, c);
    } else if (typeValue >= 44 && typeValue <= 48) {
        replayClip(ctx, type, c);
    } else if (typeValue >= 24 && typeValue <= 36) {
        replayImageCommand(ctx, walk.list, offset);
    } else {
        switch (type) {
        case CommandType::IndexedTriList: replayIndexedTriList(ctx, c); break;
        case CommandType::FillQuad: replayFillQuad(ctx, c); break;
        case CommandType::StrokeQuad: replayStrokeQuad(ctx, c); break;
        case CommandType::Waveform:
        case CommandType::WaveformGradient: replayWaveform(walk, type, c); break;
        case CommandType::BoxShadow:
            ctxBoxShadow(ctx, c.f(0), c.f(4), c.f(8), c.f(12), c.f(16), c.f(20), c.u(24), c.u(28) != 0, c.f(32),
                         c.f(36), c.f(40), c.f(44), c.f(48));
            break;
        case CommandType::Callback: replayCallback(ctx, c); break;
        // Returns its own offset because the layer's content may be passed over; the other
        // commands go on with the next one.
        case CommandType::BeginLayer: return replayBeginLayer(walk, offset, c.p);
        case CommandType::EndLayer: replayEndLayer(walk); break;
        case CommandType::BeginMark:
            beginMark(ctx, getAt<uint64_t>(c.p, 0), c.u(8), uint8_t(c.u(12)));
            break;
        case CommandType::EndMark: endMark(ctx); break;
        case CommandType::SubmitCommandList: {
            const auto child = getAt<CommandListHandle>(c.p, 0);
            // A list may have been destroyed since this one was recorded, so the child handle is
            // tested at replay and an invalid one is passed over.
            if (isCommandListValid(ctx, child)) ctxSubmitCommandList(ctx, child);
            break;
        }
        case CommandType::PosText: {
            // The glyphs lie in the list's separate glyph buffer, and the payload holds their byte
            // offset. The font is a raw pointer from the payload, so it has to stay alive as long
            // as the list is replayed.
            const auto* glyphs = reinterpret_cast<const PositionedGlyph*>(walk.list->glyphBuffer + c.u(20));
            ctxPosText(ctx, getAt<zr::Font*>(c.p, 0), glyphs, c.u(24), c.f(8), c.f(12), c.u(16));
            break;
        }
        default: break;
        }
    }
    return nextOffset(walk.list, offset);
}

namespace {

// Pattern fills may be tessellated away from their mark, so they count as
// sampling a changing picture; pictures drawn directly are named as their
// draws are made.
bool samplesImages(CommandType t) {
    return t == CommandType::FillPathImagePattern || t == CommandType::StrokePathImagePattern ||
           t == CommandType::StrokePathDashedImagePattern || t == CommandType::CreateImagePattern;
}

// Where a command holds a list-local paint handle (gradient or pattern), or
// the glyph buffer's offset: numbers that shift when a drawing before them
// in the list changes. -1 for none.
int shiftingWordAt(CommandType t, uint32_t payloadBytes) {
    switch (t) {
    case CommandType::FillPathGradient: return 4;
    case CommandType::FillPathImagePattern: return 8;
    case CommandType::StrokePathGradient:
    case CommandType::StrokePathDashedGradient: return 8;
    case CommandType::StrokePathImagePattern:
    case CommandType::StrokePathDashedImagePattern: return 12;
    // Its place depends on the sample count, so it is found from the end: 100 samples make a
    // payload of 820 bytes, and 820 - 8 = 812 is the word replayWaveform reads at 804 + 8.
    case CommandType::WaveformGradient: return int(payloadBytes) - 8;
    case CommandType::PosText: return 20;
    default: return -1;
    }
}

// A paint record field by field (its padding holds whatever was there).
void markPaint(Context* ctx, const Gradient& g) {
    addToMarkDrawing(ctx, g.matrix, sizeof(g.matrix));
    const float values[4] = {g.extent[0], g.extent[1], g.radius, g.feather};
    addToMarkDrawing(ctx, values, sizeof(values));
    addToMarkDrawing(ctx, g.innerColor, sizeof(g.innerColor));
    addToMarkDrawing(ctx, g.outerColor, sizeof(g.outerColor));
    addToMarkDrawing(ctx, g.stopColors, sizeof(g.stopColors));
    addToMarkDrawing(ctx, g.stopOffsets, sizeof(g.stopOffsets));
    // Count and repeat are turned into floats to share one array with the length, which leaves no
    // padding between them.
    const float tail[3] = {float(g.stopCount), float(g.repeat), g.length};
    addToMarkDrawing(ctx, tail, sizeof(tail));
}
void markPaint(Context* ctx, const ImagePattern& p) {
    addToMarkDrawing(ctx, p.matrix, sizeof(p.matrix));
    const uint32_t image = p.image;
    addToMarkDrawing(ctx, &image, sizeof(image));
}

// Adds a command replay is about to perform to the drawing of the mark it
// is in, as what it draws: a paint by its record rather than its list-local
// handle, a text by its glyphs, a layer by its description alone (its
// payload's offsets move with the list).
void markReplayed(const ReplayWalk& walk, uint32_t offset) {
    Context* ctx = walk.ctx;
    // Runs before the command itself, and costs nothing more than this test when no mark is open.
    if (ctx->marks.open.empty()) return;
    const uint8_t* header = walk.list->commandBuffer + offset;
    const uint32_t type = getAt<uint32_t>(header, 0);
    const auto t = static_cast<CommandType>(type);
    uint32_t size = getAt<uint32_t>(header, 4);
    const uint8_t* payload = header + kCommandHeaderSize;
    addToMarkDrawing(ctx, &type, sizeof(type));
    // Cuts the payload to the LayerDesc at its front, which leaves out the end offset and the
    // paint counts behind it.
    if (t == CommandType::BeginLayer) size = std::min<uint32_t>(size, sizeof(LayerDesc));
    const int shifting = shiftingWordAt(t, size);
    if (shifting < 0 || uint32_t(shifting) + 4 > size) {
        addToMarkDrawing(ctx, payload, size);
    } else {
        // Adds the bytes on both sides of the shifting word and leaves its four bytes out. For an
        // 8-byte gradient fill that is bytes 0 to 3 and then nothing; what the word refers to is
        // added below.
        addToMarkDrawing(ctx, payload, size_t(shifting));
        addToMarkDrawing(ctx, payload + shifting + 4, size - uint32_t(shifting) - 4);
        const uint32_t word = getAt<uint32_t>(payload, uint32_t(shifting));
        if (t == CommandType::PosText) {
            const uint32_t count = getAt<uint32_t>(payload, 24);
            // The glyph range is tested in 64 bits, so a large count cannot wrap round and pass.
            // Glyphs that reach past the used part of the buffer are not read.
            if (walk.list->glyphBuffer != nullptr &&
                word + uint64_t(count) * sizeof(PositionedGlyph) <= walk.list->glyphBufferPos) {
                const auto* glyphs = reinterpret_cast<const PositionedGlyph*>(walk.list->glyphBuffer + word);
                for (uint32_t i = 0; i < count; ++i) {
                    const float g[2] = {glyphs[i].x, float(glyphs[i].glyph)};
                    addToMarkDrawing(ctx, g, sizeof(g));
                    if (glyphs[i].y != 0) addToMarkDrawing(ctx, &glyphs[i].y, sizeof(glyphs[i].y));
                }
            }
        } else if (t == CommandType::FillPathImagePattern || t == CommandType::StrokePathImagePattern ||
                   t == CommandType::StrokePathDashedImagePattern) {
            const ImagePatternHandle h = mapPattern(walk, word);
            // A handle past the current count names no live record and adds nothing to the
            // drawing.
            if (h.idx < ctx->numImagePatterns) markPaint(ctx, ctx->imagePatterns[h.idx]);
        } else {
            const GradientHandle h = mapGradient(walk, word);
            if (h.idx < ctx->numGradients) markPaint(ctx, ctx->gradients[h.idx]);
        }
    }
    if (samplesImages(t)) noteMarkSamplesImages(ctx);
}

void walkList(Context* ctx, CommandList* list, CommandListCache* cache) {
    // A list that is cached must not be culled: the cache expects an item for each fill, and a
    // cull decided by today's scissor would be kept for later submissions with another one.
    const bool cull = cache == nullptr && (list->flags & CommandListFlags::CullEmptyScissor) != 0 &&
                      (list->flags & CommandListFlags::Cacheable) == 0;
    ReplayWalk walk = beginReplayWalk(ctx, list, cull);
    // A null cache is pushed as well, so that a nested list without a cache has its own entry and
    // the single pop at the end stays balanced.
    ctx->cacheStack[ctx->cacheStackDepth++] = cache;
    uint32_t offset = 0;
    while (offset < list->commandBufferPos) {
        const uint32_t type = typeAt(list, offset);
        // Path commands, types 0 to 13, get no entry. The offset is added before the tests below,
        // so a command that is stepped over there is still listed.
        if (cache != nullptr && type >= 14) cacheAddCommandOffset(ctx->allocator, cache, offset);
        // Commands stepped over here reach neither replayCommand nor the drawing of the open mark.
        // With culling, that applies to fills and strokes alone; path, state, paint and layer
        // commands still run.
        if ((walk.cull && walk.skip && isFillOrStroke(type)) || type == 74 || type == 75 || type > 80) {
            offset = nextOffset(list, offset);
            continue;
        }
        if (type != uint32_t(CommandType::BeginMark) && type != uint32_t(CommandType::EndMark))
            markReplayed(walk, offset);
        offset = replayCommand(walk, offset);
    }
    --ctx->cacheStackDepth;
}

} // namespace

// The depth limit also ends a list that submits itself, directly or through another, since each
// nested submission counts until it returns. Both exits after the increment must take it back.
void ctxSubmitCommandList(Context* ctx, CommandListHandle handle) {
    if (ctx->submitDepth >= ctx->config.maxCommandListDepth || !isCommandListValid(ctx, handle)) return;
    ++ctx->submitDepth;
    CommandList* list = &ctx->commandLists[handle];
    CommandListCache* rebuilding = nullptr;
    if ((list->flags & CommandListFlags::Cacheable) != 0) {
        // True means the cache has drawn the list and no command needs replaying. Otherwise the
        // walk below fills list->cache while it draws; if that is null, the list is walked like
        // one without a cache.
        if (clCacheSubmit(ctx, list)) {
            --ctx->submitDepth;
            return;
        }
        rebuilding = list->cache;
    }
    if (list->commandBufferPos != 0) walkList(ctx, list, rebuilding);
    // Comes after the walk, when the cache tables have their final size. An empty list skips the
    // walk but still has its cache made resident.
    if (rebuilding != nullptr) {
        ctx->liveStats.cacheTableBytes += cacheTableBytes(rebuilding);
        clCacheMakeResident(ctx, list);
    }
    --ctx->submitDepth;
}

void submitCommandList(Context* ctx, CommandListHandle handle) {
    ctxSubmitCommandList(ctx, handle);
}

} // namespace vg
