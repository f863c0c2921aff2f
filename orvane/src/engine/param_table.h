#pragma once

#include <cstdint>

#include "zra/core/param_def.h"

namespace orvane {

constexpr int kNumParams = 43;

// Parameter indices (id - 1) in table order.
enum ParamIndex : int {
    kTune1 = 0,
    kTune2,
    kTune3,
    kTune,
    kLfoRate,
    kVoice1Level,
    kVoice2Level,
    kVoice3Level,
    kVibratoDepth,
    kTremoloDepth,
    kUnison16,
    kFilterRange,
    kFilterSharpness,
    kFilterDepth,
    kFilterAttack,
    kFilterDecay,
    kFilterLevel,
    kReg1,
    kWave1,
    kVibrato1,
    kVoice1On,
    kReg2,
    kWave2,
    kVibrato2,
    kVoice2On,
    kReg3,
    kWave3,
    kVibrato3,
    kVoice3On,
    kMod1x3,
    kLfoWave,
    kKeyTrack1,
    kKeyTrack2,
    kTremolo,
    kDecaySwitch,
    kUnison,
    kStrings,
    kAmpAttack,
    kAmpDecay,
    kAmpLevel,
    kVolume,
    kPower,
    kOversample,
};

extern const zra::ParamDef kParams[kNumParams];

// Working-rate multiples selected by "Oversample".
extern const int kFactors[3];

// The 43 parameter records; constant for the life of the program.
const zra::ParamDef* paramDefs();

// True for the knobs (indices 0-16 and 37-40); false for the switches.
bool isContinuousParam(int index);

} // namespace orvane
