/*
 * Generates three voices from one key by stepping a 7-bit counter per voice, twice in each phase
 * cycle, and reading levels from three neighbouring counter bits. tick works out the key's divider
 * and advances the voices; each counter step that changes a level also inserts a band-limited step
 * at its exact place within the sample. Channels 0 to 2 carry the separate voices, and channels 3
 * to 6 the four unison groups summed over all voices. rate must be set before tick, since the
 * phase increment is divided by it.
 */
#include "engine/tone.h"

#include <algorithm>
#include <cmath>

namespace orv {

const int32_t kDivisor[12] = {512, 483, 456, 430, 406, 383, 362, 341, 322, 304, 287, 271};

namespace {

constexpr double kMasterClockHz = 5716480.0;
constexpr double kMaxPeriodsPerSample = 8.0;  // bounds the edges per sample
constexpr double kLevelStepVolts = 0.15217391304347827;
constexpr double kMod1x3Volts = 0.06333729472774416;
constexpr double kUnisonLevels[4] = {0.6086956521739131, 0.6086956521739131, 0.6086956521739131, 1.1666666666666667};
constexpr uint32_t kCounterMask = 127;

double unisonLevel(uint32_t state, int group) {
    return ((state >> group) & 7) != 0 ? kUnisonLevels[group] : 0.0;
}

} // namespace

Tone::Tone() {
    // Build the step table here, on the owner's thread, so that the first
    // transition on the audio thread finds it ready.
    kvdsp::MinBlepTable::instance();
    reset();
}

void Tone::reset() {
    for (int v = 0; v < 3; ++v) phase[v] = 0.0;
    counter[0] = 0;
    counter[1] = 37;
    counter[2] = 74;
    voice3Sign = 0.0;
    for (auto& c : channels) c.reset(0.0);
}

Tone::Divider Tone::dividerForKey(int32_t key) {
    int32_t n = key - 5;
    // The double remainder keeps note in 0..11 for low keys: key 0 gives n = -5, note 7 and octave
    // -1.
    int32_t note = ((n % 12) + 12) % 12;
    int32_t octave = (n - note) / 12;  // floor division
    Divider d;
    d.divisor = kDivisor[note];
    // Key 69 gives note 4 and octave 5, so the scale is 0.5 and the phase runs at 5716480 * 0.5 /
    // 406 = 7040 cycles per second.
    d.octaveScale = std::ldexp(1.0, octave - 6);
    d.split = octave > 5 ? 256.0 / d.divisor : 0.5;
    return d;
}

// Reads three counter bits: wave 0 is a square from the top bit, wave 1 is high for seven of eight
// states, and the others form a staircase of 0 to 7 steps.
double Tone::normalLevel(uint32_t state, int32_t shift, int32_t wave) const {
    uint32_t bits = state >> shift;
    switch (wave) {
    case 0:
        return (bits & 4) * kLevelStepVolts;
    case 1:
        return (bits & 7) != 0 ? 4 * kLevelStepVolts : 0.0;
    default:
        return (bits & 7) * kLevelStepVolts;
    }
}

void Tone::insertEdge(int voice, uint32_t oldState, uint32_t newState, double position, int32_t shift,
                      const Panel& panel) {
    if (!panel.unison) {
        double h = normalLevel(newState, shift, panel.wave[voice]) - normalLevel(oldState, shift, panel.wave[voice]);
        if (h != 0.0) channels[voice].insertStep(h, position);
        return;
    }
    for (int g = 0; g < 4; ++g) {
        double h = unisonLevel(newState, g) - unisonLevel(oldState, g);
        if (h != 0.0) channels[3 + g].insertStep(h, position);
    }
}

void Tone::advanceVoice(int voice, const Divider& div, double volts, int32_t shift, const Panel& panel,
                        double unisonSums[4]) {
    double inc = div.octaveScale * std::exp2(volts) * kMasterClockHz / (div.divisor * rate);
    // A non-finite pitch must not poison the phase for good: hold the voice.
    if (!(inc > 0.0)) inc = 0.0;
    // An infinite increment passes the test above and is limited here, so the edge loop always
    // ends.
    inc = std::min(inc, kMaxPeriodsPerSample);

    double ph = phase[voice];
    uint32_t state = counter[voice];
    double remaining = inc;
    double j = ((state & 1) == 0 ? div.split : 1.0) - ph;
    while (j <= remaining && inc > 0.0) {
        // Fraction of the sample at which the edge falls: with inc 0.5, all of it remaining and
        // the edge 0.2 away, it is 0.4. A negative distance, possible when a new key moves the
        // split, counts as zero.
        double position = (inc - remaining + std::max(j, 0.0)) / inc;
        if (j > 0) remaining -= j;
        ph = (state & 1) == 0 ? div.split : 0.0;
        uint32_t next = (state + 1) & kCounterMask;
        insertEdge(voice, state, next, position, shift, panel);
        state = next;
        j = ((state & 1) == 0 ? div.split : 1.0) - ph;
    }
    phase[voice] = ph + remaining;
    counter[voice] = state;

    if (voice == 2) voice3Sign = ((state >> (shift + 2)) & 1) != 0 ? -1.0 : 1.0;
    if (panel.unison) {
        for (int g = 0; g < 4; ++g) unisonSums[g] += unisonLevel(state, g);
    }
}

void Tone::tick(int32_t key, const Panel& panel, const double pitch[3], double out[4]) {
    Divider div = dividerForKey(key);
    double unisonSums[4] = {0.0, 0.0, 0.0, 0.0};
    // Voice 3 first: voice 1's "Mod 1x3" reads voice 3's square of this sample.
    for (int voice = 2; voice >= 0; --voice) {
        double volts = pitch[voice];
        if (voice == 0 && panel.mod1x3) volts += voice3Sign * kMod1x3Volts;
        // Register 2 gives shift 2, so the square wave reads counter bit 4: for key 69 at zero
        // pitch volts, 7040 / 16 = 440 Hz.
        int32_t shift = panel.unison ? 4 : 4 - panel.reg[voice];
        advanceVoice(voice, div, volts, shift, panel, unisonSums);
        if (!panel.unison) out[voice] = channels[voice].output(normalLevel(counter[voice], shift, panel.wave[voice]));
    }
    if (!panel.unison) {
        out[3] = 0.0;
        return;
    }
    for (int g = 0; g < 4; ++g) out[g] = channels[3 + g].output(unisonSums[g]);
}

} // namespace orv
