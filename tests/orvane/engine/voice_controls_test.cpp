/*
 * Checks the functions that turn panel positions, keys and switches into conductances and volts,
 * with no engine behind them. Many expected values are written as resistances, so a failure points
 * to a circuit branch. The filter tests also hold two forms of the control sum together:
 * controlNetwork takes the envelope and LFO values directly, and controlTerms gives coefficients
 * for them that must yield the same voltage.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/env_controls.h"
#include "engine/filter_control.h"

namespace {

TEST(EnvelopeControls, PotLawsAtTheirEnds) {
    struct Case {
        double x;
        double time;       // S
        double ampLevel;   // S
        double filtLevel;  // S
    } cases[] = {
        {0.0, 1.0, 1.0 / 4700.0, 1.0 / 4700.0},
        {0.5, 1.0 / 47001.0, 1.0 / 5875.0, 1.0 / 7200.0},
        {1.0, 1.0 / 470001.0, 1.0 / 4700.0, 1.0 / 4700.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(orvane::envTimeConductance(c.x), c.time, 1e-12 * c.time);
        // The expected figures fit 4700 Ohm in series with a pot seen from its wiper, R * x * (1 -
        // x). At mid travel a quarter of 4700 gives 5875 Ohm and a quarter of 10000 gives 7200
        // Ohm; at both ends the pot adds nothing.
        EXPECT_NEAR(orvane::envLevelConductance(c.x, orvane::kAmpLevelPotOhms), c.ampLevel, 1e-15);
        EXPECT_NEAR(orvane::envLevelConductance(c.x, orvane::kFilterLevelPotOhms), c.filtLevel, 1e-15);
        EXPECT_DOUBLE_EQ(orvane::envLevelVolts(c.x), 10.0 * c.x);
    }
    EXPECT_EQ(orvane::decaySwitchConductance(1), 1.0);
    EXPECT_EQ(orvane::decaySwitchConductance(0), 1e-9);
}

// Keys count from 5 and the octave rounds down: key 4 gives n = -1, so octave -1 and semitone 11,
// where truncating division would give octave 0 and a negative semitone.
TEST(FilterControl, KeyLineVoltsOverOctavesAndBelowKeyFive) {
    struct Case {
        int key;
        double volts;
    } cases[] = {
        {5, 3.5 * (-0.3024)},                               // n = 0: oct 0, semi 0
        {4, 3.5 * (-0.4032 + 0.00039375 * (512 - 271))},    // n = -1: oct -1, semi 11
        {41, 3.5 * 0.0},                                    // oct 3
        {53, 3.5 * 0.1008},                                 // oct 4
        {78, 3.5 * (0.3271 + 0.00039375 * (512 - 483))},    // oct 6, semi 1
        {101, 3.5 * (0.3271 + 0.1143 * 2)},                 // oct 8
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_NEAR(orv::keyLineVolts(c.key), c.volts, 1e-12);
    }
}

TEST(FilterControl, BlockTermsMatchTheBranchSums) {
    const auto k = orvane::controlTerms(0.5, 0.0, 0.0, false);
    EXPECT_NEAR(k.conductance, 1.0 / 222500 + 1.0 / 1800 + 1.0 / 47000 + 1.0 / 82000, 1e-18);
    EXPECT_EQ(k.c0, 0.0);
    struct Case {
        double t, u, v, e, lfo;
        bool tremolo;
    } cases[] = {{0.2, 0.7, 0.4, 3.0, 0.5, true}, {0.9, 0.1, 1.0, -1.0, -0.8, false}, {0.0, 1.0, 0.0, 7.0, 1.0, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        const auto folded = orvane::controlTerms(c.t, c.u, c.v, c.tremolo);
        const auto summed = orvane::controlNetwork(c.t, c.u, c.v, c.e, c.lfo, c.tremolo, 0, 0.0);
        EXPECT_NEAR(folded.conductance, summed.conductance, 1e-15);
        EXPECT_NEAR(folded.kLfo * c.lfo + (folded.kEnv * c.e + folded.c0), summed.volts, 1e-12);
    }
}

TEST(FilterControl, KeyboardBranchResistancePerSwitchCount) {
    const double base = orvane::controlNetwork(0.5, 0.0, 0.0, 0.0, 0.0, false, 0, 0.0).conductance;
    // Parallel conductances add, so subtracting the base leaves the keyboard branch alone.
    EXPECT_NEAR(orvane::controlNetwork(0.5, 0.0, 0.0, 0.0, 0.0, false, 1, 1.0).conductance - base, 1.0 / 89500, 1e-15);
    EXPECT_NEAR(orvane::controlNetwork(0.5, 0.0, 0.0, 0.0, 0.0, false, 2, 1.0).conductance - base, 1.0 / 48500, 1e-15);
}

TEST(FilterControl, SingLimitShape) {
    struct Case {
        double c;
        double w;
    } cases[] = {{0.0, 0.002}, {0.01, 0.002}, {0.015, 1.0 / 2250.0}, {0.02, 0.00025}, {0.5, 0.00025}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.c);
        // Between the thresholds the resistance is interpolated, not the conductance: halfway from
        // 500 to 4000 Ohm is 2250 Ohm, while halfway between the conductances would be 0.001125 S.
        EXPECT_NEAR(orvane::singLimit(c.c, 0.01, 0.02), c.w, 1e-15);
    }
    EXPECT_DOUBLE_EQ(orvane::resonanceConductance(0.0), 1.0 / 47500.0);
    EXPECT_DOUBLE_EQ(orvane::resonanceConductance(1.0), 0.002);
}

} // namespace
