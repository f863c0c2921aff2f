/*
 * Builds a pitch offset in volts for each of three voices and ticks the tone generator once per
 * sample, storing its four outputs for the bus mixer. Switches are read once per call, while
 * knobs, key and modulation are read per sample, so lfoBuf, the chorus buffers and keyBuf must
 * already be filled for the range.
 */
#include "engine/orvane_dsp_impl.h"

#include <algorithm>

namespace orvane {

namespace {

constexpr double kVoiceTuneVolts = 0.49999999999999994;   // +-6 semitones
constexpr double kCommonTuneVolts = 0.10638297872340426;  // +-127.7 cents
// On the 1 V per octave scale of the tuning constants, full depth is about 62 cents for an LFO
// value of 1.
constexpr double kVibratoVolts = 4.84 * 0.010638297872340425;
constexpr double kChorusVolts = 0.01425531914893617;

} // namespace

void OrvaneDSP::Impl::nodeTone(uint32_t start, uint32_t count) {
    orv::Tone::Panel panel;
    const int regIndex[3] = {kReg1, kReg2, kReg3};
    const int waveIndex[3] = {kWave1, kWave2, kWave3};
    const int vibratoIndex[3] = {kVibrato1, kVibrato2, kVibrato3};
    const int tuneIndex[3] = {kTune1, kTune2, kTune3};
    bool vibratoOn[3];
    for (int v = 0; v < 3; ++v) {
        panel.reg[v] = std::clamp(stepped[regIndex[v]], 0, 4);
        panel.wave[v] = std::clamp(stepped[waveIndex[v]], 0, 2);
        vibratoOn[v] = stepped[vibratoIndex[v]] != 0;
    }
    panel.unison = stepped[kUnison] != 0;
    panel.mod1x3 = stepped[kMod1x3] != 0;
    bool strings = stepped[kStrings] != 0;

    for (uint32_t i = start; i < start + count; ++i) {
        double common = (param(kTune, i) - 0.5) * 2.0 * kCommonTuneVolts;
        double vibrato = param(kVibratoDepth, i) * lfoBuf[i] * kVibratoVolts;
        double pitch[3];
        for (int v = 0; v < 3; ++v) {
            // Knob centre 0.5 means no offset; 0.75 gives +0.25 V, three semitones up.
            pitch[v] = (param(tuneIndex[v], i) - 0.5) * 2.0 * kVoiceTuneVolts + common;
            if (vibratoOn[v]) pitch[v] += vibrato;
        }
        // The first voice stays undetuned as the reference.
        if (strings) {
            pitch[1] += chorusBufB[i] * kChorusVolts;
            pitch[2] += chorusBufA[i] * kChorusVolts;
        }
        double out[4];
        tone.tick(keyBuf[i], panel, pitch, out);
        toneBuf1[i] = out[0];
        toneBuf2[i] = out[1];
        toneBuf3[i] = out[2];
        toneBuf4[i] = out[3];
    }
}

} // namespace orvane
