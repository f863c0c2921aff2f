#pragma once

#include "vg/stroker.h"
#include "vg/vg_types.h"

#include <cstdint>

// The viewport's geometry: vertex buffers built from pooled per-vertex
// arrays, 16-bit index buffers, and the draw and clip commands that name
// ranges of both. The release operations may be called by the back end from
// any thread; everything else runs on the drawing thread.

namespace vg {

struct VertexBuffer {
    float* positions = nullptr; // x, y per vertex
    float* uvs = nullptr;       // u, v per vertex
    uint32_t* colors = nullptr;
    float* floats = nullptr; // distance along a dashed line; taken on first need
    uint32_t numVertices = 0;
};

struct IndexBuffer {
    uint16_t* indices = nullptr;
    uint32_t count = 0; // 0 also means free
    uint32_t capacity = 0;
    uint32_t peak = 0;
};

// One pool of maxVBVertices-sized arrays. An entry is null, an array in use,
// or a free array marked by bit 0 of the stored address.
struct VertexPool {
    uintptr_t* entries = nullptr;
    uint32_t numEntries = 0;
    uint32_t inUse = 0;
    uint32_t keep = 0;
    uint32_t elementBytes = 0;
};

enum class PoolKind : uint32_t { Vec2 = 0, Uint32 = 1, Float = 2 };

struct DrawCommand {
    enum class Type : uint32_t {
        Textured = 0,
        ColorGradient = 1,
        ImagePattern = 2,
        Clip = 3,
        Callback = 4,
        TexturedDashed = 5,
        BoxShadow = 6,
        ResidentMesh = 7,
    };

    Type type = Type::Textured;
    ClipRule clipRule = ClipRule::In;
    uint32_t firstClipCommand = kNoClip;
    uint32_t numClipCommands = 0;
    uint32_t vertexBufferIndex = 0;
    uint32_t firstVertex = 0;
    uint32_t firstIndex = 0;
    uint32_t numVertices = 0;
    uint32_t numIndices = 0;
    uint16_t scissor[4] = {0, 0, 0, 0};
    uint16_t handle = kInvalidHandle;
    uint16_t imageFlags = 0;
    uint16_t roundedRectClip = 0;
    // Textured: every vertex samples the atlas's white texel, so the back
    // end may skip the texture and draw the vertex colour alone.
    bool whiteTexelOnly = false;
    CompositeOperationState compositeState;
    DashParameters dash;       // TexturedDashed
    float shadowParams[2] = {}; // BoxShadow: offset of the outer box
    uint32_t shadowZero = 0;
    // Callback: called by the back end when it reaches this command.
    void (*callback)(Context* ctx, void* first, void* second) = nullptr;
    void* callbackUser[2] = {nullptr, nullptr};
    // ResidentMesh: an index range of a back-end mesh drawn under a transform.
    void* residentMesh = nullptr;
    float transform[6] = {1, 0, 0, 1, 0, 0};
    float globalAlpha = 1.0f;
    uint32_t instanceOffset = 0;
    uint32_t instanceCount = 0;
};

// Paint of one fill or stroke: type 0 colour, 1 gradient, 2 image pattern.
struct CtxFillParams {
    uint32_t type = 0;
    const float* instances = nullptr; // dx, dy pairs
    uint32_t numInstances = 0;
    uint32_t paint = 0;
    uint32_t patternColor = 0;
};

struct CtxStrokeParams {
    uint32_t type = 0;
    uint32_t paint = 0;
    uint32_t patternColor = 0;
};

// Handles travel in the 32-bit paint word: index low, flags high.
inline uint32_t paintOf(GradientHandle h) {
    return h.idx | (uint32_t(h.flags) << 16);
}
inline uint32_t paintOf(ImagePatternHandle h) {
    return h.idx | (uint32_t(h.flags) << 16);
}

VertexBuffer* allocVertexBuffer(Context* ctx);
void* allocVertexBufferData(Context* ctx, PoolKind kind);
float* allocVertexBufferData_Vec2(Context* ctx);
void releaseVertexBufferData_Vec2(Context* ctx, float* data);
void releaseVertexBufferData_Uint32(Context* ctx, uint32_t* data);
void releaseVertexBufferData_Float(Context* ctx, float* data);
uint16_t allocIndexBuffer(Context* ctx);
void releaseIndexBuffer(Context* ctx, const uint16_t* indices);

// Reserves v vertices and n indices and returns the command that receives
// them, extended or new. The caller writes at firstVertex + numVertices and
// firstIndex + numIndices, then adds v and n to the counts. whiteTexelOnly
// says the new vertices sample only the atlas's white texel; a command
// keeps the mark while everything it holds does.
DrawCommand* allocDrawCommand(Context* ctx, uint32_t numVertices, uint32_t numIndices, DrawCommand::Type type,
                              uint16_t handle, bool whiteTexelOnly = false);
// Where the command's next vertex and index go.
VertexBuffer* commandVertexBuffer(Context* ctx, const DrawCommand* cmd);
uint16_t* commandIndexCursor(Context* ctx, const DrawCommand* cmd);

void createDrawCommand_Clip(Context* ctx, const float* positions, uint32_t numVertices, const uint16_t* indices,
                            uint32_t numIndices);
void createDrawCommand_VertexColor(Context* ctx, const float* positions, uint32_t numVertices,
                                   const uint32_t* colors, uint32_t numColors, const uint16_t* indices,
                                   uint32_t numIndices);
void createDrawCommand_ColorGradient(Context* ctx, GradientHandle gradient, const float* positions,
                                     uint32_t numVertices, const uint32_t* colors, uint32_t numColors,
                                     const uint16_t* indices, uint32_t numIndices);
void createDrawCommand_ImagePattern(Context* ctx, ImagePatternHandle pattern, const float* positions,
                                    uint32_t numVertices, const uint32_t* colors, uint32_t numColors,
                                    const uint16_t* indices, uint32_t numIndices);

void ctxFillPath(Context* ctx, const CtxFillParams& params, uint32_t fillFlags);
void ctxStrokePath(Context* ctx, const CtxStrokeParams& params, float width, uint32_t strokeFlags,
                   const DashParameters* dash, bool mayCache);

// Flush callbacks of the waveform drawing; user is a WaveformSink.
struct WaveformSink {
    Context* ctx;
    float transform[6];
    GradientHandle gradient;
};
void waveformFlushCallback(void* user, Mesh* mesh);
void waveformGradientFlushCallback(void* user, Mesh* mesh);

} // namespace vg
