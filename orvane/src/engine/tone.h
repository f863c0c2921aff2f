#pragma once

#include <cstdint>

#include "engine/min_blep.h"

namespace orv {

// Top-octave divisor of each note within the octave.
extern const int32_t kDivisor[12];

// Oscillator section for the three voices, built like an organ divider:
// the master clock is divided by kDivisor for the played note, then each
// voice's 7-bit counter divides that down to the chosen footage. Counter
// edges are drawn with band-limited steps (minBLEP). Audio thread only.
class Tone {
public:
    struct Panel {
        int32_t reg[3] = {2, 2, 2};   // 0 = 32' ... 4 = 2'
        int32_t wave[3] = {0, 0, 0};  // 0 square, 1 pulse, 2 staircase
        bool unison = false;
        bool mod1x3 = false;
    };

    Tone();

    // Phases 0, counters a third of the cycle apart, all outputs silent.
    void reset();

    // Advances the three voices by one sample. pitch: volts per octave per
    // voice. Normal mode: out[0..2] the voices, out[3] 0; unison mode:
    // out[0..3] the unison pulses from the highest to the lowest octave.
    void tick(int32_t key, const Panel& panel, const double pitch[3], double out[4]);

    double rate = 48000.0;  // working rate, Hz
    double phase[3] = {};
    uint32_t counter[3] = {};
    double voice3Sign = 0.0;
    kvdsp::BlepChannelT channels[7];

private:
    struct Divider {
        int32_t divisor;
        double octaveScale;
        double split;  // length of the even counter states, clock periods
    };

    static Divider dividerForKey(int32_t key);
    double normalLevel(uint32_t state, int32_t shift, int32_t wave) const;
    void advanceVoice(int voice, const Divider& div, double volts, int32_t shift, const Panel& panel, double unisonSums[4]);
    void insertEdge(int voice, uint32_t oldState, uint32_t newState, double position, int32_t shift, const Panel& panel);
};

} // namespace orv
