/*
 * Compares single pixels of the drawn step grid, and of the value lane under it, with the colours
 * the widgets should put there. The fixture points a grid at a small model; each test then sets
 * fields or adds cells, calls render() and probes chosen points. Expected colours are read from
 * the widgets themselves, so a new palette does not break the tests. The coordinates are written
 * out for cells of 24 by 16, so a changed cell size does.
 */
#include "notes_pixel_fixture.h"
#include "zraudio/widgets/notes/zr_step_grid.h"
#include "zraudio/widgets/notes/zr_step_value_lane.h"

#include <gtest/gtest.h>

// The step grid drawn by the GL renderer: 16 steps of 24 pixels would not
// fit the picture, so 8 steps of 24 and 4 rows of 16 lie at the origin.

namespace zr::test {
namespace {

class StepGridPixels : public NotesPixelFixture {
protected:
    void SetUp() override {
        WidgetRenderFixture::SetUp();
        // A skip or a fatal failure inside the base SetUp() returns from that function alone, so
        // this one has to stop by itself before it touches the renderer's widgets.
        if (IsSkipped() || HasFatalFailure()) return;
        model.numSteps = 8;
        model.numRows = 4;
        grid = add<ZRStepGrid>({0, 0, 200, 100});
        grid->model = &model;
        grid->highlightRow = -1;
    }
    seq::StepEditModel model;
    ZRStepGrid* grid = nullptr;
};

TEST_F(StepGridPixels, LinesRowsAndPlayColumn) {
    // Column 6 covers x 144 to 167, so the probe at 150, 24 falls in it, on row 1.
    grid->playStep = 6;
    render();
    expectPixels({
        {0, 8, grid->barLineColor, "the outer left line"},
        {24, 8, grid->stepLineColor, "between steps"},
        {96, 8, grid->beatLineColor, "every 4th step"},
        {192, 8, grid->beatLineColor, "the right edge after 8 steps"},
        {10, 8, grid->rowColorA, "row 0"},
        {10, 24, grid->rowColorB, "row 1"},
        {10, 16, grid->stepLineColor, "a row line"},
        {10, 80, grid->backgroundColor, "below the rows"},
        {150, 24, over(grid->rowColorB, grid->playColumnColor, grid->playColumnColor.a()), "the playing column"},
    });
    grid->outerLines = false;
    grid->invalidate();
    render();
    EXPECT_TRUE(near(0, 8, grid->rowColorA)) << "no outer line";
    EXPECT_TRUE(near(192, 8, grid->rowColorA));
}

TEST_F(StepGridPixels, CellsTiesAndRatchets) {
    model.cells.push_back({.step = 1, .row = 1, .velocity = 127, .ratchet = 3});
    // The tied body runs from x 98 to 143, so x 140 is lit in column 5 although step 5 has no cell
    // of its own.
    model.cells.push_back({.step = 4, .row = 2, .velocity = 127, .flags = seq::EditStep::Tie});
    model.cells.push_back({.step = 0, .row = 3, .velocity = 127, .selected = true});
    render();
    // Cell of step 1: x 26..47, inner width 21 split in thirds at 33 and 40.
    EXPECT_TRUE(near(30, 24, grid->cellFullColor));
    EXPECT_TRUE(near(33, 24, grid->ratchetDividerColor)) << "first divider";
    EXPECT_TRUE(near(40, 24, grid->ratchetDividerColor)) << "second divider";
    EXPECT_TRUE(near(36, 24, grid->cellFullColor));
    EXPECT_TRUE(near(140, 40, grid->cellFullColor)) << "a tied cell reaches into the next step";
    // The body of step 0 ends at x 23, which makes 23 the first pixel outside it.
    EXPECT_TRUE(near(23, 56, grid->selectionEdgeColor, 40)) << "the selection edge outside the cell";
}

// A lane 50 high under the grid: its bars run from y 2 to 50 of the lane,
// 3 pixels in from their column's edges.
TEST_F(StepGridPixels, ValueLaneBarsFollowTheShownRow) {
    grid->setRect(0, 0, 200, 64);
    auto* lane = add<ZRStepValueLane>({0, 64, 200, 50});
    lane->grid = grid;
    grid->highlightRow = 0;
    model.cells.push_back({.step = 1, .row = 0, .velocity = 127});
    // 64 is the middle of 1 to 127, so this bar starts near y 26 of the lane: the probe at 20 is
    // above it, the one at 40 inside.
    model.cells.push_back({.step = 2, .row = 0, .velocity = 64});
    model.cells.push_back({.step = 3, .row = 0, .velocity = 127, .selected = true});
    model.cells.push_back({.step = 4, .row = 1, .velocity = 127});
    render();
    expectPixels({
        {36, 64 + 5, lane->barColor, "full velocity reaches the top"},
        {25, 64 + 30, lane->backgroundColor, "the inset beside a bar"},
        {60, 64 + 20, lane->backgroundColor, "above half a bar"},
        {60, 64 + 40, lane->barColor, "half a bar"},
        {84, 64 + 30, lane->selectedBarColor, "a selected cell"},
        {108, 64 + 30, lane->backgroundColor, "a cell of another row"},
    });
}

} // namespace
} // namespace zr::test
