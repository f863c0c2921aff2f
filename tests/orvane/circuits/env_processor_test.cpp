/*
 * Runs gate signals through the envelope circuit and checks its two outputs, its counters and its
 * stored state. The timing tests set the panel slots, record a note with runGate and read peak,
 * settling and release off the trace. Other tests compare two processors exactly: a block against
 * single samples, streams against fixed slots, reused solves against forced ones. NaN gates
 * provoke failures. State carries over between process calls, so the order of calls within a test
 * matters.
 */
#include "circuits/env_processor.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace {

// Turns sample counts into times. It is not handed to the processor, so the expected milliseconds
// hold only while a newly constructed processor runs at this rate.
constexpr double kRate = 44100.0;
constexpr double kGateVolts = 3.5;

struct Trace {
    std::vector<double> amp;
    std::vector<double> filter;
};

// Runs the circuit over a gate that is high from sample `on` to sample `off`.
Trace runGate(orvenv::Processor& p, int samples, int on, int off) {
    std::vector<double> gate(samples, 0.0);
    for (int i = on; i < off && i < samples; ++i)
        gate[i] = kGateVolts;
    Trace t{std::vector<double>(samples), std::vector<double>(samples)};
    const double* in[1] = {gate.data()};
    double* out[2] = {t.amp.data(), t.filter.data()};
    p.process(in, out, samples, nullptr);
    return t;
}

// Panel: attack and decay potentiometers at x, both levels at 0.5.
void setPanel(orvenv::Processor& p, double timeConductance, bool decaySwitch) {
    using P = orvenv::Processor;
    for (int slot : {P::kAmpAttack, P::kAmpDecay, P::kFilterAttack, P::kFilterDecay})
        p.param[slot] = timeConductance;
    p.param[P::kAmpLevelV] = 5.0;
    p.param[P::kAmpLevelG] = 1.0 / 5875.0;
    p.param[P::kFilterLevelV] = 5.0;
    p.param[P::kFilterLevelG] = 1.0 / 7200.0;
    p.param[P::kDecaySwitch] = decaySwitch ? 1.0 : 1e-9;
}

// The strict comparison keeps the first of several equal maxima. An empty range gives back `from`
// without reading the vector.
int argMax(const std::vector<double>& v, int from, int to) {
    int best = from;
    for (int i = from; i < to; ++i) {
        if (v[i] > v[best])
            best = i;
    }
    return best;
}

// First sample at or after `from` from which the trace stays within `tol` of
// `target` until `to`.
int settledFrom(const std::vector<double>& v, int from, int to, double target, double tol) {
    // Scans backwards, so a trace that enters the band and leaves it again does not count as
    // settled. With `from` 10, `to` 15 and only sample 12 outside the band, samples 14 and 13 are
    // accepted, 12 stops the scan and the result is 13. If the last sample is outside, the result
    // is `to`.
    int last = to;
    for (int i = to - 1; i >= from; --i) {
        if (std::fabs(v[i] - target) > tol)
            break;
        last = i;
    }
    return last;
}

double ms(int samples) {
    return samples * 1000.0 / kRate;
}

TEST(EnvelopeCircuit, RestStateIsASolutionAndOutputsStayZero) {
    orvenv::Processor p;
    double rest[orvenv::Processor::kUnknownCount];
    std::memcpy(rest, p.solution, sizeof rest);
    const Trace t = runGate(p, 2000, 0, 0);
    for (int i = 0; i < 2000; ++i) {
        ASSERT_EQ(t.amp[i], 0.0) << i;
        ASSERT_EQ(t.filter[i], 0.0) << i;
    }
    // The comparison is bitwise, so the stored start state must already solve the circuit for a
    // low gate: an update that moved one node by one bit would fail here.
    EXPECT_EQ(std::memcmp(rest, p.solution, sizeof rest), 0);
    EXPECT_EQ(p.rescuedCount, 0u);
    EXPECT_EQ(p.nonconvergedCount, 0u);
}

