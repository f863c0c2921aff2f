/*
 * Adds, deletes, moves, resizes and duplicates notes, and inserts or removes stretches of time.
 * Edits check for work first, call beginEdit() before the first change and sort at the end. Those
 * that should let the selected notes win also resolve overlaps before sorting. Copies are gathered
 * in a separate vector and appended after the loop, because growing notes while walking it would
 * invalidate the iteration.
 */
#include "zraudio/seq/midi_edit_model.h"

#include <algorithm>

namespace zr::seq {

// The indices are in note order and go stale once notes are sorted or removed.
std::vector<size_t> MidiEditModel::targetIndices() const {
    bool any = numSelected() > 0;
    std::vector<size_t> out;
    for (size_t i = 0; i < notes.size(); ++i)
        if (!any || notes[i].selected)
            out.push_back(i);
    return out;
}

// Copies past the limit are dropped, so the earlier ones in the list survive.
void MidiEditModel::appendLimited(std::vector<EditNote>& added) {
    for (EditNote& n : added)
        if (int(notes.size()) < kMaxNotes)
            notes.push_back(std::move(n));
}

EditNote MidiEditModel::copyOf(const EditNote& source, bool selected) {
    EditNote copy = source;
    copy.id = nextId++;
    copy.selected = selected;
    return copy;
}

// Records an undo step even with nothing selected, so callers check the selection first.
template <class F> void MidiEditModel::editSelected(F&& f) {
    beginEdit();
    for (EditNote& n : notes)
        if (n.selected)
            f(n);
    resolveOverlapsForSelection();
    sortByPos();
}

uint32_t MidiEditModel::addNote(int key, long long pos, long long len, uint8_t vel, bool select) {
    if (int(notes.size()) >= kMaxNotes)
        return 0;
    beginEdit();
    EditNote n;
    n.pos = std::max(0LL, pos);
    n.len = std::max(1LL, len);
    n.key = int16_t(std::clamp(key, 0, 127));
    // Velocity 0 stands for the default of 100.
    n.vel = vel == 0 ? 100 : std::min<uint8_t>(vel, 127);
    n.id = nextId++;
    n.selected = select;
    notes.push_back(n);
    // The new note cuts or removes what it overlaps on its key, whether or not it is selected.
    resolveOverlaps(n.id);
    sortByPos();
    return n.id;
}

void MidiEditModel::deleteSelected() {
    if (numSelected() == 0)
        return;
    beginEdit();
    std::erase_if(notes, [](const EditNote& n) { return n.selected != 0; });
}

void MidiEditModel::deleteById(uint32_t id) {
    int at = findIndexById(id);
    if (at < 0)
        return;
    beginEdit();
    notes.erase(notes.begin() + at);
}

void MidiEditModel::moveSelected(int keys, long long ticks) {
    if ((keys == 0 && ticks == 0) || numSelected() == 0)
        return;
    editSelected([&](EditNote& n) {
        n.key = int16_t(std::clamp(n.key + keys, 0, 127));
        // Each start stops at 0 on its own: one at 100 moved by -300 lands on 0.
        n.pos = std::max(0LL, n.pos + ticks);
    });
}

void MidiEditModel::transposeSelected(int semitones) {
    if (semitones != 0)
        moveSelected(semitones, 0);
}

void MidiEditModel::nudgeSelected(long long ticks) {
    if (ticks != 0)
        moveSelected(0, ticks);
}

void MidiEditModel::resizeSelected(long long delta, bool fromStart) {
    if (delta == 0 || numSelected() == 0)
        return;
    editSelected([&](EditNote& n) { resizeNote(n, delta, fromStart); });
}

void MidiEditModel::setLengthSelected(long long len) {
    if (notes.empty())
        return;
    beginEdit();
    for (size_t i : targetIndices())
        notes[i].len = std::max(1LL, len);
    resolveOverlapsForSelection();
    sortByPos();
}

// Shifts the copies by the length of the whole selection, so notes spanning 0..960 are repeated at
// 960. Selection passes to the copies, so a second call continues after them.
void MidiEditModel::duplicateSelected() {
    long long start = 0, end = 0;
    if (int(notes.size()) >= kMaxNotes || numSelected() == 0 || !selectionSpan(start, end) || end - start < 1)
        return;
    beginEdit();
    std::vector<EditNote> copies;
    for (EditNote& n : notes) {
        if (!n.selected)
            continue;
        EditNote copy = copyOf(n, true);
        copy.pos += end - start;
        copies.push_back(std::move(copy));
        n.selected = 0;
    }
    appendLimited(copies);
    resolveOverlapsForSelection();
    sortByPos();
}

// Copies every note one clip length later and leaves the copies unselected. An empty clip still
// doubles its length.
void MidiEditModel::duplicateLoop() {
    beginEdit();
    const long long loop = lengthTicks;
    std::vector<EditNote> copies;
    for (const EditNote& n : notes) {
        EditNote copy = copyOf(n, false);
        copy.pos += loop;
        copies.push_back(std::move(copy));
    }
    appendLimited(copies);
    lengthTicks = 2 * loop;
    sortByPos();
}

void MidiEditModel::insertTime(long long at, long long amount) {
    if (at < 0 || amount <= 0)
        return;
    beginEdit();
    // A note that starts before the insertion point keeps its length, even if it reaches across.
    for (EditNote& n : notes)
        if (n.pos >= at)
            n.pos += amount;
    lengthTicks += amount;
    sortByPos();
}

// With at and amount both 480, a note starting at 500 is removed, one at 1000 moves to 520, and
// one at 240..600 is cut to 240..480.
void MidiEditModel::deleteTime(long long at, long long amount) {
    if (at < 0 || amount <= 0)
        return;
    beginEdit();
    const long long end = at + amount;
    // Removing comes first: once shifted, later notes would start inside the deleted range and be
    // taken for its own.
    std::erase_if(notes, [&](const EditNote& n) { return n.pos >= at && n.pos < end; });
    for (EditNote& n : notes) {
        if (n.pos >= end)
            n.pos -= amount;
        else if (n.end() > at)
            n.len = at - n.pos;
    }
    lengthTicks = std::max(1LL, lengthTicks - amount);
    sortByPos();
}

void MidiEditModel::duplicateTime(long long at, long long amount) {
    if (at < 0 || amount <= 0)
        return;
    beginEdit();
    const long long end = at + amount;
    // Later notes make room before copying. They then start at end + amount or later, so the copy
    // loop skips them. With at 0 and amount 960, a note at 960 moves to 1920 and one at 480 is
    // copied to 1440.
    for (EditNote& n : notes)
        if (n.pos >= end)
            n.pos += amount;
    std::vector<EditNote> copies;
    for (const EditNote& n : notes) {
        if (n.pos < at || n.pos >= end)
            continue;
        EditNote copy = copyOf(n, false);
        copy.pos += amount;
        copies.push_back(std::move(copy));
    }
    appendLimited(copies);
    lengthTicks += amount;
    sortByPos();
}

} // namespace zr::seq
