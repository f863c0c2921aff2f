/*
 * Checks a gradient held as a list of stops ordered by position, sampled by finding the
 * surrounding pair and mixing their colours in premultiplied alpha. A stop's midpoint bends the
 * segment that starts at it. The editing methods limit their input and keep the order, while tests
 * that write to the stops directly show what clamp() repairs and what sampling does with a NaN
 * position. Expected colours often come from premultipliedLerp, so these tests lean on that
 * function being right.
 */
#include "qk/math/gradient.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace qk {
namespace {

const Color kRed(255, 0, 0);
const Color kGreen(0, 255, 0);
const Color kBlue(0, 0, 255);

std::vector<float> positions(const Gradient& g) {
    std::vector<float> out;
    for (const GradientStop& s : g.stops) {
        out.push_back(s.position);
    }
    return out;
}

// The midpoint goes on the first stop because that stop owns the only segment; the last stop's
// midpoint has nothing to bend.
Gradient redToBlue(float midpoint = 0.5f) {
    Gradient g;
    g.addStop(0.0f, kRed, midpoint);
    g.addStop(1.0f, kBlue, 0.5f);
    return g;
}

TEST(Gradient, EmptyAndSingleStop) {
    Gradient g;
    EXPECT_EQ(g.colorAt(0.5f), Color());
    g.addStop(0.3f, kGreen, 0.5f);
    for (float t : {-1.0f, 0.0f, 0.3f, 0.9f, 2.0f}) {
        EXPECT_EQ(g.colorAt(t), kGreen);
    }
    EXPECT_EQ(g.type, GradientType::Linear);
}

TEST(Gradient, SamplesAtStopsAndBetween) {
    Gradient g = redToBlue();
    EXPECT_EQ(g.colorAt(0.0f), kRed);
    EXPECT_EQ(g.colorAt(1.0f), kBlue);
    EXPECT_EQ(g.colorAt(0.5f), premultipliedLerp(kRed, kBlue, 0.5));
    EXPECT_EQ(g.colorAt(0.5f), Color(128, 0, 128));
    EXPECT_EQ(g.colorAt(0.25f), premultipliedLerp(kRed, kBlue, 0.25));
    // Positions outside 0 to 1 take the nearest end, and NaN takes the last colour.
    EXPECT_EQ(g.colorAt(-1.0f), g.colorAt(0.0f));
    EXPECT_EQ(g.colorAt(2.0f), g.colorAt(1.0f));
    EXPECT_EQ(g.colorAt(std::nanf("")), kBlue);
}

TEST(Gradient, MixesInPremultipliedAlpha) {
    Gradient g;
    g.addStop(0.0f, Color(255, 0, 0, 255), 0.5f);
    g.addStop(1.0f, Color(0, 0, 255, 0), 0.5f);
    // The transparent end contributes no blue.
    EXPECT_EQ(g.colorAt(0.5f), Color(255, 0, 0, 128));
}

TEST(Gradient, MidpointMovesTheHalfwayColour) {
    Gradient g = redToBlue(0.25f);
    // The fraction u is raised to ln 0.5 / ln 0.25 = 0.5, so u = 0.25 becomes 0.5. The exponent
    // divides by the logarithm of the midpoint, which is why midpoints must keep away from 0 and
    // 1.
    EXPECT_EQ(g.colorAt(0.25f), premultipliedLerp(kRed, kBlue, 0.5));
    // u^(ln 0.5 / ln 0.25) = sqrt(u).
    EXPECT_EQ(g.colorAt(0.64f), premultipliedLerp(kRed, kBlue, 0.8));
    Gradient late = redToBlue(0.8f);
    EXPECT_EQ(late.colorAt(0.8f), premultipliedLerp(kRed, kBlue, 0.5));
}

TEST(Gradient, CoincidentStopsMakeAHardEdge) {
    Gradient g;
    g.addStop(0.0f, kRed, 0.5f);
    g.addStop(0.5f, kGreen, 0.5f);
    g.addStop(0.5f, kBlue, 0.5f);
    g.addStop(1.0f, Color(255, 255, 255), 0.5f);
    // At the shared position the earlier stop wins; just above it the segment that starts at the
    // later stop applies.
    EXPECT_EQ(g.colorAt(0.5f), kGreen);
    Color justAbove = g.colorAt(0.5001f);
    EXPECT_EQ(justAbove.b(), 255);
    EXPECT_LT(justAbove.r(), 5);
}

TEST(Gradient, AddStopInsertsBehindEqualPositionsAndClamps) {
    Gradient g;
    g.addStop(0.0f, kRed, 0.5f);
    g.addStop(0.5f, kGreen, 0.5f);
    g.addStop(1.0f, kBlue, 0.5f);
    // An equal position goes behind the stops already there, hence index 2. Next, 1.5 is limited
    // to 1 and lands behind blue at index 4, and -3 is limited to 0 and lands behind the first
    // stop at index 1.
    EXPECT_EQ(g.addStop(0.5f, kRed, 0.5f), 2);
    EXPECT_EQ(g.addStop(1.5f, kRed, 0.0f), 4);
    EXPECT_EQ(g.stops[4].position, 1.0f);
    EXPECT_EQ(g.stops[4].midpoint, Gradient::kMinMidpoint);
    EXPECT_EQ(g.addStop(-3.0f, kRed, 7.0f), 1);
    EXPECT_EQ(g.stops[1].position, 0.0f);
    EXPECT_EQ(g.stops[1].midpoint, Gradient::kMaxMidpoint);
}

TEST(Gradient, GrowsPastTheInlineStops) {
    Gradient g;
    for (int i = 0; i < 20; ++i) {
        g.addStop(float(i) / 19.0f, Color(uint8_t(i * 10), 0, 0), 0.5f);
    }
    EXPECT_EQ(g.count(), 20);
    EXPECT_EQ(g.colorAt(1.0f), Color(190, 0, 0));
}

TEST(Gradient, AddStopSampledKeepsTheLook) {
    Gradient g = redToBlue();
    Color before = g.colorAt(0.3f);
    int i = g.addStopSampled(0.3f);
    EXPECT_EQ(i, 1);
    EXPECT_EQ(g.stops[1].color, before);
    EXPECT_EQ(g.stops[1].midpoint, 0.5f);
    // The position is limited to 1 before sampling, so the new stop takes blue and goes behind the
    // existing end.
    EXPECT_EQ(g.addStopSampled(9.0f), 3);
    EXPECT_EQ(g.stops[3].color, kBlue);
}

TEST(Gradient, SetStopPositionIsLimitedByNeighbours) {
    Gradient g;
    g.addStop(0.0f, kRed, 0.5f);
    g.addStop(0.4f, kGreen, 0.5f);
    g.addStop(0.6f, kBlue, 0.5f);
    // The stop may move only between its neighbours at 0 and 0.6, so the list never needs sorting
    // again. Asking for 0.6 next reports no change, and NaN falls to the lower limit.
    EXPECT_TRUE(g.setStopPosition(1, 0.9f));
    EXPECT_EQ(g.stops[1].position, 0.6f);
    EXPECT_FALSE(g.setStopPosition(1, 0.6f));
    EXPECT_TRUE(g.setStopPosition(1, std::nanf("")));
    EXPECT_EQ(g.stops[1].position, 0.0f);
    EXPECT_TRUE(g.setStopPosition(2, 5.0f));
    EXPECT_EQ(g.stops[2].position, 1.0f);
    EXPECT_FALSE(g.setStopPosition(3, 0.5f));
    EXPECT_FALSE(g.setStopPosition(-1, 0.5f));
}

TEST(Gradient, StopSettersReportChanges) {
    Gradient g = redToBlue();
    g.addStop(0.5f, kGreen, 0.5f);
    EXPECT_TRUE(g.setStopMidpoint(0, 0.0f));
    EXPECT_EQ(g.stops[0].midpoint, Gradient::kMinMidpoint);
    // The comparison comes after limiting: -1 is cut to the minimum already stored, so nothing
    // changed.
    EXPECT_FALSE(g.setStopMidpoint(0, -1.0f));
    EXPECT_FALSE(g.setStopMidpoint(5, 0.3f));
    EXPECT_TRUE(g.setStopColor(1, kRed));
    EXPECT_FALSE(g.setStopColor(1, kRed));
    EXPECT_FALSE(g.setStopColor(3, kRed));
}

TEST(Gradient, ReverseMirrorsPositionsAndMidpoints) {
    Gradient g;
    g.addStop(0.0f, kRed, 0.2f);
    g.addStop(0.3f, kGreen, 0.7f);
    g.addStop(1.0f, kBlue, 0.5f);
    // Halfway colour of the first segment, 0.2 of the way from 0 to 0.3.
    Color halfwayBefore = g.colorAt(0.06f);
    // Positions and midpoints become one minus their old value, and a midpoint moves to the stop
    // that now starts its segment. The look is kept exactly only at stops and halfway points. In
    // the middle of the red-green segment the green share is 0.5^0.43 = 0.74 before but 1 -
    // 0.5^3.1 = 0.88 after, so sample the halfway point when comparing.
    g.reverse();
    ASSERT_EQ(g.count(), 3);
    EXPECT_NEAR(g.stops[0].position, 0.0f, 1e-6f);
    EXPECT_NEAR(g.stops[1].position, 0.7f, 1e-6f);
    EXPECT_NEAR(g.stops[2].position, 1.0f, 1e-6f);
    EXPECT_NEAR(g.stops[0].midpoint, 0.3f, 1e-6f);
    EXPECT_NEAR(g.stops[1].midpoint, 0.8f, 1e-6f);
    EXPECT_EQ(g.stops[2].midpoint, 0.5f);
    EXPECT_EQ(g.stops[0].color, kBlue);
    EXPECT_EQ(g.stops[2].color, kRed);
    // The same segment now runs from 0.7 to 1, its halfway point 0.8 along.
    Color halfwayAfter = g.colorAt(0.94f);
    EXPECT_NEAR(halfwayAfter.r(), halfwayBefore.r(), 1);
    EXPECT_NEAR(halfwayAfter.g(), halfwayBefore.g(), 1);

    Gradient single;
    single.addStop(0.25f, kRed, 0.3f);
    single.reverse();
    EXPECT_EQ(single.stops[0].position, 0.75f);
    // With one stop there is no segment to mirror, so the midpoint stays while the position still
    // flips.
    EXPECT_EQ(single.stops[0].midpoint, 0.3f);
    Gradient empty;
    empty.reverse();
    EXPECT_EQ(empty.count(), 0);
}

TEST(Gradient, RemoveStopIgnoresBadIndices) {
    Gradient g = redToBlue();
    g.removeStop(-1);
    // Index 2 equals the count, the first invalid value.
    g.removeStop(2);
    EXPECT_EQ(g.count(), 2);
    g.removeStop(0);
    EXPECT_EQ(g.count(), 1);
    EXPECT_EQ(g.stops[0].color, kBlue);
}

TEST(Gradient, ClampAndSortRestoreTheInvariant) {
    Gradient g;
    // Writing to the list directly skips the limits and ordering of addStop, so clamp() must run
    // before the list can be relied on.
    g.stops.push_back({kRed, 0.9f, 0.5f});
    g.stops.push_back({kGreen, -2.0f, 3.0f});
    g.stops.push_back({kBlue, 0.9f, -1.0f});
    g.stops.push_back({Color(1, 1, 1), 4.0f, 0.5f});
    g.clamp();
    EXPECT_EQ(positions(g), (std::vector<float>{0.0f, 0.9f, 0.9f, 1.0f}));
    EXPECT_EQ(g.stops[0].midpoint, Gradient::kMaxMidpoint);
    // Stable: the two stops at 0.9 keep their order.
    EXPECT_EQ(g.stops[1].color, kRed);
    EXPECT_EQ(g.stops[2].color, kBlue);
    EXPECT_EQ(g.stops[2].midpoint, Gradient::kMinMidpoint);
}

TEST(Gradient, UnbracketedSampleFallsBackToTheLastColour) {
    // A position written directly as NaN leaves no pair of stops around t.
    Gradient g;
    g.stops.push_back({kRed, 0.0f, 0.5f});
    g.stops.push_back({kGreen, std::nanf(""), 0.5f});
    g.stops.push_back({Color(9, 9, 9), 1.0f, 0.5f});
    EXPECT_EQ(g.colorAt(0.5f), Color(9, 9, 9));
}

} // namespace
} // namespace qk
