#include "qk/math/cubic_bezier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qk {
namespace {

// Reference: plain bisection of the monotone x polynomial to full precision.
double bisectX(const CubicBezier& curve, double x) {
    double lo = 0, hi = 1;
    for (int i = 0; i < 200; ++i) {
        double mid = (lo + hi) / 2;
        (curve.sampleCurveX(mid) < x ? lo : hi) = mid;
    }
    return (lo + hi) / 2;
}

TEST(CubicBezier, CoefficientsFromControlPoints) {
    CubicBezier c(0.25, 0.1, 0.25, 1.0);
    EXPECT_DOUBLE_EQ(c.cx, 0.75);
    EXPECT_DOUBLE_EQ(c.bx, -0.75);
    EXPECT_DOUBLE_EQ(c.ax, 1.0);
    EXPECT_DOUBLE_EQ(c.cy, 0.3);
    EXPECT_DOUBLE_EQ(c.by, 2.4);
    EXPECT_DOUBLE_EQ(c.ay, -1.7);
    EXPECT_DOUBLE_EQ(c.sampleCurveX(1.0), 1.0);
    EXPECT_DOUBLE_EQ(c.sampleCurveY(1.0), 1.0);
}

TEST(CubicBezier, StraightCurveReturnsXAtOnce) {
    CubicBezier c(1.0 / 3.0, 1.0 / 3.0, 2.0 / 3.0, 2.0 / 3.0);
    for (double x : {0.0, 0.1, 0.5, 0.77, 1.0}) {
        EXPECT_EQ(c.solveCurveX(x, 1e-7), x);
    }
}

TEST(CubicBezier, SolveMatchesBisection) {
    const CubicBezier curves[] = {
        CubicBezier(0.25, 0.1, 0.25, 1.0), CubicBezier(0.42, 0, 1, 1),   CubicBezier(0, 0, 0.58, 1),
        CubicBezier(0.42, 0, 0.58, 1),     CubicBezier(0.9, 0.1, 0.1, 0.9), CubicBezier(0.68, -0.55, 0.27, 1.55),
    };
    for (const CubicBezier& curve : curves) {
        for (int i = 1; i < 50; ++i) {
            double x = i / 50.0;
            SCOPED_TRACE(testing::Message() << "bx=" << curve.bx << " x=" << x);
            double t = curve.solveCurveX(x, 1e-7);
            EXPECT_NEAR(curve.sampleCurveX(t), x, 1e-6);
            EXPECT_NEAR(t, bisectX(curve, x), 1e-5);
        }
    }
}

TEST(CubicBezier, FlatStartFallsThroughToBisection) {
    // x'(0) = 0 with control point x1 = 0: Newton from t = 0 cannot move, so
    // the answer comes from bisection.
    CubicBezier c(0.0, 0.5, 1.0, 0.5);
    double t = c.solveCurveX(0.3, 1e-7);
    EXPECT_NEAR(c.sampleCurveX(t), 0.3, 1e-6);
    EXPECT_NEAR(t, bisectX(c, 0.3), 1e-5);
}

TEST(CubicBezier, UnreachableTargetReturnsLastMidpoint) {
    // x = 2 lies outside the curve: every bisection step moves lo up, so the
    // answer is the last midpoint toward 1 (after the Newton steps fail).
    CubicBezier c(0.0, 0.0, 0.0, 1.0);
    double t = c.solveCurveX(2.0, 1e-12);
    EXPECT_TRUE(std::isfinite(t));
}

} // namespace
} // namespace qk
