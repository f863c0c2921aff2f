#include "zraudio/seq/step_edit_model.h"

#include "step_test_cells.h"

#include <gtest/gtest.h>

namespace zr::seq {
namespace {

using test::Cell;
using test::cellsOf;
using test::loadCells;

TEST(StepGestures, DragPreviewsFromTheBaseAndIsOneStep) {
    StepEditModel m;
    loadCells(m, {{0, 0, 100, true}, {2, 0, 80}});
    m.beginGesture();
    m.dragMoveFromBase(2, 0);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{2, 0, 100, true}}));
    EXPECT_EQ(cellsOf(m.buried), (std::vector<Cell>{{2, 0, 80}}));
    m.dragMoveFromBase(3, 0);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{3, 0, 100, true}, {2, 0, 80}}));
    EXPECT_TRUE(m.buried.empty());
    m.dragMoveFromBase(-1, 1);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{15, 1, 100, true}, {2, 0, 80}}));
    m.endGesture();
    ASSERT_EQ(m.undoStack.size(), 1u);
    m.undo();
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{0, 0, 100, true}, {2, 0, 80}}));
}

TEST(StepGestures, BuriedCellsComeBackWhenTheSelectionMovesOn) {
    StepEditModel m;
    loadCells(m, {{0, 0, 100, true}, {2, 0, 80}});
    EXPECT_TRUE(m.nudgeSelection(2, 0));
    EXPECT_EQ(m.cells.size(), 1u);
    EXPECT_TRUE(m.nudgeSelection(1, 0));
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{3, 0, 100, true}, {2, 0, 80}}));
    EXPECT_EQ(m.undoStack.size(), 2u);
    m.undo();
    EXPECT_EQ(cellsOf(m.buried), (std::vector<Cell>{{2, 0, 80}}));

    // Any other edit deletes them for good.
    m.setVelocityAt(2, 0, 90);
    EXPECT_TRUE(m.buried.empty());
    m.uncoverBuried();
    EXPECT_EQ(m.cells.size(), 1u);

    StepEditModel empty;
    EXPECT_FALSE(empty.nudgeSelection(1, 0));
    EXPECT_TRUE(empty.undoStack.empty());
}

TEST(StepGestures, MonoBuriesOtherRowsOfTheStep) {
    StepEditModel m;
    m.mono = true;
    loadCells(m, {{0, 0, 100, true}, {2, 5, 80}, {3, 5, 127}});
    m.nudgeSelection(2, 0);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{2, 0, 100, true}, {3, 5, 127}}));
    EXPECT_EQ(cellsOf(m.buried), (std::vector<Cell>{{2, 5, 80}}));
    m.dropBuried();
    EXPECT_TRUE(m.buried.empty());
}

TEST(StepGestures, SameOffsetIsWorkedOnceUnlessACopyStarts) {
    StepEditModel m;
    loadCells(m, {{0, 0, 100, true}});
    m.beginGesture();
    m.dragMoveFromBase(1, 0);
    m.cells[0].velocity = 5;
    m.dragMoveFromBase(1, 0);
    EXPECT_EQ(m.cells[0].velocity, 5);
    m.startCopyDrag();
    m.dragMoveFromBase(1, 0);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{0, 0, 100}, {1, 0, 100, true}}));
    EXPECT_EQ(m.cells[1].id, 2u);
    m.restoreGestureBase();
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{0, 0, 100}, {0, 0, 100, true}}));
    m.endGesture();
    EXPECT_TRUE(m.gestureBase.empty());
}

TEST(StepGestures, RowsWrapAroundOrByOctaves) {
    struct Case {
        bool wrap;
        int row, dRow, octave;
        int newRow, newOctave;
    };
    const Case cases[] = {
        {true, 0, -1, 0, 11, 1},  {true, 11, 1, 0, 0, -1}, {true, 0, -1, 1, 11, -1}, {true, 5, 3, 0, 8, 0},
        {false, 0, -1, 0, 11, 0}, {false, 11, 1, 2, 0, 2}, {true, 0, -13, 0, 11, -1},
    };
    for (const Case& c : cases) {
        StepEditModel m;
        m.numRows = 12;
        m.octaveWrap = c.wrap;
        EditStep cell;
        cell.row = int16_t(c.row);
        cell.octave = int8_t(c.octave);
        m.carryRow(cell, c.dRow);
        EXPECT_EQ(cell.row, c.newRow) << c.row << " by " << c.dRow;
        EXPECT_EQ(cell.octave, c.newOctave) << c.row << " by " << c.dRow;
    }
}

TEST(StepGestures, VelocityScalesFromTheBase) {
    StepEditModel m;
    loadCells(m, {{0, 0, 100, true}, {1, 0, 60}});
    m.beginGesture();
    m.scaleVelocityFromBase(2);
    m.scaleVelocityFromBase(0.5f);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{0, 0, 50, true}, {1, 0, 60}}));
    m.cells[0].selected = false;
    m.gestureBase[0].selected = false;
    m.scaleVelocityFromBase(-1);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{0, 0, 1}, {1, 0, 1}}));
    m.scaleVelocityFromBase(2);
    EXPECT_EQ(m.cells[0].velocity, 127);
    m.endGesture();
    EXPECT_EQ(m.undoStack.size(), 1u);
}

} // namespace
} // namespace zr::seq
