/*
 * Reshapes the targeted notes in time: spreads them out in key order, adds pitch slides between
 * them, cuts them at a tick or on grid lines, and merges selected notes that share a key. Each
 * method tests its arguments and targets first and returns before beginEdit when they rule the
 * edit out. Notes made by a cut are gathered in a side list and appended after the loop, so
 * references and indices into notes hold while it runs. Edits that move, add or remove notes end
 * with sortByPos; glide changes only expression points and needs no sort.
 */
#include "zraudio/seq/midi_edit_model.h"

#include <algorithm>

namespace zr::seq {
namespace {

void sortByKey(std::vector<EditNote*>& chord, bool descending) {
    // Stable, so notes on the same key keep their list order in either direction.
    std::stable_sort(chord.begin(), chord.end(), [descending](const EditNote* a, const EditNote* b) {
        return descending ? a->key > b->key : a->key < b->key;
    });
}

// The points in [from, to) of a note, moved to start at from.
std::vector<ExprPt> pointsIn(const std::vector<ExprPt>& points, long long from, long long to) {
    std::vector<ExprPt> out;
    for (ExprPt p : points)
        if (p.pos >= from && p.pos < to) {
            // Point positions count from the note's start: cutting [80, 200) turns a point at 130
            // into one at 50.
            p.pos -= from;
            out.push_back(p);
        }
    return out;
}

// Groups points by kind, then orders each kind by position.
void sortPoints(std::vector<ExprPt>& points) {
    std::stable_sort(points.begin(), points.end(), [](const ExprPt& a, const ExprPt& b) {
        return a.kind != b.kind ? a.kind < b.kind : a.pos < b.pos;
    });
}

} // namespace

// Lays the targets end to end from the earliest start, one step each. Keys 60, 64 and 67 with step
// 120 from tick 0 land at 0, 120 and 240, each 120 long.
void MidiEditModel::arpeggiate(long long step, bool descending) {
    std::vector<size_t> targets = targetIndices();
    if (step <= 0 || targets.size() < 2)
        return;
    std::vector<EditNote*> order;
    long long start = notes[targets[0]].pos;
    for (size_t i : targets) {
        // These pointers lead into notes, so no note may be added or removed until the loop below
        // has used them.
        order.push_back(&notes[i]);
        start = std::min(start, notes[i].pos);
    }
    sortByKey(order, descending);
    beginEdit();
    for (size_t k = 0; k < order.size(); ++k) {
        order[k]->pos = start + (long long)k * step;
        order[k]->len = step;
    }
    resolveOverlapsForSelection();
    sortByPos();
}

// Staggers the starts within each chord and leaves lengths alone. A chord here is a run of
// neighbouring targets with exactly the same start, so the target order must keep equal starts
// together.
void MidiEditModel::strum(long long step, bool descending) {
    std::vector<size_t> targets = targetIndices();
    if (step <= 0 || targets.size() < 2)
        return;
    beginEdit();
    for (size_t first = 0; first < targets.size();) {
        const long long at = notes[targets[first]].pos;
        std::vector<EditNote*> chord;
        size_t next = first;
        for (; next < targets.size() && notes[targets[next]].pos == at; ++next)
            chord.push_back(&notes[targets[next]]);
        // Advance before the size test, or a lone note would make the loop spin on itself.
        first = next;
        if (chord.size() < 2)
            continue;
        sortByKey(chord, descending);
        for (size_t k = 0; k < chord.size(); ++k)
            chord[k]->pos = at + (long long)k * step;
    }
    resolveOverlapsForSelection();
    sortByPos();
}

// Makes each target after the first slide in from the key of the target before it. Going from key
// 60 to 64 puts -4 at the note's start and 0 at time. The first target has no predecessor and just
// loses its pitch points.
void MidiEditModel::glide(long long time) {
    std::vector<size_t> targets = targetIndices();
    if (time <= 0 || targets.size() < 2)
        return;
    beginEdit();
    auto isPitch = [](const ExprPt& p) { return p.kind == 0; };
    std::erase_if(notes[targets[0]].expr, isPitch);
    for (size_t t = 1; t < targets.size(); ++t) {
        EditNote& n = notes[targets[t]];
        int offset = std::clamp(notes[targets[t - 1]].key - n.key, -48, 48);
        std::erase_if(n.expr, isPitch);
        n.expr.push_back({0, float(offset), 0});
        // The slide ends within the note, yet at least one tick after its first point, so the two
        // points stay apart.
        n.expr.push_back({std::max(1LL, std::min(time, n.len)), 0.f, 0});
        sortPoints(n.expr);
    }
}

void MidiEditModel::splitAt(long long tick) {
    std::vector<size_t> cut;
    for (size_t i : targetIndices())
        if (notes[i].pos < tick && tick < notes[i].end())
            cut.push_back(i);
    if (cut.empty())
        return;
    beginEdit();
    std::vector<EditNote> parts;
    for (size_t i : cut) {
        // A note is cut only when its second part has room, so nothing is lost.
        if (int(notes.size() + parts.size()) >= kMaxNotes)
            break;
        EditNote& n = notes[i];
        // The old length is saved because n.len is overwritten before the points are divided. A
        // note at 100 of length 200 cut at 180 gives d = 80, leaving lengths 80 and 120.
        const long long d = tick - n.pos, oldLen = n.len;
        EditNote second = copyOf(n, n.selected != 0);
        second.pos = tick;
        second.len = oldLen - d;
        second.expr = pointsIn(n.expr, d, oldLen);
        n.len = d;
        n.expr = pointsIn(n.expr, 0, d);
        parts.push_back(std::move(second));
    }
    appendLimited(parts);
    sortByPos();
}

void MidiEditModel::chopOnGrid(long long grid) {
    if (grid <= 0)
        return;
    // Ids are kept instead of indices, and each note is looked up again when its turn comes.
    std::vector<uint32_t> ids;
    for (size_t i : targetIndices())
        ids.push_back(notes[i].id);
    bool edited = false;
    std::vector<EditNote> pieces;
    for (uint32_t id : ids) {
        EditNote& n = notes[size_t(findIndexById(id))];
        // First grid line strictly after the start, so a note that begins on a line gets no empty
        // first piece.
        const long long line = (n.pos / grid + 1) * grid, oldEnd = n.end();
        if (line >= oldEnd)
            continue;
        const long long count = (oldEnd - line + grid - 1) / grid;
        // A note is chopped only when all its pieces have room.
        if ((long long)(notes.size() + pieces.size()) + count > kMaxNotes)
            continue;
        // beginEdit waits for the first real cut, so a call that cuts nothing starts no edit.
        if (!edited) {
            beginEdit();
            edited = true;
        }
        // Every piece takes its points from this copy, since n.expr is trimmed to the first piece
        // before the others are made.
        const std::vector<ExprPt> points = n.expr;
        n.len = line - n.pos;
        n.expr = pointsIn(points, 0, n.len);
        for (long long from = line; from < oldEnd; from += grid) {
            EditNote piece = copyOf(n, n.selected != 0);
            piece.pos = from;
            piece.len = std::min(from + grid, oldEnd) - from;
            piece.expr = pointsIn(points, from - n.pos, from - n.pos + piece.len);
            pieces.push_back(std::move(piece));
        }
    }
    if (!edited)
        return;
    appendLimited(pieces);
    sortByPos();
}

// Merges the selected notes of each key into the first one in list order, which keeps its id and
// other data. Gaps are bridged: 0 to 100 and 300 to 400 become one note from 0 to 400. Unselected
// notes on the key stay.
void MidiEditModel::joinSelected() {
    int perKey[128] = {};
    bool any = false;
    for (const EditNote& n : notes)
        if (n.selected && n.key >= 0 && n.key < 128)
            any |= ++perKey[n.key] >= 2;
    if (!any)
        return;
    beginEdit();
    for (int key = 0; key < 128; ++key) {
        if (perKey[key] < 2)
            continue;
        EditNote* head = nullptr;
        long long end = 0;
        for (EditNote& n : notes) {
            if (!n.selected || n.key != key)
                continue;
            if (!head)
                head = &n;
            head->pos = std::min(head->pos, n.pos);
            end = std::max(end, n.end());
        }
        head->len = end - head->pos;
        // Remembered by value because erase_if shifts the elements, after which head may point at
        // another note.
        const uint32_t keep = head->id;
        std::erase_if(notes, [&](const EditNote& n) { return n.selected && n.key == key && n.id != keep; });
    }
    sortByPos();
}

} // namespace zr::seq
