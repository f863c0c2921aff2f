/*
 * Records drawing calls as typed commands in one growing byte buffer per list, to be replayed
 * later. The recording functions go through clAllocCommand, which writes a header and returns the
 * payload for the caller to fill at fixed offsets; replay has to read those same offsets. Glyphs
 * go to a second buffer. Gradients and patterns are not created here: the list only counts them
 * and hands out the count as a local handle. Either buffer may move when it grows, so commands
 * keep offsets, never pointers, into them.
 */
#include "vg/command_list.h"

#include "vg/command_list_cache.h"
#include "vg/tess_job.h"
#include "vg/vg_context.h"

#include <algorithm>

namespace vg {

namespace {

// Smallest steps in bytes by which the two buffers grow, so that a short list does not reallocate
// for each command.
constexpr uint32_t kMinCommandGrowth = 256;
constexpr uint32_t kMinGlyphGrowth = 128;

// Payload sizes are kept at multiples of 16: 20 becomes 32, 16 stays 16 and 0 stays 0.
uint32_t roundUp16(uint32_t size) {
    return (size + 15u) & ~15u;
}

// A pending background copy reads the buffer; it must not move under it.
void waitForCopy(const CommandList* list) {
    if (list->cache != nullptr && list->cache->job != nullptr) tessJobWaitWhileCopying(list->cache->job);
}

// The handle is not checked: recording needs a live one. getCommandList is the checked way.
CommandList* listOf(Context* ctx, CommandListHandle h) {
    return &ctx->commandLists[h];
}

// The returned payload pointer is good only until the next command goes into the same list,
// because growing can move the buffer. The payload is not cleared, so callers have to write each
// of the size bytes.
uint8_t* record(Context* ctx, CommandListHandle h, CommandType type, uint32_t size) {
    return clAllocCommand(ctx, listOf(ctx, h), type, size);
}

void recordFloats(Context* ctx, CommandListHandle h, CommandType type, std::initializer_list<float> values) {
    uint8_t* p = record(ctx, h, type, uint32_t(values.size() * 4));
    std::memcpy(p, values.begin(), values.size() * 4);
}

void recordEmpty(Context* ctx, CommandListHandle h, CommandType type) {
    record(ctx, h, type, 0);
}

void recordWord(Context* ctx, CommandListHandle h, CommandType type, uint32_t value) {
    putAt(record(ctx, h, type, 4), 0, value);
}

// Fills and strokes with a colour or a paint handle share their layouts.
void recordFill(Context* ctx, CommandListHandle h, CommandType type, uint32_t flags, uint32_t first,
                uint32_t second) {
    // Colour and gradient fills take 8 bytes: the flags, then the colour or handle word. A pattern
    // fill has both, colour at 4 and pattern at 8, hence 12; second is ignored for the other
    // types.
    uint8_t* p = record(ctx, h, type, type == CommandType::FillPathImagePattern ? 12 : 8);
    putAt(p, 0, flags);
    putAt(p, 4, first);
    if (type == CommandType::FillPathImagePattern) putAt(p, 8, second);
}

void recordStroke(Context* ctx, CommandListHandle h, CommandType type, float width, uint32_t flags,
                  uint32_t first, const uint32_t* second, const DashParameters* dash) {
    // Width, flags and first take 12 bytes and a pattern word 4 more, so the dash parameters start
    // at 12 or at 16. Nothing in the payload tells which; it follows from the command type.
    const uint32_t dashAt = second != nullptr ? 16 : 12;
    uint8_t* p = record(ctx, h, type, dash != nullptr ? dashAt + uint32_t(sizeof(DashParameters)) : dashAt);
    putAt(p, 0, width);
    putAt(p, 4, flags);
    putAt(p, 8, first);
    if (second != nullptr) putAt(p, 12, *second);
    if (dash != nullptr) std::memcpy(p + dashAt, dash, sizeof(DashParameters));
}

// The handle is the count before this gradient: the first is 0, the next 1. It fits only if replay
// creates gradients in recorded order, so a command that makes replay create one has to raise
// numGradients once.
GradientHandle nextGradient(CommandList* list) {
    return GradientHandle{list->numGradients++, 1};
}

// Atlas image commands: colour first, then the floats, then the u16 fields.
void recordAtlas(Context* ctx, CommandListHandle h, CommandType type, uint32_t size, uint32_t color,
                 const float* values, uint32_t numValues, const uint16_t* shorts, uint32_t numShorts) {
    // size has to be 4 + 4 * numValues + 2 * numShorts. A stretch has 4 floats and 2 shorts: 4 +
    // 16 + 4 = 24. With a smaller size the copies would run past the payload.
    uint8_t* p = record(ctx, h, type, size);
    putAt(p, 0, color);
    std::memcpy(p + 4, values, numValues * 4);
    std::memcpy(p + 4 + numValues * 4, shorts, numShorts * 2);
}

// Texture image commands: colour, the image, then the floats and shorts.
void recordTex(Context* ctx, CommandListHandle h, CommandType type, uint32_t size, uint32_t color, ImageHandle image,
               const float* values, uint32_t numValues, const uint16_t* shorts, uint32_t numShorts) {
    // The two-byte image puts the floats at offset 6, off their natural alignment, so they are
    // copied as bytes and must be read back the same way. A stretch takes 6 + 16 + 2 = 24 bytes.
    uint8_t* p = record(ctx, h, type, size);
    putAt(p, 0, color);
    putAt(p, 4, image);
    std::memcpy(p + 6, values, numValues * 4);
    std::memcpy(p + 6 + numValues * 4, shorts, numShorts * 2);
}

void setContainsClip(CommandList* list) {
    // openLayerOffset leads to the payload of the innermost open layer, so only that one is
    // marked.
    if (list->openLayerOffset != kNoLayerOffset)
        putAt<uint32_t>(list->commandBuffer + list->openLayerOffset, LayerPayload::ContainsClip, 1);
}

} // namespace

// Reserves one command and returns its payload. The header stores the rounded size, so a reader
// steps to the next command by header plus that size, and a payload with a variable part has to
// carry its own count. A payload of 20 bytes is stored as 32, with 12 zero bytes at its end.
uint8_t* clAllocCommand(Context* ctx, CommandList* list, CommandType type, uint32_t payloadSize) {
    const uint32_t rounded = roundUp16(payloadSize);
    const uint32_t total = rounded + kCommandHeaderSize;
    if (list->commandBufferPos + total > list->commandBufferCapacity) {
        waitForCopy(list);
        // Growing by at least the present capacity doubles the buffer: 256 becomes 512, then 1024.
        // A command larger than the capacity adds its own total instead, so one step is enough for
        // any command.
        uint32_t growth = std::max(total, list->commandBufferCapacity);
        if (growth <= kMinCommandGrowth) growth = kMinCommandGrowth;
        list->commandBufferCapacity += growth;
        list->commandBuffer =
            static_cast<uint8_t*>(memRealloc(ctx->allocator, list->commandBuffer, list->commandBufferCapacity, 16));
        ctx->liveStats.cmdListBytes += growth;
    }
    uint8_t* header = list->commandBuffer + list->commandBufferPos;
    putAt(header, 0, static_cast<uint32_t>(type));
    putAt(header, 4, rounded);
    // Padding stays zero: replay reads whole payloads to tell drawings apart.
    std::memset(header + kCommandHeaderSize + payloadSize, 0, rounded - payloadSize);
    list->commandBufferPos += total;
    ctx->liveStats.cmdListUsedBytes += total;
    return header + kCommandHeaderSize;
}

// Returns kInvalidHandle when no handle is free. The slot is set back to defaults, so nothing of a
// former list remains in it.
CommandListHandle createCommandList(Context* ctx, uint32_t flags) {
    const uint16_t h = ctx->commandListHandles.alloc();
    if (h == kInvalidHandle) return kInvalidHandle;
    CommandList& list = ctx->commandLists[h];
    list = CommandList{};
    list.openLayerOffset = kNoLayerOffset;
    list.flags = flags;
    return h;
}

bool isCommandListValid(Context* ctx, CommandListHandle handle) {
    return handle != kInvalidHandle && ctx->commandListHandles.isLive(handle);
}

CommandList* getCommandList(Context* ctx, CommandListHandle handle) {
    return isCommandListValid(ctx, handle) ? &ctx->commandLists[handle] : nullptr;
}

// Works on the slot, live or not: only the range is checked at first, and the handle is given back
// at the end only if it is live. Since the slot is cleared, a second call subtracts zero from the
// statistics.
void destroyCommandList(Context* ctx, CommandListHandle handle) {
    if (handle >= ctx->commandListHandles.capacity) return;
    CommandList& list = ctx->commandLists[handle];
    if (list.cache != nullptr) {
        // The cache goes before the buffers, since its job can be reading commandBuffer.
        clCacheReset(ctx, list.cache);
        memFree(ctx->allocator, list.cache, alignof(CommandListCache));
    }
    ctx->liveStats.cmdListBytes -= list.commandBufferCapacity;
    ctx->liveStats.cmdListUsedBytes -= list.commandBufferPos;
    // The alignments repeat those given to memRealloc, 16 for commands and 1 for glyphs.
    memFree(ctx->allocator, list.commandBuffer, 16);
    memFree(ctx->allocator, list.glyphBuffer, 1);
    list = CommandList{};
    if (isCommandListValid(ctx, handle)) ctx->commandListHandles.free(handle);
}

// Empties the list but keeps both buffers, so recording again needs no allocation until it
// outgrows them; only the used bytes leave the statistics. Local handles start again from 0, so
// gradient and pattern handles from before the reset must not be used any more.
void resetCommandList(Context* ctx, CommandListHandle handle) {
    CommandList& list = ctx->commandLists[handle];
    if (list.cache != nullptr) clCacheReset(ctx, list.cache);
    ctx->liveStats.cmdListUsedBytes -= list.commandBufferPos;
    list.commandBufferPos = list.glyphBufferPos = 0;
    list.numGradients = list.numImagePatterns = 0;
    list.openLayerOffset = kNoLayerOffset;
    list.hasClip = false;
}

// Cuts both buffers to the bytes in use. Afterwards capacity equals position and the next command
// has to reallocate, so it pays only for a list that is complete.
void compactCommandList(Context* ctx, CommandListHandle handle) {
    CommandList& list = ctx->commandLists[handle];
    if (list.commandBufferCapacity != list.commandBufferPos) {
        waitForCopy(&list);
        ctx->liveStats.cmdListBytes -= list.commandBufferCapacity - list.commandBufferPos;
        list.commandBufferCapacity = list.commandBufferPos;
        // An empty list frees its buffer and nulls the pointer instead of reallocating to zero
        // bytes. With capacity 0, the next command starts again from the minimum growth.
        if (list.commandBufferPos == 0) {
            memFree(ctx->allocator, list.commandBuffer, 16);
            list.commandBuffer = nullptr;
        } else {
            list.commandBuffer =
                static_cast<uint8_t*>(memRealloc(ctx->allocator, list.commandBuffer, list.commandBufferPos, 16));
        }
    }
    // Glyph bytes do not enter the statistics, here or in clPosText.
    if (list.glyphBufferCapacity != list.glyphBufferPos) {
        list.glyphBufferCapacity = list.glyphBufferPos;
        if (list.glyphBufferPos == 0) {
            memFree(ctx->allocator, list.glyphBuffer, 1);
            list.glyphBuffer = nullptr;
        } else {
            list.glyphBuffer =
                static_cast<uint8_t*>(memRealloc(ctx->allocator, list.glyphBuffer, list.glyphBufferPos, 1));
        }
    }
}

void clBeginPath(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::BeginPath);
}
void clMoveTo(Context* ctx, CommandListHandle h, float x, float y) {
    recordFloats(ctx, h, CommandType::MoveTo, {x, y});
}
void clLineTo(Context* ctx, CommandListHandle h, float x, float y) {
    recordFloats(ctx, h, CommandType::LineTo, {x, y});
}
void clCubicTo(Context* ctx, CommandListHandle h, float c1x, float c1y, float c2x, float c2y, float x, float y) {
    recordFloats(ctx, h, CommandType::CubicTo, {c1x, c1y, c2x, c2y, x, y});
}
void clQuadraticTo(Context* ctx, CommandListHandle h, float cx, float cy, float x, float y) {
    recordFloats(ctx, h, CommandType::QuadraticTo, {cx, cy, x, y});
}
void clArcTo(Context* ctx, CommandListHandle h, float x1, float y1, float x2, float y2, float radius) {
    recordFloats(ctx, h, CommandType::ArcTo, {x1, y1, x2, y2, radius});
}
void clArc(Context* ctx, CommandListHandle h, float cx, float cy, float r, float a0, float a1, Winding dir) {
    uint8_t* p = record(ctx, h, CommandType::Arc, 24);
    const float values[5] = {cx, cy, r, a0, a1};
    std::memcpy(p, values, sizeof(values));
    putAt(p, 20, static_cast<uint32_t>(dir));
}
void clRect(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt) {
    recordFloats(ctx, h, CommandType::Rect, {x, y, w, hgt});
}
void clRoundedRect(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, float r) {
    recordFloats(ctx, h, CommandType::RoundedRect, {x, y, w, hgt, r});
}
void clRoundedRectVarying(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, float topLeft,
                          float topRight, float bottomRight, float bottomLeft) {
    recordFloats(ctx, h, CommandType::RoundedRectVarying, {x, y, w, hgt, topLeft, topRight, bottomRight, bottomLeft});
}
void clCircle(Context* ctx, CommandListHandle h, float cx, float cy, float r) {
    recordFloats(ctx, h, CommandType::Circle, {cx, cy, r});
}
void clEllipse(Context* ctx, CommandListHandle h, float cx, float cy, float rx, float ry) {
    recordFloats(ctx, h, CommandType::Ellipse, {cx, cy, rx, ry});
}
// The count is stored because the rounded size cannot give it back: 4 points take 36 bytes and 5
// take 44, and both are stored as 48. With no points, coords is not read and may be null.
void clPolyline(Context* ctx, CommandListHandle h, const float* coords, uint32_t numPoints) {
    uint8_t* p = record(ctx, h, CommandType::Polyline, 4 + 8 * numPoints);
    putAt(p, 0, numPoints);
    if (numPoints != 0) std::memcpy(p + 4, coords, size_t(numPoints) * 8);
}
void clClosePath(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::ClosePath);
}

