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

TEST(StepEditModel, TableOfCellEdits) {
    const std::vector<StepCase> cases = {
        {"add", {}, [](StepEditModel& m) { EXPECT_EQ(m.addStep(3, 5, 200, true), 1u); }, {{3, 5, 127, true}}, true},
        {"add outside the pattern", {}, [](StepEditModel& m) { EXPECT_EQ(m.addStep(16, 5, 100, false), 0u); }, {},
         false},
        {"add on a cell sets its velocity", {{3, 5, 90}},
         [](StepEditModel& m) { EXPECT_EQ(m.addStep(3, 5, 0, false), 1u); }, {{3, 5, 1}}, true},
        {"add in mono", {{3, 4, 90}, {2, 4}},
         [](StepEditModel& m) {
             m.mono = true;
             m.addStep(3, 5, 50, false);
         },
         {{2, 4}, {3, 5, 50}}, true},
        {"toggle off", {{3, 5}}, [](StepEditModel& m) { EXPECT_FALSE(m.toggleStep(3, 5, 100)); }, {}, true},
        {"toggle on", {}, [](StepEditModel& m) { EXPECT_FALSE(m.toggleStep(3, 128, 100)); }, {}, false},
        {"remove", {{3, 5}, {4, 5}}, [](StepEditModel& m) { m.removeStep(3, 5); }, {{4, 5}}, true},
        {"remove nothing", {{3, 5}}, [](StepEditModel& m) { m.removeStep(3, 6); }, {{3, 5}}, false},
        {"clear all", {{3, 5}}, [](StepEditModel& m) { m.clearAll(); }, {}, true},
        {"clear all of nothing", {}, [](StepEditModel& m) { m.clearAll(); }, {}, false},
        {"clear an empty row still steps", {{3, 5}}, [](StepEditModel& m) { m.clearRow(6); }, {{3, 5}}, true},
        {"clear step", {{3, 5}, {3, 6}, {4, 5}}, [](StepEditModel& m) { m.clearStep(3); }, {{4, 5}}, true},
        {"same velocity is no step", {{3, 5}}, [](StepEditModel& m) { m.setVelocityAt(3, 5, 100); }, {{3, 5}},
         false},
        {"velocity", {{3, 5}}, [](StepEditModel& m) { m.setVelocityAt(3, 5, -4); }, {{3, 5, 1}}, true},
        {"steps shrink", {{3, 5}, {15, 5}}, [](StepEditModel& m) { m.setNumSteps(0); }, {}, true},
        {"steps grow to the cap", {{3, 5}, {15, 5}}, [](StepEditModel& m) { m.setNumSteps(300); },
         {{3, 5}, {15, 5}}, true},
        {"mono keeps the loudest, then the earliest", {{0, 1, 50}, {0, 2, 90}, {1, 1, 70}, {1, 2, 70}},
         [](StepEditModel& m) { m.setMono(true); }, {{0, 2, 90}, {1, 1, 70}}, true},
        // Steps round half up: 2k - 1 and 2k meet on step k.
        {"sixteenths to eighths", {{1, 1, 50}, {2, 1, 90}, {4, 2}, {15, 3}},
         [](StepEditModel& m) {
             m.setBase(StepBase::Eighth);
             EXPECT_EQ(m.numSteps, 8);
         },
         {{1, 1, 90}, {2, 2}, {7, 3}}, true},
        {"unknown base", {{1, 1}}, [](StepEditModel& m) { m.setBase(StepBase(6)); }, {{1, 1}}, false},
    };
    for (const StepCase& c : cases)
        checkStepEdit(c);
}

TEST(StepEditModel, EighthsToSixteenthsDoubleThePattern) {
    StepEditModel m;
    m.base = StepBase::Eighth;
    m.numSteps = 8;
    loadCells(m, {{1, 1}, {7, 3}});
    m.setBase(StepBase::Sixteenth);
    EXPECT_EQ(m.numSteps, 16);
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{2, 1}, {14, 3}}));
    m.undo();
    EXPECT_EQ(m.numSteps, 8);
    EXPECT_EQ(m.base, StepBase::Eighth);
}

