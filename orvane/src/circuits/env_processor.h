#pragma once

// The two envelope generators of the voice, simulated together as one
// transistor circuit (shared gate stage, two timing capacitors, comparators
// and output buffers) and solved sample by sample.

#include <cstdint>

namespace orvenv {

// The library exponential behind the solver's fast exponential, for
// arguments of 709 and above (and NaN).
double fastExpOutOfRange(double x);

// Rest voltages of the two output nodes; the outputs are measured from them.
inline constexpr double kAmpOutRest = -0.44495797868651105;
inline constexpr double kFilterOutRest = 0.11305915379598817;

class Processor {
public:
    static constexpr int kParamCount = 9;
    static constexpr int kUnknownCount = 96;
    static constexpr int kHistoryCount = 5;
    static constexpr int kOutputCount = 2;

    // Parameter slots, in SI units.
    enum Slot {
        kAmpAttack = 0,   // conductance, S
        kAmpDecay = 1,    // conductance, S
        kAmpLevelV = 2,   // open-circuit volts
        kAmpLevelG = 3,   // source conductance, S
        kFilterAttack = 4,
        kFilterDecay = 5,
        kFilterLevelV = 6,
        kFilterLevelG = 7,
        kDecaySwitch = 8, // conductance, S
    };

    Processor();

    // Back to the constructed rest state with cleared counters, running at
    // sampleRateHz (the working, oversampled rate).
    void reset(double sampleRateHz);

    // inputs[0]: gate volts. outputs[0]: amplifier envelope, outputs[1]:
    // filter envelope, both 0 at rest. paramStreams may be null, and so may
    // each of its nine entries; a present stream replaces its slot per sample.
    void process(const double* const* inputs, double* const* outputs, int count,
                 const double* const* paramStreams);

    double sampleRate;
    double rateRatio;
    double param[kParamCount];
    double solution[kUnknownCount];
    double capHistory[kHistoryCount];
    double lastOut[kOutputCount];
    double failStreak;
    double restSolution[kUnknownCount];
    uint64_t rescuedCount;
    uint64_t nonconvergedCount;

    // A sample the solver worked out in one go: where it began, what it
    // was given and where it ended. A sample that begins there with the
    // same inputs ends there too, bit for bit, and is not solved again; at
    // rest the capacitor histories swing between two values, hence two.
    struct SolvedSample {
        bool valid;
        double gate;
        double ratio;
        double param[kParamCount];
        double startSolution[kUnknownCount];
        double startHistory[kHistoryCount];
        double endSolution[kUnknownCount];
        double endHistory[kHistoryCount];
        double out[kOutputCount];
    };
    SolvedSample recent[2];
    int nextRecent;
};

// Index of the named node voltage in `solution` (for tests and diagnostics);
// -1 for an unknown name.
int unknownIndex(const char* name);

} // namespace orvenv