// Four arrays one after the other, each behind its own count, then the image. The fixed 18 bytes
// are the four counts and the two-byte image. With 4 vertices, uvs, 1 colour and 6 indices the
// payload is 18 + 32 + 32 + 4 + 12 = 98 bytes, and the image sits at 96.
void clIndexedTriList(Context* ctx, CommandListHandle h, const float* positions, const float* uvs,
                      uint32_t numVertices, const uint32_t* colors, uint32_t numColors, const uint16_t* indices,
                      uint32_t numIndices, ImageHandle image) {
    // Null uvs are recorded as a count of 0, so the arrays behind them are still found by walking
    // the counts.
    const uint32_t numUvs = uvs != nullptr ? numVertices : 0;
    const uint32_t size = 18 + 8 * numVertices + 8 * numUvs + 4 * numColors + 2 * numIndices;
    uint8_t* p = record(ctx, h, CommandType::IndexedTriList, size);
    uint32_t at = 0;
    auto append = [&](uint32_t count, const void* data, uint32_t elementBytes) {
        putAt(p, at, count);
        at += 4;
        if (count != 0) std::memcpy(p + at, data, size_t(count) * elementBytes);
        at += count * elementBytes;
    };
    append(numVertices, positions, 8);
    append(numUvs, uvs, 8);
    append(numColors, colors, 4);
    append(numIndices, indices, 2);
    putAt(p, at, image);
}

