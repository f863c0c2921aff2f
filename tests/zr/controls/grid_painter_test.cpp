/*
 * Checks how the grid chooses its step, which level colours a line, and when it draws nothing. The
 * grid paints into a DrawList, so the tests read back plain rectangles with a position, size and
 * colour. verticalLines() picks the upright ones out by their height and also fails on a line
 * drawn twice.
 */
#include "zr/controls/zr_grid_painter.h"
#include "zr/graphics/render/draw_list.h"

#include <gtest/gtest.h>

#include <map>

namespace zr {
namespace {

TEST(GridPainter, StepIsTheSmallestPowerOfTwoAtLeastTheSpacingApart) {
    struct Case {
        double span, pixels, spacing, step;
        int exponent;
    };
    // The least step is span / pixels x spacing, rounded up to a power of two: 100 / 400 x 12 = 3
    // gives 4, and 1 / 1000 x 12 = 0.012 gives 1/64, exponent -6. In the fourth case the product
    // is exactly 16 and stays 16.
    const Case cases[] = {{100, 400, 12, 4, 2},  {1000, 400, 12, 32, 5}, {1, 1000, 12, 0.015625, -6},
                          {64, 64, 16, 16, 4},   {100, 100, 1, 1, 0}};
    for (const Case& c : cases) {
        double step = 0;
        // Neither starting value is an expected result, so a match proves that the call wrote both
        // outputs.
        int exponent = 99;
        EXPECT_DOUBLE_EQ(Grid::getGridStep(step, exponent, c.span, c.pixels, c.spacing), c.step);
        EXPECT_DOUBLE_EQ(step, c.step);
        EXPECT_EQ(exponent, c.exponent);
    }
}

// Vertical lines by x position, with their colour.
std::map<float, uint32_t> verticalLines(const DrawList& list, float height) {
    // A horizontal line is only as high as its width in pixels, so comparing with the full height
    // leaves the vertical ones.
    std::map<float, uint32_t> lines;
    for (const DrawList::Command& c : list.commands)
        if (c.h == height) {
            EXPECT_EQ(lines.count(c.x), 0u) << "a line at " << c.x << " is drawn twice";
            lines[c.x] = c.color.value;
        }
    return lines;
}

TEST(GridPainter, EachLineIsDrawnOnceByItsCoarsestLevel) {
    Grid grid;
    DrawList list;
    grid.paintGrid(list, {0, 0, 100, 100}, {0, 0, 400, 400}, {96, 96});
    const std::map<float, uint32_t> lines = verticalLines(list, 400);
    ASSERT_EQ(lines.size(), 25u); // every 4 values from 0 to 96
    int perLevel[3] = {};
    for (const auto& [x, color] : lines)
        for (int level = 0; level < 3; ++level)
            if (color == grid.levels[level].color.value) ++perLevel[level];
    // The steps of the levels are 4, 16 and 64. Of the 25 lines, 0 and 64 go to the coarsest
    // level, 16, 32, 48, 80 and 96 to the middle one, and the other 18 stay on the finest. A value
    // lies at four times its size in pixels, so x 256 is the value 64.
    EXPECT_EQ(perLevel[0], 18);
    EXPECT_EQ(perLevel[1], 5);
    EXPECT_EQ(perLevel[2], 2); // 0 and 64
    EXPECT_EQ(lines.at(256.0f), grid.levels[2].color.value);
    EXPECT_EQ(lines.at(64.0f), grid.levels[1].color.value);
    EXPECT_EQ(lines.at(16.0f), grid.levels[0].color.value);
    EXPECT_EQ(list.commands.size(), 50u); // as many horizontal lines
}

TEST(GridPainter, WidthsAndSpacingFollowTheConverterAndLinesStayInside) {
    Grid grid;
    DrawList list;
    // Twice the density: lines two pixels wide, 24 pixels apart at least.
    grid.paintGrid(list, {-10, 0, 90, 100}, {10, 20, 400, 400}, {96, 192});
    // The far edge of a line counts too, so its width must not carry it over the border of the
    // area.
    for (const DrawList::Command& c : list.commands) {
        EXPECT_GE(c.x, 10);
        EXPECT_LE(c.x + c.w, 410);
        EXPECT_GE(c.y, 20);
        EXPECT_LE(c.y + c.h, 420);
    }
    const std::map<float, uint32_t> lines = verticalLines(list, 400);
    ASSERT_FALSE(lines.empty());
    // Step 8 (24 x 100 / 400 = 6): the value 0 sits 40 pixels in, centred.
    EXPECT_EQ(lines.count(49.0f), 1u);
    EXPECT_EQ(lines.size(), 13u); // -8 to 88; the line at -16 falls outside
}

TEST(GridPainter, NarrowRangesAndMissingSpacingDrawNothing) {
    struct Case {
        const char* name;
        qk::Vec4T<double> range;
        int32_t spacing;
    };
    const Case cases[] = {{"narrow x", {0, 0, 0.5, 100}, 12},
                          {"narrow y", {0, 0, 100, 0.9}, 12},
                          {"unset spacing", {0, 0, 100, 100}, Grid::kUnset},
                          {"zero spacing", {0, 0, 100, 100}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Grid grid;
        grid.spacing = c.spacing;
        DrawList list;
        grid.paintGrid(list, c.range, {0, 0, 400, 400}, {96, 96});
        EXPECT_TRUE(list.commands.empty());
    }
    Grid grid;
    DrawList list;
    // An area of no width has no pixels to spread the range over, so nothing is drawn here either.
    grid.paintGrid(list, {0, 0, 100, 100}, {0, 0, 0, 400}, {96, 96});
    EXPECT_TRUE(list.commands.empty());
}

} // namespace
} // namespace zr
