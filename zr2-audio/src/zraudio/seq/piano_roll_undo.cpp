/*
 * Keeps the history as full snapshots of notes, markers and lane events. A single edit pushes the
 * state before it, while a gesture holds its snapshot back until it ends and pushes it only if
 * something differs. Undo and redo swap the current state with the top of one stack and put it on
 * the other.
 */
#include "zraudio/seq/piano_roll_model.h"

#include <algorithm>

namespace zr::seq {
namespace {

// Cost weights of one snapshot, per element, not per reserved slot.
constexpr uint64_t kSnapshotBytes = 80, kNoteBytes = 32, kMarkerBytes = 56, kEventBytes = 16;

bool lanesDiffer(const std::vector<RollEventLane>& lanes, const std::vector<std::vector<RollEvent>>& snapped) {
    size_t common = std::min(lanes.size(), snapped.size());
    for (size_t i = 0; i < common; ++i)
        if (lanes[i].events != snapped[i])
            return true;
    return false;
}

} // namespace

// Counts elements, not capacity, so a stored snapshot gives the same size when added to undoBytes
// and when taken off again.
uint64_t PianoRollModel::Snapshot::bytes() const {
    uint64_t size = kSnapshotBytes + kNoteBytes * notes.size() + kMarkerBytes * markers.size();
    for (const std::vector<RollEvent>& events : laneEvents)
        size += kEventBytes * events.size();
    return size;
}

void PianoRollModel::beginEdit(const char* name) {
    if (inGesture)
        return;
    Snapshot s;
    capture(s, name);
    pushUndo(std::move(s));
}

void PianoRollModel::beginGesture(const char* name) {
    // A gesture still open is finished as a step of its own, not thrown away.
    if (inGesture)
        endGesture();
    capture(gestureSnap, name);
    gestureBase = notes;
    inGesture = true;
}

void PianoRollModel::restoreBase() {
    if (!inGesture)
        return;
    // Brings back the notes only; markers and lane events keep their changes during the gesture.
    // The base carries selection flags too, hence the recount.
    notes = gestureBase;
    recount();
}

void PianoRollModel::beginPreviewEdit(const char* name) {
    if (inGesture)
        restoreBase();
    else
        beginEdit(name);
}

void PianoRollModel::endGesture() {
    if (!inGesture)
        return;
    inGesture = false;
    if (notes != gestureSnap.notes || markers != gestureSnap.markers || lanesDiffer(lanes, gestureSnap.laneEvents))
        pushUndo(std::move(gestureSnap));
    gestureSnap = Snapshot();
    gestureBase.clear();
}

void PianoRollModel::cancelGesture() {
    if (!inGesture)
        return;
    inGesture = false;
    restore(gestureSnap);
    gestureSnap = Snapshot();
    gestureBase.clear();
}

void PianoRollModel::undo() {
    // The open gesture is dropped first, and the last finished step is then undone as well.
    if (inGesture)
        cancelGesture();
    if (undoStack.empty())
        return;
    Snapshot current;
    // The state saved for redo takes the name of the undone step, so both directions show the same
    // name.
    capture(current, undoStack.back().name.c_str());
    undoBytes -= undoStack.back().bytes();
    restore(undoStack.back());
    undoStack.pop_back();
    redoStack.push_back(std::move(current));
}

void PianoRollModel::redo() {
    if (redoStack.empty())
        return;
    Snapshot current;
    capture(current, redoStack.back().name.c_str());
    restore(redoStack.back());
    redoStack.pop_back();
    undoBytes += current.bytes();
    // Pushed directly, because pushUndo would clear the remaining redo steps.
    undoStack.push_back(std::move(current));
}

void PianoRollModel::capture(Snapshot& out, const char* name) const {
    out.name = name ? name : "";
    out.notes = notes;
    out.markers = markers;
    out.laneEvents.resize(lanes.size());
    for (size_t i = 0; i < lanes.size(); ++i)
        out.laneEvents[i] = lanes[i].events;
}

void PianoRollModel::restore(const Snapshot& s) {
    notes = s.notes;
    markers = s.markers;
    size_t common = std::min(lanes.size(), s.laneEvents.size());
    for (size_t i = 0; i < common; ++i)
        lanes[i].events = s.laneEvents[i];
    rebuildSig();
    commit();
}

void PianoRollModel::pushUndo(Snapshot&& s) {
    undoBytes += s.bytes();
    undoStack.push_back(std::move(s));
    redoStack.clear();
    size_t dropped = 0;
    // Drops the oldest first but keeps the newest step even when it alone exceeds the cap. Three
    // steps of 20000000 bytes exceed 50331648, so one goes and 40000000 remain.
    while (undoBytes > kUndoMemoryCap && undoStack.size() - dropped > 1)
        undoBytes -= undoStack[dropped++].bytes();
    undoStack.erase(undoStack.begin(), undoStack.begin() + long(dropped));
}

} // namespace zr::seq
