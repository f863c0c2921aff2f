/*
 * Implements the tess* interface on top of the GLU tessellator. tessAddContour copies points into
 * a linked list in the caller's arena; tessTesselate feeds that list to GLU, whose callbacks
 * append vertex pointers to block lists, and then builds the vertex, index, element and chunk
 * arrays that the getters hand out. The callbacks return no status, so their errors are collected
 * in a flag and turn into a zero return at the end. A tessellation consumes the contours whether
 * it succeeds or not, and its results last until the next one.
 */
#include "vg/libtess_glu.h"

#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace {

// What GLU's own mesh costs per input vertex, charged to the caller's arena
// before tessellating: a vertex, two half edges, faces, sweep regions and
// dictionary nodes, rounded up. It keeps a budget meaningful although GLU
// allocates from the C heap.
constexpr unsigned kGluBytesPerVertex = 320;
constexpr int kBlockEntries = 3 * 512;
constexpr double kMaxCoordinate = 1e18;

// Triangle corners that share a vertex point at the same record, so a number written through one
// corner is seen through the others.
struct TessVertex {
    double coords[3];
    int inputIndex; // -1 for a vertex made at an intersection
    TESSindex number;
};

struct Contour {
    Contour* next;
    int count;
    TessVertex* vertices;
};

// Output of GLU's callbacks, appended in blocks from the arena.
template <typename T>
struct Block {
    Block* next;
    int count;
    T entries[kBlockEntries];
};

template <typename T>
struct List {
    Block<T>* first;
    Block<T>* last;
    int count;
};

using VertexList = List<TessVertex*>;

} // namespace

struct TESStesselator {
    TESSalloc alloc;
    GLUtesselator* glu;
    Contour* contours;
    Contour* lastContour;
    int inputVertices;
    int vertexCap;
    bool failed;        // a contour could not be kept; the next tessellation fails
    bool passFailed;    // set by GLU's callbacks during one tessellation
    bool boundary;
    TessVertex fallback; // handed to GLU when an intersection vertex cannot be allocated
    VertexList emitted;    // triangle corners, or boundary vertices
    List<int> loopLengths; // boundary output: vertices of each finished loop
    int loopStart;
    // Results of the last tessellation.
    TESSreal* vertices;
    TESSindex* vertexIndices;
    TESSindex* elements;
    TESSchunk* chunks;
    int vertexCount;
    int elementCount;
    int chunkCount;
};

