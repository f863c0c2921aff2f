/*
 * Checks the analyzer's control table, the functions that turn control values into chip text, and
 * the mappings between control positions and seconds or gain. The tests call free functions and
 * read table rows, so they need no widget or fixture. Expected texts, limits and row counts stand
 * here as literals, so a changed default, range or row has to be matched here.
 */
#include "zraudio/widgets/analyzer_controls.h"
#include "zraudio/widgets/plot_layer_graticule.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zr::analyzer {
namespace {

struct FormatCase {
    Formatter format;
    double value;
    const char* text;
};

TEST(AnalyzerControls, ChipTextsFollowTheirFormats) {
    // The FFT chips hold an index that doubles the size: 5 gives 256 * 32 = 8192, and 2 gives 1024
    // * 4 = 4096. A slope of -0.2 rounds to zero and has to read +0, not -0.
    const FormatCase cases[] = {
        {fmtFft256, 0, "256"},          {fmtFft256, 5, "8192"},        {fmtFft1024, 2, "4096"},
        {fmtDbOct, -0.2, "+0 dB/oct"},   {fmtDbOct, -18, "-18 dB/oct"}, {fmtDbOct, 3, "+3 dB/oct"},
        {fmtDb, -120, "-120 dB"},        {fmtFall, 0, "OFF"},           {fmtFall, 12, "12 dB/s"},
        {fmtHold, 4, "4.0 s"},           {fmtWidth, 1.5, "1.5 px"},     {fmtPx, 24, "24 px"},
        {fmtPercent, 0.36, "36%"},       {fmtFloat1, 0.8, "0.8"},       {fmtFloat2, 0.5, "0.50"},
        {fmtSpeed, 0, "8.3 ms"},         {fmtSpeed, 1, "0.1 ms"},       {fmtScale, 0.5, "1.0x"},
        {fmtScale, 1, "16x"},            {fmtScale, 0, "0.06x"},        {fmtPersist, 0, "0.5 ms"},
        {fmtPersist, 0.36119054063, "10.0 ms"}, {fmtPersist, 1, "2.00 s"},
    };
    for (const FormatCase& c : cases) {
        // Filled beforehand, so a formatter that writes nothing fails the comparison.
        char text[64] = "untouched";
        c.format(nullptr, c.value, text, sizeof text);
        EXPECT_STREQ(text, c.text) << "value " << c.value;
    }
}

TEST(AnalyzerControls, MappingsMeetTheirDefaultsAndInvertBack) {
    EXPECT_NEAR(scopeWindowSeconds(control(ScopeTime).defaultValue), 0.05, 1e-9);
    EXPECT_NEAR(persistenceSeconds(control(ScopePersist).defaultValue), 0.01, 1e-9);
    EXPECT_DOUBLE_EQ(scopeGain(0.0), 1.0 / 16.0);
    EXPECT_DOUBLE_EQ(scopeGain(1.0), 16.0);
    // 1 / 8400 s is about 0.119 ms, which the speed chip shows as 0.1 ms.
    EXPECT_NEAR(spectrogramRowSeconds(1.0), 1.0 / 120.0 / 70.0, 1e-12);
    // Going to seconds or gain and back has to return the same position, both ends included.
    for (double v : {0.0, 0.2, 0.5, 0.77, 1.0}) {
        EXPECT_NEAR(timeChipValue(scopeWindowSeconds(v)), v, 1e-9);
        EXPECT_NEAR(scaleChipValue(scopeGain(v)), v, 1e-9);
    }
    EXPECT_EQ(timeChipValue(1000.0), 1.0) << "clamped";
    EXPECT_EQ(scaleChipValue(0.0), 0.0) << "no gain reads as the lowest scale";
    // The time chip shows a tenth of the window per division.
    char shown[32], wanted[32];
    fmtTimeDiv(nullptr, control(ScopeTime).defaultValue, shown, sizeof shown);
    PlotLayerGraticule::formatTimeDivision(0.005, wanted, sizeof wanted);
    EXPECT_STREQ(shown, wanted);
}

TEST(AnalyzerControls, ValueLimitsStayAtLeastSixDecibelsApart) {
    const struct {
        double min, max, lo, hi;
    } cases[] = {{-120, 6, -120, 6}, {-20, -40, -46, -14}, {-30, -27, -33, -24}, {-30, -24, -30, -24}};
    // The pairs follow lo = min(min, max - 6) and hi = max(max, min + 6). For -30 and -27 that
    // gives -33 and -24; limits exactly 6 apart stay as they are.
    for (const auto& c : cases) {
        const DbLimits limits = valueLimits(c.min, c.max);
        EXPECT_EQ(limits.lo, c.lo) << c.min << " " << c.max;
        EXPECT_EQ(limits.hi, c.hi) << c.min << " " << c.max;
    }
}

// Saved settings find their rows by record id: one id a row, none taken by
// the state records (1 to 4), all below 128.
TEST(AnalyzerControls, RecordIdsNameOneRowEach) {
    std::set<int> ids;
    int rows[3] = {}, looks[3] = {};
    for (int k = 0; k < kControlCount; ++k) {
        const Control& c = control(k);
        EXPECT_TRUE(ids.insert(c.recordId).second) << c.label;
        EXPECT_GT(c.recordId, 4) << c.label;
        EXPECT_LT(c.recordId, 128) << c.label;
        // Ends the test on failure, because mode indexes the arrays of three below.
        ASSERT_LT(c.mode, 3);
        ++rows[c.mode];
        looks[c.mode] += c.look ? 1 : 0;
        if (c.choices != nullptr) {
            // A choice row's value is an index, so 6 choices would end at 5.
            EXPECT_EQ(c.maximum, c.choiceCount - 1) << c.label;
            EXPECT_LE(c.defaultValue, c.maximum) << c.label;
        }
    }
    EXPECT_EQ(rows[0], 23);
    EXPECT_EQ(rows[1], 13);
    EXPECT_EQ(rows[2], 30);
    EXPECT_EQ(looks[0], 10);
    EXPECT_EQ(looks[1], 0) << "the spectrogram has no looks";
    EXPECT_EQ(looks[2], 21);
    EXPECT_STREQ(control(SpecPeak).label, "PEAK");
    EXPECT_STREQ(control(GramKeys).label, "KEYS");
    EXPECT_STREQ(control(ScopeGrid).label, "GRID");
}

} // namespace
} // namespace zr::analyzer
