/*
 * Carries a position from one viewport to another by way of screen points, the unit both share,
 * since each viewport has its own pixel scale.
 */
#include "zr/runtime/viewport_points.h"

#include "zr/runtime/viewport.h"
#include "zr/widget/zr_widget.h"

namespace zr {

namespace {

qk::Vec2T<int> rootOrigin(const Viewport& v) {
    return v.root != nullptr ? v.root->getRect().getPosition() : qk::Vec2T<int>{};
}

} // namespace

qk::Vec2T<int> rootPointToScreen(const Viewport& from, qk::Vec2T<int> rootPos) {
    const qk::Vec2T<int> o = rootOrigin(from);
    const qk::Vec2T<int> points = from.pixelsToPoints({rootPos.x + o.x, rootPos.y + o.y});
    return {from.pos.x + points.x, from.pos.y + points.y};
}

qk::Vec2T<int> convertRootPointBetweenViewports(const Viewport& from, const Viewport& to, qk::Vec2T<int> rootPos) {
    const qk::Vec2T<int> screen = rootPointToScreen(from, rootPos);
    // The target's position is subtracted in points, before scaling; its root origin is in pixels
    // and so comes off after it.
    const qk::Vec2T<int> pixels = to.pointsToPixels({screen.x - to.pos.x, screen.y - to.pos.y});
    const qk::Vec2T<int> t = rootOrigin(to);
    return {pixels.x - t.x, pixels.y - t.y};
}

} // namespace zr
