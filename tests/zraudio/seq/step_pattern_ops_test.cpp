#include "zraudio/seq/step_edit_model.h"

#include "step_test_cells.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zr::seq {
namespace {

using test::Cell;
using test::cellsOf;
using test::checkStepEdit;
using test::loadCells;
using test::StepCase;
using Mode = StepEditModel::SelectMode;

std::vector<int> selectedSteps(const StepEditModel& m) {
    std::vector<int> out;
    for (const EditStep& c : m.cells)
        if (c.selected)
            out.push_back(c.step * 1000 + c.row);
    return out;
}

TEST(StepSelection, TableOfSelections) {
    struct Case {
        std::string what;
        std::function<void(StepEditModel&)> op;
        std::vector<int> selected;
        int versionRise;
    };
    // Cells: (0,0) (2,3) (5,7) (6,3), (2,3) and (6,3) start selected.
    const std::vector<Case> cases = {
        {"clear", [](StepEditModel& m) { m.clearSelection(); }, {}, 1},
        {"all", [](StepEditModel& m) { m.selectAll(); }, {0, 2003, 5007, 6003}, 1},
        {"invert", [](StepEditModel& m) { m.invertSelection(); }, {0, 5007}, 1},
        {"at a free position", [](StepEditModel& m) { m.selectAt(1, 1, false); }, {}, 2},
        {"at a cell", [](StepEditModel& m) { m.selectAt(5, 7, false); }, {5007}, 2},
        {"toggle at", [](StepEditModel& m) { m.selectAt(2, 3, true); }, {6003}, 1},
        {"row", [](StepEditModel& m) { m.selectRow(7, false); }, {5007}, 2},
        {"row adding", [](StepEditModel& m) { m.selectRow(0, true); }, {0, 2003, 6003}, 1},
        {"column", [](StepEditModel& m) { m.selectColumn(0, false); }, {0}, 2},
        {"rect reversed corners", [](StepEditModel& m) { m.selectInRect(5, 2, 7, 3, Mode::Replace); }, {2003, 5007},
         2},
        {"rect adds", [](StepEditModel& m) { m.selectInRect(0, 0, 0, 0, Mode::Add); }, {0, 2003, 6003}, 1},
        {"rect toggles", [](StepEditModel& m) { m.selectInRect(0, 5, 0, 7, Mode::Toggle); }, {0, 5007, 6003}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepEditModel m;
        loadCells(m, {{0, 0}, {2, 3, 100, true}, {5, 7}, {6, 3, 100, true}});
        m.buried.push_back(EditStep());
        int version = m.selectionVersion;
        c.op(m);
        EXPECT_EQ(selectedSteps(m), c.selected);
        EXPECT_EQ(m.selectionVersion, version + c.versionRise);
        EXPECT_TRUE(m.buried.empty());
        EXPECT_TRUE(m.undoStack.empty());
    }
}

TEST(StepSelection, RectToggleTwiceRestores) {
    StepEditModel m;
    loadCells(m, {{0, 0}, {2, 3, 100, true}, {5, 7}});
    m.selectInRect(0, 5, 0, 7, Mode::Toggle);
    m.selectInRect(0, 5, 0, 7, Mode::Toggle);
    EXPECT_EQ(selectedSteps(m), (std::vector<int>{2003}));
}

TEST(StepPatternOps, TableOfPatternOperations) {
    const std::vector<StepCase> cases = {
        {"velocity of all", {{0, 0}, {1, 0}}, [](StepEditModel& m) { m.setVelocitySelected(200); },
         {{0, 0, 127}, {1, 0, 127}}, true},
        {"velocity of the selection", {{0, 0, 100, true}, {1, 0}}, [](StepEditModel& m) { m.addVelocitySelected(-150); },
         {{0, 0, 1, true}, {1, 0}}, true},
        {"velocity of an empty pattern still steps", {}, [](StepEditModel& m) { m.setVelocitySelected(5); }, {}, true},
        {"aux index out of range", {{0, 0}}, [](StepEditModel& m) { m.setAuxSelected(8, 1); }, {{0, 0}}, false},
        {"no randomizing", {{0, 0}}, [](StepEditModel& m) { m.randomizeVelocity(0, 3); }, {{0, 0}}, false},
        {"shift wraps", {{15, 0}, {3, 1}}, [](StepEditModel& m) { m.shiftSteps(1); }, {{4, 1}, {0, 0}}, true},
        {"shift replaces at the destination", {{0, 0, 90, true}, {1, 0, 50}},
         [](StepEditModel& m) { m.shiftSteps(1); }, {{1, 0, 90, true}}, true},
        {"shift of nothing", {}, [](StepEditModel& m) { m.shiftSteps(1); }, {}, false},
        {"reverse", {{0, 0}, {5, 1}}, [](StepEditModel& m) { m.reverse(); }, {{10, 1}, {15, 0}}, true},
        {"transpose", {{0, 0}, {5, 1, 100, true}}, [](StepEditModel& m) { m.transposeRows(-2); },
         {{0, 0}, {5, 127, 100, true}}, true},
        {"transpose by nothing", {{0, 0}}, [](StepEditModel& m) { m.transposeRows(0); }, {{0, 0}}, false},
        {"delete the selection", {{0, 0}, {5, 1, 100, true}}, [](StepEditModel& m) { m.deleteSelected(); },
         {{0, 0}}, true},
        {"delete without a selection", {{0, 0}}, [](StepEditModel& m) { m.deleteSelected(); }, {{0, 0}}, false},
        {"flatten onto the top row", {{0, 4, 100, true}, {0, 2, 60, true}, {1, 6, 100, true}, {1, 2}},
         [](StepEditModel& m) { m.flattenSelection(); }, {{0, 2, 100, true}, {1, 2, 100, true}}, true},
        {"euclid 3 of 8", {{9, 2}, {1, 2}, {1, 3}},
         [](StepEditModel& m) { m.fillEuclid(3, 8, 2, 90, 0); },
         {{9, 2}, {1, 3}, {0, 2, 90}, {3, 2, 90}, {6, 2, 90}}, true},
        {"euclid rotated", {}, [](StepEditModel& m) { m.fillEuclid(3, 8, 0, 90, 1); },
         {{1, 0, 90}, {4, 0, 90}, {7, 0, 90}}, true},
        {"euclid 5 of 8", {}, [](StepEditModel& m) { m.fillEuclid(5, 8, 0, 90, 0); },
         {{0, 0, 90}, {2, 0, 90}, {4, 0, 90}, {5, 0, 90}, {7, 0, 90}}, true},
        {"euclid of no pulses clears", {{0, 0}, {9, 0}}, [](StepEditModel& m) { m.fillEuclid(0, 8, 0, 90, 0); },
         {{9, 0}}, true},
        {"euclid on a bad row", {}, [](StepEditModel& m) { m.fillEuclid(3, 8, 128, 90, 0); }, {}, false},
    };
    for (const StepCase& c : cases)
        checkStepEdit(c);
}

TEST(StepPatternOps, ReverseCarriesSlidesToTheStepAfter) {
    StepEditModel m;
    loadCells(m, {{4, 0}, {5, 1}, {5, 2}});
    m.cells[0].flags = EditStep::Slide;
    m.reverse();
    for (const EditStep& c : m.cells)
        EXPECT_EQ((c.flags & EditStep::Slide) != 0, c.step == 10) << c.step;
}

TEST(StepPatternOps, EuclidFillsEveryStepAndGrowsThePattern) {
    StepEditModel m;
    m.fillEuclid(40, 32, 0, 90, 0);
    EXPECT_EQ(m.cells.size(), 32u);
    EXPECT_EQ(m.numSteps, 32);
    StepEditModel fixed;
    fixed.fixedLength = true;
    fixed.fillEuclid(40, 32, 0, 90, 0);
    EXPECT_EQ(fixed.cells.size(), 16u);
}

TEST(StepPatternOps, DuplicateLengthensUnlessFixed) {
    StepEditModel m;
    m.numSteps = 4;
    loadCells(m, {{0, 0, 100, true}, {3, 1, 100, true}, {1, 2}});
    m.duplicateSelected();
    EXPECT_EQ(m.numSteps, 8);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{0, 0}, {3, 1}, {1, 2}, {4, 0, 100, true}, {7, 1, 100, true}}));
    EXPECT_EQ(m.cells[3].id, 4u);

    StepEditModel fixed;
    fixed.numSteps = 4;
    fixed.fixedLength = true;
    loadCells(fixed, {{0, 0, 100, true}, {3, 1, 100, true}});
    fixed.duplicateSelected();
    EXPECT_EQ(fixed.cells.size(), 2u);
    EXPECT_TRUE(fixed.undoStack.empty());
}

