#pragma once

// The voice's amplifier: an NPN differential pair whose tail current follows
// the control voltage, a PNP pair, an output coupling capacitor and a
// divider, solved sample by sample in place on the signal buffer.

#include <cstdint>

namespace orvvca {

// The library exponential behind the solver's fast exponential, for
// arguments of 709 and above (and NaN).
double fastExpOutOfRange(double x);

class Processor {
public:
    static constexpr int kParamCount = 1;
    static constexpr int kUnknownCount = 37;
    static constexpr int kHistoryCount = 4;

    Processor();

    // Back to the constructed rest state with cleared counters, running at
    // sampleRateHz (the working, oversampled rate).
    void reset(double sampleRateHz);

    // values: audio input volts on entry, output volts (N19) on return.
    // params may be null; params[0], when present, gives the control voltage
    // per sample.
    void process(double* values, int count, const double* const* params);

    double sampleRate;
    double rateRatio;
    double param[kParamCount];
    double solution[kUnknownCount];
    double capHistory[kHistoryCount];
    double previous[kUnknownCount];
    double lastOut[1];
    double failStreak;
    double restSolution[kUnknownCount];
    uint64_t rescuedCount;
    uint64_t nonconvergedCount;
    int32_t extrapolate;
};

} // namespace orvvca
