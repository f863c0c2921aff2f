/*
 * Checks how a parameter store converts values between plain and normalized form, clamps and steps
 * them, and turns them into text and back, along with free formatters and parsers that definitions
 * can carry. The store tests build definitions with makeDef and hand them to StoreFixture, which
 * copies them into its own array and initialises the store on it. From then on a parameter is
 * addressed by its index in that array, while its id serves for lookups. The larger tests loop
 * over tables, so a new case is usually one more row.
 */
#include "zra/core/param_store.h"
#include "zra/core/plugin_descriptor.h"
#include "zra/core/value_text.h"

#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <string>

namespace zra {
namespace {

// The mask keeps the index within the four names. Entries 0 and 3 differ only in case, which lets
// the parse test tell an exact match from a loose one.
int formatWave(float value, char* buffer, size_t size) {
    static const char* names[] = {"Saw", "Square", "Pulse", "SAW"};
    return std::snprintf(buffer, size, "%s", names[int(value) & 3]);
}

// Here "PULSE" has no exact entry but two loose ones, at 2 and 3, so the parse test can check that
// the lower value wins.
int formatWaveLower(float value, char* buffer, size_t size) {
    static const char* names[] = {"saw", "square", "pulse", "Pulse"};
    return std::snprintf(buffer, size, "%s", names[int(value) & 3]);
}

// The defaults describe a linear, continuous parameter without flags. Units and text functions are
// not set here; tests assign them on the returned definition.
ParamDef makeDef(uint32_t id, float lo, float hi, float def, uint8_t scale = 0, uint32_t flags = 0,
                 uint16_t steps = 0, float exponent = 0.0f) {
    ParamDef p;
    p.id = id;
    p.minValue = lo;
    p.maxValue = hi;
    p.defaultValue = def;
    p.scale = scale;
    p.flags = flags;
    p.steps = steps;
    p.exponent = exponent;
    return p;
}

// One store over a small table of definitions; index k is defs[k].
struct StoreFixture {
    // The descriptor points into this array, so a copied fixture would still refer to the source's
    // definitions. The constructor's loop has no bound check: a list may hold at most 16 entries.
    // Being declared before the store, the array is also destroyed after it.
    ParamDef defs[16];
    PluginDescriptor d;
    ParamStore store;
    explicit StoreFixture(std::initializer_list<ParamDef> list) {
        int n = 0;
        for (const ParamDef& p : list)
            defs[n++] = p;
        d.numParams = uint16_t(n);
        d.params = defs;
        // Must come last, once the count and the pointer in the descriptor are set.
        store.init(d);
    }
};

TEST(ParamStore, InitSetsDefaultsInBothForms) {
    StoreFixture f({makeDef(7, 0, 10, 2.5f), makeDef(3, 20, 20000, 200, ParamDef::kLog)});
    EXPECT_EQ(f.store.plainValue(0), 2.5f);
    EXPECT_FLOAT_EQ(f.store.normalizedValue(0), 0.25f);
    // On the log scale the position is ln(200/20) / ln(20000/20) = 1/3.
    EXPECT_NEAR(f.store.normalizedValue(1), 1.0f / 3, 1e-6);
    EXPECT_EQ(f.store.indexOfId(7), 0);
    EXPECT_EQ(f.store.indexOfId(3), 1);
    EXPECT_EQ(f.store.indexOfId(5), -1);
    f.store.shutdown();
    EXPECT_EQ(f.store.count(), 0u);
    EXPECT_EQ(f.store.indexOfId(7), -1);
}

// The ids are in no order, so a search that assumed a sorted table would miss some. The absent ids
// lie below the smallest, between existing ones and above the largest.
TEST(ParamStore, IndexOfIdFindsEveryIdOfAShuffledTable) {
    StoreFixture f({makeDef(40, 0, 1, 0), makeDef(2, 0, 1, 0), makeDef(17, 0, 1, 0), makeDef(1, 0, 1, 0),
                    makeDef(99, 0, 1, 0), makeDef(23, 0, 1, 0)});
    for (unsigned i = 0; i < f.d.numParams; ++i) {
        // The trace puts the current row into the failure message, since all rows share the same
        // assertion.
        SCOPED_TRACE(f.defs[i].id);
        EXPECT_EQ(f.store.indexOfId(f.defs[i].id), int(i));
    }
    for (unsigned missing : {0u, 3u, 41u, 100u})
        EXPECT_EQ(f.store.indexOfId(missing), -1);
}

TEST(ParamStore, ClampAndSteps) {
    StoreFixture f({makeDef(1, 0, 4, 1, 0, 0, 4), makeDef(2, 0, 4, 1, 0, ParamDef::kRoundSteps, 4),
                    makeDef(3, -1, 1, 0.25f)});
    struct Case {
        unsigned index;
        float in, clamped;
    };
    // Four steps over 0..4 allow the values 0 to 4, and the tie at 2.5 goes up to 3. Index 2 has
    // no steps, so 0.3 passes unchanged. NaN becomes the parameter's default.
    const Case clamps[] = {{0, NAN, 1}, {0, 2.6f, 3},    {0, 2.5f, 3}, {0, -5, 0},
                           {0, 9, 4},   {2, 0.3f, 0.3f}, {2, -2, -1},  {2, NAN, 0.25f}};
    for (const Case& c : clamps) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(f.store.clamp(c.index, c.in), c.clamped);
    }
    // In this table the input is a normalized position and the last field is the expected plain
    // value. Without kRoundSteps, 0..1 splits into five equal bins: 0.19 x 5 = 0.95 falls in bin
    // 0, 0.2 starts bin 1, and 1.0 stays in bin 4. With the flag the nearest step wins: 0.19 x 4 =
    // 0.76 gives 1.
    const Case plains[] = {{0, 0.19f, 0}, {0, 0.2f, 1}, {0, 1.0f, 4}, {0, 0.99f, 4}, {1, 0.19f, 1},
                           {1, 0.1f, 0},  {1, 1.0f, 4}, {0, -3, 0},   {0, NAN, 1}};
    for (const Case& c : plains) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(f.store.toPlain(c.index, c.in), c.clamped);
    }
}

