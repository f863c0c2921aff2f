/*
 * Compares the factory bank and the plug-in descriptor with values written out by hand. Preset 0
 * has to equal the parameter defaults, and presets 1 to 15 follow a table of fifteen cards that is
 * stored by parameter, so one preset is read down the rows at a fixed card position. Parameters
 * that no card sets are checked against one fixed value for presets 1 to 15. The tests only read
 * tables and format a few values. No audio is rendered, and the tests do not depend on each
 * other's order.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/descriptor.h"
#include "engine/factory_bank.h"
#include "engine/param_table.h"
#include "zra/core/data_folders.h"
#include "engine/value_texts.h"

namespace {

using namespace orvane;

// The result is indexed by parameter index. k is not checked: 0 is Init and 1 to 15 are the cards,
// so card n is preset(n).
const float* preset(int k) { return factoryPresets()[k].values; }

// Floats are compared exactly, so a default that differs from the Init value only in its last bit
// already fails.
TEST(FactoryBank, InitEqualsTheParameterDefaultsExactly) {
    ASSERT_EQ(numFactoryPresets(), 16);
    const zra::FactoryPreset& init = factoryPresets()[0];
    EXPECT_STREQ(init.name, "Init");
    for (int i = 0; i < kNumParams; ++i) EXPECT_EQ(init.values[i], kParams[i].defaultValue) << kParams[i].name;
}

TEST(FactoryBank, NoPresetCarriesExtraData) {
    for (int k = 0; k < numFactoryPresets(); ++k) {
        EXPECT_EQ(factoryPresets()[k].extra, nullptr);
        EXPECT_EQ(factoryPresets()[k].extraSize, 0u);
    }
}

// Names are compared byte by byte, so the encoding of the Cyrillic text in this source has to
// match the bank's.
TEST(FactoryBank, CardsBecomePresetsInOrderWithTheirNames) {
    const char* names[15] = {"01 Clarinet (Кларнет)", "02 Horn (Рожок)", "03 Bassoon (Фагот)", "04 Trumpet (Труба)",
                             "05 Trombone (Тромбон)", "06 Bowed Bass (Контрабас смычковый)",
                             "07 Plucked Bass (Контрабас струнный)", "08 Bass Guitar (Электрогитара)",
                             "09 Balalaika (Балалайка)", "10 Harpsichord (Клавесин)", "11 Strings (Скрипки)",
                             "12 Synthesizer (Синтезатор)", "13 Decaying Timbre (С затуханием)", "14 Trio (Трио)",
                             "15 Fourth and Fifth (Оригинальное)"};
    // The +1 skips Init: names[0] belongs to preset 1.
    for (int k = 0; k < 15; ++k) EXPECT_STREQ(factoryPresets()[k + 1].name, names[k]);
}

// A column of the card table: one parameter across cards 1-15, as the player
// wrote it (knobs on the 0-10 scale).
struct Column {
    // Used both for kParams and for a preset's values, which share one order.
    int index;
    // card[k] belongs to card k + 1, which is preset k + 1.
    float card[15];
    // True divides the entry by 10 before comparing. False compares it as it stands, as for
    // switches and wave numbers.
    bool knob;
};

// These 33 rows and the 10 fields of the fixed-value test below add up to the 43 parameters the
// descriptor test expects. A new parameter needs an entry in one of the two, or its preset values
// go unchecked.
const Column kColumns[] = {
    {kReg1, {3, 4, 2, 3, 3, 1, 1, 1, 4, 3, 4, 2, 4, 2, 3}, false},
    {kWave1, {0, 1, 1, 2, 2, 2, 2, 2, 0, 0, 2, 0, 0, 0, 2}, false},
    {kVoice1Level, {9, 9, 9, 9, 9, 6, 9, 5, 10, 9, 10, 9, 9, 1, 10}, true},
    {kReg2, {2, 2, 2, 2, 2, 1, 2, 1, 2, 3, 2, 4, 4, 4, 3}, false},
    {kWave2, {0, 0, 0, 0, 0, 2, 0, 0, 0, 1, 1, 1, 1, 0, 2}, false},
    {kVoice2On, {0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1}, false},
    {kVoice2Level, {0, 0, 0, 0, 0, 2, 0, 6.5f, 0, 9, 2, 9, 9, 1, 10}, true},
    {kReg3, {2, 2, 2, 2, 2, 2, 2, 2, 2, 3, 2, 3, 2, 2, 2}, false},
    {kWave3, {0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 2, 0, 2}, false},
    {kVoice3On, {0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1, 1, 1}, false},
    {kVoice3Level, {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 9, 9, 1, 10}, true},
    {kVibrato1, {0, 1, 1, 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1}, false},
    {kKeyTrack1, {1, 0, 1, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 0, 0}, false},
    {kKeyTrack2, {0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, false},
    {kTremolo, {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0}, false},
    {kFilterRange, {9, 6, 6, 9.5f, 8, 8, 8, 8, 2, 6, 2, 6, 10, 7, 10}, true},
    {kFilterSharpness, {5, 5, 3, 3, 0, 0, 0, 2, 5, 2, 4, 5, 0, 4, 7}, true},
    {kFilterDepth, {3, 3, 3, 5, 2, 2, 0, 3, 0, 3, 0, 4, 9, 2, 4}, true},
    {kFilterAttack, {2, 0, 1, 4, 2, 3, 0, 0, 0, 0, 0, 0, 0, 0, 1}, true},
    {kFilterDecay, {3, 3, 0, 3, 3, 3, 0, 2, 0, 6, 0, 5, 3, 2, 5}, true},
    {kFilterLevel, {6, 5, 0, 7, 7, 5, 0, 0, 0, 0, 0, 0, 2, 0, 3}, true},
    {kAmpAttack, {3, 1, 1, 1, 1, 1, 2, 2, 2, 1, 3, 0, 1, 0, 0}, true},
    {kAmpDecay, {1, 1, 1, 1, 1, 1, 2, 4, 3, 2, 1, 1, 2, 1, 4}, true},
    {kAmpLevel, {6, 6, 8, 7, 7, 6, 1, 1, 6, 1, 5, 5, 5, 1, 1}, true},
    {kLfoWave, {0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1, 0}, false},
    {kUnison, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}, false},
    {kStrings, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 0}, false},
    {kLfoRate, {7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 5, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f, 7.5f}, true},
    {kVibratoDepth, {2, 2, 2, 2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2}, true},
    {kTremoloDepth, {0, 0, 0, 0, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0, 0}, true},
    {kTune1, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 0.8333333f}, true},
    {kTune2, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5}, true},
    {kTune3, {5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 5, 9.1666667f}, true},
};

TEST(FactoryBank, PresetsMatchTheCardTable) {
    for (const Column& c : kColumns) {
        for (int k = 0; k < 15; ++k) {
            SCOPED_TRACE(std::string(kParams[c.index].name) + " card " + std::to_string(k + 1));
            // Dividing exact inputs gives the float nearest to the decimal: 9.5 / 10 equals 0.95f,
            // so EXPECT_EQ can be used. Multiplying by 0.1f could round differently and break the
            // equality.
            float expected = c.knob ? c.card[k] / 10.0f : c.card[k];
            EXPECT_EQ(preset(k + 1)[c.index], expected);
        }
    }
}

TEST(FactoryBank, FieldsNoCardHoldsAreFixed) {
    struct Fixed {
        int index;
        float value;
    };
    const Fixed fixed[] = {{kTune, 0.5f},      {kUnison16, 0.0f},    {kVibrato2, 0.0f}, {kVibrato3, 0.0f},
                           {kMod1x3, 0.0f},    {kDecaySwitch, 0.0f}, {kVolume, 1.0f},   {kPower, 1.0f},
                           {kOversample, 0.0f}, {kVoice1On, 1.0f}};
    // Starts at 1 because Init follows the defaults instead, which have their own test.
    for (int k = 1; k < 16; ++k) {
        for (const Fixed& f : fixed) {
            SCOPED_TRACE(std::string(kParams[f.index].name) + " preset " + std::to_string(k));
            EXPECT_EQ(preset(k)[f.index], f.value);
        }
    }
}

// The three readings lie on one line of 12 semitones across the knob: (0.0833 - 0.5) * 12 = -5,
// (0.5 - 0.5) * 12 = 0 and (0.9167 - 0.5) * 12 = +5.
TEST(FactoryBank, FourthAndFifthTunesVoicesFiveSemitonesApart) {
    const float* p = preset(15);
    char buf[32];
    // Each call overwrites buf, so a text has to be compared before the next one is formatted.
    fmtTuneVoice(p[kTune1], buf, sizeof buf);
    EXPECT_STREQ(buf, "-5 st");
    fmtTuneVoice(p[kTune2], buf, sizeof buf);
    EXPECT_STREQ(buf, "+0 st");
    fmtTuneVoice(p[kTune3], buf, sizeof buf);
    EXPECT_STREQ(buf, "+5 st");
    // The card value 0.8333333 is itself a rounded decimal, hence a comparison that tolerates a
    // few units in the last place.
    EXPECT_FLOAT_EQ(p[kTune1], 0.08333333f);
    // Stops at 14 because card 15 is the one with a detuned first voice.
    for (int k = 1; k < 15; ++k) EXPECT_EQ(preset(k)[kTune1], 0.5f) << k;
}

// Hosts use the class id and the Audio Unit codes to find the plug-in again in saved sessions, so
// a failure on those lines means existing projects would no longer load it.
TEST(PluginDescriptor, DescribesTheInstrument) {
    const zra::PluginDescriptor& d = zra::pluginDescriptor();
    // Compares addresses: both accessors must return the same object, not two equal ones.
    EXPECT_EQ(&d, &descriptor());
    EXPECT_STREQ(d.name, "KQ-Orvane");
    EXPECT_STREQ(zra::dataFolderName(d), "Orvane");  // settings and data folders drop the prefix
    EXPECT_STREQ(d.vendor, "VantorAudio");
    EXPECT_STREQ(d.url, "");
    EXPECT_EQ(d.version, 256u);
    // The text is exactly 16 characters long. The length is given so that the literal's
    // terminating zero is not compared.
    EXPECT_EQ(std::memcmp(d.classId, "OrvaneInstrument", 16), 0);
    EXPECT_EQ(d.auType, 0x61756D75u);  // 'aumu'
    EXPECT_EQ(d.auSubtype, 0x6F727661u);  // 'orva'
    EXPECT_EQ(d.auManufacturer, 0x5A723261u);  // 'Zr2a'
    EXPECT_STREQ(d.category, "Instrument|Synth");
    EXPECT_EQ(d.mainInputs, 0);
    EXPECT_EQ(d.mainOutputs, 2);
    EXPECT_EQ(d.numParams, 43);
    // Pointer equality again: the descriptor refers to the parameter table itself, so the two
    // cannot drift apart. The preset table is checked the same way below.
    EXPECT_EQ(d.params, paramDefs());
    EXPECT_EQ(d.numPresets, 16);
    EXPECT_EQ(d.presets, factoryPresets());
    EXPECT_EQ(d.stateVersion, 1u);
    EXPECT_EQ(d.editorWidth, 1400);
    EXPECT_EQ(d.editorHeight, 449);
    EXPECT_EQ(d.editorResizable, 1);
    // The default, minimum and maximum sizes share nearly one shape: 1400/449, 900/289 and
    // 4000/1284 are all about 3.12 to 1. Changing one side alone would break that.
    EXPECT_EQ(d.editorMinWidth, 900);
    EXPECT_EQ(d.editorMinHeight, 289);
    EXPECT_EQ(d.editorMaxWidth, 4000);
    EXPECT_EQ(d.editorMaxHeight, 1284);
    EXPECT_EQ(d.tapSource, 2);
    EXPECT_EQ(d.tapEnabled, 1);
    // -1 is not an index into the bank of 16.
    EXPECT_EQ(d.defaultPreset, -1);
    // The f suffix is needed: none of these decimals is exact in binary, and the double 871.9
    // differs from the float 871.9f.
    EXPECT_EQ(d.shellValues[0], 871.9f);
    EXPECT_EQ(d.shellValues[1], 261.67f);
    EXPECT_EQ(d.shellValues[2], 18.51f);
    EXPECT_EQ(d.auxOutputBuses, 0);
    EXPECT_EQ(d.sidechainChannels, 0);
    EXPECT_EQ(d.rawMidi, 0);
    EXPECT_EQ(d.emitsNoteEvents, 0);
    EXPECT_EQ(d.numCvInputs + d.numCvOutputs + d.auxInputBuses, 0);
}

} // namespace
