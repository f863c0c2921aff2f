#pragma once

// The panel side of the filter: the resistor network that sums the cutoff
// control voltage, the keyboard tracking voltage, the resonance pot and the
// limiter that keeps the filter from singing near the working rate.

namespace orv {

// Keyboard tracking voltage of a key number, from the divider organ's
// octave and semitone steps.
double keyLineVolts(int key);

} // namespace orv

namespace orvane {

// Thevenin equivalent of the control network at the filter's control node.
struct ControlSource {
    double volts;
    double conductance;
};

// One sample's control network, branch by branch: range pot t, envelope
// depth u across envelope volts e, LFO depth v across 4.84 * lfo (only while
// tremoloOn; its resistance loads the sum always), and keyboard tracking
// through keySwitches (0, 1 or 2) switches at keyVolts.
ControlSource controlNetwork(double t, double u, double v, double e, double lfo, bool tremoloOn, int keySwitches,
                             double keyVolts);

// The same network folded for a block in which t, u and v stand still and no
// keyboard switch is on: volts = kLfo * lfo + (kEnv * e + c0).
struct ControlTerms {
    double conductance;
    double kEnv;
    double kLfo;
    double c0;
};
ControlTerms controlTerms(double t, double u, double v, bool tremoloOn);

// Resonance pot p: 500 Ohm + 47 kOhm * (1 - p) between the feedback nodes.
double resonanceConductance(double p);

// Largest resonance conductance allowed at control voltage c given the sing
// thresholds vLow < vHigh.
double singLimit(double c, double vLow, double vHigh);

} // namespace orvane
