/*
 * Builds paths as straight pieces: curves and arcs are flattened as they are added, as finely as
 * the path's scale and tolerance ask. One vertex array serves the whole path, and a sub-path is a
 * range in it (first, count). The current sub-path is the last one and its range ends at
 * numVertices, which lets points be appended or dropped at the end without moving others.
 * pathReset comes before the first command, since it sets the scale and tolerances the flattening
 * reads. When memory runs out, points are dropped and the call returns without reporting it.
 */
#include "vg/vg_path.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <new>

namespace vg {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.2831855f;
// Compared with squared distances, so it means points about 0.003 apart.
constexpr float kSameSq = 0.00001f;
constexpr float kTinySize = 0.00001f;
constexpr float kSharpRadius = 0.1f;
constexpr uint32_t kCubicStack = 10;
// Segment counts grow without bound with scale * radius; beyond this a
// circle is smooth at any size a texture can have.
constexpr uint32_t kMaxSegments = 4096;

// Points into subPaths, so it goes stale when pathMoveTo grows that table.
SubPath* current(Path* path) {
    return path->hasCurrentSubPath ? &path->subPaths[path->numSubPaths - 1] : nullptr;
}

bool reserveVertices(Path* path, uint32_t k) {
    if (path->numVertices + k <= path->vertexCapacity) return true;
    const uint32_t grown = path->vertexCapacity == 0 ? 16 : path->vertexCapacity * 3 / 2;
    // Growth by half may be too little for a batch: at capacity 24, a request for 100 more gives
    // 124, not 36. On failure the path keeps its old array and capacity.
    const uint32_t capacity = std::max(grown, path->vertexCapacity + k);
    float* vertices = arrayRealloc<float>(path->allocator, path->vertices, size_t(capacity) * 2);
    if (vertices == nullptr) return false;
    path->vertices = vertices;
    path->vertexCapacity = capacity;
    return true;
}

// Needs a current sub-path. Both counts rise together, which keeps the sub-path's range ending at
// numVertices.
void append(Path* path, float x, float y) {
    if (!reserveVertices(path, 1)) return;
    path->vertices[2 * path->numVertices] = x;
    path->vertices[2 * path->numVertices + 1] = y;
    ++path->numVertices;
    ++current(path)->count;
}

// Needs at least one vertex. The pointer goes stale when an append grows the array, so callers
// copy the coordinates out before they append.
const float* lastVertex(const Path* path) {
    return path->vertices + 2 * (path->numVertices - 1);
}

float distSq(const float* p, float x, float y) {
    const float dx = x - p[0];
    const float dy = y - p[1];
    return dx * dx + dy * dy;
}

void appendUnlessNear(Path* path, float x, float y) {
    const SubPath* sub = current(path);
    // Without the count test a new sub-path's first point would be measured against the last point
    // of the one before.
    if (sub->count > 0 && distSq(lastVertex(path), x, y) < path->distTolSq) return;
    append(path, x, y);
}

// Commands that continue from the current point start a sub-path at their
// target when there is none.
bool needsStart(Path* path, float x, float y) {
    const SubPath* sub = current(path);
    if (sub != nullptr && sub->count > 0) return false;
    // The command ends here: a line on an empty path leaves just its target point.
    pathMoveTo(path, x, y);
    return true;
}

// Half the angle one straight piece may span, so callers divide by twice this or halve their
// result. The cosine sr / (sr + tolerance) keeps the error near the tolerance after scaling. For
// scale * r = 10 and a tolerance of 0.25 the angle is about 0.221.
float segmentAngle(const Path* path, float r) {
    const float sr = path->scale * r;
    return std::acos(sr / (sr + path->tessTolerance));
}

uint32_t boundedCeil(float value) {
    // Written as a negation so that NaN is caught along with infinity, which arises when a huge
    // radius makes the segment angle 0. Neither may reach the cast below.
    if (!(value < float(kMaxSegments))) return kMaxSegments;
    return static_cast<uint32_t>(std::max(std::ceil(value), 0.0f));
}

// With an angle of 0.221 a quarter turn gives 7.1, rounded up to 8 and halved to 4 points. The
// result is at least 1, so corner can divide by it.
uint32_t cornerPoints(const Path* path, float k) {
    const uint32_t quarter = std::max(boundedCeil((kPi / 2) / segmentAngle(path, k)), 2u);
    return std::max(quarter / 2, 1u);
}

// Turns the unit vector (vx, vy) n times by step radians and appends
// (cx + rx * vx, cy + ry * vy) after each turn: two trigonometric calls for
// a whole arc.
void appendTurns(Path* path, float cx, float cy, float rx, float ry, float vx, float vy, float step, uint32_t n) {
    const float cs = std::cos(step);
    const float sn = std::sin(step);
    // Reserving all n first makes an arc come out whole or not at all.
    if (!reserveVertices(path, n)) return;
    for (uint32_t i = 0; i < n; ++i) {
        // The new x waits in nx because the next line still needs the old vx.
        const float nx = vx * cs - vy * sn;
        vy = vx * sn + vy * cs;
        vx = nx;
        append(path, cx + rx * vx, cy + ry * vy);
    }
}

// n points around centre at radius k, starting from unit vector (vx, vy)
// and turning a quarter turn towards falling angles.
void corner(Path* path, float cx, float cy, float k, float vx, float vy, uint32_t n) {
    // The last of the n points lands on the quarter's end, where the next side begins: from (-1,
    // 0) the turn ends at (0, 1).
    appendTurns(path, cx, cy, k, k, vx, vy, -(kPi / 2) / float(n), n);
}

struct Box {
    float x, y, w, h;
};

Box normalised(float x, float y, float w, float h) {
    // A width of -30 at x = 50 becomes x = 20 and width 30. This keeps the direction of rounded
    // rectangles the same for negative sizes.
    return {x + std::min(w, 0.0f), y + std::min(h, 0.0f), std::fabs(w), std::fabs(h)};
}

struct CubicSegment {
    float x1, y1, x2, y2, x3, y3, x4, y4;
};

// d2 and d3 are the control points' distances from the chord times the chord's length. Squaring
// both sides avoids a root and a division: the piece is flat when the two distances add up to at
// most sqrt(k).
bool isFlat(const CubicSegment& s, float k) {
    const float dx = s.x4 - s.x1;
    const float dy = s.y4 - s.y1;
    const float d2 = std::fabs((s.x2 - s.x4) * dy - (s.y2 - s.y4) * dx);
    const float d3 = std::fabs((s.x3 - s.x4) * dy - (s.y3 - s.y4) * dx);
    return (d2 + d3) * (d2 + d3) <= k * (dx * dx + dy * dy);
}

// Halves the curve at its midpoint. s is taken by value because pathCubicTo passes the same object
// as first, and second still needs s.x4 and s.y4 after first is written.
void split(const CubicSegment s, CubicSegment& first, CubicSegment& second) {
    const float x12 = (s.x1 + s.x2) * 0.5f, y12 = (s.y1 + s.y2) * 0.5f;
    const float x23 = (s.x2 + s.x3) * 0.5f, y23 = (s.y2 + s.y3) * 0.5f;
    const float x34 = (s.x3 + s.x4) * 0.5f, y34 = (s.y3 + s.y4) * 0.5f;
    const float x123 = (x12 + x23) * 0.5f, y123 = (y12 + y23) * 0.5f;
    const float x234 = (x23 + x34) * 0.5f, y234 = (y23 + y34) * 0.5f;
    const float x1234 = (x123 + x234) * 0.5f, y1234 = (y123 + y234) * 0.5f;
    first = {s.x1, s.y1, x12, y12, x123, y123, x1234, y1234};
    second = {x1234, y1234, x234, y234, x34, y34, s.x4, s.y4};
}

// The sweep from a0 to a1 in the winding's direction, both taken modulo a
// turn: less than a whole turn, and none when the two angles meet.
float sweepWithin(float& a0, float a1, Winding winding) {
    auto reduce = [](float a) {
        // fmod keeps the sign of its argument, so negative angles are lifted by a turn.
        float m = std::fmod(a, kTwoPi);
        return m < 0.0f ? m + kTwoPi : m;
    };
    a0 = reduce(a0);
    a1 = reduce(a1);
    // CW sweeps are zero or positive, CCW ones zero or negative. From 5.5 to 0.5, CW gives 0.5 +
    // 6.283 - 5.5 = 1.283 and CCW gives -5.
    if (winding == Winding::CW) return a1 < a0 ? a1 + kTwoPi - a0 : a1 - a0;
    return a0 < a1 ? a1 - (a0 + kTwoPi) : a1 - a0;
}

// Whether angles a0 and a1 ask for a whole turn or more. An end written as
// a0 + 2 pi rarely lands exactly kTwoPi past a0 once rounded to float; a
// sweep within a few units in the last place of the larger angle is a turn.
bool isWholeTurn(float a0, float a1) {
    const float largest = std::max({std::fabs(a0), std::fabs(a1), kTwoPi});
    return std::fabs(a1 - a0) >= kTwoPi - 4.0f * FLT_EPSILON * largest;
}

// The sign of sweep sets the direction. With a sub-path under way the arc's start is joined to it
// by a straight line; otherwise the arc opens a new one.
void appendArc(Path* path, float cx, float cy, float r, float start, float sweep) {
    const uint32_t n = std::max(boundedCeil(std::fabs(sweep) / (2.0f * segmentAngle(path, r))), 2u);
    const float vx = std::cos(start);
    const float vy = std::sin(start);
    const float sx = cx + r * vx;
    const float sy = cy + r * vy;
    const SubPath* sub = current(path);
    if (sub != nullptr && sub->count > 0) {
        appendUnlessNear(path, sx, sy);
    } else {
        pathMoveTo(path, sx, sy);
    }
    appendTurns(path, cx, cy, r, r, vx, vy, sweep / float(n), n);
}

} // namespace

