/*
 * Checks the conversions between a slider's value and its thumb ratio, which runs from 0 to 1. A
 * table of pairs goes through both directions, so a row fails if either function departs from the
 * shared curve. A second test feeds in excess values, an empty range and NaN.
 */
#include "zr/controls/zr_slider_curve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr {
namespace {

TEST(SliderCurve, ValueAndRatioMapBothWaysByPowerAndRange) {
    struct Case {
        const char* name;
        double minimum, maximum, power, value, ratio;
    };
    // For a range starting at 0 the ratio is the root of the position: 12.5 of 100 at power 3
    // gives the cube root of 0.125, which is 0.5. A range across zero is split by the roots of its
    // ends, so -1..4 at power 2 puts 0 at 1 / (1 + 2).
    const Case cases[] = {
        {"linear quarter", 0, 100, 1, 25, 0.25},
        {"power 3 puts 12.5 in the middle", 0, 100, 3, 12.5, 0.5},
        {"power 3 end", 0, 100, 3, 100, 1},
        {"crossing zero: 0 in the middle", -10, 10, 2, 0, 0.5},
        {"crossing zero: low end", -10, 10, 2, -10, 0},
        {"crossing zero: high end", -10, 10, 2, 10, 1},
        {"crossing zero: negative side curved towards 0", -10, 10, 2, -2.5, 0.25},
        {"crossing zero: positive side curved towards 0", -10, 10, 2, 2.5, 0.75},
        {"uneven split puts 0 at sqrt ratio", -1, 4, 2, 0, 1.0 / 3.0},
        {"power below 1", 0, 1, 0.5, 0.25, 0.0625},
        {"all negative range", -100, -20, 2, -60, 1 - std::sqrt(0.5)},
        {"range ending at 0 from below: 0 at the top", -10, 0, 2, 0, 1},
        {"linear negative range", -8, -4, 1, -5, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(sliderRatioFromValue(c.value, c.minimum, c.maximum, c.power), c.ratio, 1e-9);
        EXPECT_NEAR(sliderValueFromRatio(c.ratio, c.minimum, c.maximum, c.power), c.value, 1e-9);
    }
}

TEST(SliderCurve, OutOfRangeDegenerateAndNaNInputsStayInRange) {
    EXPECT_DOUBLE_EQ(sliderRatioFromValue(150, 0, 100, 3), 1.0);
    EXPECT_DOUBLE_EQ(sliderRatioFromValue(-5, 0, 100, 1), 0.0);
    EXPECT_DOUBLE_EQ(sliderValueFromRatio(1.5, -10, 10, 2), 10.0);
    EXPECT_DOUBLE_EQ(sliderValueFromRatio(-1, -10, 10, 2), -10.0);
    // A degenerate range maps everything to ratio 0 and back to its minimum.
    EXPECT_DOUBLE_EQ(sliderRatioFromValue(7, 5, 5, 2), 0.0);
    EXPECT_DOUBLE_EQ(sliderValueFromRatio(0.7, 5, 5, 2), 5.0);
    EXPECT_DOUBLE_EQ(sliderValueFromRatio(0.7, 5, 5, 1), 5.0);
    // Comparisons with NaN are false, so it can slip through ordinary limiting; both directions
    // must turn it into the low end.
    EXPECT_DOUBLE_EQ(sliderRatioFromValue(std::nan(""), 0, 1, 2), 0.0);
    EXPECT_DOUBLE_EQ(sliderValueFromRatio(std::nan(""), 2, 3, 2), 2.0);
}

} // namespace
} // namespace zr
