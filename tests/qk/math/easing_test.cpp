/*
 * Checks a family of easing curves, reached by name or through a lookup from enum value to
 * function pointer. Loops over the enum test properties shared by many curves, and tables test
 * single points. The exponential curves are handled apart because a small offset keeps some of
 * their end points from being exactly 0 or 1.
 */
#include "qk/math/easing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qk {
namespace {

constexpr double kTol = 1e-12;
// This is 2 to the power -10, the value of 2^(10(x - 1)) at x = 0. Subtracting it makes the curve
// start at 0 but end at 1 - 2^-10.
constexpr double kExpoOffset = 0.0009765625;

// Relies on the exponential members standing next to each other in the enum.
bool isExpo(int i) {
    return i >= int(Easing::EaseInExpo) && i <= int(Easing::EaseOutInExpo);
}

TEST(Easing, LookupFallsBackToLinearOutsideTheTable) {
    EXPECT_EQ(getEasingFunction(Easing::Default), &easeLinear);
    EXPECT_EQ(getEasingFunction(Easing::Linear), &easeLinear);
    EXPECT_EQ(getEasingFunction(Easing::EaseOutInBounce), &easeOutInBounce);
    EXPECT_EQ(getEasingFunction(Easing(44)), &easeLinear);
    EXPECT_EQ(getEasingFunction(Easing(1000)), &easeLinear);
    // A negative value must be caught as well as one past the end, or the lookup would read before
    // the table.
    EXPECT_EQ(getEasingFunction(Easing(-1)), &easeLinear);
    EXPECT_EQ(getEasingFunction(Easing::EaseInOutElastic), &easeInOutElastic);
}

TEST(Easing, EveryCurveRunsFromZeroToOneExceptExpo) {
    for (int i = 0; i < kEasingCount; ++i) {
        if (isExpo(i)) {
            continue;
        }
        SCOPED_TRACE(i);
        EasingFunction f = getEasingFunction(Easing(i));
        EXPECT_NEAR(f(0.0), 0.0, kTol);
        EXPECT_NEAR(f(1.0), 1.0, kTol);
    }
}

TEST(Easing, ExpoEndPointsCarryTheOffset) {
    EXPECT_EQ(easeInExpo(0.0), 0.0);
    EXPECT_EQ(easeInExpo(1.0), 1.0 - kExpoOffset);
    EXPECT_EQ(easeOutExpo(0.0), kExpoOffset);
    EXPECT_EQ(easeOutExpo(1.0), 1.0);
    EXPECT_EQ(easeInOutExpo(0.0), 0.0);
    EXPECT_EQ(easeInOutExpo(1.0), 1.0);
    EXPECT_NEAR(easeOutInExpo(0.0), kExpoOffset / 2, kTol);
    EXPECT_NEAR(easeOutInExpo(1.0), 1.0 - kExpoOffset / 2, kTol);
}

TEST(Easing, CombinedFormsMeetAtOneHalf) {
    for (int i = int(Easing::EaseInOutQuad); i < kEasingCount; ++i) {
        // The enum lists curves in groups of four, counted from EaseInQuad. Remainders 0 and 1 are
        // the single forms, which need not pass through one half; 2 and 3 are the combined ones. A
        // new curve that breaks the grouping upsets this test.
        int member = (i - int(Easing::EaseInQuad)) % 4;
        if (member < 2) {
            continue;
        }
        SCOPED_TRACE(i);
        double expected = i == int(Easing::EaseInOutExpo) ? 0.5 + kExpoOffset / 2 : 0.5;
        EXPECT_NEAR(getEasingFunction(Easing(i))(0.5), expected, kTol);
    }
}

TEST(Easing, InteriorValues) {
    struct Case {
        EasingFunction f;
        double x;
        double expected;
    } cases[] = {
        {easeStep, 0.5, 1.0},
        {easeStep, 0.4999, 0.0},
        {easeSmoothStep, 0.25, 0.15625},
        {easeInQuad, 0.5, 0.25},
        {easeOutQuad, 0.5, 0.75},
        {easeInOutQuad, 0.25, 0.125},
        {easeOutInQuad, 0.25, 0.375},
        {easeInCubic, 0.5, 0.125},
        {easeOutCubic, 0.5, 0.875},
        {easeInQuart, 0.5, 0.0625},
        {easeOutQuint, 0.5, 0.96875},
        {easeInSine, 0.5, 1.0 - std::cos(M_PI / 4)},
        {easeOutSine, 0.5, std::cos(M_PI / 4)},
        {easeInExpo, 0.5, std::pow(2.0, -5.0) - kExpoOffset},
        {easeInCirc, 0.6, 0.2},
        {easeOutCirc, 0.4, 0.8},
        {easeInElastic, 0.5, std::sin(13 * M_PI / 4) / 32},
        {easeInBack, 0.5, 0.125 - 0.5},
        {easeOutBack, 0.5, 1.0 - (0.125 - 0.5)},
        {easeOutBounce, 0.2, 7.5625 * 0.04},
        {easeInBounce, 0.8, 1.0 - 7.5625 * 0.04},
        {easeOutInBounce, 0.25, 0.359375},
        {easeOutInBounce, 0.1, 0.5 * 7.5625 * 0.04},
    };
    // Combined forms run two half-size curves: easeOutInQuad at 0.25 is half of easeOutQuad at
    // 0.5, so 0.75 / 2 = 0.375.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " expected " << c.expected);
        EXPECT_NEAR(c.f(c.x), c.expected, 1e-12);
    }
}

TEST(Easing, OutBouncePiecesMeetAtOne) {
    const double joints[] = {4.0 / 11.0, 8.0 / 11.0, 0.9};
    for (double x : joints) {
        SCOPED_TRACE(x);
        EXPECT_NEAR(easeOutBounce(x), 1.0, 1e-9);
        // The nearest double below a joint falls in the piece before it, so both neighbouring
        // formulas are tested. At 4/11 the first gives 7.5625 * 16/121 = 1.
        EXPECT_NEAR(easeOutBounce(std::nextafter(x, 0.0)), 1.0, 1e-9);
    }
}

TEST(Easing, BackDipsAndElasticOvershoots) {
    EXPECT_LT(easeInBack(0.1), 0.0);
    double peak = 0;
    for (int i = 0; i <= 100; ++i) {
        peak = std::max(peak, easeOutElastic(i / 100.0));
    }
    EXPECT_GT(peak, 1.0);
}

TEST(Easing, InputIsNotClamped) {
    // Callers that need a result for progress outside 0 to 1 must limit the input themselves.
    EXPECT_DOUBLE_EQ(easeInQuad(2.0), 4.0);
    EXPECT_DOUBLE_EQ(easeLinear(-3.0), -3.0);
}

} // namespace
} // namespace qk
