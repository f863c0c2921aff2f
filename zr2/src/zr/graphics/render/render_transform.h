#pragma once

#include "qk/math/vec2.h"

namespace zr {

class DrawList;

// Affine matrix in the renderer's order: m0, m1 the image of the x axis,
// m2, m3 that of the y axis, m4, m5 the offset.
struct RenderTransformMtx {
    float m[6] = {1, 0, 0, 1, 0, 0};

    // False, with the identity, when the matrix cannot be inverted.
    bool getInverse(RenderTransformMtx& out) const;
    float getAvgScale() const;
    qk::Vec2T<float> apply(qk::Vec2T<float> p) const;
    // This matrix after other: other is applied to a point first.
    RenderTransformMtx operator*(const RenderTransformMtx& other) const;
};

// A widget's render transform: scale and rotation about a centre given as a
// fraction of the widget's size, then a translation, with an optional extra
// matrix applied before all of it.
class RenderTransform {
public:
    float getScale() const { return m_scale; }
    void setScale(float scale) { m_scale = scale; }
    float getRotation() const { return m_rotation; } // degrees
    void setRotation(float degrees) { m_rotation = degrees; }
    qk::Vec2T<float> getTranslation() const { return m_translation; }
    void setTranslation(qk::Vec2T<float> t) { m_translation = t; }
    qk::Vec2T<float> getRelativeCenterPoint() const { return m_center; }
    void setRelativeCenterPoint(qk::Vec2T<float> c) { m_center = c; }
    void setExtraMatrix(const RenderTransformMtx& m) {
        m_extra = m;
        m_hasExtra = true;
    }
    void clearExtraMatrix() { m_hasExtra = false; }

    RenderTransformMtx matrix(qk::Vec2T<int> size) const;
    // Records the matrix into the list, after its current transform.
    void applyTransform(DrawList* list, qk::Vec2T<int> size) const;
    // Widget point to its parent's coordinates and back, rounded half away
    // from zero.
    qk::Vec2T<int> transformFromWidget(qk::Vec2T<int> size, qk::Vec2T<int> point) const;
    qk::Vec2T<int> transformToWidget(qk::Vec2T<int> size, qk::Vec2T<int> point) const;

private:
    float m_scale = 1.0f;
    float m_rotation = 0.0f;
    qk::Vec2T<float> m_translation{0.0f, 0.0f};
    qk::Vec2T<float> m_center{0.0f, 0.0f};
    RenderTransformMtx m_extra;
    bool m_hasExtra = false;
};

} // namespace zr
