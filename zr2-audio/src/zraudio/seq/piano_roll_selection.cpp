/*
 * Decides which notes carry the Selected flag, and through selectedCount which notes later edits
 * target. Flags are changed in place, so the order of notes stays and no undo step is opened. Bulk
 * changes end in finishSelection, while setSelected keeps the count by itself.
 */
#include "zraudio/seq/piano_roll_model.h"

#include <algorithm>

namespace zr::seq {
namespace {

constexpr uint8_t kSelected = RollNote::Selected;

bool onKey(const RollNote& n, int key) { return n.key == key; }
bool hasColor(const RollNote& n, int color) { return n.color == color; }
bool isMuted(const RollNote& n, int) { return (n.flags & RollNote::Muted) != 0; }

} // namespace

// The loops set flags without counting, so selectedCount is stale until this has run.
void PianoRollModel::finishSelection() {
    recount();
    ++changeCount;
}

void PianoRollModel::clearSelection() {
    if (selectedCount == 0)
        return;
    for (RollNote& n : notes)
        n.setFlag(kSelected, false);
    finishSelection();
}

void PianoRollModel::selectAll() {
    for (RollNote& n : notes)
        n.setFlag(kSelected, true);
    finishSelection();
}

void PianoRollModel::invertSelection() {
    for (RollNote& n : notes)
        n.flags ^= kSelected;
    finishSelection();
}

void PianoRollModel::setSelected(int index, bool on) {
    // A note already in the wanted state must be left out, because the count below moves by one
    // without looking at the old flag.
    if (index < 0 || index >= int(notes.size()) || notes[size_t(index)].isSelected() == on)
        return;
    notes[size_t(index)].setFlag(kSelected, on);
    selectedCount += on ? 1 : -1;
    ++changeCount;
}

// An index out of range leaves nothing selected.
void PianoRollModel::selectOnly(int index) {
    clearSelection();
    setSelected(index, true);
}

void PianoRollModel::selectRect(Tick t0, Tick t1, int key0, int key1, bool add) {
    if (!add)
        clearSelection();
    Tick lo = std::min(t0, t1), hi = std::max(t0, t1);
    int keyLo = std::min(key0, key1), keyHi = std::max(key0, key1);
    // Both edges belong to the rectangle, so a note starting at hi is hit. A note that ends
    // exactly at lo is not, unless it also starts there, which lets zero-length notes in.
    for (RollNote& n : notes)
        if (n.key >= keyLo && n.key <= keyHi && n.pos <= hi && (n.pos >= lo || n.end() > lo))
            n.setFlag(kSelected, true);
    finishSelection();
}

// selectRect includes its later edge, so t1 - 1 keeps out notes that start at t1.
void PianoRollModel::selectTimeRange(Tick t0, Tick t1, bool add) { selectRect(t0, t1 - 1, 0, kRollKeyCount - 1, add); }

void PianoRollModel::selectWhere(bool add, bool (*pick)(const RollNote&, int), int arg) {
    if (!add)
        clearSelection();
    for (RollNote& n : notes)
        if (pick(n, arg))
            n.setFlag(kSelected, true);
    finishSelection();
}

void PianoRollModel::selectKey(int key, bool add) { selectWhere(add, onKey, key); }
void PianoRollModel::selectColor(int color, bool add) { selectWhere(add, hasColor, color); }
void PianoRollModel::selectMuted(bool add) { selectWhere(add, isMuted, 0); }

void PianoRollModel::expandSelectionToGroups() {
    if (selectedCount == 0)
        return;
    std::vector<uint16_t> groups;
    for (const RollNote& n : notes)
        if (n.isSelected() && n.group != 0)
            groups.push_back(n.group);
    if (groups.empty())
        return;
    // binary_search needs the order; duplicates do no harm. Group 0 was never collected, so
    // ungrouped notes are not pulled in.
    std::sort(groups.begin(), groups.end());
    for (RollNote& n : notes)
        if (std::binary_search(groups.begin(), groups.end(), n.group))
            n.setFlag(kSelected, true);
    finishSelection();
}

void PianoRollModel::selectRandom(int percent, unsigned seed) {
    // A fixed LCG, so a seed gives the same pick everywhere.
    uint32_t state = uint32_t(seed) * 0x9E3779B1u + 1u;
    bool thin = selectedCount > 0;
    for (RollNote& n : notes) {
        // Advances for every note, selected or not, so a note's draw depends on its index and the
        // seed alone.
        state = state * 1664525u + 1013904223u;
        // The shift drops the low bits, which repeat quickly in such a generator. The draw is 0 to
        // 99, so percent 0 keeps none and 100 keeps all.
        bool keep = int((state >> 8) % 100) < percent;
        if (thin)
            n.setFlag(kSelected, n.isSelected() && keep);
        else
            n.setFlag(kSelected, keep);
    }
    finishSelection();
}

void PianoRollModel::selectOverlapping(bool stackedOnly) {
    std::vector<RollNote*> targets;
    // The targets are gathered before their flags are cleared, since forEachTarget reads those
    // flags.
    forEachTarget([&](RollNote& n) { targets.push_back(&n); });
    std::stable_sort(targets.begin(), targets.end(), noteKeyPosLess);
    for (RollNote* n : targets)
        n->setFlag(kSelected, false);

    const RollNote* ref = nullptr;
    Tick runningEnd = 0;
    for (RollNote* n : targets) {
        // On one key, notes 0 to 96, 48 to 144 and 120 to 168 form one run: the second starts
        // before 96 and extends the end to 144, which then covers the third. A note starting
        // exactly at the running end begins a new run.
        bool covered = ref && n->key == ref->key &&
                       (stackedOnly ? n->pos == ref->pos && n->len == ref->len : n->pos < runningEnd);
        if (covered) {
            n->setFlag(kSelected, true);
            runningEnd = std::max(runningEnd, n->end());
        } else {
            ref = n;
            runningEnd = n->end();
        }
    }
    finishSelection();
}

void PianoRollModel::selectOdd() {
    bool thin = selectedCount > 0;
    for (RollNote& n : notes) {
        const RollSigSpan& span = sigSpanAt(n.pos);
        // Beats count from the start of the signature span: with a span at 100 and beats of 96, a
        // note at 196 is on the beat and one at 200 is off.
        bool offBeat = (n.pos - span.start) % span.beatTicks != 0;
        if (thin)
            n.setFlag(kSelected, n.isSelected() && offBeat);
        else
            n.setFlag(kSelected, offBeat);
    }
    finishSelection();
}

} // namespace zr::seq