TEST(EnvelopeCircuit, RestValuesOfThePublishedNodes) {
    orvenv::Processor p;
    struct Case {
        const char* node;
        double volts;
    } cases[] = {
        {"aOut", -0.44495797868651105}, {"fOut", 0.11305915379598817}, {"aCap", 0.6765785149719955},
        {"fCap", 0.6175773774013221},   {"gateBus", 0.06622768122837344}, {"aFf", 8.97028551466023},
        {"fFf", 8.994860362381118},     {"aLvlEm", 0.6777201323721872},  {"fLvlBase", 4.312977086116946},
        {"aAuxCol", 5.439999993233118},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        const int i = orvenv::unknownIndex(c.node);
        ASSERT_GE(i, 0);
        EXPECT_NEAR(p.solution[i], c.volts, 1e-12);
    }
    EXPECT_NEAR(p.capHistory[3], -0.02886182519243291, 1e-15);
    EXPECT_NEAR(p.capHistory[4], -0.028884212483006884, 1e-15);
    EXPECT_EQ(orvenv::unknownIndex("noSuchNode"), -1);
}

TEST(EnvelopeCircuit, CountBelowOneChangesNothing) {
    orvenv::Processor p;
    p.param[0] = 0.5;
    // Copied after the control is moved, so a call that stored anything derived from the new value
    // before looking at the count would show as a difference.
    orvenv::Processor before = p;
    double gate = kGateVolts, a = 7.0, f = 7.0;
    const double* in[1] = {&gate};
    double* out[2] = {&a, &f};
    p.process(in, out, 0, nullptr);
    p.process(in, out, -3, nullptr);
    EXPECT_EQ(std::memcmp(&before, &p, sizeof p), 0);
    EXPECT_EQ(a, 7.0);
}

// What measure reads off one trace. Peak and settling times count from the rising gate, the
// release time from the falling one; the volts are absolute output levels.
struct Shape {
    double peakVolts;
    double peakMs;
    double sustainVolts;
    double settleMs;
    double releaseMs;
};

// Attack and decay at 0 (1 S), level 0.5: the timings of the netlist.
Shape measure(bool decaySwitch, bool filter) {
    orvenv::Processor p;
    setPanel(p, 1.0, decaySwitch);
    // Let the circuit settle under the panel before the note.
    const int pre = 22050, on = 30000, off = on + 22050, total = off + 22050;
    // About 680 ms of quiet, then 500 ms of note and 500 ms of release. A trace that is still away
    // from its base at the end reports a release of 500 ms.
    Trace t = runGate(p, total, on, off);
    const std::vector<double>& v = filter ? t.filter : t.amp;
    const double base = v[on - 1];
    const int peak = argMax(v, on, off);
    Shape s;
    s.peakVolts = v[peak];
    s.peakMs = ms(peak - on);
    s.sustainVolts = v[off - 1];
    s.settleMs = ms(settledFrom(v, peak, off, s.sustainVolts, 0.02 * s.sustainVolts) - on);
    // The band is 2 % of the sustain level, 0.1 V for 5 V, since a share of a base near zero would
    // leave almost no tolerance.
    s.releaseMs = ms(settledFrom(v, off, total, base, 0.02 * s.sustainVolts) - off);
    (void)pre;
    return s;
}

