/*
 * Changes which cells are selected and edits the values of the selected ones, or of all when none
 * are. Selection calls go through beginSelection, which discards buried cells and raises
 * selectionVersion. Value edits call beginEdit before touching a cell and clamp velocity and
 * ratchet to their ranges.
 */
#include "zraudio/seq/step_edit_model.h"

#include <algorithm>

namespace zr::seq {
namespace {

uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7FEB352Du;
    x ^= x >> 15;
    x *= 0x846CA68Bu;
    return x;
}

// A fraction in [0, 1) fixed by the seed and the cell.
float cellNoise(uint32_t seed, const EditStep& c) {
    uint32_t s = seed * 0x9E3779B1u;
    uint32_t h = mix((uint32_t(c.step) * 0x85EBCA77u) ^ s);
    h = mix(h ^ (h >> 16) ^ ((c.id ^ (uint32_t(int32_t(c.row)) << 1)) * 0xC2B2AE3Du));
    // The XOR of a 24-bit and an 8-bit number stays below 2^24, so the quotient stays below 1 and
    // a float holds it exactly.
    return float((h >> 8) ^ (h >> 24)) / 16777216.f;
}

void deselect(std::vector<EditStep>& cells) {
    for (EditStep& c : cells)
        c.selected = false;
}

} // namespace

// The version rises even if no flag changes, and once more in calls that replace the selection, so
// a difference means calls were made, not how many.
void StepEditModel::beginSelection() {
    dropBuried();
    ++selectionVersion;
}

void StepEditModel::clearSelection() {
    beginSelection();
    deselect(cells);
}

void StepEditModel::selectAll() {
    beginSelection();
    for (EditStep& c : cells)
        c.selected = true;
}

void StepEditModel::invertSelection() {
    beginSelection();
    for (EditStep& c : cells)
        c.selected = !c.selected;
}

void StepEditModel::selectAt(int step, int row, bool toggle) {
    beginSelection();
    if (!toggle) {
        ++selectionVersion;
        deselect(cells);
    }
    // On an empty position a plain call leaves nothing selected, while a toggle leaves the
    // selection as it was.
    if (EditStep* c = found(step, row))
        c->selected = toggle ? !c->selected : true;
}

void StepEditModel::selectRow(int row, bool additive) {
    beginSelection();
    if (!additive) {
        ++selectionVersion;
        deselect(cells);
    }
    for (EditStep& c : cells)
        if (c.row == row)
            c.selected = true;
}

void StepEditModel::selectColumn(int step, bool additive) {
    beginSelection();
    if (!additive) {
        ++selectionVersion;
        deselect(cells);
    }
    for (EditStep& c : cells)
        if (c.step == step)
            c.selected = true;
}

void StepEditModel::selectInRect(int step0, int step1, int row0, int row1, SelectMode mode) {
    beginSelection();
    if (mode == SelectMode::Replace) {
        ++selectionVersion;
        deselect(cells);
    }
    // The corners may come in either order, and both ends count: 7 and 4 cover steps 4 to 7.
    int s0 = std::min(step0, step1), s1 = std::max(step0, step1);
    int r0 = std::min(row0, row1), r1 = std::max(row0, row1);
    for (EditStep& c : cells)
        if (c.step >= s0 && c.step <= s1 && c.row >= r0 && c.row <= r1)
            c.selected = mode == SelectMode::Toggle ? !c.selected : true;
}

void StepEditModel::setVelocitySelected(int velocity) {
    beginEdit();
    uint8_t v = uint8_t(std::clamp(velocity, 1, 127));
    forSelectedOrAll([&](EditStep& c) { c.velocity = v; });
}

void StepEditModel::addVelocitySelected(int delta) {
    beginEdit();
    // Each cell is clamped alone, so differences can shrink for good: 120 and 100 raised by 20
    // become 127 and 120, and lowering by 20 gives 107 and 100.
    forSelectedOrAll([&](EditStep& c) { c.velocity = uint8_t(std::clamp(c.velocity + delta, 1, 127)); });
}

void StepEditModel::setRatchetSelected(int ratchet) {
    beginEdit();
    uint8_t r = uint8_t(std::clamp(ratchet, 1, 8));
    forSelectedOrAll([&](EditStep& c) { c.ratchet = r; });
}

void StepEditModel::setAuxSelected(int index, uint8_t value) {
    if (index < 0 || index > 7)
        return;
    beginEdit();
    forSelectedOrAll([&](EditStep& c) { c.aux[index] = value; });
}

void StepEditModel::toggleTieSelected() {
    beginEdit();
    // Flips each cell by itself, so a mixed selection stays mixed.
    forSelectedOrAll([](EditStep& c) { c.flags ^= EditStep::Tie; });
}

void StepEditModel::randomizeVelocity(int amount, uint32_t seed) {
    if (amount < 1)
        return;
    beginEdit();
    forSelectedOrAll([&](EditStep& c) {
        // For amount 10 the offset runs from 0 to 20, and the line below shifts that to -10 to
        // +10. Velocity is not part of the noise, so the same seed adds the same offset again on a
        // second run.
        int offset = int(cellNoise(seed, c) * float(2 * amount + 1));
        c.velocity = uint8_t(std::clamp(c.velocity + offset - amount, 1, 127));
    });
}

} // namespace zr::seq
