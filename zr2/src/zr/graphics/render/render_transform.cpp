#include "zr/graphics/render/render_transform.h"

#include "zr/graphics/render/draw_list.h"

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

RenderTransformMtx RenderTransform::matrix(qk::Vec2T<int> size) const {
    const float theta = m_rotation * kDegToRad;
    const float c = m_scale * std::cos(theta), s = m_scale * std::sin(theta);
    const float cx = m_center.x * float(size.x), cy = m_center.y * float(size.y);
    RenderTransformMtx base;
    base.m[0] = c, base.m[1] = s, base.m[2] = -s, base.m[3] = c;
    base.m[4] = m_translation.x + cx - cx * c + cy * s;
    base.m[5] = m_translation.y + cy - cy * c - cx * s;
    return m_hasExtra ? base * m_extra : base;
}

void RenderTransform::applyTransform(DrawList* list, qk::Vec2T<int> size) const {
    list->transformMult(matrix(size).m, TransformOrder::Post);
}

qk::Vec2T<int> RenderTransform::transformFromWidget(qk::Vec2T<int> size, qk::Vec2T<int> point) const {
    return rounded(matrix(size).apply({float(point.x), float(point.y)}));
}

qk::Vec2T<int> RenderTransform::transformToWidget(qk::Vec2T<int> size, qk::Vec2T<int> point) const {
    const qk::Vec2T<float> p{float(point.x), float(point.y)};
    if (m_hasExtra) {
        RenderTransformMtx inverse;
        matrix(size).getInverse(inverse);
        return rounded(inverse.apply(p));
    }
    const float cx = m_center.x * float(size.x), cy = m_center.y * float(size.y);
    const float dx = p.x - m_translation.x - cx, dy = p.y - m_translation.y - cy;
    const float theta = -m_rotation * kDegToRad;
    const float c = std::cos(theta), s = std::sin(theta);
    const float inv = std::fabs(m_scale) <= 1e-6f ? 0.0f : 1.0f / m_scale;
    return rounded({(c * dx - s * dy) * inv + cx, (s * dx + c * dy) * inv + cy});
}

} // namespace zr