Path* createPath(vgu::AllocatorI* allocator) {
    void* memory = memAlloc(allocator, sizeof(Path), alignof(Path));
    if (memory == nullptr) return nullptr;
    Path* path = new (memory) Path();
    // Kept because destroyPath returns the memory to this same allocator.
    path->allocator = allocator;
    return path;
}

void destroyPath(Path* path) {
    if (path == nullptr) return;
    // Copied out first, since the path that holds it is freed last.
    vgu::AllocatorI* allocator = path->allocator;
    memFree(allocator, path->vertices, 16);
    memFree(allocator, path->subPaths, 8);
    memFree(allocator, path, alignof(Path));
}

void pathReset(Path* path, float scale, float tessTolerance) {
    path->scale = scale;
    path->tessTolerance = tessTolerance;
    // The floor keeps the division finite for a scale of 0. At scale 2 the limit is 0.1 / 4 =
    // 0.025, or points about 0.16 apart, which is 0.32 once scaled.
    const float s = std::max(scale, 0.00001f);
    path->distTolSq = 0.1f / (s * s);
    // The table is allocated on the first reset only; later ones keep both arrays and just zero
    // the counts. If this fails, the capacity of 0 makes pathMoveTo try again.
    if (path->subPaths == nullptr) {
        path->subPaths = arrayRealloc<SubPath>(path->allocator, nullptr, 16, 8);
        path->subPathCapacity = path->subPaths != nullptr ? 16 : 0;
    }
    path->numSubPaths = 0;
    path->numVertices = 0;
    if (path->subPaths != nullptr) path->subPaths[0] = SubPath{};
    path->hasCurrentSubPath = false;
}

