/*
 * Maps pixel positions to notes, ghosts, markers and values, using the current scroll and zoom.
 * Index results use -1 for a miss. The stretch handle is the exception to pure lookup: finding it
 * also refreshes the cached selection bounds and the handle rectangle in the gesture state.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include <algorithm>
#include <cmath>

// What lies under a point of the piano roll: notes and their edges, ghost
// notes, the stretch handle, marker labels, lane values.

namespace zr {

int ZRPianoRoll::hitNote(int x, int y) const {
    if (!gridRect.contains({x, y})) return -1;
    return model->hitTest(keyAtY(y), xToTick(x), minNoteTicks());
}

int ZRPianoRoll::hitGhost(int x, int y, int* noteOut) const {
    const int key = keyAtY(y);
    const Tick tick = xToTick(x);
    for (size_t c = 0; c < model->ghosts.size(); ++c) {
        // hiddenGhosts holds one bit per channel, so channels from 64 on cannot be hidden, and
        // shifting by 64 or more would be undefined.
        if (c < 64 && ((hiddenGhosts >> c) & 1) != 0) continue;
        const std::vector<seq::RollNote>& notes = model->ghosts[c].notes;
        // Stopping at the first later start relies on the ghost notes being sorted by position.
        for (size_t i = 0; i < notes.size() && notes[i].pos <= tick; ++i) {
            if (notes[i].key != key || tick >= notes[i].end()) continue;
            if (noteOut != nullptr) *noteOut = int(i);
            return int(c);
        }
    }
    return -1;
}

int ZRPianoRoll::noteEdge(int note, int x) const {
    if (note < 0 || note >= int(model->notes.size())) return 0;
    const seq::RollNote& n = model->notes[size_t(note)];
    const double x0 = tickToX(double(n.pos));
    const double x1 = std::max(x0 + double(n.len) * pxPerTick, x0 + units(3));
    // Narrow notes are split into thirds so that a middle part stays available for moving: a width
    // of units(12) gives edges of about units(4), and from units(18) on they stay at units(6).
    const double m = x1 - x0 < units(18) ? (x1 - x0) / 3 : units(6);
    // The right edge is tested first and wins where both edges would match.
    if (x >= x1 - m) return 1;
    if (x <= x0 + m && allowResizeFromLeft) return -1;
    return 0;
}

bool ZRPianoRoll::stretchHandleRect(Rect& out) {
    PianoRollGestureState& g = gesture;
    out = {};
    g.stretchHandleRect = {};
    if (model->selectedCount <= 1) return false;
    // The bounds are recomputed only when the model's change count differs, so pointer moves reuse
    // them.
    if (g.boundsChangeCount != model->changeCount) {
        model->targetBounds(g.boundsStart, g.boundsEnd, g.boundsLowKey, g.boundsHighKey);
        g.boundsChangeCount = model->changeCount;
    }
    // Centres the handle on the selected rows: with keys 60 to 62 and a row height of 20, the
    // middle is 30 below the top row's edge, less half the handle height.
    const int top =
        int(rowTop(g.boundsHighKey)) + rowHeight * (g.boundsHighKey - g.boundsLowKey + 1) / 2 - units(8);
    out = {int(tickToX(double(g.boundsEnd))) + units(2), top, units(7), units(16)};
    const bool visible =
        out.w > 0 && out.h > 0 && gridRect.w > 0 && gridRect.h > 0 && out.intersects(gridRect);
    g.stretchHandleRect = visible ? out : Rect();
    return visible;
}

int ZRPianoRoll::markerAtX(int x) {
    int found = -1;
    for (size_t i = 0; i < model->markers.size(); ++i) {
        const seq::RollMarker& m = model->markers[i];
        const int mx = int(tickToX(double(m.pos)));
        const int width = std::max(int(textWidth(m.name)) + units(10), units(28));
        // The search goes on after a match, so the later marker wins where labels overlap.
        if (x >= mx - units(2) && x <= mx + width) found = int(i);
    }
    return found;
}

float ZRPianoRoll::laneValueAt(int y) const {
    const int top = laneRect.y + units(4), bottom = laneRect.y + laneRect.h - units(3);
    // Zooming stretches the range beyond the lane: with 100 pixels and zoom 2, a point 50 above
    // the bottom gives 50 / 200 = 0.25.
    const float range = gesture.laneZoom * float(bottom - top);
    if (range <= 0) return 0;
    return std::clamp(float(bottom - y) / range, 0.0f, 1.0f);
}

void ZRPianoRoll::selectWithGroups(int note, bool add, bool toggle) {
    if (note < 0 || note >= int(model->notes.size())) return;
    if (toggle)
        model->setSelected(note, !model->notes[size_t(note)].isSelected());
    else if (add)
        model->setSelected(note, true);
    else
        model->selectOnly(note);
    // Toggling a note off skips this, so the rest of its group stays selected.
    if (noteGrouping && model->notes[size_t(note)].isSelected()) model->expandSelectionToGroups();
}

double ZRPianoRoll::keyValueAtY(double y) const {
    return rowHeight > 0 ? kKeyCount - (scrollY + y - gridRect.y) / rowHeight : 0;
}

qk::Vec2T<int> ZRPianoRoll::reprojectedPress() const {
    // The press is stored as tick and row, so it follows its place in the music when the view
    // scrolls or zooms during a drag.
    return {int(std::lround(gridRect.x + (gesture.downTick - scrollTick) * pxPerTick)),
            int(std::lround(gridRect.y + gesture.downRow * rowHeight - scrollY))};
}

} // namespace zr
