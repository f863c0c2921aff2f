#include "zr/animation/panning_deltas.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr {
namespace {

struct VelocityCase {
    const char* name;
    std::vector<PanningDeltas::Sample> samples; // oldest first
    double expected;
    double tolerance;
};

TEST(PanningDeltas, ReleaseVelocityFromRecentSamples) {
    std::vector<PanningDeltas::Sample> steady(10, {0.01, 20});
    std::vector<PanningDeltas::Sample> steadyThenRest = steady;
    steadyThenRest.push_back({0.005, 0});
    std::vector<PanningDeltas::Sample> steadyUp(10, {0.01, -20});
    // An old fast movement the other way must not count: the walk stops at
    // the reversal, leaving four samples of 3 over 0.04 s.
    std::vector<PanningDeltas::Sample> reversed = {{0.01, -50}, {0.01, 3}, {0.01, 3}, {0.01, 3}, {0.01, 3}};
    const VelocityCase cases[] = {
        {"empty", {}, 0, 0},
        {"steady", steady, 1999.9, 0.01},
        {"steady then resting sample", steadyThenRest, 1945.36, 0.01},
        {"steady upwards", steadyUp, -1999.9, 0.01},
        {"one long sample", {{0.06, 30}}, 30 / 0.06001, 1e-9},
        {"three small samples", {{0.01, 2}, {0.01, 2}, {0.01, 2}}, 0.7 * 200 + 0.3 * 6 / 0.03001, 1e-9},
        {"too short a distance", {{0.01, 2}, {0.01, 2}}, 0, 0},
        {"reversal stops the walk", reversed, 0.7 * 300 + 0.3 * 12 / 0.04001, 1e-9},
        {"zero-time pair has no peak", {{0, 10}}, 10 / 0.00001, 1e-3},
    };
    for (const auto& c : cases) {
        PanningDeltas deltas;
        for (const auto& s : c.samples)
            deltas.addDelta(s.dt, s.distance);
        EXPECT_NEAR(deltas.getAverageVelocity(), c.expected, c.tolerance) << c.name;
    }
}

TEST(PanningDeltas, RingKeepsOnlyNewestSamplesAndClearForgetsAll) {
    PanningDeltas deltas;
    // Fill the ring past its capacity with a slow drift, then a fast throw
    // whose window the estimate must read from the wrapped part of the ring.
    for (int i = 0; i < 200; ++i)
        deltas.addDelta(0.01, 1);
    for (int i = 0; i < 6; ++i)
        deltas.addDelta(0.01, 40);
    EXPECT_EQ(deltas.size(), 206u);
    EXPECT_NEAR(deltas.getAverageVelocity(), 0.7 * 4000 + 0.3 * 240 / 0.06001, 1e-6);

    deltas.clear();
    EXPECT_EQ(deltas.size(), 0u);
    EXPECT_EQ(deltas.getAverageVelocity(), 0);
}

} // namespace
} // namespace zr
