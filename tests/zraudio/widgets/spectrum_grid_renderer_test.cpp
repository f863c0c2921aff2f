/*
 * Checks where the two grid renderers put their lines and which of them carry a label. A renderer
 * is given its inputs first and compiled after that, and the tests read the resulting line list
 * without drawing anything. How dense the lines are depends on pixels per octave or per decibel,
 * so the cases vary the plot size as well as the range.
 */
#include "zraudio/widgets/spectrum_grid_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zr {
namespace {

struct Lines {
    std::vector<int> labelled, unlabelled;
};

// Builds a grid and sorts its frequencies into labelled and plain ones, rounded to whole hertz so
// they compare exactly. Both lists keep the grid's own order, so comparing a full list checks the
// order too.
Lines frequencyLines(double low, double high, double width, bool logarithmic = true) {
    SpectrumGridRenderer grid;
    grid.setInputs(low, high, width, 100.0, logarithmic);
    grid.compile();
    Lines out;
    for (const auto& line : grid.lines)
        (line.labelled ? out.labelled : out.unlabelled).push_back(int(std::lround(line.frequency)));
    return out;
}

bool contains(const std::vector<int>& values, int value) {
    return std::find(values.begin(), values.end(), value) != values.end();
}

TEST(SpectrumGridRenderer, DecadesAreLabelledAndTheirMultiplesDrawnPlain) {
    const Lines lines = frequencyLines(20.0, 20000.0, 600.0);
    EXPECT_EQ(lines.labelled, (std::vector<int>{100, 1000, 10000})) << "10 Hz lies left of the plot";
    std::vector<int> expected;
    // Gives 20 to 90, 200 to 900 and 2000 to 9000; the upper limit of 20000 is itself a multiple
    // and is added separately.
    for (int decade : {10, 100, 1000})
        for (int k = 2; k <= 9; ++k) expected.push_back(k * decade);
    expected.push_back(20000);
    EXPECT_EQ(lines.unlabelled, expected);
}

TEST(SpectrumGridRenderer, AWideOctaveIsSubdividedIntoTenths) {
    // 1000 pixels over about 10 octaves is 100.3 pixels an octave, against 60.2 in the test above;
    // this is enough for labels at twice each decade.
    const Lines lines = frequencyLines(20.0, 20000.0, 1000.0);
    for (int f : {20, 100, 200, 1000, 2000, 10000, 20000}) EXPECT_TRUE(contains(lines.labelled, f)) << f;
    for (int f = 110; f <= 190; f += 10) EXPECT_TRUE(contains(lines.unlabelled, f)) << f;
    for (int f : {300, 900, 3000}) EXPECT_TRUE(contains(lines.unlabelled, f)) << f;
    EXPECT_FALSE(contains(lines.unlabelled, 200)) << "a labelled line is not drawn twice";
}

TEST(SpectrumGridRenderer, ZoomingIntoADecadeLabelsItsMultiples) {
    // A single decade over 2000 pixels leaves some 600 pixels an octave, so multiples that were
    // plain before now get labels.
    const Lines lines = frequencyLines(100.0, 1000.0, 2000.0);
    for (int f : {200, 300, 400, 500}) EXPECT_TRUE(contains(lines.labelled, f)) << f;
    for (int f : {210, 250, 320}) EXPECT_TRUE(contains(lines.unlabelled, f)) << f;
}

TEST(SpectrumGridRenderer, LinearAxisStepsInRoundFigures) {
    const Lines lines = frequencyLines(0.0, 22050.0, 1000.0, false);
    EXPECT_EQ(lines.labelled, (std::vector<int>{0, 5000, 10000, 15000, 20000}));
    // 0 to 22000 in steps of 500 makes 45 lines, 5 labelled and 40 plain.
    EXPECT_EQ(lines.labelled.size() + lines.unlabelled.size(), 45u) << "every 500 Hz, no half steps";
}

TEST(SpectrumGridRenderer, KeepsItsLinesUntilAnInputChanges) {
    SpectrumGridRenderer grid;
    EXPECT_TRUE(grid.setInputs(20.0, 20000.0, 600.0, 100.0, true));
    grid.compile();
    // Equal inputs return false and keep the compiled lines; one pixel more in width is enough to
    // discard them.
    EXPECT_FALSE(grid.setInputs(20.0, 20000.0, 600.0, 100.0, true));
    EXPECT_TRUE(grid.compiled);
    EXPECT_TRUE(grid.setInputs(20.0, 20000.0, 601.0, 100.0, true));
    EXPECT_FALSE(grid.compiled);
}

TEST(SpectrumDbGridRenderer, PicksTheFirstStepThatFitsAndLabelsItsPeriod) {
    SpectrumDbGridRenderer grid;
    // 300 pixels at 60 pixels a line leave room for 5 lines. A span of 126 dB in steps of 30 needs
    // 4.2, so 30 is taken, with a label every 60 dB.
    grid.setInputs(-120.0, 6.0, 300.0, 60.0);
    grid.compileGrid();
    std::vector<int> labelled, plain;
    for (const auto& line : grid.lines) (line.labelled ? labelled : plain).push_back(int(line.value));
    EXPECT_EQ(labelled, (std::vector<int>{0, -60, -120}));
    EXPECT_EQ(plain, (std::vector<int>{-30, -90}));
    // The first line is 0 dB, 6 dB below the top of the range: 300 x 6 / 126 is 14.3 pixels down.
    EXPECT_NEAR(grid.lines.front().y, 300.0 * 6.0 / 126.0, 1e-9);
}

TEST(SpectrumDbGridRenderer, IncrementTable) {
    struct Case {
        double span, maxLines, step;
    };
    // A step fits when span / step is at most maxLines, equality included: 66 / 6 is exactly 11.
    // With room for half a line, 126 / 300 = 0.42 still fits.
    const Case cases[] = {{10, 10, 1}, {20, 10, 2}, {126, 5, 30}, {66, 11, 6}, {600, 5, 120}, {126, 0.5, 300}};
    for (const Case c : cases)
        EXPECT_EQ(SpectrumDbGridRenderer::selectIncrement(c.span, c.maxLines), c.step) << c.span << " " << c.maxLines;
}

TEST(SpectrumDbGridRenderer, AnEmptyRangeDrawsNoLines) {
    SpectrumDbGridRenderer grid;
    // Equal limits leave no span to spread over the height, so compiling must end with an empty
    // list.
    grid.setInputs(-20.0, -20.0, 300.0, 60.0);
    grid.compileGrid();
    EXPECT_TRUE(grid.lines.empty());
}

} // namespace
} // namespace zr
