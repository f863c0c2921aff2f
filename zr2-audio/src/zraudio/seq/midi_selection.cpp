/*
 * Sets and clears the selected flag on notes by id, area, key, value range or count, without
 * opening an edit or reordering the list. Methods with an additive argument clear the old
 * selection first unless it is true, then add their matches. The range pickers share selectWhere
 * and accept their two bounds in either order.
 */
#include "zraudio/seq/midi_edit_model.h"

#include <algorithm>

namespace zr::seq {

template <class P> void MidiEditModel::selectWhere(bool additive, P&& pick) {
    if (!additive)
        clearSelection();
    for (EditNote& n : notes)
        if (pick(n))
            n.selected = 1;
}

void MidiEditModel::clearSelection() {
    for (EditNote& n : notes)
        n.selected = 0;
}

void MidiEditModel::selectAll() {
    for (EditNote& n : notes)
        n.selected = 1;
}

void MidiEditModel::invertSelection() {
    for (EditNote& n : notes)
        n.selected = !n.selected;
}

void MidiEditModel::selectById(uint32_t id, bool additive) {
    if (!additive)
        clearSelection();
    if (EditNote* n = byId(id))
        n->selected = 1;
}

void MidiEditModel::deselectById(uint32_t id) {
    if (EditNote* n = byId(id))
        n->selected = 0;
}

// Keys count at both ends, while time needs a real overlap: a note from 100 to 200 is missed by a
// range starting at 200. With equal ticks, notes that strictly span that tick match.
void MidiEditModel::selectInRect(int keyA, int keyB, long long tickA, long long tickB, bool additive) {
    const int lo = std::min(keyA, keyB), hi = std::max(keyA, keyB);
    const long long from = std::min(tickA, tickB), to = std::max(tickA, tickB);
    selectWhere(additive,
                [&](const EditNote& n) { return n.key >= lo && n.key <= hi && n.pos < to && from < n.end(); });
}

// When additive, this toggles the key: if its notes are all selected they are released, otherwise
// they all become selected. Without additive the flags were just cleared, so the result is to
// select them.
void MidiEditModel::selectKeyTrack(int key, bool additive) {
    if (!additive)
        clearSelection();
    bool any = false, all = true;
    for (const EditNote& n : notes)
        if (n.key == key) {
            any = true;
            all = all && n.selected;
        }
    const bool select = !(any && all);
    for (EditNote& n : notes)
        if (n.key == key)
            n.selected = select;
}

// Extends the selection to every note on a key that already has a selected note. With nothing
// selected, the early return leaves the flags untouched.
void MidiEditModel::selectSamePitch() {
    bool keys[128] = {}, any = false;
    for (const EditNote& n : notes)
        if (n.selected && n.key >= 0 && n.key < 128)
            any = keys[n.key] = true;
    if (!any)
        return;
    for (EditNote& n : notes)
        n.selected = n.key >= 0 && n.key < 128 && keys[n.key];
}

void MidiEditModel::selectMuted() {
    // Tests bit 0 alone and replaces the previous selection.
    for (EditNote& n : notes)
        n.selected = n.muted & 1;
}

void MidiEditModel::selectByVelocity(int a, int b, bool additive) {
    selectWhere(additive, [&](const EditNote& n) { return n.vel >= std::min(a, b) && n.vel <= std::max(a, b); });
}

void MidiEditModel::selectByChance(int a, int b, bool additive) {
    selectWhere(additive, [&](const EditNote& n) { return n.chance >= std::min(a, b) && n.chance <= std::max(a, b); });
}

void MidiEditModel::selectByDuration(long long a, long long b, bool additive) {
    selectWhere(additive, [&](const EditNote& n) { return n.len >= std::min(a, b) && n.len <= std::max(a, b); });
}

// Counts notes, or grid cells that hold notes, and selects every nth from offset on. With grid
// 100, notes at 0, 10, 250 and 400 fall in counted cells 0, 0, 1 and 2, so n = 2 picks the first
// two and the last. Empty cells are not counted.
void MidiEditModel::selectEveryNth(int n, int offset, bool byGrid, long long grid, bool additive) {
    if (!additive)
        clearSelection();
    // Keeps the modulo below from dividing by zero.
    n = std::max(n, 1);
    const int first = std::max(offset, 0);
    const bool cells = byGrid && grid > 0;
    long long counted = -1;
    for (size_t j = 0; j < notes.size(); ++j) {
        // A cell is new when it differs from that of the previous note, which relies on notes
        // being in position order.
        if (!cells || j == 0 || notes[j].pos / grid != notes[j - 1].pos / grid)
            ++counted;
        if (counted >= offset && (counted - first) % n == 0)
            notes[j].selected = 1;
    }
}

} // namespace zr::seq
