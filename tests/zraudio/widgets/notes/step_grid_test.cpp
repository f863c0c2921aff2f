/*
 * Checks the arithmetic that turns pixels into steps and rows and back, without drawing anything.
 * A grid of 400 by 100 stands on a model of 16 steps and 4 rows, which at the default 24 by 16
 * cells fills only 384 by 64 of it. The tests then change the row mask, the fitting or the cell
 * shape and ask the same position methods again.
 */
#include "zraudio/widgets/notes/zr_step_grid.h"

#include <gtest/gtest.h>

// The step grid's rows, columns and cell rectangles over a model.

namespace zr::test {
namespace {

class StepGridGeometry : public ::testing::Test {
protected:
    void SetUp() override {
        model.numSteps = 16;
        model.numRows = 4;
        grid.model = &model;
        grid.setRect(0, 0, 400, 100);
    }
    // Declared before the grid, so it is destroyed after it and the grid's pointer stays valid
    // throughout.
    seq::StepEditModel model;
    ZRStepGrid grid;
};

TEST_F(StepGridGeometry, ColumnsAndRowsAtTheCellSize) {
    struct Case {
        int x, step;
    };
    // Left of the grid there is no step, while any x past the last column counts as the last step:
    // 900 gives 15.
    for (const Case& c : {Case{-1, -1}, Case{0, 0}, Case{23, 0}, Case{24, 1}, Case{383, 15}, Case{900, 15}})
        EXPECT_EQ(grid.stepAt(c.x), c.step) << c.x;
    EXPECT_EQ(grid.stepX(16), 384);
    EXPECT_EQ(grid.rowY(4), 64);
    EXPECT_EQ(grid.rowAt(17), 1);
    EXPECT_EQ(grid.rowAt(-3), -1);
    const PreferredSize size = grid.onCalculatePreferredContentSize({});
    EXPECT_EQ(size.prefWidth, 384);
    EXPECT_EQ(size.maxHeight, 64);
}

TEST_F(StepGridGeometry, MaskedRowsCloseUp) {
    grid.setVisibleRows(0b101);
    EXPECT_TRUE(grid.rowShown(0));
    EXPECT_FALSE(grid.rowShown(1));
    EXPECT_EQ(grid.rowY(0), 0);
    EXPECT_EQ(grid.rowY(1), 16);
    EXPECT_EQ(grid.rowY(2), 16) << "row 1 has no height";
    EXPECT_EQ(grid.rowY(3), 32);
    EXPECT_EQ(grid.rowY(4), 32);
    EXPECT_EQ(grid.rowAt(20), 2) << "the lower band is row 2";
    // Bit n stands for row n. Bit 4 matches none of the 4 rows, so nothing would be left to show.
    grid.setVisibleRows(0b10000);
    EXPECT_TRUE(grid.rowShown(1)) << "a mask that hides every row shows them all";
    EXPECT_EQ(grid.rowY(4), 64);
    // Row 0 and rows 64 to 79 remain, which makes 17 rows of 16 pixels.
    model.numRows = 80;
    grid.setVisibleRows(1);
    EXPECT_TRUE(grid.rowShown(70)) << "rows from 64 on always show";
    EXPECT_FALSE(grid.rowShown(5));
    EXPECT_EQ(grid.rowY(80), 17 * 16);
}

TEST_F(StepGridGeometry, FitToSizeFollowsTheContent) {
    grid.fitToSize = true;
    grid.setVisibleRows(0b1111);
    // 400 pixels over 16 steps and 100 over 4 shown rows both give 25.
    grid.refit();
    EXPECT_EQ(grid.cellWidth, 25);
    EXPECT_EQ(grid.cellHeight, 25);
    const PreferredSize size = grid.onCalculatePreferredContentSize({});
    EXPECT_EQ(size.prefWidth, 400);
    EXPECT_EQ(size.prefHeight, 100);
}

TEST_F(StepGridGeometry, CellRectanglesAndColours) {
    // The arguments are step, row and columns spanned. Step 2 starts at 48, so its body runs from
    // 50 to 71, or to 95 when tied.
    const ZRStepGrid::RectF one = grid.cellBodyRect(2, 1, 1), tied = grid.cellBodyRect(2, 1, 2);
    EXPECT_FLOAT_EQ(one.x, 48 + 2);
    EXPECT_FLOAT_EQ(one.w, 72 - 1 - 50);
    EXPECT_FLOAT_EQ(tied.w, 96 - 1 - 50) << "a tie spans two columns";
    EXPECT_FLOAT_EQ(one.y, 16);
    EXPECT_FLOAT_EQ(one.h, 17) << "the row band and one line";
    // The band is 17 high, so a body of 9 leaves 4 above and 4 below.
    grid.maxCellHeight = 9;
    EXPECT_FLOAT_EQ(grid.cellBodyRect(2, 1, 1).y, 16 + 4) << "a capped body is centred";
    grid.cellShape = 1;
    const ZRStepGrid::RectF round = grid.cellShapeRect(one);
    EXPECT_FLOAT_EQ(round.w, 15);
    EXPECT_FLOAT_EQ(round.h, 15);
    EXPECT_EQ(grid.cellColor(127), grid.cellFullColor);
    EXPECT_EQ(grid.cellColor(0), qk::Color(0x77, 0x77, 0x77)) << "30 % of the way from the low colour";
    grid.pianoRowColoring = true;
    grid.highlightRow = -1;
    // With 12 rows the last one is the lowest key; row 10 is a semitone higher, a black key.
    model.numRows = 12;
    EXPECT_EQ(grid.rowColor(11), grid.rowColorA) << "the bottom row is a C";
    EXPECT_EQ(grid.rowColor(10), grid.rowColorB);
}

TEST_F(StepGridGeometry, OctaveSettingsReachTheModel) {
    grid.setRowsPerOctave(7);
    grid.setOctaveWrap(true);
    EXPECT_TRUE(model.octaveWrap);
    EXPECT_EQ(model.rowsPerOctave, 7);
    ZRStepGrid alone;
    alone.setOctaveWrap(true);
    EXPECT_TRUE(alone.octaveWrap()) << "without a model the value is only stored";
}

} // namespace
} // namespace zr::test
