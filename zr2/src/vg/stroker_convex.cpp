// Convex polygon fills: a triangle fan from the first point, plain or with an
// anti-aliased fringe along the outline.

#include "vg/stroker.h"
#include "vg/stroker_mesh.h"

namespace vg {

using namespace strk;

namespace {

// Fans larger than the cap continue in further meshes that repeat the fan
// centre and the last edge of the previous one.
void convexFillChunked(Stroker* s, const Vec2* points, uint32_t count, uint32_t cap, FlushCallback cb) {
    uint32_t next = 1;
    while (next < count - 1) {
        const uint32_t left = count - 1 - next;
        const uint32_t n = left < cap - 2 ? left : cap - 2;
        ensureRoom(s, n + 2, 3 * n, false);
        addVertex(s, points[0]);
        for (uint32_t k = 0; k <= n; ++k) addVertex(s, points[next + k]);
        for (uint32_t k = 0; k < n; ++k) addTriangle(s, 0, k + 1, k + 2);
        deliver(s, cb, false, false);
        next += n;
    }
}

// Inner and outer vertex of an outline point, half a fringe to each side
// along the mean normal of its two edges.
void addFringePair(Stroker* s, Vec2 p, Vec2 in, Vec2 out, float halfFringe, uint32_t color) {
    float meanSq;
    const Vec2 offset = miterVector(leftNormal(in), leftNormal(out), meanSq) * halfFringe;
    addVertex(s, p + offset, color);
    addVertex(s, p - offset, transparent(color));
}

// Twice the signed area (positive counter-clockwise with y up), relative to
// the first point to keep far-away polygons precise.
float signedArea(const Vec2* p, uint32_t count) {
    double sum = 0.0;
    for (uint32_t i = 1; i + 1 < count; ++i) sum += double(cross(p[i] - p[0], p[i + 1] - p[0]));
    return float(sum);
}

// The interior fan over the inner vertices of the current mesh.
void addInteriorFan(Stroker* s) {
    const uint32_t pairs = s->numVertices / 2;
    ensureRoom(s, 0, pairs * 3, false);
    for (uint32_t j = 1; j + 1 < pairs; ++j) addTriangle(s, 0, 2 * j, 2 * j + 2);
}

} // namespace

void strokerConvexFill(Stroker* s, const float* xy, uint32_t count, FlushCallback cb) {
    if (count < 3 || !usablePoints(xy, count)) return;
    const auto* points = reinterpret_cast<const Vec2*>(xy);
    const uint32_t cap = s->vertexCap > 3 ? s->vertexCap : 3;
    resetCounts(s);
    if (count > cap) {
        convexFillChunked(s, points, count, cap, cb);
        return;
    }
    // The caller's points are the mesh's positions; only indices are built.
    ensureRoom(s, 0, 3 * (count - 2), false);
    for (uint32_t i = 0; i + 2 < count; ++i) addTriangle(s, 0, i + 1, i + 2);
    Mesh mesh{points, nullptr, nullptr, s->indices, count, s->numIndices};
    cb.callback(cb.user, &mesh);
    resetCounts(s);
}

void strokerConvexFillAA(Stroker* s, const float* xy, uint32_t count, uint32_t color, FlushCallback cb) {
    if (count < 3 || !usablePoints(xy, count) || !usableValue(s->fringeWidth)) return;
    const auto* p = reinterpret_cast<const Vec2*>(xy);
    // A restarted mesh holds two carried pairs before its first new one.
    const uint32_t cap = s->vertexCap > 6 ? s->vertexCap : 6;
    // The orientation decides which side is out. It is taken from the whole
    // outline's signed area, not from the first corner alone: a polygon that
    // starts with three collinear points has no first corner to tell.
    const float halfFringe = signedArea(p, count) < 0.0f ? -0.5f * s->fringeWidth : 0.5f * s->fringeWidth;
    resetCounts(s);

    float lenSq;
    const Vec2 closing = direction(p[count - 1], p[0], lenSq);
    Vec2 in = closing;
    Vec2 out = direction(p[0], p[1], lenSq);
    ensureRoom(s, 2, 0, false);
    addFringePair(s, p[0], in, out, halfFringe, color);
    const Vec2 firstInner = s->positions[0];
    const Vec2 firstOuter = s->positions[1];

    for (uint32_t i = 1; i < count; ++i) {
        in = out;
        out = i + 1 < count ? direction(p[i], p[i + 1], lenSq) : closing;
        if (s->numVertices + 2 > cap) {
            addInteriorFan(s);
            const Vec2 lastInner = s->positions[s->numVertices - 2];
            const Vec2 lastOuter = s->positions[s->numVertices - 1];
            deliver(s, cb, true, false);
            ensureRoom(s, 4, 0, false);
            addVertex(s, firstInner, color);
            addVertex(s, firstOuter, transparent(color));
            addVertex(s, lastInner, color);
            addVertex(s, lastOuter, transparent(color));
        }
        ensureRoom(s, 2, 6, false);
        const uint32_t prev = s->numVertices - 2;
        addFringePair(s, p[i], in, out, halfFringe, color);
        const uint32_t cur = prev + 2;
        addTriangle(s, prev, prev + 1, cur + 1);
        addTriangle(s, prev, cur + 1, cur);
    }
    const uint32_t last = s->numVertices - 2;
    ensureRoom(s, 0, 6, false);
    addTriangle(s, last, last + 1, 1);
    addTriangle(s, last, 1, 0);
    addInteriorFan(s);
    deliver(s, cb, true, false);
}

} // namespace vg
