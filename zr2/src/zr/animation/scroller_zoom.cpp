/*
 * Computes zoom targets for wheel and pinch input and eases the shown zoom towards them. Wheel
 * steps and smoothing work on slider values and convert back to zoom at the end, while pinch
 * factors multiply the current zoom directly. startZoomSmoothing has to precede the first
 * zoomSmoothingStep, as it places the filter at the current zoom.
 */
#include "zr/animation/scroller_zoom.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr double kZoomSettled = 1e-5;

// std::clamp requires ordered bounds; applying min last needs no such order, so min 1 and max 0
// turn a zoom of 3 into 1.
double clampAxis(const ZoomInfo::Axis& axis, double zoom) {
    // A non-zoomable axis (min above max) keeps its minimum.
    return std::max(std::min(zoom, axis.max), axis.min);
}

} // namespace

qk::Vec2T<double> clampZoom(const ZoomInfo& info, qk::Vec2T<double> zoom) {
    return {clampAxis(info.x, zoom.x), clampAxis(info.y, zoom.y)};
}

double wheelZoomTarget(const ZoomInfo::Axis& axis, double wheelY) {
    const double slider = axis.zoomToSlider(axis.current) - axis.wheelToSliderScale() * wheelY;
    return clampAxis(axis, axis.sliderToZoom(slider));
}

qk::Vec2T<double> pinchZoomTarget(const ZoomInfo& info, double factor, const qk::Vec2T<double>& factors) {
    const qk::Vec2T<double> scale = info.uniform ? qk::Vec2T<double>{factor, factor} : factors;
    return clampZoom(info, {info.x.current * scale.x, info.y.current * scale.y});
}

void startZoomSmoothing(ScrollerAxis& axis, const ZoomInfo::Axis& zoom) {
    axis.wheelFilter.init(zoom.zoomToSlider(zoom.current));
}

double zoomSmoothingStep(ScrollerAxis& axis, const ZoomInfo::Axis& zoom, double targetZoom, double dt,
                         bool& reached) {
    const double target = zoom.zoomToSlider(targetZoom);
    const double smoothed = axis.wheelFilter.process(target, dt);
    // Settling is judged on the unclamped value, so a filter that swings beyond the slider's ends
    // is not yet settled.
    reached = std::fabs(target - smoothed) < kZoomSettled;
    return zoom.sliderToZoom(std::clamp(smoothed, 0.0, 1.0));
}

} // namespace zr
