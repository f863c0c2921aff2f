/*
 * Owns the growing arrays that the stroke and fill generators write into, and hands finished
 * meshes to the caller. A generator reserves space with ensureRoom, appends vertices and indices,
 * then calls deliver, which runs the callback and empties the counts but keeps the capacity for
 * the next mesh. The concave fill's tessellator and arena can be released separately from these
 * arrays.
 */
#include "vg/stroker.h"

#include <cstring>

#include "vg/libtess_glu.h"
#include "vg/stroker_mesh.h"
#include "vg/vg_allocator.h"

namespace vg {

namespace {

// The scratch arena is freed with this value but allocated with a literal 16 in the concave fill,
// so both must change together.
constexpr size_t kArrayAlign = 16;

template <typename T>
void freeArray(vgu::AllocatorI* allocator, T*& array) {
    memFree(allocator, array, kArrayAlign);
    array = nullptr;
}

// Doubles, or adds the request when that gives more: 100 with 8 needed becomes 200, 0 with 8
// needed becomes 8.
uint32_t grownCapacity(uint32_t capacity, uint32_t needed) {
    const uint32_t doubled = capacity * 2;
    const uint32_t added = capacity + needed;
    return doubled > added ? doubled : added;
}

} // namespace

Stroker* createStroker(vgu::AllocatorI* allocator, uint32_t maxVertices) {
    auto* s = static_cast<Stroker*>(memAlloc(allocator, sizeof(Stroker), 0));
    if (s == nullptr) return nullptr;
    std::memset(static_cast<void*>(s), 0, sizeof(Stroker));
    s->allocator = allocator;
    // Keeps the highest index of a full mesh at 0xFFFE, within the 16-bit index array.
    s->vertexCap = maxVertices < 0xFFFFu ? maxVertices : 0xFFFFu;
    s->fringeWidth = 1.0f;
    s->scale = 1.0f;
    s->tessTolerance = 0.25f;
    s->stripInterior = true;
    return s;
}

void destroyStroker(Stroker* s) {
    if (s == nullptr) return;
    vgu::AllocatorI* allocator = s->allocator;
    freeArray(allocator, s->positions);
    freeArray(allocator, s->colors);
    freeArray(allocator, s->distances);
    freeArray(allocator, s->indices);
    strokerReleaseScratch(s);
    memFree(allocator, s, 0);
}

void strokerReset(Stroker* s, float scale, float tessTolerance, float fringeWidth) {
    s->scale = scale;
    s->tessTolerance = tessTolerance;
    s->fringeWidth = fringeWidth;
}

uint32_t strokerConcaveFills(const Stroker* s) {
    return s->concaveFills;
}

uint32_t strokerScratchBytes(const Stroker* s) {
    return s->scratch.base != nullptr ? s->scratch.capacity : 0;
}

void strokerReleaseScratch(Stroker* s) {
    // The tessellator's memory lies in the arena, so it must be deleted before the arena is freed.
    if (s->tess != nullptr) {
        tessDeleteTess(s->tess);
        s->tess = nullptr;
    }
    if (s->scratch.base != nullptr) {
        memFree(s->allocator, s->scratch.base, kArrayAlign);
        s->scratch = {};
    }
}

namespace strk {

void ensureRoom(Stroker* s, uint32_t k, uint32_t i, bool withDistances) {
    vgu::AllocatorI* allocator = s->allocator;
    if (s->vertexCapacity < s->numVertices + k) {
        const uint32_t capacity = grownCapacity(s->vertexCapacity, k);
        s->positions = arrayRealloc(allocator, s->positions, capacity, kArrayAlign);
        s->colors = arrayRealloc(allocator, s->colors, capacity, kArrayAlign);
        if (s->distances != nullptr) {
            s->distances = arrayRealloc(allocator, s->distances, capacity, kArrayAlign);
            s->distanceCapacity = capacity;
        }
        s->vertexCapacity = capacity;
    }
    // True only while distances is still null, because the growth above keeps both capacities
    // equal.
    if (withDistances && s->distanceCapacity < s->vertexCapacity) {
        s->distances = arrayRealloc(allocator, s->distances, s->vertexCapacity, kArrayAlign);
        s->distanceCapacity = s->vertexCapacity;
    }
    if (s->indexCapacity < s->numIndices + i) {
        const uint32_t capacity = grownCapacity(s->indexCapacity, i);
        s->indices = arrayRealloc(allocator, s->indices, capacity, kArrayAlign);
        s->indexCapacity = capacity;
    }
}

void deliver(Stroker* s, FlushCallback cb, bool withColors, bool withDistances) {
    if (s->numVertices != 0) {
        Mesh mesh{s->positions,
                  withColors ? s->colors : nullptr,
                  withDistances ? s->distances : nullptr,
                  s->indices,
                  s->numVertices,
                  s->numIndices};
        cb.callback(cb.user, &mesh);
    }
    resetCounts(s);
}

// The bound leaves room for squaring: two coordinates 2e18 apart on both axes give a squared
// length of 8e36, below the float maximum of about 3.4e38.
bool usableValue(float v) {
    // Also false for NaN.
    return std::fabs(v) <= 1e18f;
}

bool usablePoints(const float* xy, uint32_t numPoints) {
    for (size_t i = 0; i < size_t(numPoints) * 2; ++i) {
        if (!usableValue(xy[i])) return false;
    }
    return true;
}

// Steps per quarter turn. With scale 1, radius 10 and tolerance 0.25 the angle is acos(10 /
// 10.25), about 0.221, and 1.5708 / 0.221 rounds up to 8.
ArcSteps arcSteps(float scale, float radius, float tolerance) {
    const float r = scale * (radius > 1e-5f ? radius : 1e-5f);
    const float tol = tolerance > 1e-5f ? tolerance : 1e-5f;
    const float angle = std::acos(r / (tol + r));
    const float points = std::ceil(1.5707964f / angle);
    // Stays 1024 when the angle rounds to zero and the quotient is infinite, or when it is NaN, so
    // neither reaches the integer cast.
    uint32_t n = 1024;
    if (points <= 2.0f) {
        n = 2;
    } else if (points < 1024.0f) {
        n = uint32_t(points);
    }
    return {angle, n};
}

} // namespace strk

} // namespace vg