TEST(EnvelopeCircuit, FastSettingsFollowTheCircuitTimings) {
    struct Case {
        const char* name;
        bool filter;
        bool decaySwitch;
        Shape expect;  // volts within 10 %, times within the given factor
    } cases[] = {
        {"amp", false, false, {6.4, 1.2, 5.0, 40.0, 37.0}},
        {"filter", true, false, {5.2, 0.8, 4.3, 170.0, 300.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shape s = measure(c.decaySwitch, c.filter);
        // For the amp, this and the time bounds below allow a peak of 5.76 to 7.04 V after 0.6 to
        // 1.92 ms, which is 27 to 84 samples after the gate rises.
        EXPECT_NEAR(s.peakVolts, c.expect.peakVolts, 0.1 * c.expect.peakVolts);
        EXPECT_NEAR(s.sustainVolts, c.expect.sustainVolts, 0.1 * c.expect.sustainVolts);
        EXPECT_GT(s.peakMs, 0.5 * c.expect.peakMs);
        EXPECT_LT(s.peakMs, 1.6 * c.expect.peakMs);
        EXPECT_GT(s.settleMs, 0.5 * c.expect.settleMs);
        EXPECT_LT(s.settleMs, 1.5 * c.expect.settleMs);
        // The largest upper limit, 1.3 x 300 = 390 ms for the filter, stays under the 500 ms
        // recorded, so a release that never ends fails.
        EXPECT_GT(s.releaseMs, 0.7 * c.expect.releaseMs);
        EXPECT_LT(s.releaseMs, 1.3 * c.expect.releaseMs);
    }
}

TEST(EnvelopeCircuit, DecaySwitchShortensTheRelease) {
    struct Case {
        const char* name;
        bool filter;
        double releaseMs;
    } cases[] = {{"amp", false, 30.0}, {"filter", true, 50.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Shape open = measure(false, c.filter);
        const Shape closed = measure(true, c.filter);
        EXPECT_LT(closed.releaseMs, open.releaseMs);
        EXPECT_GT(closed.releaseMs, 0.6 * c.releaseMs);
        EXPECT_LT(closed.releaseMs, 1.4 * c.releaseMs);
    }
}

TEST(EnvelopeCircuit, MidTravelAttackEndsAtThePanelTime) {
    orvenv::Processor p;
    // The conductance of an exponential potentiometer at half travel: exp(0.5 * 4.394...) is 9, (9
    // - 1) / 80 is 0.1, so the resistance is 1 + 47000 = 47001 ohms and its inverse about 2.13e-5.
    // Travel 0 would give 1 ohm, full travel 470001.
    setPanel(p, 1.0 / (1.0 + 470000.0 * (std::exp(0.5 * 4.394449154672439) - 1.0) / 80.0), false);
    const int on = 2000, total = on + 44100;
    Trace t = runGate(p, total, on, total);
    struct Case {
        const char* name;
        const std::vector<double>* v;
        double attackSeconds;
    } cases[] = {{"amp", &t.amp, 0.56}, {"filter", &t.filter, 0.40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const double seconds = (argMax(*c.v, on, total) - on) / kRate;
        EXPECT_NEAR(seconds, c.attackSeconds, 0.15 * c.attackSeconds);
    }
    EXPECT_EQ(p.nonconvergedCount, 0u);
}

TEST(EnvelopeCircuit, ParameterStreamsReplaceSlotsPerSample) {
    using P = orvenv::Processor;
    const int n = 3000;
    std::vector<double> gate(n, 0.0), fast(n, 1.0);
    for (int i = 100; i < n; ++i)
        gate[i] = kGateVolts;
    const double* in[1] = {gate.data()};

    // Scalars set by the owner.
    P scalar;
    for (int slot : {P::kAmpAttack, P::kAmpDecay, P::kFilterAttack, P::kFilterDecay})
        scalar.param[slot] = 1.0;
    std::vector<double> a1(n), f1(n);
    double* out1[2] = {a1.data(), f1.data()};
    scalar.process(in, out1, n, nullptr);

    // The same values as streams; the other slots have null entries.
    P streamed;
    const double* streams[P::kParamCount] = {};
    for (int slot : {P::kAmpAttack, P::kAmpDecay, P::kFilterAttack, P::kFilterDecay})
        streams[slot] = fast.data();
    std::vector<double> a2(n), f2(n);
    double* out2[2] = {a2.data(), f2.data()};
    streamed.process(in, out2, n, streams);

    EXPECT_EQ(a1, a2);
    EXPECT_EQ(f1, f2);
    // The last stream value remains in param after the call, while a slot with a null entry still
    // holds what it was constructed with.
    EXPECT_EQ(streamed.param[P::kAmpAttack], 1.0);
    EXPECT_EQ(streamed.param[P::kAmpLevelV], 5.0);
    EXPECT_GT(a2[n - 1], 4.0);
}

// The solver keeps the matrix work that depends on the controls between
// samples; a control that changes on every sample must still be seen by the
// Newton steps of that very sample, exactly as a fresh call would see it.
TEST(EnvelopeCircuit, ControlsMovingEverySampleSolveAsOneCallPerSample) {
    using P = orvenv::Processor;
    const int n = 2000;
    std::vector<double> gate(n, 0.0), attack(n), decay(n), level(n);
    for (int i = 0; i < n; ++i) {
        gate[i] = (i >= 50 && i < 1500) ? kGateVolts : 0.0;
        // The three controls repeat after 2, 3 and 5 samples, so their values meet in each
        // combination within 30 samples. The attack alone changes on every sample, which makes
        // matrix work kept from the previous sample stale each time.
        attack[i] = (i % 2) ? 1.0 : 1e-3;
        decay[i] = (i % 3) ? 2e-4 : 1.0;
        level[i] = (i % 5) ? 1.0 / 4700.0 : 1.0 / 5875.0;
    }
    const double* streams[P::kParamCount] = {};
    streams[P::kAmpAttack] = streams[P::kFilterAttack] = attack.data();
    streams[P::kAmpDecay] = streams[P::kFilterDecay] = decay.data();
    streams[P::kAmpLevelG] = streams[P::kFilterLevelG] = level.data();

    P block;
    std::vector<double> a1(n), f1(n);
    const double* in1[1] = {gate.data()};
    double* out1[2] = {a1.data(), f1.data()};
    block.process(in1, out1, n, streams);

    P single;
    std::vector<double> a2(n), f2(n);
    for (int i = 0; i < n; ++i) {
        const double* in[1] = {gate.data() + i};
        double* out[2] = {a2.data() + i, f2.data() + i};
        const double* one[P::kParamCount] = {};
        // The streams of this call begin at sample i. A missing stream must stay null, because
        // null plus an offset would no longer mean that the slot keeps its value.
        for (int k = 0; k < P::kParamCount; ++k)
            one[k] = streams[k] ? streams[k] + i : nullptr;
        single.process(in, out, 1, one);
    }
    EXPECT_EQ(a1, a2);
    EXPECT_EQ(f1, f2);
    EXPECT_GT(*std::max_element(a1.begin(), a1.end()), 1.0);
}

TEST(EnvelopeCircuit, FailedSamplesHoldOutputAndRestartAfterSixtyFour) {
    orvenv::Processor p;
    setPanel(p, 1.0, false);
    runGate(p, 400, 100, 400);  // an envelope under way
    const double heldA = p.lastOut[0];
    const double heldF = p.lastOut[1];
    // The held level must be clearly above zero, or holding the output could not be told from
    // clearing it.
    ASSERT_GT(heldA, 1.0);
    double histories[orvenv::Processor::kHistoryCount];
    std::memcpy(histories, p.capHistory, sizeof histories);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    double a = 0.0, f = 0.0;
    const double* in[1] = {&nan};
    double* out[2] = {&a, &f};
    for (int k = 1; k <= 63; ++k) {
        p.process(in, out, 1, nullptr);
        ASSERT_EQ(a, heldA);
        ASSERT_EQ(f, heldF);
        ASSERT_EQ(p.failStreak, double(k));
    }
    EXPECT_EQ(p.nonconvergedCount, 63u);
    // The 63rd failure leaves the snapshot: histories of the sample start.
    EXPECT_EQ(std::memcmp(histories, p.capHistory, sizeof histories), 0);

    // The 64th failure in a row clears the streak and brings back the rest state, while the total
    // goes on counting. The history checked last equals the rest voltage of node aCap in the test
    // of rest values.
    p.process(in, out, 1, nullptr);
    EXPECT_EQ(p.failStreak, 0.0);
    EXPECT_EQ(p.nonconvergedCount, 64u);
    EXPECT_EQ(std::memcmp(p.solution, p.restSolution, sizeof p.solution), 0);
    EXPECT_EQ(p.capHistory[2], 0.6765785149719955);
}

TEST(EnvelopeCircuit, OneSolvedSampleEndsTheFailureStreak) {
    orvenv::Processor p;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double zero = 0.0;
    double a = 0.0, f = 0.0;
    double* out[2] = {&a, &f};
    const double* bad[1] = {&nan};
    const double* good[1] = {&zero};
    // Ten failures stay below the 64 that force a return to rest, so the next call has to recover
    // within its own attempts.
    for (int k = 0; k < 10; ++k)
        p.process(bad, out, 1, nullptr);
    p.process(good, out, 1, nullptr);
    EXPECT_EQ(p.failStreak, 0.0);
    // Attempts 0 to 6 continue from the failed (NaN) iterate; attempt 7
    // restarts from rest and succeeds.
    EXPECT_EQ(p.rescuedCount, 1u);
    EXPECT_EQ(p.nonconvergedCount, 10u);
    EXPECT_EQ(a, 0.0);
}

// Samples that begin where an earlier one began, under the same inputs, are
// not solved again: the outputs and the state stay those of a circuit that
// solves every sample, through rest, a note, a moved control, a rate change
// and a state written from outside.
TEST(EnvelopeCircuit, SamplesTakenFromEarlierSolvesMatchSolvingEverySample) {
    orvenv::Processor kept, solved;
    setPanel(kept, 0.01, true);
    setPanel(solved, 0.01, true);
    // A stretch of samples under one gate level. `change` is applied once to both circuits before
    // the stretch, or not at all when null. The steps share the two circuits, so each starts from
    // the state the previous one left.
    struct Step {
        const char* what;
        int samples;
        double gate;
        void (*change)(orvenv::Processor&);
    };
    const Step steps[] = {
        {"rest", 3000, 0.0, nullptr},
        {"a note", 4000, kGateVolts, nullptr},
        {"its release", 6000, 0.0, nullptr},
        {"a moved decay", 3000, 0.0, [](orvenv::Processor& p) { p.param[orvenv::Processor::kAmpDecay] = 0.02; }},
        {"another rate", 3000, 0.0, [](orvenv::Processor& p) { p.rateRatio = 2.0; }},
        {"a history written", 3000, 0.0, [](orvenv::Processor& p) { p.capHistory[0] += 1e-3; }},
        {"a node written", 3000, 0.0, [](orvenv::Processor& p) { p.solution[0] += 1e-3; }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.change != nullptr) {
            step.change(kept);
            step.change(solved);
        }
        double gate = step.gate;
        const double* in[1] = {&gate};
        int differing = 0;
        for (int i = 0; i < step.samples; ++i) {
            double a0 = 0, f0 = 0, a1 = 0, f1 = 0;
            double* keptOut[2] = {&a0, &f0};
            double* solvedOut[2] = {&a1, &f1};
            kept.process(in, keptOut, 1, nullptr);
            // Clearing both entries before each call forces this circuit to solve the sample,
            // which makes it the reference for the one that may reuse them.
            solved.recent[0].valid = solved.recent[1].valid = false;
            solved.process(in, solvedOut, 1, nullptr);
            // Compares bits, so even 0.0 against -0.0 counts. Summing the mismatches gives one
            // failure per step instead of thousands.
            if (std::memcmp(&a0, &a1, sizeof a0) != 0 || std::memcmp(&f0, &f1, sizeof f0) != 0) ++differing;
        }
        EXPECT_EQ(differing, 0);
        EXPECT_EQ(std::memcmp(kept.solution, solved.solution, sizeof kept.solution), 0);
        EXPECT_EQ(std::memcmp(kept.capHistory, solved.capHistory, sizeof kept.capHistory), 0);
        EXPECT_EQ(kept.nonconvergedCount, solved.nonconvergedCount);
    }
}

} // namespace