void pathMoveTo(Path* path, float x, float y) {
    const SubPath* sub = current(path);
    // A current sub-path without points is used as it is, so no second empty one is added.
    if (sub == nullptr || sub->count > 0) {
        if (path->numSubPaths == path->subPathCapacity) {
            const uint32_t capacity = std::max<uint32_t>(16, path->subPathCapacity * 2);
            SubPath* grown = arrayRealloc<SubPath>(path->allocator, path->subPaths, capacity, 8);
            if (grown == nullptr) return;
            path->subPaths = grown;
            path->subPathCapacity = capacity;
        }
        // The new range begins where the previous one ended.
        path->subPaths[path->numSubPaths++] = SubPath{path->numVertices, 0, false};
        path->hasCurrentSubPath = true;
    }
    append(path, x, y);
}

void pathLineTo(Path* path, float x, float y) {
    if (needsStart(path, x, y)) return;
    appendUnlessNear(path, x, y);
}

void pathCubicTo(Path* path, float c1x, float c1y, float c2x, float c2y, float x, float y) {
    if (needsStart(path, x, y)) return;
    const float* p1 = lastVertex(path);
    // isFlat compares squared lengths in path units, so the tolerance is divided by the squared
    // scale.
    const float k = path->tessTolerance / (path->scale * path->scale);
    CubicSegment stack[kCubicStack];
    uint32_t pending = 0;
    CubicSegment seg{p1[0], p1[1], c1x, c1y, c2x, c2y, x, y};
    for (;;) {
        const bool flat = isFlat(seg, k);
        if (!flat && pending < kCubicStack) {
            // Work goes on with the first half while the second waits on the stack, so end points
            // come out in order along the curve.
            split(seg, seg, stack[pending]);
            ++pending;
            continue;
        }
        // A piece still curved with the stack full is dropped.
        if (flat) appendUnlessNear(path, seg.x4, seg.y4);
        if (pending == 0) break;
        seg = stack[--pending];
    }
}

