#pragma once

#include <cstdint>

#include "engine/param_table.h"
#include "zra/core/factory_preset.h"

namespace orvane {

// One factory sound in panel terms, as it would be noted down by hand:
// switches as whole positions, knobs as dial readings from 0 to 10.
struct Card {
    struct Voice {
        int32_t reg;
        int32_t wave;
        int32_t on;
        float level;
    };

    const char* name;
    Voice voice[3];
    int32_t vibrato1;
    int32_t keyTrack1;
    int32_t keyTrack2;
    int32_t tremolo;
    float filterRange;
    float sharpness;
    float filterDepth;
    float filterAttack;
    float filterDecay;
    float filterLevel;
    float ampAttack;
    float ampDecay;
    float ampLevel;
    int32_t lfoWave;
    int32_t unison;
    int32_t strings;
    float lfoRate;
    float vibratoDepth;
    float tremoloDepth;
    float tune1;
    float tune2;
    float tune3;
};

constexpr int kNumCards = 15;
constexpr int kNumFactoryPresets = kNumCards + 1;

extern const Card kCards[kNumCards];

// The factory bank: "Init" (every parameter at its default) and one program
// per card. Built once on first use; read-only afterwards.
struct Bank {
    Bank();

    float values[kNumFactoryPresets][kNumParams];
    zra::FactoryPreset presets[kNumFactoryPresets];
};

int numFactoryPresets();

// Pointer to kNumFactoryPresets records. The bank is a function-local
// static, so the first call builds it and concurrent first calls are safe.
const zra::FactoryPreset* factoryPresets();

} // namespace orvane
