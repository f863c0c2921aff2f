#include "zr/animation/scroller_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zr {

namespace {

int64_t nearest(double x) {
    return std::llround(x);
}

int64_t edgeFor(const ScrollAxisInfo& info, double rawOverscroll) {
    return rawOverscroll < 1 ? info.min : info.max;
}

} // namespace

int64_t ScrollAxisInfo::visualOverscroll() const {
    if (pos < min)
        return pos - min;
    if (pos > max)
        return pos - max;
    return 0;
}

int64_t ScrollerAxis::onPanMovedAxis(int d, double size, const ScrollAxisInfo& info, bool noOverscroll) {
    if (d == 0 || noOverscroll)
        return info.pos;
    const double s = std::max(size, 1.0);
    using Elastic = ElasticOverscrollProcessor;

    if (!inOverscroll) {
        if (info.max <= info.min)
            return info.pos;
        inOverscroll = true;
        overscroll = d;
        return (d < 0 ? info.min : info.max) + nearest(Elastic::edgeResistance(d, s));
    }

    const int32_t raw = overscroll;
    if (int64_t(d) * raw < 0) {
        // Moving back towards the content: the visible offset shrinks
        // one for one, and the raw pull follows through the inverse curve.
        const int64_t shown = nearest(Elastic::edgeResistance(raw, s));
        if (std::llabs(d) >= std::llabs(shown)) {
            overscroll = 0;
            inOverscroll = false;
            return raw < 0 ? info.min : info.max;
        }
        const double offset = double(shown + d);
        overscroll = int32_t(nearest(Elastic::inverseEdgeResistance(offset, s)));
        return edgeFor(info, overscroll) + nearest(offset);
    }

    const int32_t pulled = int32_t(std::clamp<int64_t>(int64_t(raw) + d, INT32_MIN, INT32_MAX));
    overscroll = pulled;
    return edgeFor(info, pulled) + nearest(Elastic::edgeResistance(pulled, s));
}

} // namespace zr
