#include "zr/animation/scroll_wheel_filter.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(ScrollWheelFilter, SmoothsTowardsTargetWithoutOvershoot) {
    ScrollWheelFilter filter;
    filter.init(0);
    // The first call ignores its dt and takes one 240 Hz step.
    const double expected[] = {2.37, 23.86, 40.23, 53.02, 63.07, 70.97, 77.18};
    double value = filter.process(100, 5.0);
    EXPECT_NEAR(value, expected[0], 0.005);
    for (int i = 1; i < 7; ++i) {
        value = filter.process(100, 1.0 / 60);
        EXPECT_NEAR(value, expected[i], 0.005) << i;
    }
    double last = value;
    for (int i = 7; i < 40; ++i) {
        value = filter.process(100, 1.0 / 60);
        EXPECT_GE(value, last);
        EXPECT_LE(value, 100);
        if (i == 19) {
            EXPECT_NEAR(value, 99.0, 0.05);
        }
        last = value;
    }
}

TEST(ScrollWheelFilter, AdjustShiftsTheCurveWithoutMotion) {
    ScrollWheelFilter filter;
    filter.init(0);
    filter.adjust(50);
    EXPECT_DOUBLE_EQ(filter.process(50, 1.0 / 60), 50);

    // Mid-motion, a shift moves the output by exactly the shift.
    ScrollWheelFilter moving;
    ScrollWheelFilter shifted;
    moving.init(0);
    shifted.init(0);
    for (int i = 0; i < 3; ++i) {
        moving.process(100, 1.0 / 60);
        shifted.process(100, 1.0 / 60);
    }
    shifted.adjust(30);
    EXPECT_NEAR(shifted.process(130, 1.0 / 60), moving.process(100, 1.0 / 60) + 30, 1e-9);
}

TEST(ScrollWheelFilter, InitRestartsAtRest) {
    ScrollWheelFilter filter;
    filter.init(0);
    for (int i = 0; i < 5; ++i)
        filter.process(-500, 1.0 / 60);
    filter.init(200);
    EXPECT_DOUBLE_EQ(filter.process(200, 1.0 / 60), 200);
    // A very long frame lands next to the target instead of blowing up.
    filter.init(0);
    filter.process(10, 0);
    EXPECT_NEAR(filter.process(10, 10.0), 10, 0.05);
}

TEST(ScrollWheelFilter, FramesWithoutTimeDoNotMove) {
    ScrollWheelFilter filter;
    filter.init(0);
    const double first = filter.process(100, 1.0 / 60);
    for (double dt : {0.0, -5.0, -1e9}) {
        SCOPED_TRACE(dt);
        EXPECT_DOUBLE_EQ(filter.process(100, dt), first);
    }
    // Motion resumes as if those frames had not been.
    ScrollWheelFilter steady;
    steady.init(0);
    steady.process(100, 1.0 / 60);
    EXPECT_DOUBLE_EQ(filter.process(100, 1.0 / 60), steady.process(100, 1.0 / 60));
}

} // namespace
} // namespace zr
