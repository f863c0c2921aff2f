#pragma once

#include <cstdint>

namespace orvane {

// The voice's three circuit solvers (envelopes, filter, amplifier), owned by
// the engine and advanced only by their graph nodes. Until the transistor
// solvers take their place, each core holds only what the driver and the
// nodes touch: its rates, its control slots and its two counters.
struct CircuitCore {
    double sampleRate = 44100.0;
    double rateRatio = 1.0;  // sampleRate / 44100
    double param[9] = {};
    uint64_t rescuedCount = 0;
    uint64_t nonconvergedCount = 0;
};

struct VoiceCircuits {
    CircuitCore envCore;
    CircuitCore vcfCore;
    CircuitCore vcaCore;

    // Rest voltages of the envelope circuit's two outputs.
    static constexpr double kEnvRestVoltsA = -0.44495797868651105;
    static constexpr double kEnvRestVoltsB = 0.11305915379598817;

    // Slot of vcfCore.param holding the conductance of the mixer feeding the
    // filter input.
    static constexpr int kVcfInputConductanceSlot = 5;

    // Every core back to its constructed rest state with zero counters,
    // running at workRateHz.
    void reset(double workRateHz);

    // Every core's sample rate and rate ratio for workRateHz.
    void setRate(double workRateHz);
};

} // namespace orvane
