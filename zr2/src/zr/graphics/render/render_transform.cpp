/*
 * Builds one affine matrix from a widget's scale, rotation, centre, translation and optional extra
 * matrix, and uses it for drawing and for mapping points. Drawing and transformFromWidget share
 * that matrix, so hit points follow what is drawn. transformToWidget inverts the matrix if there
 * is an extra one and otherwise undoes the steps directly.
 */
#include "zr/graphics/render/render_transform.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr float kDegToRad = 0.017453292f;
constexpr double kSingular = 1e-6;

int roundHalfAway(float v) {
    return static_cast<int>(std::round(v));
}

qk::Vec2T<int> rounded(qk::Vec2T<float> p) {
    return {roundHalfAway(p.x), roundHalfAway(p.y)};
}

} // namespace

bool RenderTransformMtx::getInverse(RenderTransformMtx& out) const {
    // The determinant is taken in double to limit cancellation. A uniform scale of 0.0005 gives
    // 2.5e-7 and counts as singular. out must not be this matrix, as its elements are written
    // while m is still being read.
    const double d = double(m[0]) * m[3] - double(m[2]) * m[1];
    if (std::fabs(d) < kSingular) {
        out = RenderTransformMtx{};
        return false;
    }
    out.m[0] = float(m[3] / d);
    out.m[1] = float(-m[1] / d);
    out.m[2] = float(-m[2] / d);
    out.m[3] = float(m[0] / d);
    out.m[4] = float((double(m[2]) * m[5] - double(m[3]) * m[4]) / d);
    out.m[5] = float((double(m[1]) * m[4] - double(m[0]) * m[5]) / d);
    return true;
}

// Averages the lengths of the two matrix rows, so scales of 2 and 4 without rotation give 3.
float RenderTransformMtx::getAvgScale() const {
    return (std::sqrt(m[1] * m[1] + m[3] * m[3]) + std::sqrt(m[0] * m[0] + m[2] * m[2])) * 0.5f;
}

qk::Vec2T<float> RenderTransformMtx::apply(qk::Vec2T<float> p) const {
    return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

RenderTransformMtx RenderTransformMtx::operator*(const RenderTransformMtx& o) const {
    RenderTransformMtx r;
    r.m[0] = m[0] * o.m[0] + m[2] * o.m[1];
    r.m[1] = m[1] * o.m[0] + m[3] * o.m[1];
    r.m[2] = m[0] * o.m[2] + m[2] * o.m[3];
    r.m[3] = m[1] * o.m[2] + m[3] * o.m[3];
    r.m[4] = m[0] * o.m[4] + m[2] * o.m[5] + m[4];
    r.m[5] = m[1] * o.m[4] + m[3] * o.m[5] + m[5];
    return r;
}

RenderTransformMtx renderTransformMatrix(const RenderTransform& t, qk::Vec2T<int> size) {
    const float theta = t.rotation * kDegToRad;
    const float c = t.scale * std::cos(theta), s = t.scale * std::sin(theta);
    const float cx = t.relativeCenterPoint.x * float(size.x), cy = t.relativeCenterPoint.y * float(size.y);
    RenderTransformMtx base;
    base.m[0] = c, base.m[1] = s, base.m[2] = -s, base.m[3] = c;
    // The offset keeps the centre in place before translation. For a 100 by 50 widget scaled by 2
    // about its middle it is (-50, -25), and (50, 25) maps to itself.
    base.m[4] = t.translation.x + cx - cx * c + cy * s;
    base.m[5] = t.translation.y + cy - cy * c - cx * s;
    if (!t.hasMatrix) return base;
    RenderTransformMtx extra;
    std::copy(t.matrix, t.matrix + 6, extra.m);
    return base * extra;
}

void applyTransform(const RenderTransform& t, DrawList* list, qk::Vec2T<int> size) {
    list->transformMult(renderTransformMatrix(t, size).m, TransformOrder::Post);
}

qk::Vec2T<int> transformFromWidget(const RenderTransform& t, qk::Vec2T<int> size, qk::Vec2T<int> point) {
    return rounded(renderTransformMatrix(t, size).apply({float(point.x), float(point.y)}));
}

qk::Vec2T<int> transformToWidget(const RenderTransform& t, qk::Vec2T<int> size, qk::Vec2T<int> point) {
    const qk::Vec2T<float> p{float(point.x), float(point.y)};
    if (t.hasMatrix) {
        RenderTransformMtx inverse;
        // A singular matrix leaves the identity in inverse, so the point comes back unchanged.
        renderTransformMatrix(t, size).getInverse(inverse);
        return rounded(inverse.apply(p));
    }
    const float cx = t.relativeCenterPoint.x * float(size.x), cy = t.relativeCenterPoint.y * float(size.y);
    const float dx = p.x - t.translation.x - cx, dy = p.y - t.translation.y - cy;
    const float theta = -t.rotation * kDegToRad;
    const float c = std::cos(theta), s = std::sin(theta);
    // With a scale near zero the factor is 0 instead of a division by zero, and all points map to
    // the centre.
    const float inv = std::fabs(t.scale) <= 1e-6f ? 0.0f : 1.0f / t.scale;
    return rounded({(c * dx - s * dy) * inv + cx, (s * dx + c * dy) * inv + cy});
}

} // namespace zr