// In the atlas commands flip is cut to 16 bits and comes last. The rect stands just before it,
// except in the axis form, where the vertical flag lies between them.
void clAtlasImage(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, uint32_t color,
                  uint32_t flip) {
    const float values[2] = {x, y};
    const uint16_t shorts[2] = {rect, uint16_t(flip)};
    recordAtlas(ctx, h, CommandType::AtlasImage, 16, color, values, 2, shorts, 2);
}
void clAtlasImageStretch(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, float w,
                         float hgt, uint32_t color, uint32_t flip) {
    const float values[4] = {x, y, w, hgt};
    const uint16_t shorts[2] = {rect, uint16_t(flip)};
    recordAtlas(ctx, h, CommandType::AtlasImageStretch, 24, color, values, 4, shorts, 2);
}
// The eight floats of part are copied as they come, so caller and replay have to agree on their
// order.
void clAtlasImageStretchPart(Context* ctx, CommandListHandle h, AtlasRectHandle rect, const float part[8],
                             uint32_t color, uint32_t flip) {
    const uint16_t shorts[2] = {rect, uint16_t(flip)};
    recordAtlas(ctx, h, CommandType::AtlasImageStretchPart, 40, color, part, 8, shorts, 2);
}
void clAtlasImageBox(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, float w, float hgt,
                     const uint16_t insets[4], uint32_t color, uint32_t flip) {
    const float values[4] = {x, y, w, hgt};
    const uint16_t shorts[6] = {insets[0], insets[1], insets[2], insets[3], rect, uint16_t(flip)};
    recordAtlas(ctx, h, CommandType::AtlasImageBox, 32, color, values, 4, shorts, 6);
}
void clAtlasImageBoxBorder(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, float w,
                           float hgt, const uint16_t insets[4], uint32_t color, uint32_t flip) {
    const float values[4] = {x, y, w, hgt};
    const uint16_t shorts[6] = {insets[0], insets[1], insets[2], insets[3], rect, uint16_t(flip)};
    recordAtlas(ctx, h, CommandType::AtlasImageBoxBorder, 32, color, values, 4, shorts, 6);
}
void clAtlasImageBoxAxis(Context* ctx, CommandListHandle h, AtlasRectHandle rect, float x, float y, float w,
                         float hgt, uint16_t first, uint16_t second, uint32_t color, bool vertical, uint32_t flip) {
    const float values[4] = {x, y, w, hgt};
    const uint16_t shorts[5] = {first, second, rect, uint16_t(vertical ? 1 : 0), uint16_t(flip)};
    recordAtlas(ctx, h, CommandType::AtlasImageBoxAxis, 30, color, values, 4, shorts, 5);
}

