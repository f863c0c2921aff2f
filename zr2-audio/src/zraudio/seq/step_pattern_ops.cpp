/*
 * Rearranges whole patterns or the selection: shifting, mirroring, transposing, duplicating,
 * flattening and Euclidean fills. The moving operations lift their cells out, change them and set
 * them down through rehome, where an arriving cell replaces a resident at the same step and row.
 * Calls that have nothing to do return before beginEdit.
 */
#include "zraudio/seq/step_edit_model.h"

#include <algorithm>

namespace zr::seq {

void StepEditModel::rehome(std::vector<EditStep>& incoming) {
    for (const EditStep& in : incoming)
        std::erase_if(cells, [&](const EditStep& c) { return c.step == in.step && c.row == in.row; });
    cells.insert(cells.end(), incoming.begin(), incoming.end());
    if (mono)
        collisionPass(Collide::ByStep, true);
}

template <class F> void StepEditModel::moveSelectedOrAll(F&& place) {
    beginEdit();
    // Read before the loop, because erasing selected cells would change the answer. With no
    // selection, each cell moves.
    bool any = numSelected() > 0;
    std::vector<EditStep> moved;
    // Runs from the back so that an erase does not shift the indexes still to be visited.
    for (size_t i = cells.size(); i-- > 0;) {
        if (any && !cells[i].selected)
            continue;
        moved.push_back(cells[i]);
        cells.erase(cells.begin() + long(i));
    }
    for (EditStep& c : moved)
        place(c);
    // Cells land after all of them are lifted, so a cell going from step 1 to 2 can't wipe out the
    // one leaving step 2.
    rehome(moved);
}

void StepEditModel::shiftSteps(int delta) {
    if (cells.empty() || numSteps < 1)
        return;
    const int n = numSteps;
    moveSelectedOrAll([&](EditStep& c) { c.step = ((c.step + delta) % n + n) % n; });
}

void StepEditModel::reverse() {
    if (cells.empty() || numSteps < 1)
        return;
    const int n = numSteps;
    auto wrap = [n](int step) { return (step % n + n) % n; };
    // A slide belongs to the step after it, so it travels with the mirror.
    std::vector<bool> slideOn(size_t(n), false);
    // Collected per step from all cells, selected or not, before anything moves or loses its flag.
    for (const EditStep& c : cells)
        if (c.flags & EditStep::Slide)
            slideOn[size_t(wrap(c.step))] = true;
    moveSelectedOrAll([&](EditStep& c) {
        // Looks at the step before, wrapping from 0 to the last. In 4 steps, a slide on step 1
        // leads into step 2; mirrored, the cell from step 2 lands on step 1 and carries the slide.
        bool slide = slideOn[size_t(wrap(c.step + n - 1))];
        c.flags = slide ? uint8_t(c.flags | EditStep::Slide) : uint8_t(c.flags & ~EditStep::Slide);
        c.step = n - 1 - c.step;
    });
}

void StepEditModel::transposeRows(int dRow) {
    if (cells.empty() || dRow == 0)
        return;
    moveSelectedOrAll([&](EditStep& c) { carryRow(c, dRow); });
}

void StepEditModel::deleteSelected() {
    if (numSelected() == 0)
        return;
    beginEdit();
    std::erase_if(cells, [](const EditStep& c) { return c.selected; });
}

void StepEditModel::duplicateSelected() {
    if (numSelected() == 0)
        return;
    int lo = kMaxSteps, hi = -1;
    for (const EditStep& c : cells)
        if (c.selected) {
            lo = std::min(lo, int(c.step));
            hi = std::max(hi, int(c.step));
        }
    const int span = hi - lo + 1;
    // Steps 4 to 7 give span 4 and limit 12, so the copies fill 8 to 11 and a shorter pattern
    // grows to 12. A fixed length does not grow, and copies past its end are left out.
    const int limit = fixedLength ? numSteps : std::min(std::max(hi + span, 0), kMaxSteps - 1) + 1;
    bool fits = std::any_of(cells.begin(), cells.end(), [&](const EditStep& c) { return c.selected && c.step + span < limit; });
    if (!fits)
        return;
    beginEdit();
    numSteps = std::max(numSteps, limit);
    std::vector<EditStep> copies;
    for (EditStep& c : cells) {
        if (!c.selected)
            continue;
        // The selection passes to the copies, so a repeated call continues from them.
        c.selected = false;
        if (c.step + span >= numSteps)
            continue;
        EditStep copy = c;
        copy.step += span;
        copy.id = nextId++;
        copy.selected = true;
        copies.push_back(copy);
    }
    rehome(copies);
}

void StepEditModel::flattenSelection() {
    if (numSelected() == 0)
        return;
    beginEdit();
    int top = kMaxRows;
    for (const EditStep& c : cells)
        if (c.selected)
            top = std::min(top, int(c.row));
    for (EditStep& c : cells)
        if (c.selected)
            c.row = int16_t(top);
    // Selected cells that shared a step now share a row as well.
    resolveCollisions();
}

void StepEditModel::fillEuclid(int pulses, int steps, int row, int velocity, int rotation) {
    if (steps < 1 || row < 0 || row >= kMaxRows)
        return;
    int n = std::min(steps, kMaxSteps);
    if (fixedLength)
        n = std::min(n, numSteps);
    const int k = std::clamp(pulses, 0, n);
    beginEdit();
    numSteps = std::max(numSteps, n);
    std::erase_if(cells, [&](const EditStep& c) { return c.row == row && c.step < n; });
    for (int i = 0; i < n && int(cells.size()) < kMaxCells; ++i)
        if ((i * k) % n < k)
            cells.push_back(newCell(((rotation + i) % n + n) % n, row, velocity, false));
}

} // namespace zr::seq
