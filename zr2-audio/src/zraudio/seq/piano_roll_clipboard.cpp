/*
 * Moves notes through a clipboard that stores positions relative to an origin, so paste only has
 * to add its target tick.
 */
#include "zraudio/seq/piano_roll_model.h"

namespace zr::seq {

bool PianoRollModel::copy() {
    Tick start, end;
    int lowKey, highKey;
    if (!targetBounds(start, end, lowKey, highKey))
        return false;
    // A time selection sets the origin and length, which keeps the silence before the first note:
    // a note at 150 in a selection from 100 is stored at 50.
    Tick origin = hasTimeSelection() ? timeSelStart : start;
    clipboard->len = hasTimeSelection() ? timeSelEnd - timeSelStart : end - start;
    clipboard->notes.clear();
    forEachTarget([&](const RollNote& n) {
        RollNote c = n;
        c.pos -= origin;
        c.setFlag(RollNote::Selected, false);
        clipboard->notes.push_back(c);
    });
    return true;
}

void PianoRollModel::cut() {
    if (!copy())
        return;
    beginEdit("Cut");
    // With nothing selected, the whole roll is removed.
    bool all = selectedCount == 0;
    std::erase_if(notes, [all](const RollNote& n) { return all || n.isSelected(); });
    commit();
}

void PianoRollModel::paste(Tick at) {
    if (clipboard->notes.empty())
        return;
    beginEdit("Paste");
    for (RollNote& n : notes)
        n.setFlag(RollNote::Selected, false);
    // One map per paste: notes that shared a group share a new one, separate from the source's and
    // from an earlier paste's.
    GroupMap groups;
    for (const RollNote& source : clipboard->notes) {
        RollNote c = source;
        c.id = nextId++;
        c.pos = at + source.pos;
        // A note can be stored with a negative position when it began before the time selection;
        // it is dropped if it would still start before zero.
        if (c.pos < 0)
            continue;
        c.setFlag(RollNote::Selected, true);
        c.group = freshGroupFor(source.group, groups);
        notes.push_back(c);
    }
    commit();
}

} // namespace zr::seq
