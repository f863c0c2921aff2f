/*
 * Moves notes between the stored records and the editing model, and holds the lookups, ordering
 * and overlap rules the edits build on. Notes are found by id because positions in the vector
 * change whenever notes are sorted, cut or removed. An edit changes notes first, then resolves
 * overlaps if it needs to, and sorts last, since trimming can move a start.
 */
#include "zraudio/seq/midi_edit_model.h"

#include <algorithm>

namespace zr::seq {

void MidiEditModel::load(const MidiNote* records, int count, long long length, const MidiExpr* exprs, int exprCount) {
    notes.clear();
    undoStack.clear();
    redoStack.clear();
    changed = false;
    lengthTicks = length > 0 ? std::min(length, kMaxTick) : kDefaultLength;
    count = records ? std::clamp(count, 0, kMaxNotes) : 0;
    for (int i = 0; i < count; ++i) {
        const MidiNote& r = records[i];
        EditNote n;
        // Stored data is not trusted: a start before 0, a length below 1 or
        // an end past kMaxTick would break the arithmetic of every edit.
        n.pos = std::clamp(r.pos, 0LL, kMaxTick - 1);
        // The upper bound is at least 1 because pos stops at kMaxTick - 1, so the clamp range is
        // valid.
        n.len = std::clamp(r.len, 1LL, kMaxTick - n.pos);
        n.key = r.key;
        n.vel = r.vel;
        n.chance = r.chance;
        n.releaseVel = r.releaseVel;
        n.muted = r.muted;
        n.velRange = r.velRange;
        n.group = r.group;
        // Ids go on counting across loads, so an id held from the previous clip does not match a
        // note of the new one.
        n.id = nextId++;
        notes.push_back(std::move(n));
    }
    // Points name their note by record index, so they must be attached before sorting moves the
    // notes.
    if (exprs && exprCount > 0) {
        for (int i = 0; i < std::min(exprCount, kMaxExprRecords); ++i)
            if (exprs[i].note < count)
                notes[exprs[i].note].expr.push_back(
                    {std::clamp(exprs[i].pos, -kMaxTick, kMaxTick), exprs[i].value, exprs[i].kind});
    }
    sortByPos();
}

int MidiEditModel::save(MidiNote* out, int capacity) const {
    if (!out || capacity <= 0)
        return 0;
    int written = std::min(capacity, int(notes.size()));
    for (int i = 0; i < written; ++i) {
        const EditNote& n = notes[size_t(i)];
        out[i] = {n.pos, n.len, n.key, n.vel, n.chance, n.releaseVel, n.muted, n.velRange, n.group};
    }
    return written;
}

// Writes each point with its note's current index, which matches the output of save() only if no
// edit comes between the two calls.
int MidiEditModel::saveExpr(MidiExpr* out, int capacity) const {
    if (!out || capacity <= 0)
        return 0;
    int written = 0;
    for (size_t i = 0; i < notes.size(); ++i)
        for (const ExprPt& p : notes[i].expr) {
            if (written == capacity)
                return written;
            out[written++] = {p.pos, p.value, uint16_t(i), p.kind, 0};
        }
    return written;
}

int MidiEditModel::numSelected() const {
    return int(std::count_if(notes.begin(), notes.end(), [](const EditNote& n) { return n.selected != 0; }));
}

int MidiEditModel::findIndexById(uint32_t id) const {
    for (size_t i = 0; i < notes.size(); ++i)
        if (notes[i].id == id)
            return int(i);
    return -1;
}

// The pointer goes into notes, so it must not be used after notes are added, removed or sorted.
EditNote* MidiEditModel::byId(uint32_t id) {
    int at = findIndexById(id);
    return at < 0 ? nullptr : &notes[size_t(at)];
}

bool MidiEditModel::selectionSpan(long long& start, long long& end) const {
    if (notes.empty())
        return false;
    bool any = numSelected() > 0;
    long long lo = 0, hi = 0;
    bool first = true;
    for (const EditNote& n : notes) {
        if (any && !n.selected)
            continue;
        lo = first ? n.pos : std::min(lo, n.pos);
        // The note starting last need not end last: 0..1000 and 240..480 span 0..1000.
        hi = first ? n.end() : std::max(hi, n.end());
        first = false;
    }
    start = lo;
    end = hi;
    return true;
}

// Searches from the back, so where notes overlap the later one in order is hit. The end tick
// itself is outside the note.
int MidiEditModel::hitTest(int key, long long tick) const {
    for (size_t i = notes.size(); i-- > 0;)
        if (notes[i].key == key && notes[i].pos <= tick && tick < notes[i].end())
            return int(i);
    return -1;
}

// The start edge wins where both zones meet: on a note 100..120 with tolerance 15, tick 110 gives
// -1. Ticks outside the note count as its nearer edge.
int MidiEditModel::edgeHit(int index, long long tick, long long tolerance) const {
    if (index < 0 || index >= int(notes.size()))
        return 0;
    const EditNote& n = notes[size_t(index)];
    if (tick <= n.pos + tolerance)
        return -1;
    return tick >= n.end() - tolerance ? 1 : 0;
}

// Insertion sort, cheap for notes that are nearly in order already. The strict comparisons leave
// notes of equal pos and key in their order.
void MidiEditModel::sortByPos() {
    for (size_t i = 1; i < notes.size(); ++i) {
        size_t j = i;
        while (j > 0 && (notes[j - 1].pos > notes[i].pos ||
                         (notes[j - 1].pos == notes[i].pos && notes[j - 1].key > notes[i].key)))
            --j;
        if (j != i)
            std::rotate(notes.begin() + long(j), notes.begin() + long(i), notes.begin() + long(i) + 1);
    }
}

void MidiEditModel::resolveOverlaps(uint32_t id) {
    const EditNote* winner = byId(id);
    if (!winner)
        return;
    // Copied out because the loop below moves the notes that winner points into.
    const long long start = winner->pos, end = winner->end();
    const int16_t key = winner->key;
    std::vector<EditNote> kept;
    kept.reserve(notes.size());
    for (EditNote& r : notes) {
        // Both comparisons are strict, so notes that only touch do not overlap.
        if (r.key != key || r.id == id || !(r.pos < end && r.end() > start)) {
            kept.push_back(std::move(r));
            continue;
        }
        if (start <= r.pos && r.end() <= end)
            continue;
        // A note that starts earlier keeps only its head, even if it reaches past the winner:
        // 0..960 against 240..480 becomes 0..240.
        if (r.pos < start) {
            r.len = start - r.pos;
        } else {
            // The length has to be set first, since end() still needs the old pos: 300..960
            // against 240..480 becomes 480..960.
            r.len = r.end() - end;
            r.pos = end;
        }
        if (r.len > 0)
            kept.push_back(std::move(r));
    }
    notes = std::move(kept);
}

void MidiEditModel::resolveOverlapsForSelection() {
    // Ids are gathered up front because each pass rebuilds notes. Where selected notes overlap,
    // the earlier in order wins, and a note it removed is skipped when its own id comes up.
    std::vector<uint32_t> ids;
    for (const EditNote& n : notes)
        if (n.selected)
            ids.push_back(n.id);
    for (uint32_t id : ids)
        resolveOverlaps(id);
}

} // namespace zr::seq
