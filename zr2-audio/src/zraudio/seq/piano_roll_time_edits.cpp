/*
 * Repeats, opens up or removes stretches of time. Inserting and deleting space move notes, markers
 * and lane events together so they stay aligned, and must then rebuild the signature spans, which
 * derive from the markers. Duplicating touches notes only.
 */
#include "zraudio/seq/piano_roll_model.h"

#include <algorithm>

namespace zr::seq {
namespace {

// The span a selection repeats over: whole beats up to a bar, whole bars beyond.
Tick repeatLength(Tick length, const RollSigSpan& span) {
    // With bars of 384 and beats of 96, a length of 100 gives 192, 384 stays 384, and 400 gives
    // 768.
    Tick unit = span.barTicks < length ? span.barTicks : span.beatTicks;
    return (length + unit - 1) / unit * unit;
}

template <class T> void shiftFrom(std::vector<T>& items, Tick at, Tick by) {
    for (T& item : items)
        if (item.pos >= at)
            item.pos += by;
}

// Drops the items in [at, end) and pulls the later ones back.
template <class T> void cutSpan(std::vector<T>& items, Tick at, Tick end) {
    // Erasing comes first; items pulled back before it would land in the cut span and be lost.
    std::erase_if(items, [&](const T& item) { return item.pos >= at && item.pos < end; });
    shiftFrom(items, end, at - end);
}

} // namespace

void PianoRollModel::duplicate(Tick t0, Tick t1) {
    Tick from = t0, to = t1;
    if (hasTimeSelection()) {
        from = timeSelStart;
        to = timeSelEnd;
    } else if (selectedCount > 0) {
        Tick end;
        int lowKey, highKey;
        targetBounds(from, end, lowKey, highKey);
        to = from + repeatLength(end - from, sigSpanAt(from));
    }
    if (from >= to)
        return;
    beginEdit("Duplicate");
    Tick offset = to - from;
    bool bySelection = selectedCount > 0;
    size_t baseCount = notes.size();
    for (size_t i = 0; i < baseCount; ++i) {
        // Selected notes are the source even when a time selection sets the offset.
        bool source = bySelection ? notes[i].isSelected() : notes[i].pos >= from && notes[i].pos < to;
        if (!source)
            continue;
        notes[i].setFlag(RollNote::Selected, false);
        // A copy by value, since push_back may move the array. The loop stops at baseCount, so
        // copies are not copied again. Selection passes from source to copy, which lets a repeated
        // call continue from the newest notes.
        RollNote c = notes[i];
        c.id = nextId++;
        c.pos += offset;
        c.setFlag(RollNote::Selected, true);
        notes.push_back(c);
    }
    if (hasTimeSelection()) {
        timeSelStart += offset;
        timeSelEnd += offset;
    }
    commit();
}

void PianoRollModel::insertSpace(Tick at, Tick length) {
    if (length < 1)
        return;
    beginEdit("Insert space");
    // Only starts are tested, so a note sounding across at keeps its place and length.
    shiftFrom(notes, at, length);
    shiftFrom(markers, at, length);
    for (RollEventLane& lane : lanes)
        shiftFrom(lane.events, at, length);
    rebuildSig();
    commit();
}

void PianoRollModel::deleteSpace(Tick at, Tick length) {
    if (length < 1)
        return;
    beginEdit("Delete space");
    Tick end = at + length;
    for (RollNote& n : notes) {
        if (n.pos >= at || n.end() <= at)
            continue;
        // Starts before the cut and reaches into it: keep what lies outside.
        n.len = n.end() < end ? at - n.pos : n.len - length;
    }
    cutSpan(notes, at, end);
    cutSpan(markers, at, end);
    for (RollEventLane& lane : lanes)
        cutSpan(lane.events, at, end);
    rebuildSig();
    commit();
}

} // namespace zr::seq
