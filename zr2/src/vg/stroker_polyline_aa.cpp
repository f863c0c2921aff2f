// Anti-aliased stroke of open polylines, and the entry point that sends
// closed ones to their own instances.

#include "vg/stroker_polyline_aa.h"

namespace vg {

using namespace strk;

namespace {

using OpenFn = void (*)(Stroker*, const Vec2*, uint32_t, float, uint32_t, float, FlushCallback);

// Null comes back only for a cap outside the enum, which the entry point turns away before asking.
template <bool Dashed, LineJoin Join>
OpenFn pickCap(LineCap cap) {
    switch (cap) {
    case LineCap::Butt: return polylineStrokeAA<false, LineCap::Butt, Join, Dashed>;
    case LineCap::Round: return polylineStrokeAA<false, LineCap::Round, Join, Dashed>;
    case LineCap::Square: return polylineStrokeAA<false, LineCap::Square, Join, Dashed>;
    }
    return nullptr;
}

template <bool Dashed>
OpenFn pickOpen(LineCap cap, LineJoin join) {
    switch (join) {
    case LineJoin::Miter: return pickCap<Dashed, LineJoin::Miter>(cap);
    case LineJoin::Round: return pickCap<Dashed, LineJoin::Round>(cap);
    case LineJoin::Bevel: return pickCap<Dashed, LineJoin::Bevel>(cap);
    }
    return nullptr;
}

} // namespace

void strokerPolylineStrokeAA(Stroker* s, const float* xy, uint32_t numPoints, bool closed, uint32_t color,
                             float width, LineCap cap, LineJoin join, float miterLimit, bool dashed,
                             FlushCallback cb) {
    if (numPoints == 0 || (numPoints == 1 && cap == LineCap::Butt)) return;
    if (uint32_t(cap) > 2 || uint32_t(join) > 2) return;
    // The fringe width is checked as well, since the core and fringe offsets both derive from it.
    // A refused call returns without reaching the callback.
    if (!usablePoints(xy, numPoints) || !usableValue(width) || !usableValue(s->fringeWidth)) return;
    const auto* points = reinterpret_cast<const Vec2*>(xy);
    // A single point becomes a tiny horizontal segment whose caps draw it.
    Vec2 segment[2];
    if (numPoints == 1) {
        // For width 4 the two points lie 0.004 apart. segment has to stay in scope until the
        // stroke has run, because points now refers to it.
        points = dotSegment(points, width * 0.001f, segment);
        numPoints = 2;
        // Open, so that the round or square caps get drawn; a closed line would ignore cap.
        closed = false;
    }
    if (closed) {
        // cap is not passed on, as it plays no part in a closed line.
        strokeClosedAA(s, points, numPoints, width, color, join, miterLimit, dashed, cb);
        return;
    }
    const OpenFn fn = dashed ? pickOpen<true>(cap, join) : pickOpen<false>(cap, join);
    fn(s, points, numPoints, width, color, miterLimit, cb);
}

} // namespace vg
