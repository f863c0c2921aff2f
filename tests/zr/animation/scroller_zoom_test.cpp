/*
 * Checks the zoom arithmetic without widgets: the limited result of a pinch, the zoom a wheel step
 * leads to, and the frame-by-frame approach to a target. Smoothing must be started on an axis
 * before it is stepped; the axis then carries the progress from one step to the next.
 */
#include "zr/animation/scroller_zoom.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr {
namespace {

ZoomInfo zoomRange(double min, double max, double current, bool uniform = true) {
    ZoomInfo info;
    info.x = {min, max, current};
    info.y = {min, max, current};
    info.uniform = uniform;
    return info;
}

TEST(ScrollerZoom, PinchStaysInRange) {
    struct Case {
        const char* name;
        ZoomInfo info;
        double factor;
        qk::Vec2T<double> factors;
        qk::Vec2T<double> expected;
    };
    ZoomInfo mixed = zoomRange(0.5, 4, 1, false);
    mixed.y.current = 2;
    // Uniform zoom uses the single factor and ignores the pair: 1 * 2 = 2, not 3. Per-axis zoom
    // does the reverse: the 9 is ignored, x becomes 1 * 2 and y becomes 2 * 0.5. Limits come last,
    // so 0.5 * 0.1 = 0.05 is raised to 0.25.
    const Case cases[] = {
        {"uniform doubles", zoomRange(0.25, 8, 1), 2, {3, 3}, {2, 2}},
        {"uniform at the maximum keeps it", zoomRange(0.25, 8, 8), 2, {1, 1}, {8, 8}},
        {"uniform below the minimum", zoomRange(0.25, 8, 0.5), 0.1, {1, 1}, {0.25, 0.25}},
        {"per axis", mixed, 9, {2, 0.5}, {2, 1}},
        {"per axis limited", mixed, 1, {8, 0.1}, {4, 0.5}},
        {"not zoomable", ZoomInfo{}, 3, {3, 3}, {1, 1}},
    };
    for (const auto& c : cases) {
        qk::Vec2T<double> zoom = pinchZoomTarget(c.info, c.factor, c.factors);
        EXPECT_DOUBLE_EQ(zoom.x, c.expected.x) << c.name;
        EXPECT_DOUBLE_EQ(zoom.y, c.expected.y) << c.name;
    }
}

TEST(ScrollerZoom, WheelStepsFromTheCurrentZoom) {
    // Range 1..16 is four doublings: one wheel unit is a quarter of the
    // slider, i.e. one doubling; wheel up (negative) zooms in.
    ZoomInfo::Axis axis{1, 16, 2};
    EXPECT_NEAR(wheelZoomTarget(axis, -1), 4, 1e-9);
    EXPECT_NEAR(wheelZoomTarget(axis, 1), 1, 1e-9);
    EXPECT_NEAR(wheelZoomTarget(axis, -10), 16, 1e-9);
    // Half a unit is half a doubling outwards: 2 divided by the square root of 2.
    EXPECT_NEAR(wheelZoomTarget(axis, 0.5), std::sqrt(2.0), 1e-9);
}

TEST(ScrollerZoom, SmoothingReachesTheTargetWithoutOvershoot) {
    ZoomInfo::Axis zoom{1, 16, 1};
    ScrollerAxis axis;
    startZoomSmoothing(axis, zoom);
    bool reached = false;
    double shown = 1;
    double previous = 1;
    int frames = 0;
    // The current zoom in the range stays 1 throughout; progress lives in the axis. The frame
    // limit keeps a target that is never reached from looping forever.
    while (!reached && frames < 600) {
        shown = zoomSmoothingStep(axis, zoom, 4, 1.0 / 60, reached);
        EXPECT_GE(shown, previous);
        EXPECT_LE(shown, 4 + 1e-6);
        previous = shown;
        ++frames;
    }
    EXPECT_TRUE(reached);
    // Within 1e-5 of the slider, which spans four doublings here.
    EXPECT_NEAR(shown, 4, 2e-4);
    EXPECT_LT(frames, 120);

    // A target outside the range is shown at most at the range's end.
    ScrollerAxis far;
    startZoomSmoothing(far, zoom);
    for (int i = 0; i < 300; ++i)
        shown = zoomSmoothingStep(far, zoom, 100, 1.0 / 60, reached);
    EXPECT_NEAR(shown, 16, 1e-9);
}

} // namespace
} // namespace zr