namespace {

// The allocator takes an unsigned size, so a larger request is refused rather than cut short. Zero
// bytes become one, so that flattening an empty list is not mistaken for a failed allocation.
void* arenaAlloc(TESStesselator* t, size_t bytes) {
    if (bytes > 0xFFFFFFF0u) return nullptr;
    return t->alloc.memalloc(t->alloc.userData, unsigned(bytes ? bytes : 1));
}

template <typename T>
T* arenaArray(TESStesselator* t, size_t count) {
    if (count > 0xFFFFFFF0u / sizeof(T)) return nullptr;
    return static_cast<T*>(arenaAlloc(t, count * sizeof(T)));
}

template <typename T>
bool push(TESStesselator* t, List<T>& list, T v) {
    Block<T>* b = list.last;
    if (b == nullptr || b->count == kBlockEntries) {
        auto* fresh = arenaArray<Block<T>>(t, 1);
        if (fresh == nullptr) return false;
        fresh->next = nullptr;
        fresh->count = 0;
        if (b != nullptr) {
            b->next = fresh;
        } else {
            list.first = fresh;
        }
        list.last = fresh;
        b = fresh;
    }
    b->entries[b->count++] = v;
    ++list.count;
    return true;
}

// Copies a list into one array so that it can be walked by index.
template <typename T>
T* flatten(TESStesselator* t, const List<T>& list) {
    auto* out = arenaArray<T>(t, size_t(list.count));
    if (out == nullptr) return nullptr;
    int n = 0;
    for (const Block<T>* b = list.first; b != nullptr; b = b->next) {
        std::memcpy(out + n, b->entries, size_t(b->count) * sizeof(T));
        n += b->count;
    }
    return out;
}

// GLU callbacks. The polygon data pointer is the tessellator.
void GLAPIENTRY onBegin(GLenum, void* data) {
    auto* t = static_cast<TESStesselator*>(data);
    // Remembers where this loop begins, so that onEnd can tell its length: begun at 4 and ended at
    // 7, it has 3 vertices.
    t->loopStart = t->emitted.count;
}

void GLAPIENTRY onVertex(void* vertex, void* data) {
    auto* t = static_cast<TESStesselator*>(data);
    if (!push(t, t->emitted, static_cast<TessVertex*>(vertex))) t->passFailed = true;
}

void GLAPIENTRY onEnd(void* data) {
    auto* t = static_cast<TESStesselator*>(data);
    if (!t->boundary) return;
    if (!push(t, t->loopLengths, t->emitted.count - t->loopStart)) t->passFailed = true;
}

// Registering an edge-flag callback makes GLU emit separate triangles only.
void GLAPIENTRY onEdgeFlag(GLboolean, void*) {}

// GLU calls this where edges cross or points coincide and goes on with the vertex it gets back, so
// one is returned even when the arena is spent; passFailed then has the whole result thrown away.
void GLAPIENTRY onCombine(GLdouble coords[3], void* /*vertexData*/[4], GLfloat /*weights*/[4], void** out,
                          void* data) {
    auto* t = static_cast<TESStesselator*>(data);
    auto* v = arenaArray<TessVertex>(t, 1);
    if (v == nullptr) {
        t->passFailed = true;
        v = &t->fallback;
    }
    v->coords[0] = coords[0];
    v->coords[1] = coords[1];
    v->coords[2] = 0.0;
    v->inputIndex = -1;
    v->number = TESS_UNDEF;
    *out = v;
}

void GLAPIENTRY onError(GLenum, void* data) {
    static_cast<TESStesselator*>(data)->passFailed = true;
}

using GluCallback = void(GLAPIENTRY*)();

template <typename F>
GluCallback gluFn(F f) {
    return reinterpret_cast<GluCallback>(f);
}

void clearResults(TESStesselator* t) {
    t->vertices = nullptr;
    t->vertexIndices = nullptr;
    t->elements = nullptr;
    t->chunks = nullptr;
    t->vertexCount = 0;
    t->elementCount = 0;
    t->chunkCount = 0;
}

void writeVertex(TESStesselator* t, const TessVertex* v, int slot, int vertexSize) {
    TESSreal* out = t->vertices + size_t(slot) * size_t(vertexSize);
    out[0] = TESSreal(v->coords[0]);
    out[1] = TESSreal(v->coords[1]);
    if (vertexSize > 2) out[2] = 0.0f;
    // Names the input point, counted over all contours. Intersections, and inputs numbered 0xFFFF
    // or more, give TESS_UNDEF.
    t->vertexIndices[slot] = v->inputIndex >= 0 && v->inputIndex < 0xFFFF ? TESSindex(v->inputIndex) : TESS_UNDEF;
}

void resetNumbers(TessVertex** corners, int firstFace, int lastFace) {
    for (int f = firstFace; f <= lastFace; ++f) {
        for (int k = 0; k < 3; ++k) corners[f * 3 + k]->number = TESS_UNDEF;
    }
}

// One pass over the triangles that cuts them into chunks of at most
// chunkSize vertices; counts when write is false. Returns the total number of
// output vertices.
int chunkedPass(TESStesselator* t, TessVertex** corners, int faces, int polySize, int vertexSize, int chunkSize,
                bool write) {
    // With chunkSize 4, the triangles abc, acd and cde give chunk {0, 4, 0, 2}; e finds no room,
    // so cde opens chunk {4, 3, 2, 1}. Vertices c and d are written twice, and the return value is
    // 7 for 5 distinct vertices.
    int vertexStart = 0;
    int elementStart = 0;
    int d = 0;
    int i = 0;
    int chunkFirstFace = 0;
    int chunkCount = 0;
    for (int f = 0; f < faces; ++f) {
        // Count before this face. Corners numbered before the face turns out not to fit are left
        // out of it, and the next chunk writes over their slots.
        const int d0 = d;
        bool fits = true;
        for (int k = 0; k < 3; ++k) {
            TessVertex* v = corners[f * 3 + k];
            if (v->number != TESS_UNDEF) continue;
            if (d == chunkSize) {
                fits = false;
                break;
            }
            v->number = TESSindex(d);
            if (write) writeVertex(t, v, vertexStart + d, vertexSize);
            ++d;
        }
        if (!fits) {
            // Includes the refused face f, whose corners may be half numbered; a number left over
            // would make the next chunk refer to a vertex it does not hold.
            resetNumbers(corners, chunkFirstFace, f);
            if (write) t->chunks[chunkCount] = {vertexStart, d0, elementStart, i};
            ++chunkCount;
            vertexStart += d0;
            elementStart += i;
            d = 0;
            i = 0;
            chunkFirstFace = f;
            --f; // the face starts the next chunk
            continue;
        }
        if (write) {
            // Numbers are relative to the chunk's first vertex. With polySize above 3 the spare
            // entries are filled with TESS_UNDEF.
            TESSindex* e = t->elements + size_t(elementStart + i) * size_t(polySize);
            for (int k = 0; k < polySize; ++k) e[k] = k < 3 ? corners[f * 3 + k]->number : TESS_UNDEF;
        }
        ++i;
    }
    if (i > 0) {
        if (write) t->chunks[chunkCount] = {vertexStart, d, elementStart, i};
        ++chunkCount;
        vertexStart += d;
        resetNumbers(corners, chunkFirstFace, faces - 1);
    }
    t->chunkCount = chunkCount;
    return vertexStart;
}

bool buildPolygons(TESStesselator* t, int polySize, int vertexSize) {
    const int faces = t->emitted.count / 3;
    if (faces == 0) return true;
    TessVertex** corners = flatten(t, t->emitted);
    if (corners == nullptr) return false;
    for (int c = 0; c < faces * 3; ++c) corners[c]->number = TESS_UNDEF;

    // Marks vertices through their shared records: two triangles with a common edge have 6 corners
    // but 4 distinct vertices.
    int distinct = 0;
    for (int c = 0; c < faces * 3; ++c) {
        if (corners[c]->number != TESS_UNDEF) continue;
        corners[c]->number = 0; // visited
        ++distinct;
    }
    // The visit marks must go, since chunkedPass takes a vertex with a number as already placed.
    for (int c = 0; c < faces * 3; ++c) corners[c]->number = TESS_UNDEF;

    const int cap = t->vertexCap;
    // A chunk holds at least polySize vertices, which is 3 or more, so a lone triangle fits an
    // empty chunk; otherwise chunkedPass would retry the same face for ever. A cap of 0 gives
    // 0xFFFE, a cap of 2 with polySize 3 gives 3.
    const int chunkSize = std::max(polySize, cap >= 1 && cap <= 0xFFFD ? cap : 0xFFFE);
    t->elements = arenaArray<TESSindex>(t, size_t(faces) * size_t(polySize));
    if (t->elements == nullptr) return false;
    // If the distinct vertices fit one chunk, none is repeated and the count is known; otherwise a
    // dry run finds how many vertices and chunks to allocate.
    int total = distinct;
    if (distinct > chunkSize) {
        total = chunkedPass(t, corners, faces, polySize, vertexSize, chunkSize, false);
    }
    t->vertices = arenaArray<TESSreal>(t, size_t(total) * size_t(vertexSize));
    t->vertexIndices = arenaArray<TESSindex>(t, size_t(total));
    const int chunks = distinct > chunkSize ? t->chunkCount : 1;
    t->chunks = arenaArray<TESSchunk>(t, size_t(chunks));
    if (t->vertices == nullptr || t->vertexIndices == nullptr || t->chunks == nullptr) return false;
    chunkedPass(t, corners, faces, polySize, vertexSize, chunkSize, true);
    t->vertexCount = total;
    t->elementCount = faces;
    return true;
}

// Each loop becomes a pair of first vertex and count: loops of 4 and 3 vertices give (0, 4) and
// (4, 3). No chunks are made, so the chunk count stays 0 from clearResults.
bool buildBoundaries(TESStesselator* t, int vertexSize) {
    const int total = t->emitted.count;
    const int loops = t->loopLengths.count;
    // Loops are addressed by 16-bit base and count.
    if (total > 0xFFFF) return false;
    if (total == 0) return true;
    TessVertex** all = flatten(t, t->emitted);
    int* lengths = flatten(t, t->loopLengths);
    t->vertices = arenaArray<TESSreal>(t, size_t(total) * size_t(vertexSize));
    t->vertexIndices = arenaArray<TESSindex>(t, size_t(total));
    t->elements = arenaArray<TESSindex>(t, size_t(loops) * 2);
    if (all == nullptr || lengths == nullptr || t->vertices == nullptr || t->vertexIndices == nullptr ||
        t->elements == nullptr)
        return false;
    for (int v = 0; v < total; ++v) writeVertex(t, all[v], v, vertexSize);
    int base = 0;
    for (int l = 0; l < loops; ++l) {
        const int count = lengths[l];
        t->elements[l * 2] = TESSindex(base);
        t->elements[l * 2 + 1] = TESSindex(count);
        base += count;
    }
    t->vertexCount = total;
    t->elementCount = loops;
    return true;
}

bool runGlu(TESStesselator* t, int windingRule, const TESSreal* normal) {
    static constexpr GLdouble kRules[] = {GLU_TESS_WINDING_ODD, GLU_TESS_WINDING_NONZERO, GLU_TESS_WINDING_POSITIVE,
                                          GLU_TESS_WINDING_NEGATIVE, GLU_TESS_WINDING_ABS_GEQ_TWO};
    if (windingRule < 0 || windingRule > 4) return false;
    GLUtesselator* glu = t->glu;
    gluTessProperty(glu, GLU_TESS_WINDING_RULE, kRules[windingRule]);
    gluTessProperty(glu, GLU_TESS_BOUNDARY_ONLY, t->boundary ? GL_TRUE : GL_FALSE);
    if (normal != nullptr) {
        gluTessNormal(glu, normal[0], normal[1], normal[2]);
    } else {
        // A zero normal would let GLU choose the plane from the points, and with it the sign of
        // the windings; fixing +z keeps the positive and negative rules tied to the input's
        // direction.
        gluTessNormal(glu, 0.0, 0.0, 1.0);
    }
    gluTessBeginPolygon(glu, t);
    for (Contour* c = t->contours; c != nullptr; c = c->next) {
        gluTessBeginContour(glu);
        // GLU keeps the record's address and hands it back in onVertex, so the records must stay
        // put until the polygon ends.
        for (int i = 0; i < c->count; ++i) gluTessVertex(glu, c->vertices[i].coords, &c->vertices[i]);
        gluTessEndContour(glu);
    }
    gluTessEndPolygon(glu);
    return !t->passFailed;
}

} // namespace