// Texture images store their ImageHandle next to the colour, so unlike the atlas commands they
// have no rect among the shorts.
void clTexImage(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, uint32_t color,
                uint32_t flip) {
    const float values[2] = {x, y};
    const uint16_t shorts[1] = {uint16_t(flip)};
    recordTex(ctx, h, CommandType::TexImage, 16, color, image, values, 2, shorts, 1);
}
void clTexImageStretch(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w, float hgt,
                       uint32_t color, uint32_t flip) {
    const float values[4] = {x, y, w, hgt};
    const uint16_t shorts[1] = {uint16_t(flip)};
    recordTex(ctx, h, CommandType::TexImageStretch, 24, color, image, values, 4, shorts, 1);
}
void clTexImageStretchPart(Context* ctx, CommandListHandle h, ImageHandle image, const float part[8],
                           uint32_t color, uint32_t flip) {
    const uint16_t shorts[1] = {uint16_t(flip)};
    recordTex(ctx, h, CommandType::TexImageStretchPart, 40, color, image, part, 8, shorts, 1);
}
void clTexImageBox(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w, float hgt,
                   const uint16_t insets[4], uint32_t color, uint32_t flip) {
    const float values[4] = {x, y, w, hgt};
    const uint16_t shorts[5] = {insets[0], insets[1], insets[2], insets[3], uint16_t(flip)};
    recordTex(ctx, h, CommandType::TexImageBox, 32, color, image, values, 4, shorts, 5);
}
void clTexImageBoxBorder(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w,
                         float hgt, const uint16_t insets[4], uint32_t color, uint32_t flip) {
    const float values[4] = {x, y, w, hgt};
    const uint16_t shorts[5] = {insets[0], insets[1], insets[2], insets[3], uint16_t(flip)};
    recordTex(ctx, h, CommandType::TexImageBoxBorder, 32, color, image, values, 4, shorts, 5);
}
void clTexImageBoxAxis(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w, float hgt,
                       uint16_t first, uint16_t second, uint32_t color, bool vertical, uint32_t flip) {
    const float values[4] = {x, y, w, hgt};
    const uint16_t shorts[4] = {first, second, uint16_t(vertical ? 1 : 0), uint16_t(flip)};
    recordTex(ctx, h, CommandType::TexImageBoxAxis, 30, color, image, values, 4, shorts, 4);
}
// Takes eight insets, 16 bytes, and stores border as a field of its own instead of using a second
// command type: 6 + 16 + 20 = 42 bytes, rounded to 48.
void clTexImageBoxEx(Context* ctx, CommandListHandle h, ImageHandle image, float x, float y, float w, float hgt,
                     const uint16_t insets[8], uint32_t color, bool border, uint32_t flip) {
    const float values[4] = {x, y, w, hgt};
    uint16_t shorts[10];
    std::memcpy(shorts, insets, 16);
    shorts[8] = border ? 1 : 0;
    shorts[9] = uint16_t(flip);
    recordTex(ctx, h, CommandType::TexImageBoxEx, 42, color, image, values, 4, shorts, 10);
}

