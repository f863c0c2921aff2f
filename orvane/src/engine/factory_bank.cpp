/*
 * Turns the sound cards into the preset list that the plugin descriptor carries. The first
 * factoryPresets() call constructs a static Bank, which writes one row of parameter values for
 * Init and one for each card, and gives each row a preset record. Dial readings are divided by 10
 * to fit the 0 to 1 parameter range, while switch positions go in as whole numbers.
 */
#include "engine/factory_bank.h"

namespace orvane {

// Columns follow Card's members: name; three voices as {reg, wave, on,
// level}; vibrato1, keyTrack1, keyTrack2, tremolo; filter range, sharpness,
// depth; filter A/D/L; amp A/D/L; lfoWave, unison, strings; lfoRate,
// vibratoDepth, tremoloDepth; tune1-3. Knobs use the 0-10 panel scale.
const Card kCards[kNumCards] = {
    {"01 Clarinet (Кларнет)", {{3, 0, 1, 9}, {2, 0, 0, 0}, {2, 0, 0, 0}}, 0, 1, 0, 0, 9, 5, 3, 2, 3, 6, 3, 1, 6, 0, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"02 Horn (Рожок)", {{4, 1, 1, 9}, {2, 0, 0, 0}, {2, 0, 0, 0}}, 1, 0, 0, 0, 6, 5, 3, 0, 3, 5, 1, 1, 6, 0, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"03 Bassoon (Фагот)", {{2, 1, 1, 9}, {2, 0, 0, 0}, {2, 0, 0, 0}}, 1, 1, 0, 0, 6, 3, 3, 1, 0, 0, 1, 1, 8, 0, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"04 Trumpet (Труба)", {{3, 2, 1, 9}, {2, 0, 0, 0}, {2, 0, 0, 0}}, 1, 1, 1, 0, 9.5f, 3, 5, 4, 3, 7, 1, 1, 7, 0, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"05 Trombone (Тромбон)", {{3, 2, 1, 9}, {2, 0, 0, 0}, {2, 0, 0, 0}}, 1, 1, 0, 0, 8, 0, 2, 2, 3, 7, 1, 1, 7, 0, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"06 Bowed Bass (Контрабас смычковый)", {{1, 2, 1, 6}, {1, 2, 1, 2}, {2, 0, 0, 0}}, 1, 1, 0, 0, 8, 0, 2, 3, 3, 5, 1, 1, 6, 0, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"07 Plucked Bass (Контрабас струнный)", {{1, 2, 1, 9}, {2, 0, 0, 0}, {2, 0, 0, 0}}, 1, 1, 0, 0, 8, 0, 0, 0, 0, 0, 2, 2, 1, 0, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"08 Bass Guitar (Электрогитара)", {{1, 2, 1, 5}, {1, 0, 1, 6.5f}, {2, 0, 0, 0}}, 1, 0, 0, 0, 8, 2, 3, 0, 2, 0, 2, 4, 1, 0, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"09 Balalaika (Балалайка)", {{4, 0, 1, 10}, {2, 0, 0, 0}, {2, 0, 0, 0}}, 0, 0, 0, 1, 2, 5, 0, 0, 0, 0, 2, 3, 6, 3, 0, 0, 5, 0, 10, 5, 5, 5},
    {"10 Harpsichord (Клавесин)", {{3, 0, 1, 9}, {3, 1, 1, 9}, {3, 2, 1, 9}}, 1, 1, 0, 1, 6, 2, 3, 0, 6, 0, 1, 2, 1, 0, 0, 0, 7.5f, 2, 10, 5, 5, 5},
    {"11 Strings (Скрипки)", {{4, 2, 1, 10}, {2, 1, 1, 2}, {2, 0, 0, 0}}, 1, 0, 1, 0, 2, 4, 0, 0, 0, 0, 3, 1, 5, 0, 1, 1, 7.5f, 2, 0, 5, 5, 5},
    {"12 Synthesizer (Синтезатор)", {{2, 0, 1, 9}, {4, 1, 1, 9}, {3, 2, 1, 9}}, 1, 1, 0, 0, 6, 5, 4, 0, 5, 0, 0, 1, 5, 0, 0, 1, 7.5f, 2, 0, 5, 5, 5},
    {"13 Decaying Timbre (С затуханием)", {{4, 0, 1, 9}, {4, 1, 1, 9}, {2, 2, 1, 9}}, 1, 1, 0, 0, 10, 0, 9, 0, 3, 2, 1, 2, 5, 0, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"14 Trio (Трио)", {{2, 0, 1, 1}, {4, 0, 1, 1}, {2, 0, 1, 1}}, 1, 0, 0, 0, 7, 4, 2, 0, 2, 0, 0, 1, 1, 1, 0, 0, 7.5f, 2, 0, 5, 5, 5},
    {"15 Fourth and Fifth (Оригинальное)", {{3, 2, 1, 10}, {3, 2, 1, 10}, {2, 2, 1, 10}}, 1, 0, 0, 0, 10, 7, 4, 1, 5, 3, 0, 4, 1, 0, 0, 0, 7.5f, 2, 0, 0.8333333f, 5, 9.1666667f},
};

namespace {

// Copies the parameter table's defaults, so preset 0 follows a change made to them, unlike the
// fixed panel settings in fillFromCard.
void fillInit(float* v) {
    for (int i = 0; i < kNumParams; ++i) v[i] = kParams[i].defaultValue;
}

// Writes one card as a row of values without laying down the defaults first, so each parameter has
// to be assigned here, from the card or as a fixed value. A parameter added later and left out
// here would read 0, whatever its default, because the static Bank is zeroed before its
// constructor runs.
void fillFromCard(const Card& c, float* v) {
    const int reg[3] = {kReg1, kReg2, kReg3};
    const int wave[3] = {kWave1, kWave2, kWave3};
    const int on[3] = {kVoice1On, kVoice2On, kVoice3On};
    const int level[3] = {kVoice1Level, kVoice2Level, kVoice3Level};
    for (int k = 0; k < 3; ++k) {
        v[reg[k]] = static_cast<float>(c.voice[k].reg);
        v[wave[k]] = static_cast<float>(c.voice[k].wave);
        v[on[k]] = static_cast<float>(c.voice[k].on);
        // Level is the one voice field on the dial scale: 6.5 becomes 0.65.
        v[level[k]] = c.voice[k].level / 10.0f;
    }
    v[kVibrato1] = static_cast<float>(c.vibrato1);
    v[kKeyTrack1] = static_cast<float>(c.keyTrack1);
    v[kKeyTrack2] = static_cast<float>(c.keyTrack2);
    v[kTremolo] = static_cast<float>(c.tremolo);
    v[kFilterRange] = c.filterRange / 10.0f;
    v[kFilterSharpness] = c.sharpness / 10.0f;
    v[kFilterDepth] = c.filterDepth / 10.0f;
    v[kFilterAttack] = c.filterAttack / 10.0f;
    v[kFilterDecay] = c.filterDecay / 10.0f;
    v[kFilterLevel] = c.filterLevel / 10.0f;
    v[kAmpAttack] = c.ampAttack / 10.0f;
    v[kAmpDecay] = c.ampDecay / 10.0f;
    v[kAmpLevel] = c.ampLevel / 10.0f;
    v[kLfoWave] = static_cast<float>(c.lfoWave);
    v[kUnison] = static_cast<float>(c.unison);
    v[kStrings] = static_cast<float>(c.strings);
    v[kLfoRate] = c.lfoRate / 10.0f;
    v[kVibratoDepth] = c.vibratoDepth / 10.0f;
    v[kTremoloDepth] = c.tremoloDepth / 10.0f;
    // The centre mark 5 becomes 0.5. Card 15 has tune1 at 0.8333333, which becomes about 0.083,
    // five twelfths of the travel below centre, and tune3 at 9.1666667, the same distance above
    // it.
    v[kTune1] = c.tune1 / 10.0f;
    v[kTune2] = c.tune2 / 10.0f;
    v[kTune3] = c.tune3 / 10.0f;
    // Panel settings that no card records.
    v[kTune] = 0.5f;
    // Card 11 switches unison on, yet its 16' line stays at level 0 because of this.
    v[kUnison16] = 0.0f;
    v[kVibrato2] = 0.0f;
    v[kVibrato3] = 0.0f;
    v[kMod1x3] = 0.0f;
    v[kDecaySwitch] = 0.0f;
    v[kVolume] = 1.0f;
    v[kPower] = 1.0f;
    v[kOversample] = 0.0f;
}

} // namespace

Bank::Bank() {
    fillInit(values[0]);
    presets[0] = zra::FactoryPreset{"Init", values[0], nullptr, 0};
    for (int k = 0; k < kNumCards; ++k) {
        // Card k goes to row k + 1, as Init holds row 0: card 0 becomes preset 1 and card 14
        // becomes preset 15. The record is given a row inside this same Bank, so the Bank has to
        // stay in place while presets are in use.
        fillFromCard(kCards[k], values[k + 1]);
        presets[k + 1] = zra::FactoryPreset{kCards[k].name, values[k + 1], nullptr, 0};
    }
}

int numFactoryPresets() { return kNumFactoryPresets; }

const zra::FactoryPreset* factoryPresets() {
    static const Bank bank;
    return bank.presets;
}

} // namespace orvane
