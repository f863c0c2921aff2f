/*
 * Applies mouse-style drags (move, resize, stretch) and a line slice to the selected notes. Each
 * drag calls restoreBase before any arithmetic, so its amounts apply to the restored notes, and
 * finishes with commit, which sorts and refreshes the cached totals. Slicing falls back to the
 * whole roll when nothing is selected. Copies and right-hand pieces take fresh ids from nextId.
 */
#include "zraudio/seq/piano_roll_model.h"

#include <algorithm>
#include <cmath>

namespace zr::seq {

// Maps a source group to one new group per operation, recorded in taken. Group 0 stands for
// ungrouped and passes through.
uint16_t PianoRollModel::freshGroupFor(uint16_t source, GroupMap& taken) {
    if (source == 0)
        return 0;
    for (const auto& [from, to] : taken)
        if (from == source)
            return to;
    uint16_t fresh = newGroup();
    taken.emplace_back(source, fresh);
    return fresh;
}

void PianoRollModel::dragMove(int keys, Tick ticks, bool copy) {
    restoreBase();
    if (selectedCount == 0)
        return;
    int lowKey = kRollKeyCount, highKey = -1;
    Tick earliest = kOpenEndTicks;
    forEachTarget([&](const RollNote& n) {
        lowKey = std::min<int>(lowKey, n.key);
        highKey = std::max<int>(highKey, n.key);
        earliest = std::min(earliest, n.pos);
    });
    // The limits come from the outermost notes and apply to the whole selection, so its shape
    // survives. With lowest key 3, a move of -5 becomes -3; with earliest start 40, -100 ticks
    // becomes -40.
    keys = std::max(keys, -lowKey);
    if (highKey + keys > kRollKeyCount - 1)
        keys = kRollKeyCount - 1 - highKey;
    ticks = std::max(ticks, -earliest);

    if (!copy) {
        forEachTarget([&](RollNote& n) {
            n.key = uint8_t(n.key + keys);
            n.pos += ticks;
        });
        commit();
        return;
    }
    GroupMap groups;
    // Fixed before the loop, because the copies are appended to the same list and must not be
    // copied again.
    size_t baseCount = notes.size();
    for (size_t i = 0; i < baseCount; ++i) {
        if (!notes[i].isSelected())
            continue;
        // The originals are released and the copies become the selection.
        notes[i].setFlag(RollNote::Selected, false);
        RollNote c = notes[i];
        c.setFlag(RollNote::Selected, true);
        c.id = nextId++;
        c.key = uint8_t(c.key + keys);
        c.pos += ticks;
        c.group = freshGroupFor(c.group, groups);
        notes.push_back(c);
    }
    commit();
}

void PianoRollModel::dragResize(Tick delta, bool fromStart, Tick minLen) {
    restoreBase();
    for (RollNote& n : notes) {
        if (!n.isSelected())
            continue;
        Tick len = std::max(n.len + delta, minLen);
        if (fromStart) {
            // Dragging the start holds the end still, so the end must be read before pos changes.
            // Capping the length at end keeps pos from going below zero: a note at 30 of length
            // 100 with delta 50 ends up at 0 with length 130.
            Tick end = n.end();
            len = std::min(len, end);
            n.pos = end - len;
        }
        n.len = len;
    }
    commit();
}

void PianoRollModel::dragStretch(Tick anchor, double factor, Tick minLen) {
    restoreBase();
    factor = std::max(factor, 0.0);
    for (RollNote& n : notes) {
        if (!n.isSelected())
            continue;
        // Scales the distance from anchor, so a note there stays put. With anchor 100 and factor
        // 1.5, a note at 200 of length 80 goes to 250 with length 120.
        double start = double(anchor) + double(n.pos - anchor) * factor;
        n.pos = start < 0 ? 0 : Tick(start + 0.5);
        n.len = std::max(Tick(double(n.len) * factor + 0.5), minLen);
    }
    commit();
}

namespace {

// Where the line from (t0, key0) to (t1, key1) crosses the centre of key;
// false when the line does not reach that key.
bool sliceTick(int key, Tick t0, double key0, Tick t1, double key1, Tick grid, Tick& cut) {
    double centre = key + 0.5;
    if (centre < std::min(key0, key1) || centre > std::max(key0, key1))
        return false;
    // A level line would divide by zero, so it cuts at t0. From (0, 60) to (100, 64), key 61 has
    // centre 61.5 and is cut at 37; grid 10 then rounds that to 40.
    cut = key0 == key1 ? t0 : t0 + Tick(std::trunc((centre - key0) / (key1 - key0) * double(t1 - t0)));
    if (grid >= 1)
        cut = (cut + grid / 2) / grid * grid;
    return true;
}

} // namespace

int PianoRollModel::sliceLine(Tick t0, double key0, Tick t1, double key1, Tick grid, bool keepLarger) {
    beginPreviewEdit("Slice");
    if (notes.empty()) {
        commit();
        return 0;
    }
    bool all = selectedCount == 0;
    int cuts = 0;
    // Right-hand pieces are appended during the loop, and this bound keeps them from being cut
    // again.
    size_t baseCount = notes.size();
    for (size_t i = 0; i < baseCount; ++i) {
        RollNote left = notes[i];
        Tick cut = 0;
        // The cut must fall strictly inside the note, also after grid rounding, so both pieces
        // have length.
        if ((!all && !left.isSelected()) || left.len < 1 ||
            !sliceTick(left.key, t0, key0, t1, key1, grid, cut) || cut <= left.pos || cut >= left.end())
            continue;
        RollNote right = left;
        right.pos = cut;
        right.len = left.end() - cut;
        right.id = nextId++;
        left.len = cut - left.pos;
        ++cuts;
        if (!keepLarger) {
            notes[i] = left;
            notes.push_back(right);
        } else {
            // The shorter piece is discarded; equal halves keep the left one.
            notes[i] = right.len > left.len ? right : left;
        }
    }
    commit();
    return cuts;
}

} // namespace zr::seq
