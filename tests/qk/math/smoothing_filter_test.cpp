#include "qk/math/filter.h"
#include "qk/math/sv_filter.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qk {
namespace {

using ScrollFilter = SVFilter<8, double>;
using CascadeFilter = Filter<4, 8, double, FilterLerp<double>, double>;

TEST(SVFilter, StepResponseApproachesTargetFromBelow) {
    ScrollFilter f;
    const double expected[] = {0.190, 0.361, 0.498, 0.605, 0.690};
    double last = 0;
    for (double e : expected) {
        double y = f.process(1.0, 1.0 / 60.0, 20.0);
        EXPECT_NEAR(y, e, 0.0015);
        EXPECT_GT(y, last);
        EXPECT_LT(y, 1.0);
        last = y;
    }
}

TEST(SVFilter, OriginAtTargetHoldsTheTarget) {
    ScrollFilter f;
    f.origin = 250.0;
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(f.process(250.0, 1.0 / 60.0, 20.0), 250.0);
    }
}

TEST(SVFilter, LongStepsStayFinite) {
    ScrollFilter f;
    for (int i = 0; i < 100; ++i) {
        double y = f.process(1000.0, 1.0, 20.0);
        ASSERT_TRUE(std::isfinite(y)) << i;
    }
}

TEST(Filter, ConstructedDefaults) {
    CascadeFilter f;
    EXPECT_DOUBLE_EQ(f.scale, M_PI);
    EXPECT_DOUBLE_EQ(f.limit, 0.47);
    EXPECT_DOUBLE_EQ(f.prevCutoff, 1.0);
    EXPECT_DOUBLE_EQ(f.prevInput, 0.0);
    for (const auto& s : f.stages) {
        EXPECT_EQ(s.y, 0.0);
        EXPECT_EQ(s.u, 0.0);
    }
}

TEST(Filter, StepResponseOfTheCascade) {
    CascadeFilter slow;
    const double expected[] = {0.0017, 0.0200, 0.0706};
    for (double e : expected) {
        EXPECT_NEAR(slow.process(1.0, 1.0 / 60.0, 5.0), e, 0.0002);
    }
    EXPECT_DOUBLE_EQ(slow.prevCutoff, 5.0);
    EXPECT_DOUBLE_EQ(slow.prevInput, 1.0);
    CascadeFilter fast;
    EXPECT_NEAR(fast.process(1.0, 1.0 / 60.0, 100.0), 0.999, 0.001);
}

TEST(Filter, SettledStagesHoldTheInput) {
    CascadeFilter f;
    for (auto& s : f.stages) {
        s.y = 42.0;
        s.u = 42.0;
    }
    f.prevInput = 42.0;
    EXPECT_NEAR(f.process(42.0, 1.0 / 60.0, 7.0), 42.0, 1e-12);
}

TEST(Filter, ShiftingTheStateShiftsTheOutput) {
    CascadeFilter a;
    CascadeFilter b;
    a.process(3.0, 1.0 / 60.0, 10.0);
    b.process(3.0, 1.0 / 60.0, 10.0);
    for (auto& s : b.stages) {
        s.y += 100.0;
        s.u += 100.0;
    }
    b.prevInput += 100.0;
    EXPECT_NEAR(b.process(103.0, 1.0 / 60.0, 10.0), a.process(3.0, 1.0 / 60.0, 10.0) + 100.0, 1e-9);
}

TEST(Filter, ZeroCutoffKeepsOnlyTheCarriedOverTerm) {
    CascadeFilter f;
    f.process(1.0, 1.0 / 60.0, 5.0);
    CascadeFilter reference = f;
    double y = f.process(1.0, 1.0 / 60.0, 0.0);
    // With g = 0 only the first sub-step's term of the previous coefficient
    // moves each stage: y + gPrev * (u - y); later sub-steps change nothing.
    double gPrev = std::tan(M_PI * std::min(0.47, 1.0 / 60.0 / 8.0 * 5.0));
    double input = 1.0;
    for (auto& s : reference.stages) {
        s.y = s.y + gPrev * (s.u - s.y);
        s.u = input;
        input = s.y;
    }
    EXPECT_NEAR(y, reference.stages[3].y, 1e-15);
    EXPECT_NEAR(f.process(1.0, 1.0 / 60.0, 0.0), y, 1e-15);
}

} // namespace
} // namespace qk