TEST(ParamStore, ScaleKindsRoundTrip) {
    struct Case {
        const char* name;
        ParamDef def;
        float plain, normalized;
    };
    // Squared maps 0.5 to 100 x 0.25 = 25, and square root is its inverse, (25/100) squared =
    // 0.0625. Log-linear counts log2(x) below 1 and x - 1 above it: 0.25..7 runs from -2 to 6,
    // eight units in all, so 0.5 lies at 1/8 and 3 at 4/8. Symmetric power bends both sides of the
    // middle alike: 0.75 is halfway up the upper side, and 0.5 squared is 0.25.
    const Case cases[] = {
        {"linear", makeDef(1, -10, 10, 0), 5, 0.75f},
        {"squared", makeDef(1, 0, 100, 0, ParamDef::kSquared), 25, 0.5f},
        {"square root", makeDef(1, 0, 100, 0, ParamDef::kSquareRoot), 25, 0.0625f},
        {"log", makeDef(1, 20, 20000, 20, ParamDef::kLog), 200, 1.0f / 3},
        {"log with a negative bound falls back to linear", makeDef(1, -20, 20, 0, ParamDef::kLog), 10, 0.75f},
        {"power", makeDef(1, 0, 8, 0, ParamDef::kPower, 0, 0, 3), 1, 0.5f},
        {"power with no exponent is linear", makeDef(1, 0, 8, 0, ParamDef::kPower), 2, 0.25f},
        {"log-linear below 1", makeDef(1, 0.25f, 7, 1, ParamDef::kLogLinear), 0.5f, 1.0f / 8},
        {"log-linear above 1", makeDef(1, 0.25f, 7, 1, ParamDef::kLogLinear), 3, 0.5f},
        {"log offset", makeDef(1, 0, 90, 0, ParamDef::kLogOffset, 0, 0, 10), 30,
         float(std::log(4.0) / std::log(10.0))},
        {"symmetric power", makeDef(1, -1, 1, 0, ParamDef::kSymmetricPower, 0, 0, 2), 0.25f, 0.75f},
        {"symmetric power below the middle", makeDef(1, -1, 1, 0, ParamDef::kSymmetricPower, 0, 0, 2), -0.25f,
         0.25f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f({c.def});
        EXPECT_NEAR(f.store.toNormalized(0, c.plain), c.normalized, 1e-5);
        // The tolerance grows with the value, and the constant part keeps it above zero for values
        // near 0.
        EXPECT_NEAR(f.store.toPlain(0, c.normalized), c.plain, std::fabs(c.plain) * 1e-4 + 1e-5);
        EXPECT_NEAR(f.store.toNormalized(0, c.def.maxValue), 1.0f, 1e-6);
        EXPECT_NEAR(f.store.toNormalized(0, c.def.minValue), 0.0f, 1e-6);
        EXPECT_EQ(f.store.toPlain(0, NAN), c.def.defaultValue);
    }
}

TEST(ParamStore, CurvedScalesSnapTheirPlainValuesToSteps) {
    struct Case {
        const char* name;
        ParamDef def;
        float normalized, plain;
    };
    // The log rows have steps at 1, 334, 667 and 1000. Position 0.5 gives about 31.6, which is
    // nearest to 1. These curves round the plain value to a step, whereas squared picks a bin from
    // its curved position.
    const Case cases[] = {
        // 1000^0.9 = 501 lies nearest the step at 667.
        {"log", makeDef(1, 1, 1000, 1, ParamDef::kLog, 0, 3), 0.9f, 667},
        {"log near the bottom", makeDef(1, 1, 1000, 1, ParamDef::kLog, 0, 3), 0.5f, 1},
        // 10 x (sqrt(10) - 1) = 21.6 snaps to 20.
        {"log offset", makeDef(1, 0, 90, 0, ParamDef::kLogOffset, 0, 9, 10), 0.5f, 20},
        // 0.6 squared is 0.36, nearest step 0.5.
        {"symmetric power", makeDef(1, -1, 1, 0, ParamDef::kSymmetricPower, 0, 4, 2), 0.8f, 0.5f},
        // The squared position 0.25 falls into the second of five equal bins.
        {"squared uses the bins after its curve", makeDef(1, 0, 4, 0, ParamDef::kSquared, 0, 4), 0.5f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StoreFixture f({c.def});
        EXPECT_FLOAT_EQ(f.store.toPlain(0, c.normalized), c.plain);
    }
}

// With equal bounds both the range and the log of their ratio are zero, so a plain division would
// yield NaN or infinity.
TEST(ParamStore, DegenerateRangesNeverProduceNan) {
    StoreFixture f({makeDef(1, 5, 5, 5), makeDef(2, 3, 3, 3, ParamDef::kLog),
                    makeDef(3, 2, 2, 2, ParamDef::kPower, 0, 4)});
    for (unsigned i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // NaN compares unequal to everything, so this also fails on NaN. The input 5 lies outside
        // the last two ranges and must still give 0.
        EXPECT_EQ(f.store.toNormalized(i, 5), 0.0f);
        EXPECT_FALSE(std::isnan(f.store.toPlain(i, 0.5f)));
    }
}

TEST(ParamStore, FormatRules) {
    // A stepped parameter with a single step reads as On/Off without kToggle, switching at 0.5.
    ParamDef toggle = makeDef(1, 0, 1, 0, 0, ParamDef::kStepped, 1);
    ParamDef flagged = makeDef(2, 0, 1, 0, 0, ParamDef::kToggle);
    ParamDef withUnit = makeDef(3, 0, 100, 0);
    withUnit.unit = "ms";
    ParamDef plainNumber = makeDef(4, 0, 100, 0);
    ParamDef custom = makeDef(5, 0, 20000, 0);
    custom.format = formatFrequencyHz;
    StoreFixture f({toggle, flagged, withUnit, plainNumber, custom});
    struct Case {
        unsigned index;
        float value;
        const char* text;
    };
    // 12.345f is stored slightly above 12.345, hence 12.35. A unit is appended to the two-decimal
    // number, and a format function replaces that rule altogether.
    const Case cases[] = {{0, 0.5f, "On"},          {0, 0.49f, "Off"}, {1, 1, "On"},
                          {2, 12.345f, "12.35 ms"}, {3, 3, "3.00"},    {4, 1500, "1.50 kHz"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[64];
        const int n = f.store.formatValue(c.index, c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text);
        // The result is the text length without the terminator, as with snprintf.
        EXPECT_EQ(n, int(std::string(c.text).size()));
    }
}

// Choice texts are tried first, exact before case-insensitive, and only then a number, which is
// clamped and stepped like any other value: "2.6 units" gives 3 and "17" gives 4.
TEST(ParamStore, ParseRules) {
    ParamDef choice = makeDef(1, 0, 3, 0, 0, ParamDef::kStepped, 3);
    choice.format = formatWave;
    ParamDef lowerChoice = makeDef(2, 0, 3, 0, 0, ParamDef::kStepped, 3);
    lowerChoice.format = formatWaveLower;
    ParamDef toggle = makeDef(3, 0, 1, 0, 0, ParamDef::kStepped, 1);
    ParamDef number = makeDef(4, 0, 4, 2, 0, 0, 4);
    ParamDef parsed = makeDef(5, -96, 12, 0);
    parsed.parse = parseDecibels;
    StoreFixture f({choice, lowerChoice, toggle, number, parsed});
    struct Case {
        const char* name;
        unsigned index;
        const char* text;
        bool ok;
        float value;
    };
    const Case cases[] = {
        {"own text", 0, "Square", true, 1},
        {"exact match wins over an earlier loose one", 0, "SAW", true, 3},
        {"loose match when nothing is exact", 0, "pULSE", true, 2},
        {"first loose match", 1, "PULSE", true, 2},
        {"exact match later in the list", 1, "Pulse", true, 3},
        {"number after no choice matched", 0, "2.2", true, 2},
        {"toggle word", 2, "OFF", true, 0},
        {"toggle word true", 2, "True", true, 1},
        {"number with a unit", 3, "2.6 units", true, 3},
        {"number clamped", 3, "17", true, 4},
        {"nan gives the default", 3, "nan", true, 2},
        {"no number", 3, "abc", false, -7},
        {"own parser", 4, "  -INF", true, -96},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from -7 shows that a failed parse leaves the output untouched.
        float v = -7;
        EXPECT_EQ(f.store.parseValue(c.index, c.text, v), c.ok);
        EXPECT_EQ(v, c.value);
    }
    float v = -7;
    EXPECT_FALSE(f.store.parseValue(3, nullptr, v));
}

// Names the value by the mode that parameter 0 selects.
int formatByMode(const ParamStore& store, float value, char* buffer, size_t size) {
    // Reads the store on each call, so the same value can change its text when parameter 0
    // changes.
    const char* prefix = store.plainValue(0) >= 0.5f ? "Ratio" : "Note";
    return std::snprintf(buffer, size, "%s %d", prefix, int(value));
}

TEST(ParamStore, TextFunctionThatReadsTheStoreComesFirst) {
    ParamDef mode = makeDef(1, 0, 1, 0);
    ParamDef choice = makeDef(2, 0, 2, 0, 0, ParamDef::kStepped, 2);
    choice.formatInStore = formatByMode;
    choice.format = formatWave; // never used while formatInStore is set
    StoreFixture f({mode, choice});
    char buffer[32];
    // formatWave would have given "Pulse" for the value 2.
    EXPECT_EQ(f.store.formatValue(1, 2, buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "Note 2");
    float v = -1;
    EXPECT_TRUE(f.store.parseValue(1, "note 1", v));
    EXPECT_EQ(v, 1.0f);
    f.store.setPlain(0, 1.0f);
    f.store.formatValue(1, 2, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "Ratio 2");
    // The texts follow the store: the old word is no choice any more, so the
    // number after it is not read either.
    EXPECT_FALSE(f.store.parseValue(1, "Note 1", v));
    EXPECT_TRUE(f.store.parseValue(1, "Ratio 2", v));
    EXPECT_EQ(v, 2.0f);
}

TEST(ValueText, Formatters) {
    struct Case {
        int (*fn)(float, char*, size_t);
        float value;
        const char* text;
    };
    // The frequency unit is chosen before rounding, so 999.9 stays in Hz and prints as 1000.
    // Decimals shrink as numbers grow. -3.25 is exact in binary, and the expected text takes the
    // tie to the even digit. A pan of 0.004 rounds to 0 percent and so reads as centre.
    const Case cases[] = {
        {formatFrequencyHz, 999.9f, "1000 Hz"},
        {formatFrequencyHz, 1000, "1.00 kHz"},
        {formatFrequencyHz, 0.5f, "0.500 Hz"},
        {formatFrequencyHz, 12.34f, "12.3 Hz"},
        {formatPercent, 0.5f, "50 %"},
        {formatPercent, 0.125f, "12.5 %"},
        {formatDecibels, -96, "-inf dB"},
        {formatDecibels, -3.25f, "-3.2 dB"},
        {formatMilliseconds, 12500, "12.5 s"},
        {formatMilliseconds, 1500, "1.50 s"},
        {formatMilliseconds, 5, "5.0 ms"},
        {formatMilliseconds, 250, "250 ms"},
        {formatPan, 0.004f, "C"},
        {formatPan, -0.5f, "L50"},
        {formatPan, 1, "R100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char buffer[32];
        c.fn(c.value, buffer, sizeof buffer);
        EXPECT_STREQ(buffer, c.text);
    }
}

TEST(ValueText, Parsers) {
    struct Case {
        bool (*fn)(const char*, float&);
        const char* text;
        bool ok;
        float value;
    };
    // "-inf" returns -96, the value formatDecibels prints that way. "1.5 s" is scaled to
    // milliseconds, but "2 sec" stays 2. Pan takes its letter on either side of the number, in
    // either case, and limits R150 to 1.
    const Case cases[] = {
        {parseFrequencyHz, "1.5 kHz", true, 1500},
        {parseFrequencyHz, "440Hz", true, 440},
        {parseFrequencyHz, "Hz", false, -1},
        {parsePercent, "50 %", true, 0.5f},
        {parsePercent, "%", false, -1},
        {parseDecibels, "  -INF", true, -96},
        {parseDecibels, "-inf DB", true, -96},
        {parseDecibels, "-3 dB", true, -3},
        {parseDecibels, "dB", false, -1},
        {parseMilliseconds, "2 sec", true, 2},
        {parseMilliseconds, "1.5 s", true, 1500},
        {parseMilliseconds, "20 ms", true, 20},
        {parseMilliseconds, "x", false, -1},
        {parsePan, "30 L", true, -0.3f},
        {parsePan, "R150", true, 1},
        {parsePan, "-20", true, -0.2f},
        {parsePan, " c", true, 0},
        {parsePan, "l25", true, -0.25f},
        {parsePan, "L", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Rows that fail expect this -1 back, so a parser must not write its output on failure.
        float v = -1;
        EXPECT_EQ(c.fn(c.text, v), c.ok);
        EXPECT_FLOAT_EQ(v, c.value);
    }
    float v = -1;
    // The braced list compiles only while all five parsers share one signature.
    for (auto fn : {parseFrequencyHz, parsePercent, parseDecibels, parseMilliseconds, parsePan}) {
        EXPECT_FALSE(fn(nullptr, v));
    }
}

} // namespace
} // namespace zra
