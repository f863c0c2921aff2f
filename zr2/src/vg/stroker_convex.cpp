// Convex polygon fills, plain or with an anti-aliased fringe along the
// outline. A truly convex interior is a zig-zag strip that starts at an end
// of the polygon's longer side, so its triangles stay near their own part
// of the outline: a fan from one corner lays long slivers across the whole
// shape, and a rasteriser pays for every block each sliver touches. Both
// cover the same pixels once each. Other outlines keep the fan from point
// 0, which also fills shapes that are only star-shaped around it.

#include "vg/stroker.h"
#include "vg/stroker_mesh.h"

#include <algorithm>
#include <cmath>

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

// The axis (0 x, 1 y) on which the n points (stride floats apart) spread
// further, and the point that comes first along it.
uint32_t stripStart(const float* xy, uint32_t n, uint32_t stride, int& axis) {
    float lo[2] = {xy[0], xy[1]}, hi[2] = {xy[0], xy[1]};
    for (uint32_t i = 1; i < n; ++i)
        for (int k = 0; k < 2; ++k) {
            lo[k] = std::min(lo[k], xy[i * stride + k]);
            hi[k] = std::max(hi[k], xy[i * stride + k]);
        }
    axis = hi[1] - lo[1] > hi[0] - lo[0] ? 1 : 0;
    uint32_t best = 0;
    for (uint32_t i = 1; i < n; ++i)
        if (xy[i * stride + axis] < xy[best * stride + axis]) best = i;
    return best;
}

// Whether the n points (stride floats apart) turn one way only and wind
// once: the outline of a convex polygon.
bool isConvex(const float* xy, uint32_t n, uint32_t stride) {
    int turn = 0, xFlips = 0;
    float lastDx = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        const float* a = xy + ((i + n - 1) % n) * stride;
        const float* b = xy + i * stride;
        const float* c = xy + ((i + 1) % n) * stride;
        const float dx = c[0] - b[0];
        const float cross = (b[0] - a[0]) * (c[1] - b[1]) - (b[1] - a[1]) * dx;
        if (!(std::fabs(cross) < 1e30f)) return false;
        const int t = cross > 0.0f ? 1 : cross < 0.0f ? -1 : 0;
        if (t != 0 && turn != 0 && t != turn) return false;
        if (t != 0) turn = t;
        if (dx != 0.0f) {
            if (lastDx != 0.0f && (dx > 0.0f) != (lastDx > 0.0f)) ++xFlips;
            lastDx = dx;
        }
    }
    return xFlips <= 2;
}

// Triangles over vertices base + step * k (k < n, in outline order; their
// positions xy, stride floats apart): for a convex outline, where allowed,
// a strip that walks from its starting point down both sides at once,
// always taking the nearer next point along the axis, otherwise the fan
// from point 0. Both keep the outline's orientation.
void addInterior(Stroker* s, uint32_t base, uint32_t step, uint32_t n, const float* xy, uint32_t stride) {
    ensureRoom(s, 0, 3 * (n - 2), false);
    if (!s->stripInterior || !isConvex(xy, n, stride)) {
        for (uint32_t k = 1; k + 1 < n; ++k) addTriangle(s, base, base + step * k, base + step * (k + 1));
        return;
    }
    int axis = 0;
    const uint32_t start = stripStart(xy, n, stride, axis);
    const auto at = [&](uint32_t k) { return base + step * (k % n); };
    const auto along = [&](uint32_t k) { return xy[(k % n) * stride + uint32_t(axis)]; };
    uint32_t ahead = start + 1, behind = start + n - 1; // the two walks' last points
    addTriangle(s, at(behind), at(start), at(ahead));
    while (ahead + 1 < behind) {
        if (along(ahead + 1) <= along(behind - 1)) {
            addTriangle(s, at(behind), at(ahead), at(ahead + 1));
            ++ahead;
        } else {
            addTriangle(s, at(behind - 1), at(behind), at(ahead));
            --behind;
        }
    }
}

// The interior strip over the inner vertices of the current mesh.
void addInteriorStrip(Stroker* s) {
    const uint32_t pairs = s->numVertices / 2;
    if (pairs < 3) return;
    addInterior(s, 0, 2, pairs, reinterpret_cast<const float*>(s->positions), 4);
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
    addInterior(s, 0, 1, count, xy, 2);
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
            addInteriorStrip(s);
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
    addInteriorStrip(s);
    deliver(s, cb, true, false);
}

} // namespace vg
