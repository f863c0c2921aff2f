/*
 * Maps points through a widget's render transform and back, in double precision. Both directions
 * share the same centre, and the inverse undoes the steps in reverse order: translation, rotation,
 * then scale.
 */
#include "zr/widget/render_transform_math.h"

#include <cmath>
#include <numbers>

namespace zr {

namespace {

qk::Vec2T<double> centreOf(const RenderTransform& t, qk::Vec2T<int> size) {
    return {double(t.relativeCenterPoint.x) * size.x, double(t.relativeCenterPoint.y) * size.y};
}

} // namespace

qk::Vec2T<double> renderTransformForward(const RenderTransform& t, qk::Vec2T<int> size, qk::Vec2T<double> p) {
    // For a 100 by 100 widget centred at (0.5, 0.5), rotated 90 degrees at scale 2, the point (60,
    // 50) is 10 right of the centre and lands at (50, 70).
    const qk::Vec2T<double> c = centreOf(t, size);
    const double a = double(t.rotation) * std::numbers::pi / 180.0;
    const double s = t.scale, cs = std::cos(a) * s, sn = std::sin(a) * s;
    const double dx = p.x - c.x, dy = p.y - c.y;
    return {c.x + dx * cs - dy * sn + t.translation.x, c.y + dx * sn + dy * cs + t.translation.y};
}

qk::Vec2T<double> renderTransformInverse(const RenderTransform& t, qk::Vec2T<int> size, qk::Vec2T<double> p) {
    const qk::Vec2T<double> c = centreOf(t, size);
    const double a = double(t.rotation) * std::numbers::pi / 180.0;
    // A zero scale draws every point at one spot and has no inverse; dividing by 1 keeps the
    // result finite.
    const double s = t.scale == 0 ? 1.0 : double(t.scale);
    const double dx = p.x - t.translation.x - c.x, dy = p.y - t.translation.y - c.y;
    const double cs = std::cos(a), sn = std::sin(a);
    return {c.x + (dx * cs + dy * sn) / s, c.y + (-dx * sn + dy * cs) / s};
}

} // namespace zr
