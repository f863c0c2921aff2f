// Anti-aliased stroke of closed polylines: every point is a join, and the
// segment from the last point back to the first closes the ring.

#include "vg/stroker_polyline_aa.h"

namespace vg::strk {

void strokeClosedAA(Stroker* s, const Vec2* points, uint32_t numPoints, float width, uint32_t color, LineJoin join,
                    float miterLimit, bool dashed, FlushCallback cb) {
    using Fn = void (*)(Stroker*, const Vec2*, uint32_t, float, uint32_t, float, FlushCallback);
    static constexpr Fn kSolid[3] = {polylineStrokeAA<true, LineCap::Butt, LineJoin::Miter, false>,
                                     polylineStrokeAA<true, LineCap::Butt, LineJoin::Round, false>,
                                     polylineStrokeAA<true, LineCap::Butt, LineJoin::Bevel, false>};
    static constexpr Fn kDashed[3] = {polylineStrokeAA<true, LineCap::Butt, LineJoin::Miter, true>,
                                      polylineStrokeAA<true, LineCap::Butt, LineJoin::Round, true>,
                                      polylineStrokeAA<true, LineCap::Butt, LineJoin::Bevel, true>};
    const uint32_t j = uint32_t(join);
    if (j > 2 || numPoints < 2) return;
    (dashed ? kDashed : kSolid)[j](s, points, numPoints, width, color, miterLimit, cb);
}

} // namespace vg::strk
