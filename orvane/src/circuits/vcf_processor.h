#pragma once

// The voice's four-pole transistor ladder low-pass filter with its
// exponential control current source, output stage and resonance feedback,
// solved sample by sample in place on the signal buffer.

#include <cstdint>

namespace orvvcf {

// The library exponential behind the solver's fast exponential, for
// arguments of 709 and above (and NaN).
double fastExpOutOfRange(double x);

class Processor {
public:
    static constexpr int kParamCount = 6;
    static constexpr int kUnknownCount = 70;
    static constexpr int kHistoryCount = 12;
    static constexpr int kOutputUnknown = 31;

    enum Slot {
        kResonance = 0,      // conductance N28-N21, S
        kControlVolts = 1,   // control network open-circuit voltage, V
        kControlG = 2,       // control network source conductance, S
        kBiasVolts = 3,      // bias source, V
        kBiasG = 4,          // bias source conductance, S
        kInputG = 5,         // audio source conductance, S
    };

    // Construction values of the controls and an all-zero state: the rest
    // state is loaded by reset.
    Processor();

    // Construction controls, zeroed state and counters, the settled state,
    // then the running (working, oversampled) rate.
    void reset(double sampleRateHz);

    // values: audio source volts on entry, the output N31 on return. inputs
    // may be null, else six optional per-sample streams, one per slot.
    void process(double* values, int count, const double* const* inputs);

    double sampleRate;
    double rateRatio;
    double param[kParamCount];
    double solution[kUnknownCount];
    double capHistory[kHistoryCount];
    double previous[kUnknownCount];
    double lastOut;
    double failStreak;
    double restSolution[kUnknownCount];
    uint64_t rescuedCount;
    uint64_t nonconvergedCount;
    int32_t extrapolate;
};

// Writes the rest state into capHistory, previous, solution and restSolution.
void initSettledState(Processor& p);

} // namespace orvvcf