TESStesselator* tessNewTess(TESSalloc* alloc) {
    if (alloc == nullptr || alloc->memalloc == nullptr) return nullptr;
    void* memory = alloc->memalloc(alloc->userData, sizeof(TESStesselator));
    if (memory == nullptr) return nullptr;
    auto* t = new (memory) TESStesselator{};
    t->alloc = *alloc;
    t->glu = gluNewTess();
    if (t->glu == nullptr) {
        if (alloc->memfree != nullptr) alloc->memfree(alloc->userData, memory);
        return nullptr;
    }
    // The _DATA callbacks receive the pointer given to gluTessBeginPolygon, which is how they find
    // their tessellator without a global.
    gluTessCallback(t->glu, GLU_TESS_BEGIN_DATA, gluFn(onBegin));
    gluTessCallback(t->glu, GLU_TESS_VERTEX_DATA, gluFn(onVertex));
    gluTessCallback(t->glu, GLU_TESS_END_DATA, gluFn(onEnd));
    gluTessCallback(t->glu, GLU_TESS_EDGE_FLAG_DATA, gluFn(onEdgeFlag));
    gluTessCallback(t->glu, GLU_TESS_COMBINE_DATA, gluFn(onCombine));
    gluTessCallback(t->glu, GLU_TESS_ERROR_DATA, gluFn(onError));
    return t;
}

