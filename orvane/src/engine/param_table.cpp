/*
 * Holds the one table that describes every parameter: its range, default, flags, smoothing time
 * and text conversion. The engine reads it in three ways: the constructor registers the smoothed
 * rows with the smoother, primeRest takes the defaults, and intakeStepped asks isContinuousParam
 * which values to round. A row's position is its ParamIndex and its id is that index plus one, so
 * rows and enum must keep the same order. Adding a row means changing kNumParams and the enum as
 * well, and checking the ranges in isContinuousParam.
 */
#include "engine/param_table.h"

#include "engine/value_texts.h"

namespace orvane {

using zra::ParamDef;

// Flags: 1 host-writable on every parameter; 3 adds the stepped bit on the
// switches. The engine splits continuous from stepped by this table.
const ParamDef kParams[kNumParams] = {
    {1, "Tune 1", "", 0.0f, 1.0f, 0.5f, ParamDef::kLinear, 1, 0, 20.0f, fmtTuneVoice, parseTuneVoice, 0.0f, nullptr, snapTuneVoice},
    {2, "Tune 2", "", 0.0f, 1.0f, 0.5f, ParamDef::kLinear, 1, 0, 20.0f, fmtTuneVoice, parseTuneVoice, 0.0f, nullptr, snapTuneVoice},
    {3, "Tune 3", "", 0.0f, 1.0f, 0.5f, ParamDef::kLinear, 1, 0, 20.0f, fmtTuneVoice, parseTuneVoice, 0.0f, nullptr, snapTuneVoice},
    {4, "Tune", "", 0.0f, 1.0f, 0.5f, ParamDef::kLinear, 1, 0, 20.0f, fmtTuneCommon, parseTuneCommon, 0.0f, nullptr, nullptr},
    {5, "Lfo Rate", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtLfoRate, parseLfoRate, 0.0f, nullptr, nullptr},
    {6, "Voice 1 Level", "", 0.0f, 1.0f, 1.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtVoiceLevel, parseVoiceLevel, 0.0f, nullptr, nullptr},
    {7, "Voice 2 Level", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtVoiceLevel, parseVoiceLevel, 0.0f, nullptr, nullptr},
    {8, "Voice 3 Level", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtVoiceLevel, parseVoiceLevel, 0.0f, nullptr, nullptr},
    {9, "Vibrato Depth", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtVibrato, parseVibrato, 0.0f, nullptr, nullptr},
    {10, "Tremolo Depth", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtTremolo, parseTremolo, 0.0f, nullptr, nullptr},
    {11, "Unison 16", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtUnisonLevel, parseUnisonLevel, 0.0f, nullptr, nullptr},
    {12, "Filter Range", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtRange, parseRange, 0.0f, nullptr, nullptr},
    {13, "Filter Sharpness", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtSharpness, parseSharpness, 0.0f, nullptr, nullptr},
    {14, "Filter Depth", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtFilterDepth, parseFilterDepth, 0.0f, nullptr, nullptr},
    {15, "Filter Attack", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtFilterAttack, parseFilterAttack, 0.0f, nullptr, nullptr},
    {16, "Filter Decay", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtFilterDecay, parseFilterDecay, 0.0f, nullptr, nullptr},
    {17, "Filter Level", "", 0.0f, 1.0f, 1.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtLevelVolts, parseLevelVolts, 0.0f, nullptr, nullptr},
    {18, "Reg 1", "", 0.0f, 4.0f, 2.0f, ParamDef::kLinear, 3, 4, 0.0f, fmtReg, parseReg, 0.0f, nullptr, nullptr},
    {19, "Wave 1", "", 0.0f, 2.0f, 0.0f, ParamDef::kLinear, 3, 2, 0.0f, fmtWave, parseWave, 0.0f, nullptr, nullptr},
    {20, "Vibrato 1", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {21, "Voice 1 On", "", 0.0f, 1.0f, 1.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {22, "Reg 2", "", 0.0f, 4.0f, 2.0f, ParamDef::kLinear, 3, 4, 0.0f, fmtReg, parseReg, 0.0f, nullptr, nullptr},
    {23, "Wave 2", "", 0.0f, 2.0f, 0.0f, ParamDef::kLinear, 3, 2, 0.0f, fmtWave, parseWave, 0.0f, nullptr, nullptr},
    {24, "Vibrato 2", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {25, "Voice 2 On", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {26, "Reg 3", "", 0.0f, 4.0f, 2.0f, ParamDef::kLinear, 3, 4, 0.0f, fmtReg, parseReg, 0.0f, nullptr, nullptr},
    {27, "Wave 3", "", 0.0f, 2.0f, 0.0f, ParamDef::kLinear, 3, 2, 0.0f, fmtWave, parseWave, 0.0f, nullptr, nullptr},
    {28, "Vibrato 3", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {29, "Voice 3 On", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {30, "Mod 1x3", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {31, "Lfo Wave", "", 0.0f, 3.0f, 0.0f, ParamDef::kLinear, 3, 3, 0.0f, fmtLfoWave, parseLfoWave, 0.0f, nullptr, nullptr},
    {32, "Key Track 1", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {33, "Key Track 2", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {34, "Tremolo", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {35, "Decay Switch", "", 0.0f, 1.0f, 1.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {36, "Unison", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtUnison, parseUnison, 0.0f, nullptr, nullptr},
    {37, "Strings", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtOnOff, parseOnOff, 0.0f, nullptr, nullptr},
    {38, "Amp Attack", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtAmpAttack, parseAmpAttack, 0.0f, nullptr, nullptr},
    {39, "Amp Decay", "", 0.0f, 1.0f, 0.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtAmpDecay, parseAmpDecay, 0.0f, nullptr, nullptr},
    {40, "Amp Level", "", 0.0f, 1.0f, 1.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtLevelVolts, parseLevelVolts, 0.0f, nullptr, nullptr},
    {41, "Volume", "", 0.0f, 1.0f, 1.0f, ParamDef::kLinear, 1, 0, 20.0f, fmtVolume, parseVolume, 0.0f, nullptr, nullptr},
    {42, "Power", "", 0.0f, 1.0f, 1.0f, ParamDef::kLinear, 3, 1, 0.0f, fmtPower, parsePower, 0.0f, nullptr, nullptr},
    {43, "Oversample", "", 0.0f, 2.0f, 0.0f, ParamDef::kLinear, 3, 2, 0.0f, fmtFactor, parseFactor, 0.0f, nullptr, nullptr},
};

// Indexed by the rounded "Oversample" position, so position 2 runs the voice at 4 times the host
// rate. Three places depend on this array: the parameter's maximum of 2, the clamp to 0..2 in
// process, and the buffer sizes, which allow for 4 working-rate samples per host frame. A larger
// factor would run past the signal buffers unless allocate and setFactor were changed with it.
const int kFactors[3] = {1, 2, 4};

// Points at the first of kNumParams records in static storage, so the caller must not free it and
// may keep it. The count is not returned and has to come from kNumParams.
const ParamDef* paramDefs() { return kParams; }

// Splits the table by position and not by the flags: 17 knobs from kTune1 to kFilterLevel and 4
// from kAmpAttack to kVolume, which leaves 22 switches. The result has to match the flag and
// smoothing test used when the smoother is set up. A row that counted as continuous here but was
// not registered there would be skipped by intakeStepped and get no ramp either, so its changes
// would never reach the voice.
bool isContinuousParam(int index) {
    // Both ranges include their ends and rely on the enum order. Index 17, kReg1, fails both tests
    // and is a switch, and so is kPower at 41. A knob added outside these ranges would be rounded
    // to whole positions, and an index outside the table gives false.
    return (index >= kTune1 && index <= kFilterLevel) || (index >= kAmpAttack && index <= kVolume);
}

} // namespace orvane
