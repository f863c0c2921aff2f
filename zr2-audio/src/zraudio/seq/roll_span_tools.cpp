/*
 * Edits that move notes along the time line: rotating the targets within their bars, trimming to
 * the selection, and cutting notes to open a gap, with the result committed to the model.
 */
#include "zraudio/seq/piano_roll_model.h"
#include "zraudio/seq/roll_shaping_tools.h"

#include <algorithm>

namespace zr::seq {

void toolRotate(PianoRollModel& model, Tick amount) {
    Tick first, last;
    int lowKey, highKey;
    if (amount == 0 || !model.targetBounds(first, last, lowKey, highKey))
        return;
    model.beginPreviewEdit("Rotate");
    // Bounds are read again because a preview starts over from the gesture's base, where the notes
    // may lie elsewhere.
    model.targetBounds(first, last, lowKey, highKey);
    Tick window = model.barStart(first);
    Tick windowEnd = last > first ? model.nextBar(last - 1) : model.nextBar(first);
    Tick span = windowEnd - window;
    // The second modulo brings negative remainders back into the window: with window 0 and span
    // 384, a start at 0 rotated by -24 lands on 360.
    if (span > 0)
        model.forEachTarget([&](RollNote& n) { n.pos = window + ((n.pos - window + amount) % span + span) % span; });
    model.commit();
}

void toolTrimSelection(PianoRollModel& model) {
    if (model.selectedCount == 0)
        return;
    model.beginPreviewEdit("Trim selection");
    Tick ref = 0;
    if (model.hasTimeSelection())
        ref = model.timeSelStart;
    else
        for (const RollNote& n : model.notes)
            if (n.isSelected()) {
                // Without a time selection, the first selected note in list order marks the new
                // zero.
                ref = n.pos;
                break;
            }
    std::erase_if(model.notes, [](const RollNote& n) { return !n.isSelected(); });
    for (RollNote& n : model.notes)
        n.pos = std::max(n.pos - ref, Tick(0));
    model.commit();
}

void toolSliceInsertSpace(PianoRollModel& model, Tick at, Tick length) {
    if (length < 1)
        return;
    // Inside a caller's gesture the edit joins it; otherwise it opens its own, so that the split
    // and the inserted space undo together.
    const bool ownGesture = !model.inGesture;
    if (ownGesture)
        model.beginGesture("Slice & insert space");
    // The count is fixed here so that the right halves appended below are not visited.
    size_t count = model.notes.size();
    for (size_t i = 0; i < count; ++i) {
        RollNote& n = model.notes[i];
        // Strict on both sides, so a note that starts or ends at the cut stays whole and no empty
        // piece arises.
        if (!(n.pos < at && at < n.end()))
            continue;
        RollNote right = n;
        right.id = model.nextId++;
        right.pos = at;
        // Worked out before n is shortened, as n.end() depends on its length. n is not used after
        // the push_back, which may move the notes.
        right.len = n.end() - at;
        n.len = at - n.pos;
        model.notes.push_back(right);
    }
    // The split is committed first, so that insertSpace finds the right halves as notes starting
    // at the cut.
    model.commit();
    model.insertSpace(at, length);
    if (ownGesture)
        model.endGesture();
}

} // namespace zr::seq