TEST(StepPatternOps, RandomVelocityDependsOnSeedAndCell) {
    auto run = [](uint32_t seed) {
        StepEditModel m;
        loadCells(m, {{0, 0}, {1, 0}, {2, 5}, {3, 9}, {4, 9}});
        m.randomizeVelocity(20, seed);
        return cellsOf(m.cells);
    };
    auto a = run(7);
    EXPECT_EQ(a, run(7));
    EXPECT_NE(a, run(8));
    for (const Cell& c : a) {
        EXPECT_GE(c.velocity, 80);
        EXPECT_LE(c.velocity, 120);
    }
}

TEST(StepClipboard, CopyCutAndPaste) {
    StepEditModel m;
    loadCells(m, {{4, 2}, {6, 5, 90}, {15, 0}});
    m.cells[0].selected = m.cells[1].selected = true;
    m.copy();
    EXPECT_EQ(m.clipOriginStep, 4);
    EXPECT_EQ(m.clipOriginRow, 2);
    EXPECT_EQ(cellsOf(m.clipboard), (std::vector<Cell>{{0, 0}, {2, 3, 90}}));
    EXPECT_TRUE(m.undoStack.empty());

    m.pasteAt(14, 0);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{4, 2}, {6, 5, 90}, {15, 0}, {14, 0, 100, true}}));
    EXPECT_EQ(m.undoStack.size(), 1u);
    m.undo();

    m.cut();
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{15, 0}}));
    m.clearSelection();
    m.cut();
    EXPECT_EQ(m.cells.size(), 1u);
    EXPECT_EQ(m.clipboard.size(), 1u);
    EXPECT_EQ(m.clipOriginStep, 15);
}

TEST(StepClipboard, PasteIntoAFullModelOnlyClearsTheSelection) {
    StepEditModel m;
    std::vector<Cell> full;
    for (int i = 0; i < 1024; ++i)
        full.push_back({i % 16, i / 16, 100, i == 0});
    loadCells(m, full);
    m.clipboard = {m.cells[5]};
    m.pasteAt(0, 100);
    EXPECT_EQ(m.cells.size(), 1024u);
    EXPECT_EQ(m.numSelected(), 0);
    EXPECT_EQ(m.undoStack.size(), 1u);
}

} // namespace
} // namespace zr::seq
