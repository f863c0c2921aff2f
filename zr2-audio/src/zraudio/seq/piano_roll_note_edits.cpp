/*
 * Carries out one-shot changes to the notes. The early returns stand before beginEdit, so they
 * leave no undo step, while beginEdit must run before the first change because it captures the
 * state that undo goes back to. Bulk edits reach their notes through forEachTarget, and commit
 * then restores the sort and the counts that other methods rely on.
 */
#include "zraudio/seq/piano_roll_model.h"

#include <algorithm>

namespace zr::seq {

int32_t PianoRollModel::addNote(const RollNote& note, bool select) {
    beginEdit("Add note");
    RollNote n = note;
    n.id = nextId++;
    n.pos = std::max(n.pos, Tick(0));
    n.len = std::max(n.len, Tick(0));
    n.key = std::min<uint8_t>(n.key, kRollKeyCount - 1);
    n.setFlag(RollNote::Selected, select);
    // The search needs notes sorted and pos already clamped. upper_bound lands behind the notes at
    // the same pos, so those keep their order.
    auto at = std::upper_bound(notes.begin(), notes.end(), n, notePosLess);
    notes.insert(at, n);
    commit();
    return n.id;
}

void PianoRollModel::deleteAt(int index) {
    if (index < 0 || index >= int(notes.size()))
        return;
    beginEdit("Delete note");
    notes.erase(notes.begin() + index);
    commit();
}

void PianoRollModel::deleteSelected() {
    // An empty selection means nothing to delete here, not all notes as it does for targets.
    if (selectedCount == 0)
        return;
    beginEdit("Delete");
    std::erase_if(notes, [](const RollNote& n) { return n.isSelected(); });
    commit();
}

void PianoRollModel::deleteAll() {
    if (notes.empty())
        return;
    beginEdit("Delete all");
    notes.clear();
    commit();
}

void PianoRollModel::deleteEverything() {
    bool anyEvent = std::any_of(lanes.begin(), lanes.end(), [](const RollEventLane& l) { return !l.events.empty(); });
    if (notes.empty() && !anyEvent)
        return;
    beginEdit("Delete all");
    notes.clear();
    // Only the events go; the lanes themselves and the markers stay.
    for (RollEventLane& lane : lanes)
        lane.events.clear();
    commit();
}

void PianoRollModel::transpose(int semitones) {
    Tick start, end;
    int lowKey, highKey;
    // One key out of range stops the whole edit, so intervals survive: targets on keys 60 to 125
    // moved by 7 would reach 132, past 131, and none of them moves.
    if (!targetBounds(start, end, lowKey, highKey) || lowKey + semitones < 0 ||
        highKey + semitones > kRollKeyCount - 1)
        return;
    beginEdit("Transpose");
    forEachTarget([&](RollNote& n) { n.key = uint8_t(n.key + semitones); });
    commit();
}

void PianoRollModel::shiftTime(Tick ticks) {
    Tick start, end;
    int lowKey, highKey;
    if (!targetBounds(start, end, lowKey, highKey))
        return;
    // All targets get the same limited shift, which keeps their spacing: with the earliest at 96,
    // a request for -200 becomes -96. With the earliest at 0, a move to the left becomes 0 and
    // ends below.
    Tick shift = std::max(ticks, -start);
    if (shift == 0)
        return;
    beginEdit("Shift");
    forEachTarget([&](RollNote& n) { n.pos += shift; });
    commit();
}

void PianoRollModel::setFlagOnTargets(uint8_t mask, bool on) {
    if (notes.empty())
        return;
    beginEdit("Change notes");
    forEachTarget([&](RollNote& n) { n.setFlag(mask, on); });
    commit();
}

void PianoRollModel::setMuted(bool on) { setFlagOnTargets(RollNote::Muted, on); }

void PianoRollModel::toggleMutedAt(int index) {
    if (index < 0 || index >= int(notes.size()))
        return;
    beginEdit("Mute");
    notes[size_t(index)].flags ^= RollNote::Muted;
    commit();
}

void PianoRollModel::setColor(int color) {
    if (notes.empty())
        return;
    beginEdit("Change color");
    // Keeps the low four bits, so 17 is stored as 1.
    forEachTarget([&](RollNote& n) { n.color = uint8_t(color & 15); });
    commit();
}

void PianoRollModel::groupSelected() {
    // Without this check an empty selection would make forEachTarget put all notes into the group.
    if (selectedCount < 1)
        return;
    beginEdit("Group");
    uint16_t g = newGroup();
    forEachTarget([&](RollNote& n) { n.group = g; });
    commit();
}

void PianoRollModel::ungroupSelected() {
    if (selectedCount < 1)
        return;
    beginEdit("Ungroup");
    forEachTarget([&](RollNote& n) { n.group = 0; });
    commit();
}

void PianoRollModel::discardLengths(Tick len) {
    if (notes.empty())
        return;
    beginEdit("Discard lengths");
    forEachTarget([&](RollNote& n) { n.len = len; });
    commit();
}

void PianoRollModel::legato(Tick gap) {
    if (notes.empty())
        return;
    beginEdit("Legato");
    std::vector<RollNote*> targets;
    forEachTarget([&](RollNote& n) { targets.push_back(&n); });
    // Backwards in start order; a chord's notes all reach the same next start.
    bool haveLater = false, haveNext = false;
    Tick laterStart = 0, nextStart = 0;
    // With starts 0, 0, 96, 192 and gap 10, the note at 192 has no later start and keeps its
    // length, the one at 96 gets 86, and both at 0 get 86. A length that would fall below 1 is not
    // applied.
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        RollNote& n = **it;
        if (haveLater && n.pos != laterStart) {
            nextStart = laterStart;
            haveNext = true;
        }
        laterStart = n.pos;
        haveLater = true;
        Tick len = nextStart - gap - n.pos;
        if (haveNext && len >= 1)
            n.len = len;
    }
    commit();
}

void PianoRollModel::setProp(NoteProp prop, int value) {
    if (notes.empty())
        return;
    beginEdit(notePropInfo(prop).name);
    forEachTarget([&](RollNote& n) { setNoteProp(n, prop, value); });
    commit();
}

void PianoRollModel::addProp(NoteProp prop, int delta) {
    if (notes.empty())
        return;
    beginEdit(notePropInfo(prop).name);
    // Adds to each target's own value, so differences between notes are not flattened as they are
    // by setProp.
    forEachTarget([&](RollNote& n) { setNoteProp(n, prop, getNoteProp(n, prop) + delta); });
    commit();
}

} // namespace zr::seq
