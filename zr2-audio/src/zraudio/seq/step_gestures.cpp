/*
 * Moves, copies and rescales cells during a drag, working from a copy of the cells taken at its
 * start so that repeated moves don't add up. beginGesture must come first, since the drag calls do
 * nothing outside a gesture. Cells that a move covers wait in buried; the next move, uncoverBuried
 * or the next gesture brings them back unless dropBuried has discarded them.
 */
#include "zraudio/seq/step_edit_model.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {

void StepEditModel::appendLimited(std::vector<EditStep>& to, const std::vector<EditStep>& from) {
    for (const EditStep& c : from)
        if (int(to.size()) < kMaxCells)
            to.push_back(c);
}

void StepEditModel::beginGesture() {
    if (inGesture)
        return;
    // Taken before the buried cells rejoin the pattern. A second call within the gesture has
    // already returned, so the first base stays.
    pushUndoSnapshot();
    appendLimited(cells, buried);
    buried.clear();
    gestureBase = cells;
    inGesture = true;
    dragMoved = false;
    changed = true;
}

void StepEditModel::dragMoveFromBase(int dStep, int dRow) {
    if (!inGesture || (dragMoved && dStep == dragStep && dRow == dragRow))
        return;
    dragMoved = true;
    dragStep = dStep;
    dragRow = dRow;
    cells = gestureBase;
    buried.clear();
    for (EditStep& c : cells) {
        if (!c.selected)
            continue;
        // The second modulo brings negatives back in range: step 1 moved by -3 in 16 steps gives
        // -2, then 14.
        c.step = numSteps < 1 ? 0 : ((c.step + dStep) % numSteps + numSteps) % numSteps;
        carryRow(c, dRow);
    }
    buryUnderSelection();
    changed = true;
}

void StepEditModel::carryRow(EditStep& cell, int dRow) const {
    const int n = numRows;
    if (n < 1)
        return;
    int e = cell.row + dRow;
    if (!octaveWrap) {
        cell.row = int16_t((e % n + n) % n);
        return;
    }
    if (e >= 0 && e < n) {
        cell.row = int16_t(e);
        return;
    }
    // Off the grid: come back in by whole octaves and count them in the
    // octave offset, which cycles through -1, 0 and +1.
    int h = rowsPerOctave > 0 ? std::min(n, int(rowsPerOctave)) : n;
    // With 12 rows and 12 per octave, row 2 moved by -5 gives e = -3 and k = 1: row 9, octave + 1.
    // An octave already at +1 cycles to -1.
    int k = e < 0 ? (n - 1 - e) / h : -((e - n + h) / h);
    cell.row = int16_t(e + k * h);
    cell.octave = int8_t(((cell.octave + k + 1) % 3 + 3) % 3 - 1);
}

void StepEditModel::buryUnderSelection() { collisionPass(mono ? Collide::ByStep : Collide::ByPosition, true, true); }

void StepEditModel::uncoverBuried() {
    if (buried.empty())
        return;
    appendLimited(cells, buried);
    buried.clear();
    changed = true;
}

void StepEditModel::dropBuried() {
    if (buried.empty())
        return;
    buried.clear();
    changed = true;
}

void StepEditModel::startCopyDrag() {
    if (!inGesture)
        return;
    std::vector<EditStep> copies;
    for (EditStep& c : gestureBase) {
        if (!c.selected)
            continue;
        // The copy keeps its selected flag, so later moves carry the copies while the originals
        // stay put.
        EditStep copy = c;
        copy.id = nextId++;
        copies.push_back(copy);
        c.selected = false;
    }
    appendLimited(gestureBase, copies);
    // Lets the next move through even at an unchanged offset, because cells does not hold the
    // copies yet.
    dragMoved = false;
    changed = true;
}

void StepEditModel::scaleVelocityFromBase(float factor) {
    if (!inGesture)
        return;
    factor = std::max(factor, 0.f);
    bool onlySelected = std::any_of(gestureBase.begin(), gestureBase.end(), [](const EditStep& c) { return c.selected; });
    for (EditStep& c : cells) {
        if (onlySelected && !c.selected)
            continue;
        auto twin = std::find_if(gestureBase.begin(), gestureBase.end(), [&](const EditStep& b) { return b.id == c.id; });
        if (twin == gestureBase.end())
            continue;
        // Adding 0.5 before truncating rounds to nearest: 101 at factor 0.5 gives 50.5, then 51.
        float scaled = std::fma(float(twin->velocity), factor, 0.5f);
        c.velocity = uint8_t(std::clamp(std::trunc(scaled), 1.f, 127.f));
    }
    changed = true;
}

void StepEditModel::restoreGestureBase() {
    if (!inGesture)
        return;
    cells = gestureBase;
    dragMoved = false;
    changed = true;
}

void StepEditModel::endGesture() {
    inGesture = false;
    gestureBase.clear();
}

bool StepEditModel::nudgeSelection(int dStep, int dRow) {
    if (numSelected() == 0)
        return false;
    beginGesture();
    dragMoveFromBase(dStep, dRow);
    endGesture();
    return true;
}

} // namespace zr::seq