void tessDeleteTess(TESStesselator* t) {
    if (t == nullptr) return;
    gluDeleteTess(t->glu);
    if (t->alloc.memfree != nullptr) t->alloc.memfree(t->alloc.userData, t);
}

void tessSetVertexCap(TESStesselator* t, int cap) {
    t->vertexCap = cap;
}

// Copies the points, so the caller's buffer is not needed afterwards. Only x and y are read, even
// with size 3. After a failure further contours are ignored until tessTesselate returns 0 and
// clears the flag; an empty contour is skipped without failing.
void tessAddContour(TESStesselator* t, int size, const void* pointer, int stride, int count) {
    if (count <= 0 || t->failed) return;
    if (size < 2 || size > 3 || pointer == nullptr) {
        t->failed = true;
        return;
    }
    auto* contour = arenaArray<Contour>(t, 1);
    auto* vertices = arenaArray<TessVertex>(t, size_t(count));
    if (contour == nullptr || vertices == nullptr) {
        t->failed = true;
        return;
    }
    const auto* bytes = static_cast<const unsigned char*>(pointer);
    for (int i = 0; i < count; ++i) {
        float xy[2];
        std::memcpy(xy, bytes + size_t(i) * size_t(stride), sizeof(xy));
        // Negating the comparison rejects NaN as well, for which <= is false.
        if (!(std::fabs(xy[0]) <= kMaxCoordinate) || !(std::fabs(xy[1]) <= kMaxCoordinate)) {
            t->failed = true;
            return;
        }
        // Indices run on across contours: after a contour of 4 points, the next one starts at 4.
        vertices[i] = {{xy[0], xy[1], 0.0}, t->inputVertices + i, TESS_UNDEF};
    }
    *contour = {nullptr, count, vertices};
    if (t->lastContour != nullptr) {
        t->lastContour->next = contour;
    } else {
        t->contours = contour;
    }
    t->lastContour = contour;
    t->inputVertices += count;
}

