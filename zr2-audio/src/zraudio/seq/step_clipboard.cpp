/*
 * Copies cells relative to the top left corner of the copied area and pastes them at a given
 * position as selected cells with fresh ids.
 */
#include "zraudio/seq/step_edit_model.h"

#include <algorithm>

namespace zr::seq {

void StepEditModel::copy() {
    clipboard.clear();
    if (cells.empty())
        return;
    bool any = numSelected() > 0;
    int originStep = kMaxSteps, originRow = kMaxRows;
    for (const EditStep& c : cells)
        if (!any || c.selected) {
            // Step and row minima are taken separately, so the corner itself may be empty: cells
            // (4, 10) and (6, 8) give origin (4, 8) and are stored as (0, 2) and (2, 0).
            originStep = std::min(originStep, int(c.step));
            originRow = std::min(originRow, int(c.row));
        }
    clipOriginStep = originStep;
    clipOriginRow = originRow;
    for (const EditStep& c : cells) {
        if (any && !c.selected)
            continue;
        EditStep rel = c;
        rel.step -= originStep;
        rel.row = int16_t(rel.row - originRow);
        rel.selected = false;
        clipboard.push_back(rel);
    }
}

void StepEditModel::cut() {
    copy();
    deleteSelected();
}

void StepEditModel::pasteAt(int step, int row) {
    if (clipboard.empty())
        return;
    beginEdit();
    clearSelection();
    std::vector<EditStep> pasted;
    for (const EditStep& c : clipboard) {
        if (int(cells.size() + pasted.size()) >= kMaxCells)
            break;
        int toStep = step + c.step, toRow = row + c.row;
        // Cells that would land outside the pattern are left out; the others keep their spacing.
        if (!inPattern(toStep, toRow))
            continue;
        EditStep cell = c;
        cell.step = toStep;
        cell.row = int16_t(toRow);
        cell.id = nextId++;
        cell.selected = true;
        pasted.push_back(cell);
    }
    rehome(pasted);
}

} // namespace zr::seq
