/*
 * Keeps the undo history and runs live drags. A gesture takes one snapshot and a copy of the notes
 * in base, and each drag call then rebuilds notes from that copy, so a whole drag is a single undo
 * step. Drag amounts are therefore totals since the gesture began, not increments. Between
 * beginGesture() and endGesture(), beginEdit() only sets changed.
 */
#include "zraudio/seq/midi_edit_model.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {

// Must run before the change, as it stores the present state. A new step drops the redo history,
// and beyond 256 steps the oldest goes.
void MidiEditModel::pushUndoSnapshot() {
    undoStack.push_back(snap());
    if (int(undoStack.size()) > kMaxUndo)
        undoStack.erase(undoStack.begin());
    redoStack.clear();
}

void MidiEditModel::beginEdit() {
    if (!inGesture)
        pushUndoSnapshot();
    changed = true;
}

void MidiEditModel::beginGesture() {
    if (inGesture)
        return;
    pushUndoSnapshot();
    base = notes;
    inGesture = true;
    changed = true;
    dragApplied = false;
}

void MidiEditModel::endGesture() {
    inGesture = false;
    base.clear();
}

// Rewrites base, not notes, so the copies appear with the next drag call. They take over the
// selection and so are what moves.
void MidiEditModel::startCopyDrag() {
    if (!inGesture)
        return;
    std::vector<EditNote> copies;
    for (EditNote& n : base) {
        if (!n.selected)
            continue;
        EditNote copy = n;
        copy.id = nextId++;
        copies.push_back(std::move(copy));
        n.selected = 0;
    }
    for (EditNote& c : copies)
        if (int(base.size()) < kMaxNotes)
            base.push_back(std::move(c));
    changed = true;
    // Makes the next drag run even if its amounts equal the last ones.
    dragApplied = false;
}

template <class F> void MidiEditModel::applyToBase(F&& f) {
    dragApplied = true;
    // Starting afresh brings back notes that an earlier step of the drag had cut or removed. Drags
    // of 10 and then 30 ticks move a note by 30, not 40.
    notes = base;
    for (EditNote& n : notes)
        if (n.selected)
            f(n);
    resolveOverlapsForSelection();
    sortByPos();
    changed = true;
}

void MidiEditModel::dragMoveFromBase(int keys, long long ticks) {
    if (!inGesture || (dragApplied && keys == dragKeys && ticks == dragTicks))
        return;
    dragKeys = keys;
    dragTicks = ticks;
    applyToBase([&](EditNote& n) {
        n.key = int16_t(std::clamp(n.key + keys, 0, 127));
        n.pos = std::max(0LL, n.pos + ticks);
    });
}

// A positive delta lengthens the note at either edge: from the start, 100..200 with delta 30
// becomes 70..200. At tick 0 the start stops, so 20..100 with delta 50 becomes 0..100.
void MidiEditModel::resizeNote(EditNote& n, long long delta, bool fromStart) {
    if (!fromStart) {
        n.len = std::max(1LL, n.len + delta);
        return;
    }
    long long end = n.end();
    n.pos = std::max(0LL, n.pos - delta);
    n.len = std::max(1LL, end - n.pos);
}

void MidiEditModel::dragResizeFromBase(long long delta, bool fromStart) {
    if (!inGesture || (dragApplied && delta == resizeDelta && fromStart == resizeFromStart))
        return;
    resizeDelta = delta;
    resizeFromStart = fromStart;
    applyToBase([&](EditNote& n) { resizeNote(n, delta, fromStart); });
}

void MidiEditModel::stretchSelectedFromBase(long long anchor, double factor) {
    // Limited before the comparison, so that repeated factors below 0.01 are seen as unchanged.
    factor = std::max(factor, 0.01);
    if (!inGesture || (dragApplied && anchor == stretchAnchor && factor == stretchFactor))
        return;
    stretchAnchor = anchor;
    stretchFactor = factor;
    applyToBase([&](EditNote& n) {
        // Scales the distance from the anchor and rounds to the nearest tick: with anchor 480 and
        // factor 0.5, a start at 960 moves to 720.
        double v = std::fma(double(n.pos - anchor), factor, double(anchor));
        n.pos = std::max(0LL, (long long)(v < 0 ? v - 0.5 : v + 0.5));
        n.len = std::max(1LL, (long long)std::fma(double(n.len), factor, 0.5));
    });
}

void MidiEditModel::undo() {
    if (undoStack.empty())
        return;
    // Snapshots hold whole notes, so the selection of that moment comes back with them.
    redoStack.push_back(snap());
    notes = std::move(undoStack.back().notes);
    lengthTicks = undoStack.back().lengthTicks;
    undoStack.pop_back();
    changed = true;
}

void MidiEditModel::redo() {
    if (redoStack.empty())
        return;
    // Pushed directly because pushUndoSnapshot() would clear the redo steps still to come.
    undoStack.push_back(snap());
    notes = std::move(redoStack.back().notes);
    lengthTicks = redoStack.back().lengthTicks;
    redoStack.pop_back();
    changed = true;
}

void MidiEditModel::setLengthTicks(long long ticks) {
    ticks = std::max(ticks, 1LL);
    if (ticks == lengthTicks)
        return;
    beginEdit();
    lengthTicks = ticks;
}

} // namespace zr::seq
