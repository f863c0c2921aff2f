/*
 * Checks the parameter table's text functions in both directions, along with the record fields and
 * the snapping of the voice tunings. A float goes through a record's format function and is
 * compared with literal text; typed text goes through its parse function, and the resulting float
 * is usually formatted again, so the comparison happens on what a user would see. Whether a
 * parameter is continuous or stepped decides which rules apply to it. Parsers start from an
 * impossible value such as -5 or -7, which shows whether they wrote a result. The tests share
 * read-only tables and keep no state between them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/param_table.h"
#include "engine/value_texts.h"

namespace {

using orvane::kParams;

// Runs one parameter's formatter and returns its text. The formatter reports the full length even
// when it truncates, so comparing that with strlen also fails for any text that does not fit in 63
// characters plus the terminator.
std::string format(int index, float value) {
    char buf[64];
    int n = kParams[index].format(value, buf, sizeof buf);
    EXPECT_EQ(n, static_cast<int>(std::strlen(buf)));
    return buf;
}

// The index counts from 0 into kParams, one less than the record's id. The value is a position
// from 0 to 1 for a knob and a position number for a switch, though some rows go outside the range
// on purpose.
struct TextCase {
    int index;
    float value;
    const char* text;
};

// Every parameter at its minimum, default and maximum, at interior knob
// positions and, for switches, at every position and beyond the range.
const TextCase kTextCases[] = {
    {0, 0.0f, "-6 st"},
    {0, 0.5f, "+0 st"},
    {0, 1.0f, "+6 st"},
    {0, 0.05000000074505806f, "-5.40 st"},
    {0, 0.25f, "-3 st"},
    {0, 0.7599999904632568f, "+3.12 st"},
    {1, 0.0f, "-6 st"},
    {1, 0.5f, "+0 st"},
    {1, 1.0f, "+6 st"},
    {1, 0.05000000074505806f, "-5.40 st"},
    {1, 0.25f, "-3 st"},
    {1, 0.7599999904632568f, "+3.12 st"},
    {2, 0.0f, "-6 st"},
    {2, 0.5f, "+0 st"},
    {2, 1.0f, "+6 st"},
    {2, 0.05000000074505806f, "-5.40 st"},
    {2, 0.25f, "-3 st"},
    {2, 0.7599999904632568f, "+3.12 st"},
    {3, 0.0f, "-127.7 ct"},
    {3, 0.5f, "+0.0 ct"},
    {3, 1.0f, "+127.7 ct"},
    {3, 0.05000000074505806f, "-114.9 ct"},
    {3, 0.25f, "-63.8 ct"},
    {3, 0.7599999904632568f, "+66.4 ct"},
    {4, 0.0f, "0.20 Hz"},
    {4, 1.0f, "17.0 Hz"},
    {4, 0.05000000074505806f, "0.25 Hz"},
    {4, 0.25f, "0.60 Hz"},
    {4, 0.5f, "1.81 Hz"},
    {4, 0.7599999904632568f, "5.74 Hz"},
    {5, 0.0f, "-inf dB"},
    {5, 1.0f, "+0.0 dB"},
    {5, 0.05000000074505806f, "-26.7 dB"},
    {5, 0.25f, "-16.5 dB"},
    {5, 0.5f, "-11.9 dB"},
    {5, 0.7599999904632568f, "-7.1 dB"},
    {6, 0.0f, "-inf dB"},
    {6, 1.0f, "+0.0 dB"},
    {6, 0.05000000074505806f, "-26.7 dB"},
    {6, 0.25f, "-16.5 dB"},
    {6, 0.5f, "-11.9 dB"},
    {6, 0.7599999904632568f, "-7.1 dB"},
    {7, 0.0f, "-inf dB"},
    {7, 1.0f, "+0.0 dB"},
    {7, 0.05000000074505806f, "-26.7 dB"},
    {7, 0.25f, "-16.5 dB"},
    {7, 0.5f, "-11.9 dB"},
    {7, 0.7599999904632568f, "-7.1 dB"},
    {8, 0.0f, "0.0 ct"},
    {8, 1.0f, "61.8 ct"},
    {8, 0.05000000074505806f, "3.1 ct"},
    {8, 0.25f, "15.4 ct"},
    {8, 0.5f, "30.9 ct"},
    {8, 0.7599999904632568f, "47.0 ct"},
    {9, 0.0f, "+0.00 oct"},
    {9, 1.0f, "+4.88 oct"},
    {9, 0.05000000074505806f, "+0.24 oct"},
    {9, 0.25f, "+1.19 oct"},
    {9, 0.5f, "+2.37 oct"},
    {9, 0.7599999904632568f, "+3.63 oct"},
    {10, 0.0f, "-inf dB"},
    {10, 1.0f, "+0.0 dB"},
    {10, 0.05000000074505806f, "-24.8 dB"},
    {10, 0.25f, "-12.0 dB"},
    {10, 0.5f, "-6.7 dB"},
    {10, 0.7599999904632568f, "-3.1 dB"},
    {11, 0.0f, "12.5 kHz"},
    {11, 1.0f, "68.0 Hz"},
    {11, 0.05000000074505806f, "10.4 kHz"},
    {11, 0.25f, "4.36 kHz"},
    {11, 0.5f, "1.20 kHz"},
    {11, 0.7599999904632568f, "290 Hz"},
    {12, 0.0f, "0.0 %"},
    {12, 1.0f, "100.0 %"},
    {12, 0.05000000074505806f, "5.0 %"},
    {12, 0.25f, "25.0 %"},
    {12, 0.5f, "50.0 %"},
    {12, 0.7599999904632568f, "76.0 %"},
    {13, 0.0f, "+0.00 oct"},
    {13, 1.0f, "+9.31 oct"},
    {13, 0.05000000074505806f, "+0.46 oct"},
    {13, 0.25f, "+2.24 oct"},
    {13, 0.5f, "+4.43 oct"},
    {13, 0.7599999904632568f, "+6.82 oct"},
    {14, 0.0f, "1.10 ms"},
    {14, 1.0f, "3.93 s"},
    {14, 0.05000000074505806f, "4.48 ms"},
    {14, 0.25f, "98.8 ms"},
    {14, 0.5f, "392 ms"},
    {14, 0.7599999904632568f, "1.33 s"},
    {15, 0.0f, "215 ms"},
    {15, 1.0f, "4.42 s"},
    {15, 0.05000000074505806f, "215 ms"},
    {15, 0.25f, "216 ms"},
    {15, 0.5f, "449 ms"},
    {15, 0.7599999904632568f, "1.52 s"},
    {16, 0.0f, "0.00 V"},
    {16, 1.0f, "10.00 V"},
    {16, 0.05000000074505806f, "0.50 V"},
    {16, 0.25f, "2.50 V"},
    {16, 0.5f, "5.00 V"},
    {16, 0.7599999904632568f, "7.60 V"},
    {17, 0.0f, "32'"},
    {17, 2.0f, "8'"},
    {17, 4.0f, "2'"},
    {17, 1.0f, "16'"},
    {17, 3.0f, "4'"},
    {17, 9.0f, "2'"},
    {17, -1.0f, "32'"},
    {17, 0.4999000132083893f, "32'"},
    {17, 0.5f, "16'"},
    {17, 2.5999999046325684f, "4'"},
    {18, 0.0f, "SQUARE"},
    {18, 2.0f, "SAW"},
    {18, 1.0f, "PULSE"},
    {18, 7.0f, "SAW"},
    {18, -1.0f, "SQUARE"},
    {18, 0.4999000132083893f, "SQUARE"},
    {18, 0.5f, "PULSE"},
    {18, 2.5999999046325684f, "SAW"},
    {19, 0.0f, "OUT"},
    {19, 1.0f, "IN"},
    {19, 6.0f, "IN"},
    {19, -1.0f, "OUT"},
    {19, 0.4999000132083893f, "OUT"},
    {19, 0.5f, "IN"},
    {19, 2.5999999046325684f, "IN"},
    {20, 0.0f, "OUT"},
    {20, 1.0f, "IN"},
    {20, 6.0f, "IN"},
    {20, -1.0f, "OUT"},
    {20, 0.4999000132083893f, "OUT"},
    {20, 0.5f, "IN"},
    {20, 2.5999999046325684f, "IN"},
    {21, 0.0f, "32'"},
    {21, 2.0f, "8'"},
    {21, 4.0f, "2'"},
    {21, 1.0f, "16'"},
    {21, 3.0f, "4'"},
    {21, 9.0f, "2'"},
    {21, -1.0f, "32'"},
    {21, 0.4999000132083893f, "32'"},
    {21, 0.5f, "16'"},
    {21, 2.5999999046325684f, "4'"},
    {22, 0.0f, "SQUARE"},
    {22, 2.0f, "SAW"},
    {22, 1.0f, "PULSE"},
    {22, 7.0f, "SAW"},
    {22, -1.0f, "SQUARE"},
    {22, 0.4999000132083893f, "SQUARE"},
    {22, 0.5f, "PULSE"},
    {22, 2.5999999046325684f, "SAW"},
    {23, 0.0f, "OUT"},
    {23, 1.0f, "IN"},
    {23, 6.0f, "IN"},
    {23, -1.0f, "OUT"},
    {23, 0.4999000132083893f, "OUT"},
    {23, 0.5f, "IN"},
    {23, 2.5999999046325684f, "IN"},
    {24, 0.0f, "OUT"},
    {24, 1.0f, "IN"},
    {24, 6.0f, "IN"},
    {24, -1.0f, "OUT"},
    {24, 0.4999000132083893f, "OUT"},
    {24, 0.5f, "IN"},
    {24, 2.5999999046325684f, "IN"},
    {25, 0.0f, "32'"},
    {25, 2.0f, "8'"},
    {25, 4.0f, "2'"},
    {25, 1.0f, "16'"},
    {25, 3.0f, "4'"},
    {25, 9.0f, "2'"},
    {25, -1.0f, "32'"},
    {25, 0.4999000132083893f, "32'"},
    {25, 0.5f, "16'"},
    {25, 2.5999999046325684f, "4'"},
    {26, 0.0f, "SQUARE"},
    {26, 2.0f, "SAW"},
    {26, 1.0f, "PULSE"},
    {26, 7.0f, "SAW"},
    {26, -1.0f, "SQUARE"},
    {26, 0.4999000132083893f, "SQUARE"},
    {26, 0.5f, "PULSE"},
    {26, 2.5999999046325684f, "SAW"},
    {27, 0.0f, "OUT"},
    {27, 1.0f, "IN"},
    {27, 6.0f, "IN"},
    {27, -1.0f, "OUT"},
    {27, 0.4999000132083893f, "OUT"},
    {27, 0.5f, "IN"},
    {27, 2.5999999046325684f, "IN"},
    {28, 0.0f, "OUT"},
    {28, 1.0f, "IN"},
    {28, 6.0f, "IN"},
    {28, -1.0f, "OUT"},
    {28, 0.4999000132083893f, "OUT"},
    {28, 0.5f, "IN"},
    {28, 2.5999999046325684f, "IN"},
    {29, 0.0f, "OUT"},
    {29, 1.0f, "IN"},
    {29, 6.0f, "IN"},
    {29, -1.0f, "OUT"},
    {29, 0.4999000132083893f, "OUT"},
    {29, 0.5f, "IN"},
    {29, 2.5999999046325684f, "IN"},
    {30, 0.0f, "TRIANGLE"},
    {30, 3.0f, "RAMP DOWN"},
    {30, 1.0f, "SQUARE"},
    {30, 2.0f, "RAMP UP"},
    {30, 8.0f, "RAMP DOWN"},
    {30, -1.0f, "TRIANGLE"},
    {30, 0.4999000132083893f, "TRIANGLE"},
    {30, 0.5f, "SQUARE"},
    {30, 2.5999999046325684f, "RAMP DOWN"},
    {31, 0.0f, "OUT"},
    {31, 1.0f, "IN"},
    {31, 6.0f, "IN"},
    {31, -1.0f, "OUT"},
    {31, 0.4999000132083893f, "OUT"},
    {31, 0.5f, "IN"},
    {31, 2.5999999046325684f, "IN"},
    {32, 0.0f, "OUT"},
    {32, 1.0f, "IN"},
    {32, 6.0f, "IN"},
    {32, -1.0f, "OUT"},
    {32, 0.4999000132083893f, "OUT"},
    {32, 0.5f, "IN"},
    {32, 2.5999999046325684f, "IN"},
    {33, 0.0f, "OUT"},
    {33, 1.0f, "IN"},
    {33, 6.0f, "IN"},
    {33, -1.0f, "OUT"},
    {33, 0.4999000132083893f, "OUT"},
    {33, 0.5f, "IN"},
    {33, 2.5999999046325684f, "IN"},
    {34, 0.0f, "OUT"},
    {34, 1.0f, "IN"},
    {34, 6.0f, "IN"},
    {34, -1.0f, "OUT"},
    {34, 0.4999000132083893f, "OUT"},
    {34, 0.5f, "IN"},
    {34, 2.5999999046325684f, "IN"},
    {35, 0.0f, "VOICES"},
    {35, 1.0f, "UNISON"},
    {35, 6.0f, "UNISON"},
    {35, -1.0f, "VOICES"},
    {35, 0.4999000132083893f, "VOICES"},
    {35, 0.5f, "UNISON"},
    {35, 2.5999999046325684f, "UNISON"},
    {36, 0.0f, "OUT"},
    {36, 1.0f, "IN"},
    {36, 6.0f, "IN"},
    {36, -1.0f, "OUT"},
    {36, 0.4999000132083893f, "OUT"},
    {36, 0.5f, "IN"},
    {36, 2.5999999046325684f, "IN"},
    {37, 0.0f, "1.40 ms"},
    {37, 1.0f, "5.45 s"},
    {37, 0.05000000074505806f, "5.91 ms"},
    {37, 0.25f, "137 ms"},
    {37, 0.5f, "545 ms"},
    {37, 0.7599999904632568f, "1.85 s"},
    {38, 0.0f, "25.8 ms"},
    {38, 1.0f, "4.24 s"},
    {38, 0.05000000074505806f, "30.7 ms"},
    {38, 0.25f, "107 ms"},
    {38, 0.5f, "426 ms"},
    {38, 0.7599999904632568f, "1.45 s"},
    {39, 0.0f, "0.00 V"},
    {39, 1.0f, "10.00 V"},
    {39, 0.05000000074505806f, "0.50 V"},
    {39, 0.25f, "2.50 V"},
    {39, 0.5f, "5.00 V"},
    {39, 0.7599999904632568f, "7.60 V"},
    {40, 0.0f, "-inf dB"},
    {40, 1.0f, "+0.0 dB"},
    {40, 0.05000000074505806f, "-26.0 dB"},
    {40, 0.25f, "-12.0 dB"},
    {40, 0.5f, "-6.0 dB"},
    {40, 0.7599999904632568f, "-2.4 dB"},
    {41, 0.0f, "OFF"},
    {41, 1.0f, "ON"},
    {41, 6.0f, "ON"},
    {41, -1.0f, "OFF"},
    {41, 0.4999000132083893f, "OFF"},
    {41, 0.5f, "ON"},
    {41, 2.5999999046325684f, "ON"},
    {42, 0.0f, "1x"},
    {42, 2.0f, "4x"},
    {42, 1.0f, "2x"},
    {42, 7.0f, "4x"},
    {42, -1.0f, "1x"},
    {42, 0.4999000132083893f, "1x"},
    {42, 0.5f, "2x"},
    {42, 2.5999999046325684f, "4x"},
};

// The switch rows fix both rounding and clamping: for parameter 17, 0.4999 still shows position 0
// (32'), 0.5 already shows position 1 (16'), 9 shows the last position and -1 the first.
TEST(ParamTable, EveryParameterShowsItsValueText) {
    for (const TextCase& c : kTextCases) {
        SCOPED_TRACE(std::string(kParams[c.index].name) + " at " + std::to_string(c.value));
        // An ASSERT rather than an EXPECT, because format() on the next line calls through this
        // pointer.
        ASSERT_NE(kParams[c.index].format, nullptr);
        EXPECT_EQ(format(c.index, c.value), c.text);
    }
}

// Knobs are only checked for having a parser here; their round trip needs a looser comparison and
// has its own test below.
TEST(ParamTable, SwitchTextsParseBackToTheirPosition) {
    for (int i = 0; i < orvane::kNumParams; ++i) {
        const zra::ParamDef& def = kParams[i];
        SCOPED_TRACE(def.name);
        ASSERT_NE(def.parse, nullptr);
        if (orvane::isContinuousParam(i)) continue;
        // maxValue is itself a position, so the loop includes it: a maxValue of 4 means five
        // positions, 0 to 4.
        for (int position = 0; position <= static_cast<int>(def.maxValue); ++position) {
            // No switch has position -5, so a parser that returned true without writing a result
            // would fail the comparison below.
            float parsed = -5.0f;
            // The temporary string from format() lives until the end of this full expression, so
            // the pointer from c_str() stays valid during the parse.
            EXPECT_TRUE(def.parse(format(i, static_cast<float>(position)).c_str(), parsed));
            EXPECT_EQ(parsed, static_cast<float>(position));
        }
    }
}

// Indices into kParams of the knobs, in table order. Tests that loop over them pick up a newly
// added knob without being edited.
std::vector<int> continuousParams() {
    std::vector<int> indices;
    for (int i = 0; i < orvane::kNumParams; ++i)
        if (orvane::isContinuousParam(i)) indices.push_back(i);
    return indices;
}

// A knob's text typed back gives a position that shows the same text, all
// over the knob: the parser inverts its formatter within the text's rounding.
TEST(ParamTable, EveryKnobTextParsesBackToAPositionShowingIt) {
    // An even grid of 2001 positions, 0.0005 apart with both ends included, followed by a few that
    // the grid misses.
    std::vector<float> positions;
    for (int k = 0; k <= 2000; ++k)
        positions.push_back(static_cast<float>(k) / 2000.0f);
    // 1e-7 lies just above the lower end, where a level stops showing -inf dB, and 0.99999994 is
    // the largest float below 1, so both ends are also approached from inside.
    for (float x : {1e-7f, 1e-4f, 0.37f, 0.81f, 0.99999994f})
        positions.push_back(x);
    for (int i : continuousParams()) {
        SCOPED_TRACE(kParams[i].name);
        ASSERT_NE(kParams[i].parse, nullptr);
        for (float x : positions) {
            const std::string text = format(i, x);
            float parsed = -5.0f;
            // Stops at the first text that is refused, since the range and text checks below mean
            // nothing without a parsed value.
            ASSERT_TRUE(kParams[i].parse(text.c_str(), parsed)) << text << " at " << x;
            EXPECT_GE(parsed, 0.0f) << text;
            EXPECT_LE(parsed, 1.0f) << text;
            // Texts are compared, not positions, because rounding lets many positions share one
            // text: parameter 15 shows 215 ms at both 0 and 0.05, so the original position cannot
            // be recovered from it.
            EXPECT_EQ(format(i, parsed), text) << "at " << x << ", read back as " << parsed;
        }
    }
}

// The texts of the report, at 0.37: each comes back to about 0.37, not to an
// end of the knob.
TEST(ValueTexts, KnobTextsComeBackToTheirPosition) {
    // For the tuning, 0.37 shows (0.37 - 0.5) * 12 = -1.56 st, and reading that back gives -1.56 /
    // 12 + 0.5 = 0.37.
    const TextCase cases[] = {
        {orvane::kTune1, 0.37f, "-1.56 st"},       {orvane::kVoice1Level, 0.37f, "-14.1 dB"},
        {orvane::kFilterRange, 0.37f, "2.35 kHz"}, {orvane::kAmpAttack, 0.37f, "278 ms"},
        {orvane::kFilterSharpness, 0.37f, "37.0 %"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Confirms that the literal is still what the formatter produces; otherwise the parse
        // below would be tested on a text the knob never shows.
        ASSERT_EQ(format(c.index, c.value), c.text);
        ASSERT_NE(kParams[c.index].parse, nullptr);
        float parsed = -5.0f;
        ASSERT_TRUE(kParams[c.index].parse(c.text, parsed));
        // The tolerance is half a percent of the knob's travel, room for the digits the text drops
        // but far too little for a value clamped to an end.
        EXPECT_NEAR(parsed, c.value, 0.005f);
    }
}

// Beside its own text a knob takes the formatter's other unit, a bare number
// in the smaller or only unit, and blanks around.
TEST(ValueTexts, KnobParsersReadTheOtherUnitAndBareNumbers) {
    // typed is what goes into the parser, and shows is the text of the position that comes out.
    // The two may differ in unit, sign and number of digits.
    struct Case {
        int index;
        const char* typed;
        const char* shows;
    };
    // Bare numbers take the smaller unit even when the result is shown in the larger one: 4424.4
    // is read as milliseconds and shows as 4.42 s, and 2350 is read as hertz and shows as 2.35
    // kHz.
    const Case cases[] = {
        {orvane::kAmpAttack, "278", "278 ms"},
        {orvane::kAmpAttack, "0.278 s", "278 ms"},
        {orvane::kAmpAttack, " 278ms ", "278 ms"},
        {orvane::kAmpAttack, "1.4", "1.40 ms"},
        {orvane::kAmpAttack, "5.45 s", "5.45 s"},
        {orvane::kFilterDecay, "215 ms", "215 ms"},
        {orvane::kFilterDecay, "4424.4", "4.42 s"},
        {orvane::kFilterRange, "2350 Hz", "2.35 kHz"},
        {orvane::kFilterRange, "2350", "2.35 kHz"},
        {orvane::kFilterRange, "0.5 kHz", "500 Hz"},
        {orvane::kFilterRange, "12.5 kHz", "12.5 kHz"},
        {orvane::kFilterRange, "68 Hz", "68.0 Hz"},
        {orvane::kLfoRate, "0.2", "0.20 Hz"},
        {orvane::kLfoRate, "17.0 Hz", "17.0 Hz"},
        {orvane::kTune1, "2", "+2 st"},
        {orvane::kTune1, "-6", "-6 st"},
        {orvane::kTune1, "+6 st", "+6 st"},
        {orvane::kTune2, "+3.12", "+3.12 st"},
        {orvane::kTune, "-63.8", "-63.8 ct"},
        {orvane::kTune, "127.7 ct", "+127.7 ct"},
        {orvane::kVibratoDepth, "30.9", "30.9 ct"},
        {orvane::kTremoloDepth, "4.88 oct", "+4.88 oct"},
        {orvane::kFilterDepth, "+0", "+0.00 oct"},
        {orvane::kVoice1Level, "-inf", "-inf dB"},
        {orvane::kVoice2Level, "-inf dB", "-inf dB"},
        {orvane::kVoice3Level, "-26.7", "-26.7 dB"},
        {orvane::kUnison16, "0 dB", "+0.0 dB"},
        {orvane::kVolume, "-6", "-6.0 dB"},
        {orvane::kVolume, "-150 dB", "-150.0 dB"},
        {orvane::kFilterSharpness, "37", "37.0 %"},
        {orvane::kFilterSharpness, "100%", "100.0 %"},
        {orvane::kFilterLevel, "7.5 V", "7.50 V"},
        {orvane::kAmpLevel, "10", "10.00 V"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kParams[c.index].name) + ": " + c.typed);
        ASSERT_NE(kParams[c.index].parse, nullptr);
        float parsed = -5.0f;
        ASSERT_TRUE(kParams[c.index].parse(c.typed, parsed));
        EXPECT_EQ(format(c.index, parsed), c.shows);
    }
}

// A text that is no value of the knob leaves the value alone, rather than
// clamping it to an end.
TEST(ValueTexts, KnobParsersRefuseTextsThatAreNoValueOfTheKnob) {
    // Each of these must fail on every knob. Several, such as nan, inf, 1e2 and 0x10, are forms
    // the C function strtod accepts, so a parser that only wraps strtod would let them through. A
    // bare -inf is absent because the level knobs accept it as their lowest value.
    const char* const nonsense[] = {"", " ", "abc", "nan", "inf", "-inf ms", "1e2", "0x10", "1,5", "--", "12 xyz",
                                    "5 5", "+-1", ".", "1..2"};
    struct Case {
        int index;
        const char* text;
    };
    // These texts are tied to one knob because another might accept them. They cover values past
    // either end, units of a different quantity, a unit in the wrong case, and units cut short or
    // run on. A bare 2 fails for the filter range because it means 2 Hz, below that knob's lowest
    // value of 68 Hz.
    const Case cases[] = {
        {orvane::kTune1, "+7 st"},         {orvane::kTune1, "6.4 st"},       {orvane::kTune1, "2 ct"},
        {orvane::kTune1, "2 St"},          {orvane::kTune, "+200 ct"},       {orvane::kLfoRate, "20 Hz"},
        {orvane::kLfoRate, "0.1 Hz"},      {orvane::kLfoRate, "1 kHz"},      {orvane::kFilterRange, "2"},
        {orvane::kFilterRange, "20 kHz"},  {orvane::kFilterRange, "2.35 ms"}, {orvane::kFilterRange, "2.35 k"},
        {orvane::kVoice1Level, "+1 dB"},   {orvane::kVoice1Level, "-inf V"}, {orvane::kVolume, "3 dB"},
        {orvane::kVolume, "-infinity"},    {orvane::kFilterSharpness, "-5 %"}, {orvane::kFilterSharpness, "101 %"},
        {orvane::kFilterLevel, "11 V"},    {orvane::kAmpLevel, "5 mV"},      {orvane::kAmpAttack, "0.5 ms"},
        {orvane::kAmpAttack, "6 s"},       {orvane::kAmpAttack, "278 Hz"},   {orvane::kAmpAttack, "278 mss"},
        {orvane::kAmpDecay, "20 ms"},      {orvane::kTremoloDepth, "-1 oct"}, {orvane::kFilterDepth, "10 oct"},
        {orvane::kVibratoDepth, "-3 ct"},  {orvane::kUnison16, "1 dB"},
    };
    // Checks both halves of a refusal: the parser returns false, and the caller's value is left as
    // it was. The ASSERT returns from this lambda only, so a knob without a parser is reported and
    // the loops below carry on with the next one.
    auto refuses = [](int index, const char* text) {
        ASSERT_NE(kParams[index].parse, nullptr) << kParams[index].name;
        float value = -7.0f;
        EXPECT_FALSE(kParams[index].parse(text, value)) << kParams[index].name << ": \"" << text << "\"";
        EXPECT_EQ(value, -7.0f) << "untouched";
    };
    for (int i : continuousParams()) {
        // A null pointer counts as a refused text too, so callers need not test for it first.
        refuses(i, nullptr);
        for (const char* text : nonsense)
            refuses(i, text);
    }
    for (const Case& c : cases)
        refuses(c.index, c.text);
}

// Fixes the layout of the records, so a parameter added or moved in kParams must keep these
// relations or this test fails.
TEST(ParamTable, RecordsFollowTheContinuousAndSteppedSplit) {
    int continuous = 0;
    for (int i = 0; i < orvane::kNumParams; ++i) {
        const zra::ParamDef& def = kParams[i];
        SCOPED_TRACE(def.name);
        // Ids follow the table order starting from 1, so inserting a record in the middle changes
        // the id of each one after it.
        EXPECT_EQ(def.id, static_cast<uint32_t>(i + 1));
        // The unit field stays empty because the formatters already put the unit in their text.
        EXPECT_STREQ(def.unit, "");
        EXPECT_EQ(def.minValue, 0.0f);
        EXPECT_EQ(def.scale, zra::ParamDef::kLinear);
        EXPECT_EQ(def.formatInStore, nullptr);
        if (orvane::isContinuousParam(i)) {
            ++continuous;
            EXPECT_EQ(def.flags, 1u);
            EXPECT_EQ(def.steps, 0);
            EXPECT_EQ(def.smoothMs, 20.0f);
            EXPECT_EQ(def.maxValue, 1.0f);
        } else {
            EXPECT_EQ(def.flags, 3u);
            // steps counts the moves between positions, not the positions: a switch with positions
            // 0 to 4 has 4 steps.
            EXPECT_EQ(def.steps, static_cast<uint16_t>(def.maxValue));
            EXPECT_EQ(def.smoothMs, 0.0f);
        }
        // The voice tunings must stay at the start of the table, since everything up to kTune3 is
        // expected to snap and everything after it is not. The last test in this file counts the
        // snapping parameters separately.
        EXPECT_EQ(def.snap != nullptr, i <= orvane::kTune3);
    }
    // Indices 0 to 16 give 17 knobs and 37 to 40 give 4 more. Adding or removing a knob means
    // changing this count.
    EXPECT_EQ(continuous, 21);
    // Compares addresses, so paramDefs() has to hand out this very table and not a copy of it.
    EXPECT_EQ(orvane::paramDefs(), kParams);
}

// A switch parser first looks for an exact word, so 8' gives position 2, while a plain 8 is read
// as the number 8. Numbers are neither rounded nor limited to the switch's positions: 2.5 and -3
// come back as they are. Words must match in full, including case and blanks, unlike the knob
// parsers, which allow blanks around the text.
TEST(ValueTexts, ParsersPreferWordsThenReadNumbersUnchanged) {
    struct Case {
        // Calls the parsers directly rather than through kParams, so this test does not depend on
        // which parameter uses which parser.
        bool (*parse)(const char*, float&);
        const char* text;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {orvane::parseReg, "8'", true, 2.0f},     {orvane::parseReg, "8", true, 8.0f},
        {orvane::parseReg, "x", false, -7.0f},    {orvane::parseReg, "", false, -7.0f},
        {orvane::parseReg, "32'", true, 0.0f},    {orvane::parseWave, "SAW", true, 2.0f},
        {orvane::parseWave, "saw", false, -7.0f}, {orvane::parseOnOff, "IN", true, 1.0f},
        {orvane::parseOnOff, "IN ", false, -7.0f},  {orvane::parseLfoWave, "RAMP DOWN", true, 3.0f},
        {orvane::parseLfoWave, "RAMP", false, -7.0f}, {orvane::parseUnison, "UNISON", true, 1.0f},
        {orvane::parsePower, "OFF", true, 0.0f},  {orvane::parseFactor, "4x", true, 2.0f},
        {orvane::parseFactor, "2.5", true, 2.5f}, {orvane::parseFactor, "-3", true, -3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        float value = -7.0f;
        EXPECT_EQ(c.parse(c.text, value), c.ok);
        // Compared for refused texts as well: their rows expect -7, the starting value, which
        // shows that a failed parse wrote nothing.
        EXPECT_EQ(value, c.value);
    }
    float untouched = -7.0f;
    EXPECT_FALSE(orvane::parseReg(nullptr, untouched));
    EXPECT_EQ(untouched, -7.0f);
}

// printf-style formatting keeps the sign of a small negative number, giving texts such as -0.0.
// The tuning at 0.4999 is (0.4999 - 0.5) * 255.4, about -0.03 ct, which rounds to zero and has to
// show a plus sign.
TEST(ValueTexts, ValuesThatRoundToZeroNeverShowMinusZero) {
    // The last four rows use positions slightly below 0, because these knobs show no negative
    // values within their range.
    const TextCase cases[] = {
        {orvane::kTune, 0.4999f, "+0.0 ct"},
        {orvane::kVolume, 0.99999f, "+0.0 dB"},
        {orvane::kVoice1Level, 0.999999f, "+0.0 dB"},
        {orvane::kTremoloDepth, -1e-6f, "+0.00 oct"},
        {orvane::kFilterDepth, -1e-6f, "+0.00 oct"},
        {orvane::kFilterSharpness, -1e-4f, "0.0 %"},
        {orvane::kAmpLevel, -1e-4f, "0.00 V"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(kParams[c.index].name);
        EXPECT_EQ(format(c.index, c.value), c.text);
    }
}

TEST(ValueTexts, ValuesFarOutsideTheRangeStillMakeText) {
    char buf[64];
    // (1e9 - 0.5) * 12 is 11999999994, too large for a 32-bit integer and with more digits than a
    // float can hold, so the exact text requires wider arithmetic inside the formatter.
    orvane::fmtTuneVoice(1e9f, buf, sizeof buf);
    EXPECT_STREQ(buf, "+11999999994 st");
    // Every formatter takes any number (format() checks the reported length).
    for (float value : {1e9f, -3e38f, 3e38f, INFINITY, -INFINITY}) {
        for (int index = 0; index < orvane::kNumParams; ++index) {
            SCOPED_TRACE(kParams[index].name);
            EXPECT_FALSE(format(index, value).empty()) << value;
        }
    }
}

// Knobs show dashes with the unit they use for small values, while a switch falls back to its
// first position. The switch has to catch NaN before turning it into an index, since converting
// NaN to an integer is undefined in C++.
TEST(ValueTexts, NotANumberShowsDashes) {
    const float nan = std::nanf("");
    EXPECT_EQ(format(orvane::kLfoRate, nan), "-- Hz");
    EXPECT_EQ(format(orvane::kFilterRange, nan), "-- Hz");
    EXPECT_EQ(format(orvane::kFilterAttack, nan), "-- ms");
    EXPECT_EQ(format(orvane::kAmpDecay, nan), "-- ms");
    EXPECT_EQ(format(orvane::kReg1, nan), "32'");
}

TEST(ValueTexts, LfoRateNeverShowsKilohertzOnTheKnob) {
    for (int step = 0; step <= 1000; ++step) {
        // Dividing by a float keeps the fraction; an integer division would give 0 for every step
        // but the last.
        std::string text = format(orvane::kLfoRate, step / 1000.0f);
        EXPECT_EQ(text.find("kHz"), std::string::npos) << text;
    }
}

// The formatters follow the snprintf convention: the result is always terminated when there is
// room, and the return value is the length the whole text would need.
TEST(ValueTexts, FormattersTruncateToTheBufferAndReportTheFullLength) {
    char buf[4];
    // Filling the buffer with a letter leaves no zero byte behind, so the terminator found below
    // must come from the formatter.
    std::memset(buf, 'z', sizeof buf);
    int n = orvane::fmtRange(0.0f, buf, sizeof buf);
    EXPECT_EQ(n, 8);  // "12.5 kHz"
    EXPECT_STREQ(buf, "12.");
    // With no buffer and a size of 0 the call only measures: the text 8' has two characters.
    EXPECT_EQ(orvane::fmtReg(2.0f, nullptr, 0), 2);
}

TEST(ValueTexts, VoiceTuneSnapsToWholeSemitones) {
    struct Case {
        float in;
        float out;
    };
    // The nearest semitone wins: 0.54 is 0.48 semitones above the centre and goes back to 0.5,
    // while 0.55 is 0.6 above it and goes up to 1 / 12 + 0.5 = 0.5833.
    const Case cases[] = {{0.5f, 0.5f}, {0.54f, 0.5f}, {0.55f, 0.58333334f}, {0.0f, 0.0f}, {1.0f, 1.0f},
                          {0.08333333f, 0.083333313f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_FLOAT_EQ(orvane::snapTuneVoice(c.in), c.out);
    }
    char buf[32];
    // 0.3 lies at -2.4 st and snaps to -2. A whole semitone is shown without decimals, so this
    // text also shows that the snapped float is close enough to count as whole.
    orvane::fmtTuneVoice(orvane::snapTuneVoice(0.3f), buf, sizeof buf);
    EXPECT_STREQ(buf, "-2 st");
}

// Each whole semitone lands on the same float on every architecture (a
// fused multiply-add gave -1.49e-08 for -6 on arm64), and no position, on
// the knob or beyond it, snaps outside the parameter's range.
TEST(ValueTexts, SnapsNeverLeaveTheParameterRange) {
    // Entry k is the position for k - 6 semitones. Nine significant digits are enough to identify
    // one float, and the comparisons below are exact, so a change in the last bit fails.
    const float semitones[13] = {0.0f,        0.0833333135f, 0.166666657f, 0.25f,        0.333333313f,
                                 0.416666657f, 0.5f,          0.583333313f, 0.666666687f, 0.75f,
                                 0.833333373f, 0.916666687f,  1.0f};
    for (int k = 0; k < 13; ++k) {
        SCOPED_TRACE(k - 6);
        // The division can round differently from the table: for -5 semitones it gives about
        // 0.08333334, where the table has 0.08333331. Snapping has to replace it with the table's
        // float, not merely pass it through.
        const float centre = static_cast<float>(k - 6) / 12.0f + 0.5f;
        EXPECT_EQ(orvane::snapTuneVoice(centre), semitones[k]);
        // Snapping twice must equal snapping once, or a stored value would drift each time it was
        // set again.
        EXPECT_EQ(orvane::snapTuneVoice(semitones[k]), semitones[k]) << "a snapped value stays";
    }
    int snapped = 0;
    for (int i = 0; i < orvane::kNumParams; ++i) {
        const zra::ParamDef& def = kParams[i];
        if (def.snap == nullptr) continue;
        SCOPED_TRACE(def.name);
        ++snapped;
        EXPECT_EQ(def.snap(def.minValue), def.minValue);
        EXPECT_EQ(def.snap(def.maxValue), def.maxValue);
        const float span = def.maxValue - def.minValue;
        // In steps of 1/1024 of the span, this runs from two spans below the minimum to two spans
        // above the maximum.
        for (int step = -2048; step <= 3072; ++step) {
            const float x = def.minValue + span * static_cast<float>(step) / 1024.0f;
            const float s = def.snap(x);
            EXPECT_GE(s, def.minValue) << "from " << x;
            EXPECT_LE(s, def.maxValue) << "from " << x;
        }
        // The two nextafter values are the first floats outside each end, where a rounding error
        // could slip past a limit; the others are as far out as a float can go.
        for (float x : {-INFINITY, INFINITY, -3e38f, 3e38f, std::nextafter(def.minValue, -1.0f),
                        std::nextafter(def.maxValue, 2.0f)}) {
            const float s = def.snap(x);
            // Written as one condition that NaN cannot satisfy, so an infinity that turned into
            // NaN inside the snap would fail here.
            EXPECT_TRUE(s >= def.minValue && s <= def.maxValue) << x << " snaps to " << s;
        }
    }
    // Without this count the loop would also pass if no record had a snap function, because it
    // skips those that lack one.
    EXPECT_EQ(snapped, 3);
}

} // namespace
