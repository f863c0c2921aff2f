#include "engine/orvane_dsp_impl.h"

namespace orvane {

namespace {

constexpr double kSummingOhms = 10000.0;

struct Source {
    double f;  // conductance times the share of the source voltage
    double g;  // conductance into the bus
};

// A voice behind its 47 kOhm level pot (with a 1304 Ohm tail) and the 10 kOhm
// summing resistor; switched off, the pot still loads the bus.
Source voiceSource(double level, bool on) {
    if (!on) return {0.0, 1.0 / (47000.0 * level + kSummingOhms)};
    double b = 47000.0 * level;
    double c = 47000.0 * (1.0 - level) + 1304.3478260869565;
    double g = 1.0 / (b * c / (b + c) + kSummingOhms);
    return {b / (b + c) * g, g};
}

Source unisonSource(double level) {
    double e = 10000.0 * level;
    double c = 10000.0 * (1.0 - level) + 2500.0;
    double g = 1.0 / (e * c / (e + c) + kSummingOhms);
    return {e / (e + c) * g, g};
}

struct BusTerms {
    Source s[4];
    double g;
};

} // namespace

void OrvaneDSP::Impl::nodeBus(uint32_t start, uint32_t count) {
    const int levelIndex[3] = {kVoice1Level, kVoice2Level, kVoice3Level};
    const bool on[3] = {stepped[kVoice1On] != 0, stepped[kVoice2On] != 0, stepped[kVoice3On] != 0};
    auto terms = [&](uint32_t i) {
        BusTerms t;
        for (int v = 0; v < 3; ++v) t.s[v] = voiceSource(param(levelIndex[v], i), on[v]);
        t.s[3] = unisonSource(param(kUnison16, i));
        t.g = t.s[0].g + t.s[1].g + t.s[2].g + t.s[3].g;
        return t;
    };
    auto mix = [&](const BusTerms& t, uint32_t i) {
        busConductanceBuf[i] = t.g;
        mixBuf[i] = (t.s[0].f * toneBuf1[i] + t.s[1].f * toneBuf2[i] + t.s[2].f * toneBuf3[i] + t.s[3].f * toneBuf4[i]) / t.g;
    };

    busConductanceVaries = smoother.ramping[kVoice1Level] || smoother.ramping[kVoice2Level] ||
                           smoother.ramping[kVoice3Level] || smoother.ramping[kUnison16];
    if (busConductanceVaries) {
        for (uint32_t i = start; i < start + count; ++i) mix(terms(i), i);
        return;
    }
    // No level knob moves: one set of terms for the whole range.
    BusTerms t = terms(start);
    for (uint32_t i = start; i < start + count; ++i) mix(t, i);
    circuits.vcfCore.param[VoiceCircuits::kVcfInputConductanceSlot] = t.g;
}

} // namespace orvane
