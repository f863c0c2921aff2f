/*
 * Works out the motion of one scroll axis through panning, flinging, edge bounce and smoothed
 * wheel scrolling, and returns positions or whole-unit steps instead of writing to the content. A
 * pan past an edge keeps the unresisted pull in overscroll and shows it through the elastic curve;
 * on release the visible offset goes to the spring. inOverscroll tells which motion is running, so
 * a fling no longer advances once a bounce has begun. Smoothing measures its own steps and foreign
 * moves of the content against lastPos, which startSmooth has to set first.
 */
#include "zr/animation/scroller_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace zr {

namespace {

int64_t nearest(double x) {
    return std::llround(x);
}

// Release velocities are limited to what a hand can plausibly produce.
constexpr double kMaxReleaseVelocity = 64000;
// The spring starts no faster than this when a fling hits an edge.
constexpr double kMaxBounceVelocity = 5000;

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
    // A view of zero or negative size counts as one unit, so the curve gets a positive size.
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
    // Opposite signs mean a move back; the product is formed in 64 bits because two 32-bit factors
    // can overflow 32.
    if (int64_t(d) * raw < 0) {
        // Moving back towards the content: the visible offset shrinks
        // one for one, and the raw pull follows through the inverse curve.
        const int64_t shown = nearest(Elastic::edgeResistance(raw, s));
        // With 30 units shown past max, a d of -40 lands exactly on max; the remaining 10 are not
        // applied here.
        if (std::llabs(d) >= std::llabs(shown)) {
            overscroll = 0;
            inOverscroll = false;
            return raw < 0 ? info.min : info.max;
        }
        const double offset = double(shown + d);
        // With 30 shown and a d of -10 the offset becomes 20, and overscroll becomes the raw pull
        // that shows as 20. A later outward pull then continues along the curve without a jump.
        overscroll = int32_t(nearest(Elastic::inverseEdgeResistance(offset, s)));
        return edgeFor(info, overscroll) + nearest(offset);
    }

    // Summing in 64 bits and clamping makes a very long pull saturate instead of wrapping to the
    // other sign.
    const int32_t pulled = int32_t(std::clamp<int64_t>(int64_t(raw) + d, INT32_MIN, INT32_MAX));
    overscroll = pulled;
    return edgeFor(info, pulled) + nearest(Elastic::edgeResistance(pulled, s));
}

void ScrollerAxis::startPan(const ScrollAxisInfo& info, double size) {
    lastPos = info.pos;
    const int64_t shown = info.visualOverscroll();
    inOverscroll = shown != 0;
    overscroll = 0;
    if (shown != 0) {
        double raw = ElasticOverscrollProcessor::inverseEdgeResistance(double(shown), std::max(size, 1.0));
        overscroll = int32_t(nearest(raw));
    }
}

double ScrollerAxis::onPanReleased(const ScrollAxisInfo& info, double bounceTimeScale, double threshold) {
    const int64_t shown = info.visualOverscroll();
    // From here on overscroll holds the visible offset rather than the raw pull; startPan derives
    // the raw value again if the bounce is caught.
    overscroll = int32_t(std::clamp<int64_t>(shown, INT32_MIN, INT32_MAX));
    inOverscroll = shown != 0;
    if (shown == 0)
        return std::clamp(deltas.getAverageVelocity(), -kMaxReleaseVelocity, kMaxReleaseVelocity);
    bounce.atMinEdge = shown < 0;
    bounce.timeScale = bounceTimeScale;
    // The spring works on the distance from the edge and starts at rest; bouncePosition adds the
    // edge back.
    bounce.startBounceBack(double(shown), 0, threshold);
    return 0;
}

void ScrollerAxis::startFling(const ScrollAxisInfo& info, double velocity, double scale) {
    lastPos = info.pos;
    fling.init(double(info.pos), velocity, scale);
}

int ScrollerAxis::flingStep(double dt) {
    if (!inOverscroll && !fling.isFinished())
        fraction += fling.process(dt);
    const int64_t whole = nearest(fraction);
    // With 2.6 units gathered, 3 are moved now and -0.4 is carried over, so rounding does not add
    // up over many frames.
    fraction -= double(whole);
    return int(whole);
}

