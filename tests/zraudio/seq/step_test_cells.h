#pragma once

#include "zraudio/seq/step_edit_model.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace zr::seq::test {

// Position and velocity of a cell, as the tables state them.
struct Cell {
    int step;
    int row;
    int velocity = 100;
    bool selected = false;
    bool operator==(const Cell&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const Cell& c) {
    return os << "{" << c.step << "," << c.row << "," << c.velocity << (c.selected ? ",sel}" : "}");
}

inline std::vector<Cell> cellsOf(const std::vector<EditStep>& cells) {
    std::vector<Cell> out;
    for (const EditStep& c : cells)
        out.push_back({c.step, c.row, c.velocity, c.selected});
    return out;
}

// Loads cells through the stored form, then selects as the table says.
inline void loadCells(StepEditModel& m, const std::vector<Cell>& cells) {
    std::vector<StepNote> notes;
    for (const Cell& c : cells)
        notes.push_back({c.step, int16_t(c.row), uint8_t(c.velocity), 0, 1, 0, {}, {}});
    m.load(notes.data(), int(notes.size()));
    for (size_t i = 0; i < cells.size(); ++i)
        m.cells[i].selected = cells[i].selected;
}

// One row of an edit table: cells before, the edit, cells after, and
// whether it makes an undo step.
struct StepCase {
    std::string what;
    std::vector<Cell> before;
    std::function<void(StepEditModel&)> edit;
    std::vector<Cell> after;
    bool step;
};

// Applies the edit and checks the cells, then that undo and redo bring back
// the cells and the step count before and after.
inline void checkStepEdit(const StepCase& c) {
    SCOPED_TRACE(c.what);
    StepEditModel m;
    loadCells(m, c.before);
    auto start = m.cells;
    int steps = m.numSteps;
    c.edit(m);
    EXPECT_EQ(cellsOf(m.cells), c.after);
    ASSERT_EQ(m.undoStack.size(), c.step ? 1u : 0u);
    if (!c.step)
        return;
    EXPECT_TRUE(m.changed);
    auto done = m.cells;
    int doneSteps = m.numSteps;
    m.undo();
    EXPECT_EQ(m.cells, start);
    EXPECT_EQ(m.numSteps, steps);
    m.redo();
    EXPECT_EQ(m.cells, done);
    EXPECT_EQ(m.numSteps, doneSteps);
}

} // namespace zr::seq::test
