#pragma once

#include "zr/animation/scroller_axis.h"
#include "zr/widget/zoom_info.h"

#include "qk/math/vec2.h"

namespace zr {

// Zoom the target's axes are limited to.
qk::Vec2T<double> clampZoom(const ZoomInfo& info, qk::Vec2T<double> zoom);

// Zoom one wheel movement (vertical component) leads to, starting from the
// axis's current zoom, limited to its range.
double wheelZoomTarget(const ZoomInfo::Axis& axis, double wheelY);

// Zoom after a pinch step: factor on both axes for a uniform zoom, else the
// per-axis factors; both relative to the current zoom and limited.
qk::Vec2T<double> pinchZoomTarget(const ZoomInfo& info, double factor, const qk::Vec2T<double>& factors);

// Zoom smoothing runs on the axis's wheel filter in slider space, so that
// equal wheel steps feel equal across the range.
void startZoomSmoothing(ScrollerAxis& axis, const ZoomInfo::Axis& zoom);

// Advances the smoothing towards targetZoom; returns the zoom to show now and
// sets reached when the slider value is within 1e-5 of the target.
double zoomSmoothingStep(ScrollerAxis& axis, const ZoomInfo::Axis& zoom, double targetZoom, double dt,
                         bool& reached);

} // namespace zr
