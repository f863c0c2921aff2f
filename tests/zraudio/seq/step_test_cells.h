#pragma once

#include "zraudio/seq/step_edit_model.h"

#include <ostream>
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

} // namespace zr::seq::test