// Each pointer has an 8-byte slot. What it points to is not copied, so it has to stay alive as
// long as the list can be replayed.
void clAddCallback(Context* ctx, CommandListHandle h, CommandCallback callback, void* first, void* second) {
    uint8_t* p = record(ctx, h, CommandType::Callback, 24);
    putAt(p, 0, callback);
    putAt(p, 8, first);
    putAt(p, 16, second);
}

void clFillQuad(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, uint32_t color) {
    uint8_t* p = record(ctx, h, CommandType::FillQuad, 20);
    const float values[4] = {x, y, w, hgt};
    std::memcpy(p, values, sizeof(values));
    putAt(p, 16, color);
}
void clStrokeQuad(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, uint32_t color,
                  float width) {
    uint8_t* p = record(ctx, h, CommandType::StrokeQuad, 24);
    const float values[4] = {x, y, w, hgt};
    std::memcpy(p, values, sizeof(values));
    putAt(p, 16, color);
    putAt(p, 20, width);
}

void clFillPath(Context* ctx, CommandListHandle h, uint32_t color, uint32_t fillFlags) {
    recordFill(ctx, h, CommandType::FillPath, fillFlags, color, 0);
}
// The offsets, two floats per instance, are copied into the command behind the count, so the
// caller's array is free again on return. 3 instances take 12 + 24 = 36 bytes.
void clFillPathInstanced(Context* ctx, CommandListHandle h, uint32_t color, uint32_t fillFlags,
                         const float* offsets, uint32_t count) {
    uint8_t* p = record(ctx, h, CommandType::FillPathInstanced, 12 + 8 * count);
    putAt(p, 0, fillFlags);
    putAt(p, 4, color);
    putAt(p, 8, count);
    if (count != 0) std::memcpy(p + 12, offsets, size_t(count) * 8);
}
void clFillPath(Context* ctx, CommandListHandle h, GradientHandle gradient, uint32_t fillFlags) {
    recordFill(ctx, h, CommandType::FillPathGradient, fillFlags, handleWord(gradient), 0);
}
void clFillPath(Context* ctx, CommandListHandle h, ImagePatternHandle pattern, uint32_t color, uint32_t fillFlags) {
    recordFill(ctx, h, CommandType::FillPathImagePattern, fillFlags, color, handleWord(pattern));
}
void clStrokePath(Context* ctx, CommandListHandle h, uint32_t color, float width, uint32_t strokeFlags) {
    recordStroke(ctx, h, CommandType::StrokePath, width, strokeFlags, color, nullptr, nullptr);
}
void clStrokePath(Context* ctx, CommandListHandle h, GradientHandle gradient, float width, uint32_t strokeFlags) {
    recordStroke(ctx, h, CommandType::StrokePathGradient, width, strokeFlags, handleWord(gradient), nullptr,
                 nullptr);
}
void clStrokePath(Context* ctx, CommandListHandle h, ImagePatternHandle pattern, uint32_t color, float width,
                  uint32_t strokeFlags) {
    // recordStroke takes the pattern word by pointer, where null means there is none, and copies
    // it before this local goes out of scope.
    const uint32_t word = handleWord(pattern);
    recordStroke(ctx, h, CommandType::StrokePathImagePattern, width, strokeFlags, color, &word, nullptr);
}
void clStrokePathDashed(Context* ctx, CommandListHandle h, uint32_t color, float width, uint32_t strokeFlags,
                        const DashParameters& dash) {
    recordStroke(ctx, h, CommandType::StrokePathDashed, width, strokeFlags, color, nullptr, &dash);
}
void clStrokePathDashed(Context* ctx, CommandListHandle h, GradientHandle gradient, float width,
                        uint32_t strokeFlags, const DashParameters& dash) {
    recordStroke(ctx, h, CommandType::StrokePathDashedGradient, width, strokeFlags, handleWord(gradient), nullptr,
                 &dash);
}
void clStrokePathDashed(Context* ctx, CommandListHandle h, ImagePatternHandle pattern, uint32_t color, float width,
                        uint32_t strokeFlags, const DashParameters& dash) {
    const uint32_t word = handleWord(pattern);
    recordStroke(ctx, h, CommandType::StrokePathDashedImagePattern, width, strokeFlags, color, &word, &dash);
}