TEST(StepEditModel, FieldSettersChangeOnlyWhatDiffers) {
    StepEditModel m;
    loadCells(m, {{3, 5}});
    m.setRatchetAt(3, 5, 20);
    m.setOctaveAt(3, 5, -9);
    m.setAuxAt(3, 5, 2, 7);
    m.setAuxAt(3, 5, 8, 7);
    m.toggleTieAt(3, 5);
    m.setSlideAt(3, 5, true);
    m.setSlideAt(3, 5, true);
    const EditStep& c = m.cells[0];
    EXPECT_EQ(c.ratchet, 8);
    EXPECT_EQ(c.octave, -4);
    EXPECT_EQ(c.aux[2], 7);
    EXPECT_EQ(c.flags, EditStep::Tie | EditStep::Slide);
    EXPECT_EQ(m.undoStack.size(), 5u);

    m.setGate(3);
    m.setGate(1);
    m.setGrooveIndex(-7);
    m.setGrooveIndex(-1);
    EXPECT_EQ(m.gate, 1.f);
    EXPECT_EQ(m.grooveIndex, -1);
    EXPECT_EQ(m.undoStack.size(), 5u);
    m.setGrooveIndex(9);
    EXPECT_EQ(m.grooveIndex, 3);
    m.setNumRows(500);
    EXPECT_EQ(m.numRows, 128);
    EXPECT_EQ(m.undoStack.size(), 6u);
    m.undo();
    EXPECT_EQ(m.grooveIndex, -1);
}

TEST(StepEditModel, LoadAndSave) {
    StepEditModel m;
    std::vector<StepNote> notes(2000, StepNote{1, 2, 3, 4, 0, -1, {9, 9}, {1, 2, 3, 4, 5, 6, 7, 8}});
    notes[1].step = 40;
    m.load(notes.data(), int(notes.size()));
    ASSERT_EQ(m.cells.size(), 1024u);
    EXPECT_EQ(m.cells[0].id, 1u);
    EXPECT_EQ(m.cells.back().id, 1024u);
    EXPECT_EQ(m.cells[0].ratchet, 1);
    EXPECT_EQ(m.cells[0].octave, -1);
    EXPECT_EQ(m.cells[0].aux[7], 8);
    EXPECT_EQ(m.nextId, 1025u);

    std::vector<StepNote> out(3);
    ASSERT_EQ(m.save(out.data(), 3), 3);
    EXPECT_EQ(out[1].step, 1);
    EXPECT_EQ(out[0].reserved[0], 0);
    EXPECT_EQ(out[0].ratchet, 1);
    EXPECT_EQ(m.save(nullptr, 3), 0);
    EXPECT_EQ(m.save(out.data(), 0), 0);

    m.addStep(0, 0, 100, false);
    EXPECT_EQ(m.cells.size(), 1024u);
    m.load(nullptr, 5);
    EXPECT_TRUE(m.cells.empty());
    EXPECT_TRUE(m.undoStack.empty());
    EXPECT_FALSE(m.changed);
}

TEST(StepEditModel, HistoryKeepsTheLast256Steps) {
    StepEditModel m;
    for (int i = 0; i < 257; ++i)
        m.toggleStep(i % 16, i / 16, 100);
    EXPECT_EQ(m.undoStack.size(), 256u);
    m.undo();
    EXPECT_EQ(m.redoStack.size(), 1u);
    m.toggleStep(0, 100, 100);
    EXPECT_TRUE(m.redoStack.empty());
    m.inGesture = true;
    auto cells = m.cells;
    m.undo();
    EXPECT_EQ(m.cells, cells);
}

TEST(StepEditModel, LoadBracketsMakeOneStepOrNone) {
    StepEditModel m;
    loadCells(m, {{0, 0}});
    m.beginLoad(true);
    m.addStep(1, 1, 100, false);
    m.addStep(2, 2, 100, false);
    m.endLoad();
    EXPECT_EQ(m.undoStack.size(), 1u);
    m.undo();
    EXPECT_EQ(m.cells.size(), 1u);

    m.beginLoad(false);
    m.addStep(1, 1, 100, false);
    m.endLoad();
    EXPECT_TRUE(m.undoStack.empty());
    EXPECT_TRUE(m.redoStack.empty());
    EXPECT_TRUE(m.changed);
}

TEST(StepEditModel, CollisionsPreferTheSelectionThenVelocityThenOrder) {
    StepEditModel m;
    loadCells(m, {{0, 0, 50, true}, {0, 0, 90}, {1, 0, 50}, {1, 0, 90}, {2, 0, 70}, {2, 0, 70}, {2, 1, 10, true}});
    m.resolveCollisions();
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{0, 0, 50, true}, {1, 0, 90}, {2, 0, 70}, {2, 1, 10, true}}));
    EXPECT_EQ(m.cells[2].id, 5u);
    m.mono = true;
    m.enforceMonoSteps();
    EXPECT_EQ(cellsOf(m.cells), (std::vector<Cell>{{0, 0, 50, true}, {1, 0, 90}, {2, 1, 10, true}}));
}

} // namespace
} // namespace zr::seq
