#pragma once

#include <cstdint>

// Polygon tessellator for concave fills, with the tess* interface the
// stroker uses, served by the GLU tessellator. What this layer adds:
// - every byte it keeps (input contours, output arrays, chunk records) and an
//   estimate of the GLU mesh per input vertex come from the caller's
//   allocation callbacks, so a bump arena bounds a whole tessellation, and
//   running out of it fails the tessellation as a whole;
// - 16-bit element entries, and polygon output cut into chunks of at most
//   the vertex cap, each numbered from its own first vertex.
// Only polygons of triangles (GLU's edge-flag mode) and boundary contours
// are produced; input is 2D and the normal is +z unless one is given.

using TESSreal = float;
using TESSindex = uint16_t;

constexpr TESSindex TESS_UNDEF = 0xFFFF;

enum TessWindingRule {
    TESS_WINDING_ODD = 0,
    TESS_WINDING_NONZERO = 1,
    TESS_WINDING_POSITIVE = 2,
    TESS_WINDING_NEGATIVE = 3,
    TESS_WINDING_ABS_GEQ_TWO = 4,
};

enum TessElementType {
    TESS_POLYGONS = 0,
    TESS_CONNECTED_POLYGONS = 1, // not supported: tessTesselate fails
    TESS_BOUNDARY_CONTOURS = 2,
};

struct TESSalloc {
    void* (*memalloc)(void* userData, unsigned size);
    void* (*memrealloc)(void* userData, void* ptr, unsigned size); // unused
    void (*memfree)(void* userData, void* ptr);
    void* userData;
    int meshEdgeBucketSize;
    int meshVertexBucketSize;
    int meshFaceBucketSize;
    int dictNodeBucketSize;
    int regionBucketSize;
    int extraVertices;
};

// One chunk of polygon output; element entries are relative to vertexStart.
struct TESSchunk {
    int vertexStart;
    int vertexCount;
    int elementStart;
    int elementCount;
};

struct TESStesselator;

TESStesselator* tessNewTess(TESSalloc* alloc);
void tessDeleteTess(TESStesselator* tess);

// Adds a contour of count points, size (2 or 3) coordinates each, stride
// bytes apart. Non-finite coordinates make the next tessellation fail.
void tessAddContour(TESStesselator* tess, int size, const void* pointer, int stride, int count);

// Returns 1 on success, 0 on failure (nothing added, a coordinate out of
// range, memory exhausted, an unsupported element type, or boundary output
// that cannot be addressed with 16-bit entries). Consumes the contours.
int tessTesselate(TESStesselator* tess, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal);

// Largest vertex count of one polygon chunk; 0 or 0xFFFE and above mean
// 0xFFFE.
void tessSetVertexCap(TESStesselator* tess, int cap);

int tessGetVertexCount(TESStesselator* tess);
const TESSreal* tessGetVertices(TESStesselator* tess);
const TESSindex* tessGetVertexIndices(TESStesselator* tess);
int tessGetElementCount(TESStesselator* tess);
const TESSindex* tessGetElements(TESStesselator* tess);
int tessGetChunkCount(TESStesselator* tess);
const TESSchunk* tessGetChunks(TESStesselator* tess);