void pathQuadraticTo(Path* path, float cx, float cy, float x, float y) {
    if (needsStart(path, x, y)) return;
    const float* p0 = lastVertex(path);
    const float t = 0.6666667f;
    // Copied before pathCubicTo appends and may move the array.
    const float x0 = p0[0], y0 = p0[1];
    // The cubic with control points two thirds of the way to the quadratic's is the same curve:
    // from 0 through 30 to 60 they are 20 and 40.
    pathCubicTo(path, x0 + t * (cx - x0), y0 + t * (cy - y0), x + t * (cx - x), y + t * (cy - y), x, y);
}

void pathArc(Path* path, float cx, float cy, float r, float a0, float a1, Winding winding) {
    // Angles a turn or more apart ask for the whole circle, whichever way
    // they are given; reduced, they would meet and sweep nothing.
    const bool wholeTurn = isWholeTurn(a0, a1);
    float start = a0;
    // Also reduces start to within one turn, which is why the whole-turn test above looks at the
    // angles as given.
    float sweep = sweepWithin(start, a1, winding);
    if (wholeTurn) sweep = winding == Winding::CW ? kTwoPi : -kTwoPi;
    appendArc(path, cx, cy, r, start, sweep);
}

void pathArcTo(Path* path, float x1, float y1, float x2, float y2, float radius) {
    if (needsStart(path, x1, y1)) return;
    const float* p0 = lastVertex(path);
    // Both directions point away from the corner (x1, y1).
    float dx0 = p0[0] - x1, dy0 = p0[1] - y1;
    float dx1 = x2 - x1, dy1 = y2 - y1;
    const float len0 = dx0 * dx0 + dy0 * dy0;
    const float len1 = dx1 * dx1 + dy1 * dy1;
    // With no radius or a side of no length there is nothing to round, so the corner point alone
    // is added.
    if (radius < kTinySize || len0 < kSameSq || len1 < kSameSq) {
        appendUnlessNear(path, x1, y1);
        return;
    }
    const float l0 = std::sqrt(len0), l1 = std::sqrt(len1);
    dx0 /= l0, dy0 /= l0, dx1 /= l1, dy1 /= l1;
    // Rounding can push the dot product just past 1, where acos gives NaN; hence the clamp.
    const float a = std::acos(std::clamp(dx0 * dx1 + dy0 * dy1, -1.0f, 1.0f));
    // The distance from the corner to where the arc touches each side: a right angle with radius
    // 10 gives 10.
    const float d = radius / std::tan(a / 2.0f);
    // Sides folded back on each other make the angle 0 and d infinite; the negated test sends that
    // and NaN to the plain corner.
    if (!(d <= 10000.0f)) {
        appendUnlessNear(path, x1, y1);
        return;
    }
    float cx, cy, a0, a1;
    Winding winding;
    // The sign tells which side the path turns to. From (-100, 0) round (0, 0) to (0, 100) with
    // radius 10 it is positive: the centre is (-10, 10), and the arc runs CW from (-10, 0) to (0,
    // 10), a quarter turn.
    if (dx1 * dy0 - dx0 * dy1 > 0.0f) {
        cx = x1 + dx0 * d + dy0 * radius;
        cy = y1 + dy0 * d - dx0 * radius;
        a0 = std::atan2(dx0, -dy0);
        a1 = std::atan2(-dx1, dy1);
        winding = Winding::CW;
    } else {
        cx = x1 + dx0 * d - dy0 * radius;
        cy = y1 + dy0 * d + dx0 * radius;
        a0 = std::atan2(-dx0, dy0);
        a1 = std::atan2(dx1, -dy1);
        winding = Winding::CCW;
    }
    // The corner's arc is under half a turn, even where the two angles
    // come out a turn apart.
    const float sweep = sweepWithin(a0, a1, winding);
    appendArc(path, cx, cy, radius, a0, sweep);
}

