#pragma once

#include <cstdint>

// Mesh generator for lines and fills: flattened polylines, convex and concave
// polygons and waveform columns, already in device units, become triangle
// lists with 16-bit indices. Operations append into the stroker's reusable
// arrays and pass each finished mesh to a FlushCallback; nothing is kept once
// the operation returns. Edges are smoothed with geometry: a fringe band whose
// outer vertices repeat the colour with zero alpha.
//
// Threads: one thread at a time per stroker (every tessellator has its own);
// callbacks run synchronously on it.

namespace vgu {
class AllocatorI;
}

struct TESStesselator;

namespace vg {

struct Vec2 {
    float x;
    float y;
};

// One finished mesh. All arrays point into the stroker (or the caller's own
// points) and are valid only during the callback.
struct Mesh {
    const Vec2* positions;
    const uint32_t* colors;   // one colour per vertex, or null for a uniform colour
    const float* distances;   // distance along the line per vertex (dashed strokes), or null
    const uint16_t* indices;  // triangle list
    uint32_t numVertices;
    uint32_t numIndices;      // a multiple of 3, may be 0
};

struct FlushCallback {
    void* user;
    void (*callback)(void* user, Mesh* mesh);
};

enum class LineCap : uint32_t { Butt = 0, Round = 1, Square = 2 };
enum class LineJoin : uint32_t { Miter = 0, Round = 1, Bevel = 2 };
enum class FillRule : uint32_t { NonZero = 0, EvenOdd = 1 };

// The dash pattern travels with the draw command; the stroker only writes the
// distances the pattern is later evaluated at. A point at distance t is drawn
// when fract((t + offset) / length) < ratio.
struct DashParameters {
    float length = 20.0f;
    float ratio = 0.5f;
    float offset = 0.0f;
};

// Bump arena that serves every allocation of one concave fill.
struct StrokerScratch {
    uint8_t* base;
    uint32_t capacity; // bytes
    uint32_t used;     // bytes handed out since the last reset
};

struct Stroker {
    vgu::AllocatorI* allocator; // not owned
    Vec2* positions;
    uint32_t* colors;    // grown with positions by every operation, written by the anti-aliased ones
    uint16_t* indices;
    float* distances;    // created by the first dashed stroke
    uint32_t numVertices;
    uint32_t numIndices;
    uint32_t vertexCapacity;
    uint32_t distanceCapacity;
    uint32_t indexCapacity;
    uint32_t vertexCap;  // largest vertex count of one delivered mesh, at most 0xFFFF
    TESStesselator* tess; // tessellator of the last concave fill
    uint32_t concaveFills;
    StrokerScratch scratch;
    float fringeWidth;
    float scale;
    float tessTolerance;
    // Convex fills may lay their interior as a strip (see stroker_convex.cpp);
    // false keeps the fan, whose pixels a paint interpolated across the
    // triangles (gradients, patterns) has always been rounded on.
    bool stripInterior;
};

// Object and statistics.
Stroker* createStroker(vgu::AllocatorI* allocator, uint32_t maxVertices);
void destroyStroker(Stroker* stroker);
void strokerReset(Stroker* stroker, float scale, float tessTolerance, float fringeWidth);
uint32_t strokerConcaveFills(const Stroker* stroker);
uint32_t strokerScratchBytes(const Stroker* stroker);
void strokerReleaseScratch(Stroker* stroker);

// Strokes of one polyline given as numPoints x, y pairs in device units.
// Plain stroke (positions and indices only; distances when dashed).
void strokerPolylineStroke(Stroker* stroker, const float* vertices, uint32_t numPoints, bool closed, float width,
                           LineCap cap, LineJoin join, float miterLimit, bool dashed, FlushCallback callback);
// Stroke wider than the fringe width, with anti-aliased fringes.
void strokerPolylineStrokeAA(Stroker* stroker, const float* points, uint32_t numPoints, bool closed, uint32_t color,
                             float width, LineCap cap, LineJoin join, float miterLimit, bool dashed,
                             FlushCallback callback);
// Stroke not wider than the fringe width: a ridge one fringe to each side.
void strokerPolylineStrokeAAThin(Stroker* stroker, const float* points, uint32_t numPoints, bool closed,
                                 uint32_t color, LineCap cap, LineJoin join, float miterLimit, bool dashed,
                                 FlushCallback callback);

// Fills of one convex polygon of numPoints x, y pairs.
void strokerConvexFill(Stroker* stroker, const float* points, uint32_t numPoints, FlushCallback callback);
void strokerConvexFillAA(Stroker* stroker, const float* points, uint32_t numPoints, uint32_t color,
                         FlushCallback callback);

// Concave fill: Begin, any number of AddContour, then one End or EndAA. The
// End operations return false, delivering nothing of the failed pass, when
// tessellation fails (no contour, a bad coordinate or the scratch budget
// exhausted).
bool strokerConcaveFillBegin(Stroker* stroker);
void strokerConcaveFillAddContour(Stroker* stroker, const float* points, uint32_t numPoints);
bool strokerConcaveFillEnd(Stroker* stroker, FillRule rule, FlushCallback callback);
bool strokerConcaveFillEndAA(Stroker* stroker, uint32_t color, FillRule rule, FlushCallback callback);

// Bump allocator callbacks the concave fill's tessellator runs on; arena is
// the stroker's StrokerScratch. Freeing does nothing: the next concave fill
// resets the arena.
void* libtess2Alloc(void* arena, unsigned size);
void libtess2Free(void* arena, void* pointer);

// Waveform band: sample i is two floats (a, b) at x = x0 + i * dx; the b edge
// takes color0 and the a edge color1.
void strokerWaveform(Stroker* stroker, const float* samples, uint32_t numSamples, float x0, float dx, uint32_t color0,
                     uint32_t color1, FlushCallback callback);
void strokerWaveformAA(Stroker* stroker, const float* samples, uint32_t numSamples, float x0, float dx,
                       uint32_t color0, uint32_t color1, FlushCallback callback);

} // namespace vg
