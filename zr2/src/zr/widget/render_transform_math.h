#pragma once

#include "qk/math/vec2.h"
#include "zr/resource/property/property_value_types.h"

namespace zr {

// The drawing transform of a widget of the given size: scale and rotate about
// the relative centre, then translate. forward maps an untransformed point of
// the widget to where it is drawn; inverse undoes it.
qk::Vec2T<double> renderTransformForward(const RenderTransform& t, qk::Vec2T<int> size, qk::Vec2T<double> p);
qk::Vec2T<double> renderTransformInverse(const RenderTransform& t, qk::Vec2T<int> size, qk::Vec2T<double> p);

} // namespace zr