// Runs down the side at x, across and back up. Sizes are used as given, so one negative size
// reverses the direction.
void pathRect(Path* path, float x, float y, float w, float h) {
    if (std::fabs(w) < kTinySize || std::fabs(h) < kTinySize) return;
    pathMoveTo(path, x, y);
    appendUnlessNear(path, x, y + h);
    appendUnlessNear(path, x + w, y + h);
    appendUnlessNear(path, x + w, y);
    pathClose(path);
}

void pathRoundedRect(Path* path, float x, float y, float w, float h, float r) {
    const Box b = normalised(x, y, w, h);
    if (r < kSharpRadius) {
        pathRect(path, b.x, b.y, b.w, b.h);
        return;
    }
    // Two corners must fit on each side: a 40 by 10 box with r = 8 gets k = 5.
    const float k = std::min({r, b.w / 2, b.h / 2});
    const uint32_t n = cornerPoints(path, k);
    pathMoveTo(path, b.x, b.y + k);
    appendUnlessNear(path, b.x, b.y + b.h - k);
    corner(path, b.x + k, b.y + b.h - k, k, -1, 0, n);
    appendUnlessNear(path, b.x + b.w - k, b.y + b.h);
    corner(path, b.x + b.w - k, b.y + b.h - k, k, 0, 1, n);
    appendUnlessNear(path, b.x + b.w, b.y + k);
    corner(path, b.x + b.w - k, b.y + k, k, 1, 0, n);
    appendUnlessNear(path, b.x + k, b.y);
    // This corner ends on the first point again; pathClose drops the duplicate.
    corner(path, b.x + k, b.y + k, k, 0, -1, n);
    pathClose(path);
}