// Notes the clip in two places: hasClip for lists that submit this one, ContainsClip for the layer
// open right now. hasClip stays set after clEndClip and clResetClip, until resetCommandList clears
// it.
void clBeginClip(Context* ctx, CommandListHandle h, ClipRule rule) {
    CommandList* list = listOf(ctx, h);
    list->hasClip = true;
    setContainsClip(list);
    recordWord(ctx, h, CommandType::BeginClip, static_cast<uint32_t>(rule));
}
void clEndClip(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::EndClip);
}
void clResetClip(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::ResetClip);
}
void clPushClipRoundedRect(Context* ctx, CommandListHandle h, float cx, float cy, float halfWidth,
                           float halfHeight, float rTopLeft, float rTopRight, float rBottomRight, float rBottomLeft) {
    recordFloats(ctx, h, CommandType::PushClipRoundedRect,
                 {cx, cy, halfWidth, halfHeight, rTopLeft, rTopRight, rBottomRight, rBottomLeft});
}
void clPopClipRoundedRect(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::PopClipRoundedRect);
}

GradientHandle clCreateLinearGradient(Context* ctx, CommandListHandle h, float sx, float sy, float ex, float ey,
                                      uint32_t innerColor, uint32_t outerColor) {
    uint8_t* p = record(ctx, h, CommandType::CreateLinearGradient, 24);
    const float values[4] = {sx, sy, ex, ey};
    std::memcpy(p, values, sizeof(values));
    putAt(p, 16, innerColor);
    putAt(p, 20, outerColor);
    return nextGradient(listOf(ctx, h));
}
GradientHandle clCreateMultiStopLinearGradient(Context* ctx, CommandListHandle h, float sx, float sy, float ex,
                                               float ey, const uint32_t* colors, const float* stops,
                                               uint32_t count, bool repeat) {
    // Stops past kMaxGradientStops are dropped, and the stored count is the reduced one, so it
    // matches the pairs that follow.
    const uint32_t m = std::min(count, kMaxGradientStops);
    uint8_t* p = record(ctx, h, CommandType::CreateMultiStopLinearGradient, 24 + 8 * m);
    const float values[4] = {sx, sy, ex, ey};
    std::memcpy(p, values, sizeof(values));
    putAt(p, 16, m);
    putAt<uint32_t>(p, 20, repeat ? 1 : 0);
    for (uint32_t i = 0; i < m; ++i) {
        // Colour and stop alternate, 8 bytes a pair: pair 1 has its colour at 32 and its stop at
        // 36.
        putAt(p, 24 + 8 * i, colors[i]);
        putAt(p, 28 + 8 * i, stops[i]);
    }
    return nextGradient(listOf(ctx, h));
}
GradientHandle clCreateBoxGradient(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, float r,
                                   float feather, uint32_t innerColor, uint32_t outerColor) {
    uint8_t* p = record(ctx, h, CommandType::CreateBoxGradient, 32);
    const float values[6] = {x, y, w, hgt, r, feather};
    std::memcpy(p, values, sizeof(values));
    putAt(p, 24, innerColor);
    putAt(p, 28, outerColor);
    return nextGradient(listOf(ctx, h));
}
GradientHandle clCreateRadialGradient(Context* ctx, CommandListHandle h, float cx, float cy, float innerRadius,
                                      float outerRadius, uint32_t innerColor, uint32_t outerColor) {
    uint8_t* p = record(ctx, h, CommandType::CreateRadialGradient, 24);
    const float values[4] = {cx, cy, innerRadius, outerRadius};
    std::memcpy(p, values, sizeof(values));
    putAt(p, 16, innerColor);
    putAt(p, 20, outerColor);
    return nextGradient(listOf(ctx, h));
}
// The image follows the five floats at 20, which makes 22 bytes. Patterns have a counter of their
// own: the first pattern is 0 even after several gradients.
ImagePatternHandle clCreateImagePattern(Context* ctx, CommandListHandle h, float cx, float cy, float w, float hgt,
                                        float angle, ImageHandle image) {
    uint8_t* p = record(ctx, h, CommandType::CreateImagePattern, 22);
    const float values[5] = {cx, cy, w, hgt, angle};
    std::memcpy(p, values, sizeof(values));
    putAt(p, 20, image);
    CommandList* list = listOf(ctx, h);
    return ImagePatternHandle{list->numImagePatterns++, 1};
}