void ScrollerAxis::bounceIfAtEdge(const ScrollAxisInfo& info, int moved, double threshold) {
    if (fling.isFinished())
        return;
    bounceAtEdge(info, moved, fling.getVelocity(), threshold);
}

bool ScrollerAxis::bounceAtEdge(const ScrollAxisInfo& info, int moved, double velocity, double threshold) {
    if (inOverscroll || moved == 0)
        return false;
    // Strictly inside the range there is no edge to bounce off, and an axis without a range does
    // not bounce.
    if (info.min >= info.max || (info.pos > info.min && info.pos < info.max))
        return false;
    bounce.startBounceBack(0, std::clamp(velocity, -kMaxBounceVelocity, kMaxBounceVelocity), threshold);
    bounce.atMinEdge = info.pos <= info.min;
    bounce.timeScale = 1;
    inOverscroll = true;
    // The carried rest belongs to the fling; with it cleared, flingStep returns 0 while the bounce
    // runs.
    fraction = 0;
    return true;
}

int64_t ScrollerAxis::bouncePosition(const ScrollAxisInfo& info, double dt) {
    const int64_t edge = bounce.atMinEdge ? info.min : info.max;
    return edge + nearest(bounce.process(dt));
}

void ScrollerAxis::startSmooth(const ScrollAxisInfo& info) {
    lastPos = info.pos;
    wheelTarget = double(info.pos);
    wheelFilter.init(double(info.pos));
}

void ScrollerAxis::smoothScrollBy(double delta, bool addToTarget, double sensitivity) {
    targetFollowsContent = true;
    // With the target at 300, the content at 250 and a scaled step of 50, adding to the target
    // leads to 350, otherwise to 300.
    const double from = addToTarget ? wheelTarget : double(lastPos);
    wheelTarget = from + sensitivity * delta;
}

void ScrollerAxis::smoothScrollTo(double position) {
    targetFollowsContent = false;
    wheelTarget = position;
}

void ScrollerAxis::followContent(const ScrollAxisInfo& info, bool moveTarget) {
    // smoothStep has already entered its own step in lastPos, so a difference here is movement
    // from elsewhere, provided the caller applied that step in full.
    if (info.pos == lastPos)
        return;
    const double shift = double(info.pos - lastPos);
    if (moveTarget)
        wheelTarget += shift;
    wheelFilter.adjust(shift);
    lastPos = info.pos;
}

int64_t ScrollerAxis::smoothStep(double dt) {
    int64_t next = nearest(wheelFilter.process(wheelTarget, dt));
    // Long frames make the filter swing past the target; the content stops
    // on it instead, and stays there once it arrived.
    const int64_t goal = nearest(wheelTarget);
    // Distances to the goal before and after this step; differing signs mean it was passed. From
    // 90 towards 100, a next of 104 gives 10 and -4, so next becomes 100.
    const int64_t before = goal - lastPos, after = goal - next;
    if (after != 0 && (before == 0 || (before > 0) != (after > 0)))
        next = goal;
    const int64_t step = next - lastPos;
    lastPos = next;
    return step;
}

bool ScrollerAxis::smoothReachedTarget() const {
    return lastPos == nearest(wheelTarget);
}

int ScrollerAxis::panDeltaForContent(const ScrollAxisInfo& info, int d) {
    const int64_t shown = info.visualOverscroll();
    inOverscroll = shown != 0;
    if (shown == 0)
        return d;
    // With 30 shown, a d of -30 or -45 passes through whole, while -20 or an outward move is held.
    const bool backToContent = d != 0 && std::llabs(d) >= std::llabs(shown) && shown * d <= 0;
    if (!backToContent)
        return 0;
    // The content scrolls from its real position, so it first returns to
    // the edge and the rest of d scrolls it from there.
    inOverscroll = false;
    overscroll = 0;
    return d;
}

void lockToDominantAxis(uint8_t& lockedAxis, qk::Vec2T<int>& delta) {
    if (lockedAxis == 0 && (delta.x != 0 || delta.y != 0))
        lockedAxis = std::abs(delta.y) < std::abs(delta.x) ? 1 : 2;
    if (lockedAxis == 1)
        delta.y = 0;
    else if (lockedAxis == 2)
        delta.x = 0;
}

} // namespace zr
