/*
 * Models the filter's control resistors as pure functions of pot positions, key and envelope.
 * controlNetwork sums the branches for one sample, while controlTerms works out the parts that
 * stay fixed over a block, so the two must use the same resistances. singLimit gives a ceiling for
 * the conductance that resonanceConductance computes.
 */
#include "engine/filter_control.h"

#include <cmath>

#include "engine/tone.h"

namespace orv {

double keyLineVolts(int key) {
    static constexpr double kOct[4] = {0.0, 0.1008, 0.2128, 0.3271};
    const int n = key - 5;
    // Floor matters for keys below 5: key 4 gives n = -1, octave -1 and semitone 11, where plain
    // integer division would give semitone -1 and read before kDivisor.
    const int oct = static_cast<int>(std::floor(n / 12.0));
    const int semi = n - 12 * oct;
    double o;
    if (oct <= 2)
        o = (oct - 3) * 0.1008;
    else if (oct <= 6)
        o = kOct[oct - 3];
    else
        o = 0.3271 + 0.1143 * (oct - 6);
    return 3.5 * (o + 0.00039375 * (512 - kDivisor[semi]));
}

} // namespace orv

namespace orvane {

namespace {

constexpr double kFixedOhms = 1800.0;
constexpr double kLfoScale = 4.84;

double rangeVolts(double t) { return 10.0 - 20.0 * t; }
double rangeOhms(double t) { return 220000.0 + 10000.0 * t * (1.0 - t); }
double envOhms(double u) { return 47000.0 + 10000.0 * u * (1.0 - u); }
double lfoOhms(double v) { return 82000.0 + 10000.0 * v * (1.0 - v); }

} // namespace

ControlSource controlNetwork(double t, double u, double v, double e, double lfo, bool tremoloOn, int keySwitches,
                             double keyVolts) {
    double g = 0.0;
    double i = 0.0;
    auto branch = [&](double volts, double ohms) {
        g += 1.0 / ohms;
        i += volts / ohms;
    };
    branch(rangeVolts(t), rangeOhms(t));
    branch(0.0, kFixedOhms);
    branch(u * e, envOhms(u));
    branch(tremoloOn ? v * kLfoScale * lfo : 0.0, lfoOhms(v));
    if (keySwitches > 0)
        branch(keyVolts, 82000.0 / keySwitches + 7500.0);
    // Total current over total conductance is the open-circuit voltage at the node.
    return {i / g, g};
}

ControlTerms controlTerms(double t, double u, double v, bool tremoloOn) {
    const double rRange = rangeOhms(t);
    const double rEnv = envOhms(u);
    const double rLfo = lfoOhms(v);
    const double g = 1.0 / rRange + 1.0 / kFixedOhms + 1.0 / rEnv + 1.0 / rLfo;
    // Braces fill ControlTerms by position: conductance, kEnv, kLfo, c0.
    return {g, u / (rEnv * g), tremoloOn ? v * kLfoScale / (rLfo * g) : 0.0, rangeVolts(t) / (rRange * g)};
}

double resonanceConductance(double p) {
    return 1.0 / (500.0 + 47000.0 * (1.0 - p));
}

double singLimit(double c, double vLow, double vHigh) {
    if (c <= vLow)
        return 0.002;
    const double s = (c - vLow) / (vHigh - vLow);
    if (s >= 1.0)
        return 0.00025;
    // Eases from 500 to 4000 Ohm, meeting the returns above at both ends; s = 0.5 gives 2250 Ohm.
    return 1.0 / (500.0 + 3500.0 * s * s * (3.0 - 2.0 * s));
}

} // namespace orvane