int tessTesselate(TESStesselator* t, int windingRule, int elementType, int polySize, int vertexSize,
                  const TESSreal* normal) {
    clearResults(t);
    const bool shape = elementType == TESS_BOUNDARY_CONTOURS || (elementType == TESS_POLYGONS && polySize >= 3);
    // A call with no contours fails and returns 0, unlike contours from which GLU makes no
    // triangles, which succeed with zero counts.
    const bool usable = !t->failed && t->contours != nullptr && shape && vertexSize >= 2 && vertexSize <= 3;
    t->boundary = elementType == TESS_BOUNDARY_CONTOURS;
    t->passFailed = false;
    t->emitted = {};
    t->loopLengths = {};
    // The block itself is not used; it charges the arena, 32000 bytes for 100 points, and a
    // refusal ends the call before GLU runs.
    bool ok = usable && arenaAlloc(t, size_t(t->inputVertices) * kGluBytesPerVertex) != nullptr;
    ok = ok && runGlu(t, windingRule, normal);
    ok = ok && (t->boundary ? buildBoundaries(t, vertexSize) : buildPolygons(t, polySize, vertexSize));
    // The contours are consumed either way.
    t->contours = nullptr;
    t->lastContour = nullptr;
    t->inputVertices = 0;
    t->failed = false;
    if (!ok) {
        clearResults(t);
        return 0;
    }
    return 1;
}

int tessGetVertexCount(TESStesselator* t) {
    return t->vertexCount;
}
const TESSreal* tessGetVertices(TESStesselator* t) {
    return t->vertices;
}
const TESSindex* tessGetVertexIndices(TESStesselator* t) {
    return t->vertexIndices;
}
int tessGetElementCount(TESStesselator* t) {
    return t->elementCount;
}
// For polygons, polySize entries per face; for boundaries, a first vertex and a count per loop.
const TESSindex* tessGetElements(TESStesselator* t) {
    return t->elements;
}
int tessGetChunkCount(TESStesselator* t) {
    return t->chunkCount;
}
// Add a chunk's first vertex to its element numbers to index the whole vertex array.
const TESSchunk* tessGetChunks(TESStesselator* t) {
    return t->chunks;
}