// The state calls from here on leave the context's current state alone and only record the change
// for replay. Pushes and pops are not matched up here.
void clPushState(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::PushState);
}
void clPopState(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::PopState);
}
void clResetScissor(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::ResetScissor);
}
void clSetScissor(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt) {
    recordFloats(ctx, h, CommandType::SetScissor, {x, y, w, hgt});
}
void clIntersectScissor(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt) {
    recordFloats(ctx, h, CommandType::IntersectScissor, {x, y, w, hgt});
}
void clSetMiterLimit(Context* ctx, CommandListHandle h, float limit) {
    recordFloats(ctx, h, CommandType::SetMiterLimit, {limit});
}
void clTransformIdentity(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::TransformIdentity);
}
void clTransformScale(Context* ctx, CommandListHandle h, float x, float y) {
    recordFloats(ctx, h, CommandType::TransformScale, {x, y});
}
void clTransformTranslate(Context* ctx, CommandListHandle h, float x, float y) {
    recordFloats(ctx, h, CommandType::TransformTranslate, {x, y});
}
void clTransformRotate(Context* ctx, CommandListHandle h, float angle) {
    recordFloats(ctx, h, CommandType::TransformRotate, {angle});
}
void clTransformSkew(Context* ctx, CommandListHandle h, float x, float y) {
    recordFloats(ctx, h, CommandType::TransformSkew, {x, y});
}
void clTransformMult(Context* ctx, CommandListHandle h, const float mtx[6], TransformOrder order) {
    uint8_t* p = record(ctx, h, CommandType::TransformMult, 28);
    std::memcpy(p, mtx, 24);
    putAt(p, 24, static_cast<uint32_t>(order));
}
void clSetViewBox(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt) {
    recordFloats(ctx, h, CommandType::SetViewBox, {x, y, w, hgt});
}
void clGlobalAlphaSet(Context* ctx, CommandListHandle h, float alpha) {
    recordFloats(ctx, h, CommandType::GlobalAlphaSet, {alpha});
}
void clGlobalAlphaMultiply(Context* ctx, CommandListHandle h, float factor) {
    recordFloats(ctx, h, CommandType::GlobalAlphaMultiply, {factor});
}
void clGlobalImageFlags(Context* ctx, CommandListHandle h, uint32_t flags) {
    recordWord(ctx, h, CommandType::GlobalImageFlags, flags);
}
void clGlobalCompositeOperation(Context* ctx, CommandListHandle h, CompositeOperation op) {
    recordWord(ctx, h, CommandType::GlobalCompositeOperation, static_cast<uint32_t>(op));
}
void clGlobalCompositeBlendFunc(Context* ctx, CommandListHandle h, BlendFactor src, BlendFactor dst) {
    uint8_t* p = record(ctx, h, CommandType::GlobalCompositeBlendFunc, 8);
    putAt(p, 0, static_cast<uint32_t>(src));
    putAt(p, 4, static_cast<uint32_t>(dst));
}
void clGlobalCompositeBlendFuncSeparate(Context* ctx, CommandListHandle h, BlendFactor srcRGB, BlendFactor dstRGB,
                                        BlendFactor srcAlpha, BlendFactor dstAlpha, uint32_t flags) {
    uint8_t* p = record(ctx, h, CommandType::GlobalCompositeBlendFuncSeparate, 20);
    const uint32_t values[5] = {static_cast<uint32_t>(srcRGB), static_cast<uint32_t>(dstRGB),
                                static_cast<uint32_t>(srcAlpha), static_cast<uint32_t>(dstAlpha), flags};
    std::memcpy(p, values, sizeof(values));
}

// Glyphs are copied to the list's glyph buffer, and the command keeps their byte offset and count;
// a pointer would go stale once that buffer grows and moves. The font is stored as a pointer and
// has to outlive the list's replays. An empty run records nothing.
void clPosText(Context* ctx, CommandListHandle h, zr::Font* font, const PositionedGlyph* glyphs,
               uint32_t count, float x, float y, uint32_t color) {
    if (count == 0) return;
    CommandList* list = listOf(ctx, h);
    const uint32_t bytes = count * uint32_t(sizeof(PositionedGlyph));
    if (list->glyphBufferPos + bytes > list->glyphBufferCapacity) {
        // Same rule as for commands with a smaller minimum: from 0, a run of 40 bytes makes the
        // capacity 128, and the next growth makes it at least 256.
        uint32_t growth = std::max(bytes, list->glyphBufferCapacity);
        if (growth <= kMinGlyphGrowth) growth = kMinGlyphGrowth;
        list->glyphBufferCapacity += growth;
        list->glyphBuffer =
            static_cast<uint8_t*>(memRealloc(ctx->allocator, list->glyphBuffer, list->glyphBufferCapacity, 1));
    }
    std::memcpy(list->glyphBuffer + list->glyphBufferPos, glyphs, bytes);
    const uint32_t offset = list->glyphBufferPos;
    list->glyphBufferPos += bytes;
    uint8_t* p = record(ctx, h, CommandType::PosText, 28);
    putAt(p, 0, font);
    putAt(p, 8, x);
    putAt(p, 12, y);
    putAt(p, 16, color);
    putAt(p, 20, offset);
    putAt(p, 24, count);
}

// samples holds count pairs of floats, 8 bytes each, so the fields behind them have no fixed place
// and are found from the count. With 2 pairs, first is at 20, the flag at 36, and the payload
// takes 40 bytes.
void clWaveform(Context* ctx, CommandListHandle h, const float* samples, uint32_t count, float first, float second,
                uint32_t firstColor, uint32_t secondColor, bool antiAliased) {
    uint8_t* p = record(ctx, h, CommandType::Waveform, 24 + 8 * count);
    putAt(p, 0, count);
    if (count != 0) std::memcpy(p + 4, samples, size_t(count) * 8);
    const uint32_t at = 4 + 8 * count;
    putAt(p, at, first);
    putAt(p, at + 4, second);
    putAt(p, at + 8, firstColor);
    putAt(p, at + 12, secondColor);
    putAt<uint32_t>(p, at + 16, antiAliased ? 1 : 0);
}
// One handle word replaces the two colours, so the part behind the samples is 4 bytes shorter and
// the flag moves from at + 16 to at + 12.
void clWaveform(Context* ctx, CommandListHandle h, const float* samples, uint32_t count, float first, float second,
                GradientHandle gradient, bool antiAliased) {
    uint8_t* p = record(ctx, h, CommandType::WaveformGradient, 20 + 8 * count);
    putAt(p, 0, count);
    if (count != 0) std::memcpy(p + 4, samples, size_t(count) * 8);
    const uint32_t at = 4 + 8 * count;
    putAt(p, at, first);
    putAt(p, at + 4, second);
    putAt(p, at + 8, handleWord(gradient));
    putAt<uint32_t>(p, at + 12, antiAliased ? 1 : 0);
}

