/*
 * Checks the fling, which slows a throw along the curve speed * exp(-a * t^p), with a and p chosen
 * by the throw's speed. init takes a start position, a velocity and a pixel scale and fixes shape,
 * duration and total distance up front. process then returns the signed movement of one frame,
 * while position, velocity and remaining distance must stay in step with it.
 */
#include "zr/animation/fling_curve_processor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr {
namespace {

TEST(FlingCurveProcessor, CurveShapeFollowsThrowSpeed) {
    struct Case {
        double velocity;
        double scale;
        double a, p, initialSpeed, duration, totalDistance;
    };
    // The listed durations are where the curve's speed has dropped to about 1: 2041.64 *
    // exp(-5.8151 * 1.2206^1.3571) is roughly 1.0.
    const Case cases[] = {
        {2000, 1, 5.8151, 1.3571, 2041.64, 1.2206, 511.05},
        {-2000, 1, 5.8151, 1.3571, 2041.64, 1.2206, -511.05},
        // Beyond the last table row the curve stays the last row's.
        {20000, 1, 3.85, 1.499, 13820, 1.8311, 5076.1},
        {200000, 1, 3.85, 1.499, 138200, 0, 0},
        // A pixel scale of 2 runs the curve on half the speed and doubles
        // the distance back.
        {4000, 2, 5.8151, 1.3571, 2041.64, 1.2206, 1022.1},
        // Scales below 1 count as 1.
        {2000, 0.25, 5.8151, 1.3571, 2041.64, 1.2206, 511.05},
        // Below the first row the first row's shape holds.
        {100, 1, 7.073, 1.788, 94.9, 0, 0},
    };
    for (const auto& c : cases) {
        FlingCurveProcessor fling;
        fling.init(0, c.velocity, c.scale);
        ASSERT_FALSE(fling.isFinished()) << c.velocity;
        EXPECT_NEAR(fling.getDecay(), c.a, 1e-4) << c.velocity;
        EXPECT_NEAR(fling.getStretch(), c.p, 1e-4) << c.velocity;
        EXPECT_NEAR(fling.getInitialSpeed(), c.initialSpeed, 0.01) << c.velocity;
        // A duration of 0 in a row means that duration and distance are not checked for it.
        if (c.duration > 0) {
            EXPECT_NEAR(fling.getDuration(), c.duration, 1e-4) << c.velocity;
            EXPECT_NEAR(fling.getTotalDistance(), c.totalDistance, 0.1) << c.velocity;
        }
        // getInitialSpeed is unsigned and in curve units, while getVelocity has the scale and the
        // sign put back: 4000 at scale 2 gives 2041.64 * 2 = 4083.28.
        EXPECT_NEAR(fling.getVelocity(), c.initialSpeed * std::max(c.scale, 1.0) * (c.velocity < 0 ? -1 : 1), 0.02);
    }
}

TEST(FlingCurveProcessor, TooSlowThrowsDoNotMove) {
    // With the scale of 2 used below, even 1.9 runs the curve at only 0.95, less than one unit per
    // second.
    const double velocities[] = {0, 0.5, -0.99, 1.9};
    for (double v : velocities) {
        FlingCurveProcessor fling;
        fling.init(42, v, 2);
        EXPECT_TRUE(fling.isFinished()) << v;
        EXPECT_EQ(fling.getTotalDistance(), 0) << v;
        EXPECT_EQ(fling.getVelocity(), 0) << v;
        EXPECT_EQ(fling.process(1.0 / 60), 0) << v;
        EXPECT_EQ(fling.getPosition(), 42) << v;
    }
}

TEST(FlingCurveProcessor, SteppedFlingTravelsTheIntegratedDistance) {
    const double velocities[] = {1.5, 300, 2000, -2000, 9000, -64000};
    for (double v : velocities) {
        FlingCurveProcessor fling;
        fling.init(100, v, 1);
        double sum = 0;
        double lastSpeed = std::fabs(fling.getVelocity());
        int frames = 0;
        // The frame limit turns a fling that never ends into a failure of the ASSERT below instead
        // of a hang.
        while (!fling.isFinished() && frames < 10000) {
            double step = fling.process(1.0 / 60);
            // Every step moves the way of the throw and never speeds up.
            EXPECT_GE(step * v, 0) << v;
            double speed = std::fabs(fling.getVelocity());
            EXPECT_LE(speed, lastSpeed + 1e-9) << v;
            lastSpeed = speed;
            sum += step;
            ++frames;
        }
        ASSERT_TRUE(fling.isFinished()) << v;
        EXPECT_NEAR(frames, std::ceil(fling.getDuration() * 60), 1) << v;
        // The steps may miss the total by 0.2 percent plus 0.01, for a throw of 2000 about 1.03 of
        // 511 units.
        EXPECT_NEAR(sum, fling.getTotalDistance(), std::fabs(fling.getTotalDistance()) * 0.002 + 0.01) << v;
        // The position is the start given to init plus all the steps returned, so a caller may use
        // either.
        EXPECT_DOUBLE_EQ(fling.getPosition(), 100 + sum) << v;
        EXPECT_EQ(fling.process(1.0 / 60), 0) << v;
        EXPECT_EQ(fling.getVelocity(), 0) << v;
        EXPECT_LT(fling.getRemainingDistance(), std::fabs(fling.getTotalDistance()) * 0.002 + 0.01) << v;
    }
}

TEST(FlingCurveProcessor, VelocityAndRemainingDistanceAlongTheCurve) {
    FlingCurveProcessor fling;
    fling.init(0, -2000, 1);
    double total = std::fabs(fling.getTotalDistance());
    // The remaining distance is unsigned, even for a throw towards negative positions.
    EXPECT_DOUBLE_EQ(fling.getRemainingDistance(), total);
    double moved = 0;
    for (int i = 0; i < 15; ++i)
        moved += fling.process(1.0 / 60);
    // At a quarter second the speed is the curve's value there.
    double t = 0.25;
    // The power is about 0.152 and the exponential about 0.412, so the speed is near -842.
    double expected = -2041.64 * std::exp(-5.8151 * std::pow(t, 1.3571));
    EXPECT_NEAR(fling.getVelocity(), expected, 1.0);
    EXPECT_NEAR(fling.getRemainingDistance(), total - std::fabs(moved), 1e-9);
}

} // namespace
} // namespace zr
