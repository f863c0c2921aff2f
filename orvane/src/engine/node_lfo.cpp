/*
 * Fills lfoBuf with the selected waveform and two chorus buffers with triangles a third of a cycle
 * apart. Both phases persist between calls, so a block may be split into ranges as long as the
 * samples are visited once and in order.
 */
#include "engine/orvane_dsp_impl.h"

#include <cmath>

#include "engine/value_texts.h"

namespace orvane {

namespace {

enum LfoWave { kTriangle = 0, kSquare = 1, kRampUp = 2, kRampDown = 3 };

constexpr double kRampSlowdown = 1.09;     // the ramps run 9 % slower
constexpr double kRampResetSeconds = 0.0059;
constexpr double kRampAmplitude = 0.857;
constexpr double kTriangleAmplitude = 0.499;
constexpr double kChorusHz = 5.6;

double triangleAt(double phase) {
    return phase < 0.5 ? 4.0 * phase - 1.0 : 3.0 - 4.0 * phase;
}

double wrap(double phase) {
    return phase - std::floor(phase);
}

} // namespace

void OrvaneDSP::Impl::nodeLfo(uint32_t start, uint32_t count) {
    int wave = stepped[kLfoWave];
    if (wave < 0) wave = 0;
    if (wave > 3) wave = 3;
    bool ramp = wave == kRampUp || wave == kRampDown;
    double amplitude = ramp ? kRampAmplitude : kTriangleAmplitude;
    for (uint32_t i = start; i < start + count; ++i) {
        double half = lfoHalfPeriodSeconds(param(kLfoRate, i));
        if (ramp) half *= kRampSlowdown;
        double rise = wave == kRampDown ? kRampResetSeconds : half;
        double fall = wave == kRampUp ? kRampResetSeconds : half;
        double period = rise + fall;
        // r is the rising share of the cycle. A half period of 0.1 s gives r = 0.5 for the
        // triangle; for the rising ramp, 0.109 s up and 0.0059 s down give about 0.949.
        double r = rise / period;
        lfoPhase += 1.0 / (workRate * period);
        if (lfoPhase >= 1.0) lfoPhase -= std::floor(lfoPhase);

        double out;
        if (wave == kSquare) {
            // The square swings the full +-1 and ignores amplitude.
            out = lfoPhase < r ? -1.0 : 1.0;
        } else if (lfoPhase < r) {
            out = amplitude * (2.0 * lfoPhase / r - 1.0);
        } else {
            out = amplitude * (1.0 - 2.0 * (lfoPhase - r) / (1.0 - r));
        }
        lfoValue = out;
        lfoBuf[i] = out;

        chorusPhase += kChorusHz / workRate;
        if (chorusPhase >= 1.0) chorusPhase -= 1.0;
        double f = wrap(chorusPhase);
        chorusBufA[i] = triangleAt(f);
        // The difference is negative during the first third of the cycle, so it needs wrapping:
        // 0.1 becomes about 0.767.
        chorusBufB[i] = triangleAt(wrap(chorusPhase - 1.0 / 3.0));
    }
}

} // namespace orvane
