/*
 * Checks the rubber-band curve with its inverse, and the spring that brings overscrolled content
 * back to the edge. The curve functions are static and need no object. The spring is started by
 * startBounceBack with an offset, a velocity and a rest threshold; process then takes frame times
 * and returns the offset still left, until isFinished reports rest.
 */
#include "zr/animation/elastic_overscroll_processor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr {
namespace {

using Elastic = ElasticOverscrollProcessor;

// The rows fit size * 0.173333 * (1 - (1 - u)^3), where u is the unsigned distance / size limited
// to 3, with the sign put back. For 100 in 400, u is 0.25 and the bracket 0.578125, which gives
// 40.083.
TEST(ElasticOverscrollProcessor, EdgeResistanceCurve) {
    struct Case {
        double distance, size, offset;
    };
    const Case cases[] = {
        {0, 400, 0},
        {100, 400, 40.0833333},
        {-100, 400, -40.0833333},
        {400, 400, 69.3333333},
        {800, 400, 138.666667},
        {1200, 400, 624},
        {-2000, 400, -624},
        // A degenerate view counts as one unit wide.
        {0.5, 0, 0.17333333 * (1 - 0.125)},
        {10, -5, 1.56},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Elastic::edgeResistance(c.distance, c.size), c.offset, 1e-5) << c.distance << " " << c.size;
}

TEST(ElasticOverscrollProcessor, InverseResistanceUndoesThePull) {
    const double sizes[] = {1, 50, 400, 1080};
    for (double size : sizes) {
        // Steps of 0.125 are exact in binary, so the loop lands exactly on the flat spot at 1 and
        // on both ends at -3 and 3.
        for (double u = -3; u <= 3; u += 0.125) {
            double pull = u * size;
            double back = Elastic::inverseEdgeResistance(Elastic::edgeResistance(pull, size), size);
            // Where the curve is flat (one size) the cube root magnifies
            // rounding, hence the looser bound.
            EXPECT_NEAR(back, pull, 2e-5 * size) << size << " " << u;
        }
    }
    EXPECT_NEAR(Elastic::inverseEdgeResistance(40.0833333, 400), 100, 1e-4);
    // Offsets beyond the curve's end give at most three sizes.
    EXPECT_DOUBLE_EQ(Elastic::inverseEdgeResistance(1000, 400), 1200);
    EXPECT_DOUBLE_EQ(Elastic::inverseEdgeResistance(-1e9, 400), -1200);
}

TEST(ElasticOverscrollProcessor, BounceBackStartsAtOffsetWithVelocity) {
    struct Case {
        double offset, velocity;
    };
    const Case cases[] = {{100, 0}, {-60, 0}, {0, 3000}, {0, -3000}, {40, -800}};
    for (const auto& c : cases) {
        Elastic bounce;
        bounce.startBounceBack(c.offset, c.velocity, 0);
        double fast = bounce.getFastAmplitude();
        double slow = bounce.getSlowAmplitude();
        // At time zero both exponentials are 1, so the amplitudes add up to the offset; weighted
        // with their decay rates they add up to the velocity.
        EXPECT_NEAR(fast + slow, c.offset, 1e-9);
        EXPECT_NEAR(fast * -33.68873032765816 + slow * -7.420879254530768, c.velocity, 1e-9);
    }
    Elastic bounce;
    bounce.startBounceBack(100, 0, 1);
    // For a start at rest, fast is 100 * 7.42 / (7.42 - 33.69) = -28.25, and slow fills up to 100.
    EXPECT_NEAR(bounce.getFastAmplitude(), -28.250804505749977, 1e-9);
    EXPECT_NEAR(bounce.getSlowAmplitude(), 128.25080450574997, 1e-9);

    // Start velocities beyond 5000 are limited.
    Elastic fast;
    fast.startBounceBack(0, 1e6, 0);
    EXPECT_NEAR(fast.getFastAmplitude() * -33.68873032765816 + fast.getSlowAmplitude() * -7.420879254530768, 5000,
                1e-9);
}

TEST(ElasticOverscrollProcessor, BounceSettlesAtTheEdge) {
    const double offsets[] = {100, -100, 3};
    for (double offset : offsets) {
        Elastic bounce;
        bounce.startBounceBack(offset, 0, 1);
        double t = 0;
        double last = offset;
        const double dt = 0.001;
        while (true) {
            double x = bounce.process(dt);
            t += dt;
            if (bounce.isFinished()) {
                // The last step returns exactly 0, not the remainder below the threshold.
                EXPECT_EQ(x, 0);
                break;
            }
            // Overdamped from rest: it only closes in on the edge.
            EXPECT_LT(std::fabs(x), std::fabs(last));
            EXPECT_GE(x * offset, 0);
            last = x;
            // Ends the test if the spring never rests, as the loop has no other limit.
            ASSERT_LT(t, 5);
        }
        // The slow part decides the end: 128.25 * exp(-7.42 * t) falls to the threshold of 1 at
        // about 0.654 s.
        if (offset == 100 || offset == -100) {
            EXPECT_NEAR(t, 0.655, 0.002);
        }
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(bounce.process(dt), 0);
    }
}

TEST(ElasticOverscrollProcessor, TimeScaleStretchesTheSpring) {
    Elastic normal;
    Elastic slow;
    normal.startBounceBack(100, 0, 0.5);
    slow.startBounceBack(100, 0, 0.5);
    slow.timeScale = 0.5;
    double a = normal.process(0.1);
    // Two steps of 0.1 at half speed cover the same spring time as one step at full speed.
    slow.process(0.1);
    EXPECT_DOUBLE_EQ(slow.process(0.1), a);

    // A thrown bounce from the edge overshoots outward before returning.
    Elastic thrown;
    thrown.startBounceBack(0, 2000, 0.5);
    EXPECT_GT(thrown.process(0.05), 20);
}

} // namespace
} // namespace zr
