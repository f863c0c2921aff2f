#pragma once

#include "vg/vg_allocator.h"
#include "vg/vg_types.h"

#include <cstdint>

// Path commands flattened into polylines as they are added. All sub-paths
// share one vertex array; coordinates stay untransformed, while curves are
// flattened for the scale and tolerance given at the last reset.

namespace vg {

struct SubPath {
    uint32_t first = 0;
    uint32_t count = 0;
    bool closed = false;
};

struct Path {
    vgu::AllocatorI* allocator = nullptr;
    float* vertices = nullptr; // x, y pairs
    uint32_t numVertices = 0;
    uint32_t vertexCapacity = 0;
    SubPath* subPaths = nullptr;
    uint32_t numSubPaths = 0;
    uint32_t subPathCapacity = 0;
    bool hasCurrentSubPath = false; // the current one is always the last
    float scale = 1.0f;
    float tessTolerance = 0.25f;
    float distTolSq = 0.0f;
};

Path* createPath(vgu::AllocatorI* allocator);
void destroyPath(Path* path);
void pathReset(Path* path, float scale, float tessTolerance);

void pathMoveTo(Path* path, float x, float y);
void pathLineTo(Path* path, float x, float y);
void pathCubicTo(Path* path, float c1x, float c1y, float c2x, float c2y, float x, float y);
void pathQuadraticTo(Path* path, float cx, float cy, float x, float y);
void pathArcTo(Path* path, float x1, float y1, float x2, float y2, float radius);
void pathArc(Path* path, float cx, float cy, float r, float a0, float a1, Winding winding);
void pathRect(Path* path, float x, float y, float w, float h);
void pathRoundedRect(Path* path, float x, float y, float w, float h, float r);
void pathRoundedRectVarying(Path* path, float x, float y, float w, float h, float topLeft, float topRight,
                            float bottomRight, float bottomLeft);
void pathCircle(Path* path, float cx, float cy, float r);
void pathEllipse(Path* path, float cx, float cy, float rx, float ry);
void pathPolyline(Path* path, const float* coords, uint32_t numPoints);
void pathClose(Path* path);

inline const float* pathGetVertices(const Path* path) {
    return path->vertices;
}
inline uint32_t pathGetNumVertices(const Path* path) {
    return path->numVertices;
}
inline const SubPath* pathGetSubPaths(const Path* path) {
    return path->subPaths;
}
inline uint32_t pathGetNumSubPaths(const Path* path) {
    return path->numSubPaths;
}

} // namespace vg
