#pragma once

#include "qk/math/vec2.h"
#include "zr/resource/property/property_value_types.h"

// The matrix of a widget's render transform (scale and rotation about a
// centre given as a fraction of the widget's size, then a translation, with
// the optional extra matrix applied first), its recording into a draw list
// and the mapping of points into and out of the widget.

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

RenderTransformMtx renderTransformMatrix(const RenderTransform& t, qk::Vec2T<int> size);
// Records the matrix into the list, after its current transform.
void applyTransform(const RenderTransform& t, DrawList* list, qk::Vec2T<int> size);
// Widget point to its parent's coordinates and back, rounded half away from
// zero.
qk::Vec2T<int> transformFromWidget(const RenderTransform& t, qk::Vec2T<int> size, qk::Vec2T<int> point);
qk::Vec2T<int> transformToWidget(const RenderTransform& t, qk::Vec2T<int> size, qk::Vec2T<int> point);

} // namespace zr