// Box, colour and inset flag fill 32 bytes and the outer shape 20 more. No handle is returned
// although a gradient number is used up: with one gradient recorded before the shadow, numbered 0,
// the next one after it gets 2.
void clBoxShadow(Context* ctx, CommandListHandle h, float x, float y, float w, float hgt, float radius, float blur,
                 uint32_t color, bool inset, float outerWidth, float outerHeight, float outerRadius,
                 float outerOffsetX, float outerOffsetY) {
    uint8_t* p = record(ctx, h, CommandType::BoxShadow, 52);
    const float box[6] = {x, y, w, hgt, radius, blur};
    std::memcpy(p, box, sizeof(box));
    putAt(p, 24, color);
    putAt<uint32_t>(p, 28, inset ? 1 : 0);
    const float outer[5] = {outerWidth, outerHeight, outerRadius, outerOffsetX, outerOffsetY};
    std::memcpy(p + 32, outer, sizeof(outer));
    // Replay creates a gradient for the shadow: local handles after it shift.
    ++listOf(ctx, h)->numGradients;
}

// Only the two-byte handle is recorded, not the child's commands. The child's hasClip is read now,
// so a clip added to it later does not mark the open layer. An invalid child marks nothing but is
// still recorded.
void clSubmitCommandList(Context* ctx, CommandListHandle h, CommandListHandle child) {
    CommandList* list = listOf(ctx, h);
    if (list->openLayerOffset != kNoLayerOffset && isCommandListValid(ctx, child) &&
        ctx->commandLists[child].hasClip)
        setContainsClip(list);
    putAt(record(ctx, h, CommandType::SubmitCommandList, 2), 0, child);
}

// Opens a layer with a fixed payload: the description first, then bookkeeping that clEndLayer
// completes. EnclosingOffset links to the layer that was open before, so nested layers form a
// stack inside the buffer with openLayerOffset as its top.
void clBeginLayer(Context* ctx, CommandListHandle h, const LayerDesc& desc) {
    CommandList* list = listOf(ctx, h);
    list->flags &= ~CommandListFlags::Cacheable;
    uint8_t* p = clAllocCommand(ctx, list, CommandType::BeginLayer, LayerPayload::Size);
    std::memcpy(p, &desc, sizeof(LayerDesc));
    // A real end lies behind at least one command, so 0 can only mean a layer that is not closed
    // yet.
    putAt<uint32_t>(p, LayerPayload::EndOffset, 0);
    putAt(p, LayerPayload::EnclosingOffset, list->openLayerOffset);
    putAt<uint32_t>(p, LayerPayload::ContainsClip, 0);
    // For now these two hold the counters at the start; clEndLayer replaces them with the numbers
    // created inside.
    putAt(p, LayerPayload::GradientCount, list->numGradients);
    putAt(p, LayerPayload::PatternCount, list->numImagePatterns);
    // Measured from the buffer's start to the payload, not to the header. Set last, because
    // EnclosingOffset above needs the old value.
    list->openLayerOffset = uint32_t(p - list->commandBuffer);
}

void clBeginMark(Context* ctx, CommandListHandle h, uint64_t id, uint32_t stamp, uint8_t flags) {
    uint8_t* p = record(ctx, h, CommandType::BeginMark, 16);
    putAt(p, 0, id);
    putAt(p, 8, stamp);
    // Widened so that putAt fills all four bytes. With a single byte the other three would keep
    // whatever the buffer held, as clAllocCommand zeroes only the padding behind the payload.
    putAt(p, 12, uint32_t(flags));
}
void clEndMark(Context* ctx, CommandListHandle h) {
    recordEmpty(ctx, h, CommandType::EndMark);
}

void clEndLayer(Context* ctx, CommandListHandle h) {
    CommandList* list = listOf(ctx, h);
    // Without an open layer nothing is recorded, so an extra call cannot leave an EndLayer without
    // its beginning.
    if (list->openLayerOffset == kNoLayerOffset) return;
    clAllocCommand(ctx, list, CommandType::EndLayer, 0);
    // Looked up only after EndLayer is recorded, since that can move the buffer.
    uint8_t* layer = list->commandBuffer + list->openLayerOffset;
    // commandBufferPos already lies behind the EndLayer command, so EndOffset is where the
    // commands after the layer begin.
    putAt(layer, LayerPayload::EndOffset, list->commandBufferPos);
    // The counter at the start becomes the number inside: 3 at the start and 5 now give 2. The
    // subtraction is done in int, and the cast back to uint16_t keeps putAt from writing four
    // bytes.
    putAt(layer, LayerPayload::GradientCount,
          uint16_t(list->numGradients - getAt<uint16_t>(layer, LayerPayload::GradientCount)));
    putAt(layer, LayerPayload::PatternCount,
          uint16_t(list->numImagePatterns - getAt<uint16_t>(layer, LayerPayload::PatternCount)));
    // Makes the enclosing layer the open one again, or none when the stored value is
    // kNoLayerOffset.
    list->openLayerOffset = getAt<uint32_t>(layer, LayerPayload::EnclosingOffset);
}

} // namespace vg
