/*
 * Packs geometry into shared vertex and index buffers and describes it with commands.
 * allocDrawCommand reserves the room first, then either extends the last command or starts a new
 * one; the caller writes vertices behind those the command already holds, and appendIndices
 * finally adds the indices and raises the counts. Between those steps the command's counts lag
 * behind the reservation, so the steps must run in that order and with the same sizes. Clip
 * commands live in their own array but draw on the same buffers.
 */
#include "vg/vg_context.h"
#include "vg/vg_context_detail.h"
#include "vg/vg_util.h"

#include <algorithm>
#include <cstring>

// Draw and clip commands: reserving vertex and index room, merging
// consecutive geometry, and the four builders.

namespace vg {

namespace {

// Makes room for v vertices in the current vertex buffer; returns the first.
uint32_t reserveVertices(Context* ctx, uint32_t v) {
    VertexBuffer* vb = &ctx->vertexBuffers[ctx->numVertexBuffers - 1];
    // A request is not split: if it does not fit, it moves whole to a new buffer and the tail of
    // the old one stays unused. v must therefore not exceed maxVBVertices itself.
    if (vb->numVertices + v > ctx->config.maxVBVertices) vb = allocVertexBuffer(ctx);
    const uint32_t first = vb->numVertices;
    vb->numVertices += v;
    return first;
}

uint32_t reserveIndices(Context* ctx, uint32_t n) {
    IndexBuffer& ib = ctx->indexBuffers[ctx->currentIndexBuffer];
    const uint32_t need = ib.count + n;
    if (ib.capacity < need) {
        // Grows by half, or straight to the need if that is more: capacity 100 with 95 used grows
        // to 150 for 10 more indices, but to 195 for 100 more. An empty buffer starts at 32 or
        // more.
        const uint32_t grown = ib.capacity == 0 ? 32 : ib.capacity * 3 / 2;
        const uint32_t capacity = std::max(need, grown);
        // The back end looks buffers up by their array from any thread.
        std::lock_guard<std::mutex> lock(*ctx->poolMutex);
        ib.indices = arrayRealloc<uint16_t>(ctx->allocator, ib.indices, capacity);
        ctx->liveStats.indexBufferBytes += (capacity - ib.capacity) * 2;
        ib.capacity = capacity;
    }
    const uint32_t first = ib.count;
    ib.count = need;
    ib.peak = std::max(ib.peak, ib.count);
    return first;
}

DrawCommand* appendCommand(Context* ctx, DrawCommand*& array, uint32_t& count, uint32_t& capacity) {
    // Growing may move the array, so a DrawCommand pointer obtained earlier must not be used after
    // a new command is appended.
    if (count == capacity) {
        const uint32_t grown = std::max<uint32_t>(32, capacity * 2);
        array = arrayRealloc<DrawCommand>(ctx->allocator, array, grown, 8);
        capacity = grown;
    }
    DrawCommand* cmd = &array[count++];
    *cmd = DrawCommand{};
    return cmd;
}

// A command can only grow into the room reserved right behind it: geometry
// of another command in between would be overwritten.
bool continues(const Context* ctx, const DrawCommand* cmd, uint32_t firstVertex, uint32_t firstIndex) {
    // Meant to run after the reservation. A command at vertex 10 with 4 vertices continues only at
    // vertex 14; a clip shape reserved in between, or a switch to a new vertex buffer, makes the
    // test fail.
    return cmd->vertexBufferIndex == ctx->numVertexBuffers - 1 && cmd->firstVertex + cmd->numVertices == firstVertex &&
           cmd->firstIndex + cmd->numIndices == firstIndex;
}

void fillCommonState(Context* ctx, DrawCommand* cmd, uint32_t firstVertex, uint32_t firstIndex) {
    const State& state = ctx->state();
    cmd->vertexBufferIndex = ctx->numVertexBuffers - 1;
    cmd->firstVertex = firstVertex;
    cmd->firstIndex = firstIndex;
    // Scissor and image flags are copied when the command starts, so later state changes do not
    // reach geometry merged into it.
    for (int i = 0; i < 4; ++i)
        cmd->scissor[i] = scissorComponent(state.scissor[i]);
    cmd->imageFlags = static_cast<uint16_t>(state.imageFlags);
}

} // namespace

void appendIndices(Context* ctx, DrawCommand* cmd, const uint16_t* indices, uint32_t v, uint32_t n) {
    // Incoming indices count from 0 for their own batch and are shifted by the vertices the
    // command already holds: with 4 present, 0, 1, 2 become 4, 5, 6. Both the shift and the cursor
    // use the old counts, so the counts are raised afterwards.
    vgutil::batchTransformDrawIndices(indices, n, commandIndexCursor(ctx, cmd),
                                      static_cast<uint16_t>(cmd->numVertices));
    cmd->numVertices += v;
    cmd->numIndices += n;
}

void writeVertexColors(Context* ctx, uint32_t* dst, const uint32_t* colors, uint32_t v, uint32_t c) {
    // Any c other than v spreads the first colour over all v vertices. The global alpha is then
    // applied to the copy in the buffer, leaving the caller's colours untouched.
    if (c == v) {
        std::memcpy(dst, colors, size_t(v) * 4);
    } else {
        vgutil::memset32(dst, v, colors);
    }
    const float alpha = ctx->state().globalAlpha;
    if (alpha < 1.0f) {
        for (uint32_t i = 0; i < v; ++i)
            dst[i] = withAlpha(dst[i], scaleAlpha(dst[i], alpha));
    }
}

namespace {

// Geometry whose paint the back end derives from positions and colours.
void createPaintedCommand(Context* ctx, DrawCommand::Type type, uint16_t handle, const float* positions,
                          uint32_t v, const uint32_t* colors, uint32_t c, const uint16_t* indices, uint32_t n) {
    DrawCommand* cmd = allocDrawCommand(ctx, v, n, type, handle);
    VertexBuffer* vb = commandVertexBuffer(ctx, cmd);
    const uint32_t at = cmd->firstVertex + cmd->numVertices;
    // Two floats per vertex make 8 bytes. No uvs are written for these commands.
    std::memcpy(vb->positions + size_t(at) * 2, positions, size_t(v) * 8);
    writeVertexColors(ctx, vb->colors + at, colors, v, c);
    appendIndices(ctx, cmd, indices, v, n);
}

// Tells the mark being flattened which picture a draw samples.
void noteSampledImage(Context* ctx, DrawCommand::Type type, uint16_t handle) {
    if (ctx->marks.open.empty()) return;
    // For textured types the handle is the image itself; for a pattern it is an index into the
    // pattern table, whose record names the image. Gradients note nothing.
    if (type == DrawCommand::Type::Textured || type == DrawCommand::Type::TexturedDashed)
        noteMarkSamples(ctx, handle);
    else if (type == DrawCommand::Type::ImagePattern)
        noteMarkSamples(ctx, handle < ctx->numImagePatterns ? ctx->imagePatterns[handle].image : kInvalidImage);
}

} // namespace

VertexBuffer* commandVertexBuffer(Context* ctx, const DrawCommand* cmd) {
    return &ctx->vertexBuffers[cmd->vertexBufferIndex];
}

uint16_t* commandIndexCursor(Context* ctx, const DrawCommand* cmd) {
    // The pointer holds only until reserveIndices next grows the array, so it is worked out afresh
    // for each append.
    return ctx->indexBuffers[ctx->currentIndexBuffer].indices + cmd->firstIndex + cmd->numIndices;
}

DrawCommand* allocDrawCommand(Context* ctx, uint32_t numVertices, uint32_t numIndices, DrawCommand::Type type,
                              uint16_t handle, bool whiteTexelOnly) {
    if (!whiteTexelOnly) noteSampledImage(ctx, type, handle);
    const uint32_t firstVertex = reserveVertices(ctx, numVertices);
    const uint32_t firstIndex = reserveIndices(ctx, numIndices);
    if (!ctx->forceNewDrawCommand && ctx->numDrawCommands > 0) {
        DrawCommand* last = &ctx->drawCommands[ctx->numDrawCommands - 1];
        // Only type, handle, rounded-rect clip and position are compared. A change of scissor,
        // clip range or composite operation is not noticed here, so it needs forceNewDrawCommand
        // set to take effect on the next draw.
        if (last->type == type && last->handle == handle && last->roundedRectClip == ctx->currentRoundedRectClip &&
            continues(ctx, last, firstVertex, firstIndex)) {
            // One draw that samples more than the white texel clears the flag for the whole merged
            // command.
            last->whiteTexelOnly = last->whiteTexelOnly && whiteTexelOnly;
            return last;
        }
    }
    DrawCommand* cmd = appendCommand(ctx, ctx->drawCommands, ctx->numDrawCommands, ctx->drawCommandCapacity);
    cmd->type = type;
    cmd->handle = handle;
    fillCommonState(ctx, cmd, firstVertex, firstIndex);
    cmd->roundedRectClip = ctx->currentRoundedRectClip;
    cmd->whiteTexelOnly = whiteTexelOnly;
    cmd->clipRule = ctx->clip.clipRule;
    cmd->firstClipCommand = ctx->clip.clipFirst;
    cmd->numClipCommands = ctx->clip.clipCount;
    cmd->compositeState = ctx->state().compositeOp;
    ctx->forceNewDrawCommand = false;
    return cmd;
}

void createDrawCommand_Clip(Context* ctx, const float* positions, uint32_t v, const uint16_t* indices, uint32_t n) {
    const uint32_t firstVertex = reserveVertices(ctx, v);
    const uint32_t firstIndex = reserveIndices(ctx, n);
    DrawCommand* cmd;
    // Clip shapes merge by position alone, since they carry neither colour nor texture.
    if (ctx->forceNewClipCommand || ctx->numClipCommands == 0 ||
        !continues(ctx, &ctx->clipCommands[ctx->numClipCommands - 1], firstVertex, firstIndex)) {
        cmd = appendCommand(ctx, ctx->clipCommands, ctx->numClipCommands, ctx->clipCommandCapacity);
        cmd->type = DrawCommand::Type::Clip;
        cmd->handle = kInvalidHandle;
        fillCommonState(ctx, cmd, firstVertex, firstIndex);
        ctx->forceNewClipCommand = false;
    } else {
        cmd = &ctx->clipCommands[ctx->numClipCommands - 1];
    }
    VertexBuffer* vb = commandVertexBuffer(ctx, cmd);
    std::memcpy(vb->positions + size_t(cmd->firstVertex + cmd->numVertices) * 2, positions, size_t(v) * 8);
    appendIndices(ctx, cmd, indices, v, n);
}

void createDrawCommand_VertexColor(Context* ctx, const float* positions, uint32_t v, const uint32_t* colors,
                                   uint32_t c, const uint16_t* indices, uint32_t n) {
    // Plain coloured shapes go out as textured draws on the atlas, so they can share a command
    // with other geometry that samples it.
    DrawCommand* cmd = allocDrawCommand(ctx, v, n, DrawCommand::Type::Textured, getAtlasImage(ctx), true);
    writeAtlasVertices(ctx, cmd, positions, v, colors, c);
    appendIndices(ctx, cmd, indices, v, n);
}

void writeAtlasVertices(Context* ctx, DrawCommand* cmd, const float* positions, uint32_t v, const uint32_t* colors,
                        uint32_t c) {
    VertexBuffer* vb = commandVertexBuffer(ctx, cmd);
    const uint32_t at = cmd->firstVertex + cmd->numVertices;
    std::memcpy(vb->positions + size_t(at) * 2, positions, size_t(v) * 8);
    vgutil::memset64(vb->uvs + size_t(at) * 2, v, ctx->atlasHalfTexel);
    writeVertexColors(ctx, vb->colors + at, colors, v, c);
}

void createDrawCommand_ColorGradient(Context* ctx, GradientHandle gradient, const float* positions, uint32_t v,
                                     const uint32_t* colors, uint32_t c, const uint16_t* indices, uint32_t n) {
    // An index outside the table drops the draw before any room is reserved.
    if (gradient.idx >= ctx->numGradients) return;
    createPaintedCommand(ctx, DrawCommand::Type::ColorGradient, gradient.idx, positions, v, colors, c, indices, n);
}

void createDrawCommand_ImagePattern(Context* ctx, ImagePatternHandle pattern, const float* positions, uint32_t v,
                                    const uint32_t* colors, uint32_t c, const uint16_t* indices, uint32_t n) {
    if (pattern.idx >= ctx->numImagePatterns) return;
    createPaintedCommand(ctx, DrawCommand::Type::ImagePattern, pattern.idx, positions, v, colors, c, indices, n);
}

} // namespace vg
