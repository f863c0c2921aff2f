#pragma once

#include <cmath>
#include <cstdint>

#include "vg/stroker.h"

// Helpers shared by the stroker's operations: vector arithmetic, growth of the
// stroker's arrays, appending vertices and triangles, and handing a mesh out.
// Appends never check capacity: each operation makes room once per step with
// ensureRoom, for the most the step can append.

namespace vg::strk {

inline Vec2 operator+(Vec2 a, Vec2 b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec2 operator-(Vec2 a, Vec2 b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec2 operator*(Vec2 a, float s) {
    return {a.x * s, a.y * s};
}
inline Vec2 operator-(Vec2 a) {
    return {-a.x, -a.y};
}
inline float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
inline float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
inline Vec2 leftNormal(Vec2 d) {
    return {-d.y, d.x};
}

// Unit direction of a segment; (1, 0) for a segment too short to have one.
// lenSq receives the squared length.
inline Vec2 direction(Vec2 from, Vec2 to, float& lenSq) {
    const Vec2 v = to - from;
    lenSq = dot(v, v);
    if (lenSq > 1e-12f) {
        const float inv = 1.0f / std::sqrt(lenSq);
        return v * inv;
    }
    return {1.0f, 0.0f};
}

// Mean of two normals stretched to reach the offset lines' crossing, at most
// ten times as long; meanSq receives the squared length before stretching.
inline Vec2 miterVector(Vec2 n0, Vec2 n1, float& meanSq) {
    Vec2 m = (n0 + n1) * 0.5f;
    meanSq = dot(m, m);
    if (meanSq > 1e-6f) {
        const float s = 1.0f / meanSq;
        m = m * (s < 100.0f ? s : 100.0f);
    }
    return m;
}

// A miter limit below 1.01 (or not a number) counts as 1.01.
inline float miterLimitSquared(float miterLimit) {
    const float l = miterLimit >= 1.01f ? miterLimit : 1.01f;
    return l * l;
}

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.2831855f;

inline uint32_t transparent(uint32_t color) {
    return color & 0x00FFFFFFu;
}

// Points an operation can work on: finite and small enough that squared
// lengths and offsets stay finite. Anything else is refused as a whole.
bool usablePoints(const float* xy, uint32_t numPoints);
bool usableValue(float v);

// Number of points of a half circle (and the arc angle) for a radius at the
// current scale and tolerance.
struct ArcSteps {
    float angle;
    uint32_t halfCirclePoints;
};
ArcSteps arcSteps(float scale, float radius, float tolerance);

// Grows the arrays so that k more vertices and i more indices fit (and k more
// distances when withDistances); the distance array is created on first need.
void ensureRoom(Stroker* s, uint32_t k, uint32_t i, bool withDistances);

// Hands the current mesh to the callback when it holds a vertex, then empties
// it.
void deliver(Stroker* s, FlushCallback cb, bool withColors, bool withDistances);

inline void resetCounts(Stroker* s) {
    s->numVertices = 0;
    s->numIndices = 0;
}

inline uint32_t addVertex(Stroker* s, Vec2 p) {
    const uint32_t i = s->numVertices++;
    s->positions[i] = p;
    return i;
}
inline uint32_t addVertex(Stroker* s, Vec2 p, uint32_t color) {
    const uint32_t i = s->numVertices++;
    s->positions[i] = p;
    s->colors[i] = color;
    return i;
}
inline void addTriangle(Stroker* s, uint32_t a, uint32_t b, uint32_t c) {
    uint16_t* out = s->indices + s->numIndices;
    out[0] = uint16_t(a);
    out[1] = uint16_t(b);
    out[2] = uint16_t(c);
    s->numIndices += 3;
}
// The quad a0-a1 / b0-b1 as two triangles (a0, a1, b1), (a0, b1, b0).
inline void addQuad(Stroker* s, uint32_t a0, uint32_t a1, uint32_t b0, uint32_t b1) {
    addTriangle(s, a0, a1, b1);
    addTriangle(s, a0, b1, b0);
}

// Round join: angles a0 to a1 sweep the outside of the turn, from where the
// segment before the corner ends to where the one after it starts.
struct JoinArc {
    float a0;
    float a1;
    uint32_t steps;

    Vec2 unit(uint32_t j) const {
        const float a = a0 + float(j) * (a1 - a0) / float(steps);
        return {std::cos(a), std::sin(a)};
    }
};

inline JoinArc joinArc(Vec2 d0, Vec2 d1, bool leftTurn, float stepFactor, uint32_t maxSteps) {
    JoinArc arc;
    float span;
    if (leftTurn) {
        arc.a0 = std::atan2(-d0.x, d0.y);
        arc.a1 = std::atan2(-d1.x, d1.y);
        if (arc.a0 > arc.a1) arc.a1 += kTwoPi;
        span = arc.a1 - arc.a0;
    } else {
        arc.a0 = std::atan2(d0.x, -d0.y);
        arc.a1 = std::atan2(d1.x, -d1.y);
        if (arc.a1 > arc.a0) arc.a1 -= kTwoPi;
        span = arc.a0 - arc.a1;
    }
    // Written so that a step factor of infinity or NaN still gives a count.
    const float steps = span * stepFactor;
    if (steps >= float(maxSteps)) {
        arc.steps = maxSteps;
    } else if (steps >= 3.0f) {
        arc.steps = uint32_t(steps);
    } else {
        arc.steps = 2;
    }
    return arc;
}

} // namespace vg::strk

namespace vg::strk {

// Distance along the line of a vertex v near corner p, projected onto the
// segment from q (of length `length`, squared `lengthSq`), where `reachedQ`
// is the distance at q.
inline float projectedDistance(float reachedQ, Vec2 v, Vec2 q, Vec2 p, float length, float lengthSq) {
    if (length < 1e-6f || lengthSq < 1e-12f) return reachedQ;
    return reachedQ + dot(v - q, p - q) / length;
}

// The order every polyline stroke takes through its points. A stroke S
// provides startCap(p, d), endCap(p, d, lastLength), join(q, p, d0, len0Sq,
// d1, len1Sq, firstOfClosed) returning where the incoming segment ends, and,
// for closed lines, firstJoined(end) called right after point 0's join.

// Open polylines of at least two points: start cap, a join at every inner
// point, end cap.
template <typename S>
void walkOpen(S& stroke, const Vec2* p, uint32_t n) {
    float lenSq;
    Vec2 d = direction(p[0], p[1], lenSq);
    stroke.startCap(p[0], d);
    for (uint32_t i = 1; i + 1 < n; ++i) {
        float nextLenSq;
        const Vec2 next = direction(p[i], p[i + 1], nextLenSq);
        stroke.join(p[i - 1], p[i], d, lenSq, next, nextLenSq, false);
        d = next;
        lenSq = nextLenSq;
    }
    stroke.endCap(p[n - 1], d, std::sqrt(lenSq));
}

// Closed polylines: a join at every point, point 0 first, whose incoming
// segment is the closing one from the last point. Returns the closing
// segment's length; the closing segment itself is left to the stroke.
template <typename S>
float walkClosed(S& stroke, const Vec2* p, uint32_t n) {
    float closingLenSq;
    const Vec2 closing = direction(p[n - 1], p[0], closingLenSq);
    Vec2 d = closing;
    float lenSq = closingLenSq;
    for (uint32_t i = 0; i < n; ++i) {
        float nextLenSq = closingLenSq;
        const Vec2 next = i + 1 < n ? direction(p[i], p[i + 1], nextLenSq) : closing;
        const auto incoming = stroke.join(p[i == 0 ? n - 1 : i - 1], p[i], d, lenSq, next, nextLenSq, i == 0);
        if (i == 0) stroke.firstJoined(incoming);
        d = next;
        lenSq = nextLenSq;
    }
    return std::sqrt(closingLenSq);
}

// A single point becomes a short horizontal segment whose caps draw it;
// segment receives the two points.
inline const Vec2* dotSegment(const Vec2* point, float length, Vec2 (&segment)[2]) {
    segment[0] = point[0];
    segment[1] = {point[0].x + (length > 1e-4f ? length : 1e-4f), point[0].y};
    return segment;
}

} // namespace vg::strk