void pathRoundedRectVarying(Path* path, float x, float y, float w, float h, float topLeft, float topRight,
                            float bottomRight, float bottomLeft) {
    const Box b = normalised(x, y, w, h);
    if (topLeft < kSharpRadius && topRight < kSharpRadius && bottomRight < kSharpRadius &&
        bottomLeft < kSharpRadius) {
        pathRect(path, b.x, b.y, b.w, b.h);
        return;
    }
    // Clamping can bring a radius under kSharpRadius in a very small box, so each corner is tested
    // again below with its clamped value.
    auto clampRadius = [&](float r) { return std::min({r, b.w / 2, b.h / 2}); };
    const float tl = clampRadius(topLeft), tr = clampRadius(topRight);
    const float br = clampRadius(bottomRight), bl = clampRadius(bottomLeft);
    const float right = b.x + b.w, bottom = b.y + b.h;
    if (tl >= kSharpRadius) {
        // Starts where the top-left corner meets the top edge and goes down the left side; closing
        // the path draws the top edge.
        pathMoveTo(path, b.x + tl, b.y);
        corner(path, b.x + tl, b.y + tl, tl, 0, -1, cornerPoints(path, tl));
    } else {
        pathMoveTo(path, b.x, b.y);
    }
    if (bl >= kSharpRadius) {
        appendUnlessNear(path, b.x, bottom - bl);
        corner(path, b.x + bl, bottom - bl, bl, -1, 0, cornerPoints(path, bl));
    } else {
        appendUnlessNear(path, b.x, bottom);
    }
    if (br >= kSharpRadius) {
        appendUnlessNear(path, right - br, bottom);
        corner(path, right - br, bottom - br, br, 0, 1, cornerPoints(path, br));
    } else {
        appendUnlessNear(path, right, bottom);
    }
    if (tr >= kSharpRadius) {
        appendUnlessNear(path, right, b.y + tr);
        corner(path, right - tr, b.y + tr, tr, 1, 0, cornerPoints(path, tr));
    } else {
        appendUnlessNear(path, right, b.y);
    }
    pathClose(path);
}

void pathCircle(Path* path, float cx, float cy, float r) {
    pathEllipse(path, cx, cy, r, r);
}

void pathEllipse(Path* path, float cx, float cy, float rx, float ry) {
    // The larger radius needs the finer steps; a radius may be negative, hence fabs.
    const float r = std::max(std::fabs(rx), std::fabs(ry));
    const uint32_t n = 2 * std::max(boundedCeil((kPi / 2) / segmentAngle(path, r)), 2u);
    pathMoveTo(path, cx + rx, cy);
    // The first point is already placed, and an nth turn would land on it again. With n = 16 that
    // makes 1 + 15 points, turning the same way as corner.
    appendTurns(path, cx, cy, rx, ry, 1.0f, 0.0f, -kTwoPi / float(n), n - 1);
    pathClose(path);
}

void pathPolyline(Path* path, const float* coords, uint32_t numPoints) {
    if (numPoints == 0) return;
    const SubPath* sub = current(path);
    if (sub == nullptr || sub->count == 0) {
        pathMoveTo(path, coords[0], coords[1]);
        ++coords;
        ++coords;
        --numPoints;
    } else if (distSq(lastVertex(path), coords[0], coords[1]) < kSameSq) {
        coords += 2;
        --numPoints;
    }
    if (numPoints == 0 || !reserveVertices(path, numPoints)) return;
    // Copied as a block, two floats a point, without the nearness test, so close points within the
    // polyline are kept.
    std::memcpy(path->vertices + 2 * size_t(path->numVertices), coords, size_t(numPoints) * 8);
    path->numVertices += numPoints;
    current(path)->count += numPoints;
}

void pathClose(Path* path) {
    SubPath* sub = current(path);
    // Fewer than three points enclose no area and stay open; a second close does nothing.
    if (sub == nullptr || sub->closed || sub->count < 3) return;
    sub->closed = true;
    const float* first = path->vertices + 2 * size_t(sub->first);
    if (distSq(lastVertex(path), first[0], first[1]) < kSameSq) {
        // A square given as five points, the last equal to the first, keeps four. Lowering both
        // counts works because the current sub-path ends the vertex array.
        --sub->count;
        --path->numVertices;
    }
}

} // namespace vg
