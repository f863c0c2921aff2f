#pragma once

#include "vg/stroker.h"
#include "vg/vg_allocator.h"
#include "vg/vg_path.h"

#include <cstdint>

// The bridge from a path to meshes: owns one path and one stroker,
// transforms the path into device space once, picks the fill or stroke
// routine and streams every mesh to the caller's sink. One thread at a time.

namespace vg {

struct MeshSink {
    void* user = nullptr;
    // colors holds numColors words: numVertices of them, or one for the mesh.
    // distances is set for dashed strokes only.
    void (*callback)(void* user, const float* positions, uint32_t numVertices, const uint32_t* colors,
                     uint32_t numColors, const uint16_t* indices, uint32_t numIndices,
                     const float* distances) = nullptr;
};

struct TessState {
    float transform[6] = {1, 0, 0, 1, 0, 0};
    float scale = 1.0f;
    float miterLimit = 10.0f;
};

struct SinkContext {
    MeshSink sink;
    bool perVertexColors;
    uint32_t color;
};

struct Tessellator {
    vgu::AllocatorI* allocator = nullptr;
    Path* path = nullptr;
    Stroker* stroker = nullptr;
    float* xformVertices = nullptr;
    uint32_t xformCapacity = 0;
    float fringeWidth = 1.0f;
    bool xformValid = false;
};

Tessellator* createTessellator(vgu::AllocatorI* allocator, uint32_t vertexCap);
void destroyTessellator(Tessellator* tess);
void tessBeginPath(Tessellator* tess, float scale, float tolerance, float fringe);
inline Path* tessPath(Tessellator* tess) {
    return tess->path;
}
inline Stroker* tessStroker(Tessellator* tess) {
    return tess->stroker;
}
uint32_t tessConcaveFills(const Tessellator* tess);
uint32_t tessScratchBytes(const Tessellator* tess);
void tessReleaseScratch(Tessellator* tess);

// flatPaint: the paint is one colour, the same at every vertex.
void tessFillPath(Tessellator* tess, const TessState& state, uint32_t fillFlags, bool antiAliased, uint32_t color,
                  bool flatPaint, const MeshSink& sink);
// The colour a stroke of this width is drawn with: thinner than the fringe,
// its alpha carries the coverage.
uint32_t tessStrokeColor(const Tessellator* tess, const TessState& state, float width, uint32_t strokeFlags,
                         uint32_t color);
void tessStrokePath(Tessellator* tess, const TessState& state, float width, uint32_t strokeFlags, bool antiAliased,
                    uint32_t color, const DashParameters* dash, const MeshSink& sink);

void flushToSink(void* sinkContext, Mesh* mesh);

} // namespace vg
