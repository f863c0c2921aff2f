/*
 * Carries a piano roll drag from the grab to its release. A press stores anchors in the shared
 * gesture record, the move handlers switch on its drag kind and work out positions from those
 * anchors, and finishDrag settles the result and clears the flags. Strokes differ: they continue
 * from the last pointer position. Note edits sit inside a model gesture, which some kinds open at
 * the press and others at the first move. Between pointer events, autoScrollDrag replays the last
 * position against a scrolled view, and clickAndHoldStep can turn a motionless press into another
 * action.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include "zr/runtime/zr_system.h"
#include "zraudio/seq/roll_shaping_tools.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

// The piano roll's gestures: taking hold of notes, what each drag kind does
// while the pointer moves, and how it ends or is cancelled.

namespace zr {

namespace {

using Drag = PianoRollDrag;

bool held(const WidgetEvent& e, ModifierKeys bit) {
    return (e.modifierKeys & bit) != 0;
}

// Nearest integer, halves away from zero.
long long roundHalfAway(double v) {
    return std::llround(v);
}

// Floor division that also floors left of zero.
seq::Tick floorDiv(seq::Tick a, seq::Tick b) {
    // C++ division truncates toward zero, so one is taken off when there is a remainder and the
    // signs differ: -1 / 4 gives 0 and becomes -1, while -4 / 4 has no remainder and stays -1.
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

} // namespace

// ---- Taking hold ----

void ZRPianoRoll::beginNoteDrag(int note, Drag kind, const WidgetEvent& e) {
    // Grabbing an unselected note selects it alone for the drag, and the ids selected before are
    // kept so that finishDrag can bring them back. Grabbing a selected note drags the whole
    // selection.
    PianoRollGestureState& g = gesture;
    g.restoreSelection = false;
    if (!model->notes[size_t(note)].isSelected()) {
        g.savedSelection = selectedIds();
        g.restoreSelection = true;
        model->selectOnly(note);
    }
    // Must follow the selection step above, so that the partners of a newly selected note join the
    // drag too.
    if (noteGrouping) model->expandSelectionToGroups();
    const seq::RollNote n = model->notes[size_t(note)];
    g.drag = kind;
    g.dragNoteId = n.id;
    g.dragNoteKey = n.key;
    g.dragNoteLength = n.len;
    g.anchorTick = n.pos;
    // Distance from the note's start to the pointer, which moveDrag takes off again so that the
    // note does not jump to the cursor. With a start of 960 and a press at 1000 the offset is 40,
    // and a pointer at 1240 asks for a start of 1200.
    g.grabOffset = xToTick(e.targetX) - n.pos;
    g.anchorKey = keyAtY(e.targetY);
    // The model gesture stays unopened here. moveDrag and resizeDrag open it when pointer movement
    // reaches them, so a plain click on a note starts no edit.
    g.gestureOpen = g.keyLocked = g.timeLocked = false;
    model->setPenNote(n);
    previewOn(n.key, n.vel, n.color, false);
    invalidate();
}

// Adds a note shaped like the pen and, with drag set, lets the same press go on as a move of that
// note. The position is snapped before the length is chosen, because a missing length is filled
// with the snap unit at that position. A length argument of 0 means "use the pen's".
void ZRPianoRoll::addNoteAt(int key, Tick tick, bool bypass, bool drag, Tick length) {
    PianoRollGestureState& g = gesture;
    seq::RollNote note = model->pen;
    note.key = uint8_t(snapKey(key, 1));
    note.pos = snapTick(tick, true, bypass);
    note.len = length > 0                                 ? length
               : model->pen.len <= 0 && tool != PaintDrum ? snapUnit(note.pos)
                                                          : model->pen.len;
    openGesture("Add note");
    const int32_t id = model->addNote(note, false);
    // addNote hands back an id, while selectOnly and the note list need an index, hence the
    // lookup.
    const int index = model->findById(id);
    if (index < 0) return;
    previewOn(note.key, model->pen.vel, model->pen.color, false);
    if (!drag) return;
    g.savedSelection = selectedIds();
    g.restoreSelection = true;
    model->selectOnly(index);
    // The adding is closed as one gesture and the move runs in a second one. Since a gesture is
    // then already in progress, moveDrag does not open its own.
    model->endGesture();
    model->beginGesture("Add note");
    g.drag = Drag::Move;
    // Tells clickAndHoldStep to cycle the type of the new note when the button is held still,
    // where an existing note would switch to copying.
    g.createdByClick = true;
    g.dragNoteId = id;
    g.dragNoteKey = note.key;
    g.dragNoteLength = note.len;
    g.anchorTick = note.pos;
    g.grabOffset = tick - note.pos;
    g.anchorKey = key;
    g.keyLocked = g.timeLocked = false;
    invalidate();
}

// ---- Shared steps of strokes ----

void ZRPianoRoll::eraseAt(int key, Tick tick) {
    // Deletes the note under the point, or its whole group when grouping is on. Group 0 stands for
    // "no group" here; without that test, erasing one ungrouped note would take every ungrouped
    // note with it.
    const int note = model->hitTest(key, tick, minNoteTicks());
    if (note < 0) return;
    const uint16_t group = model->notes[size_t(note)].group;
    if (noteGrouping && group != 0) {
        std::erase_if(model->notes, [group](const seq::RollNote& n) { return n.group == group; });
        model->commit();
    } else {
        model->deleteAt(note);
    }
    // Counts successful hits, not notes, so a whole group adds one. finishDrag, clickAndHoldStep
    // and handleWheel read zero as "this press has erased nothing yet".
    ++gesture.eraseCount;
    invalidate();
}

// Fills the cell under tick with one note. With follow, the row tracks the pointer and the new
// note replaces everything in the cell, which gives a single melodic line; without it, the stroke
// keeps to the row it started on and leaves occupied cells alone.
void ZRPianoRoll::paintStroke(int key, Tick tick, bool follow, bool half) {
    PianoRollGestureState& g = gesture;
    seq::RollNote note = model->pen;
    const Tick cell = tool == PaintDrum || note.len <= 0 ? snapUnit(tick) : note.len;
    const Tick d = half ? cell / 2 : cell;
    // Half of a one-tick cell is 0, which would divide by zero in floorDiv below.
    if (d <= 0) return;
    if (!follow) key = g.lastPaintKey;
    // Cells are counted from the anchor in both directions. With an anchor of 480, a cell of 240
    // and a pointer at 300, the quotient floors to -1 and the cell starts at 240; truncation would
    // give 480, a cell that does not contain the pointer.
    const Tick s = g.anchorTick + floorDiv(tick - g.anchorTick, d) * d;
    // strokeDrag samples several points per cell, so a repeat of the cell painted last is dropped,
    // as is a cell that would start before tick 0.
    if (s < 0 || (s == g.lastPaintTick && key == g.lastPaintKey)) return;
    const int k = snapKey(key, 1);
    if (follow) {
        // Overlap is half-open: a note that ends exactly where the cell starts, or starts where it
        // ends, is kept. Keys are not compared, so overlapping notes on other rows go as well.
        std::erase_if(model->notes, [s, d](const seq::RollNote& n) { return n.pos < s + d && n.end() > s; });
        model->commit();
    } else if (model->hitTest(k, s + d / 2, 0) >= 0) {
        // The middle of the cell is already covered on this row. Recording it as visited lets the
        // next samples in the same cell leave early.
        g.lastPaintTick = s;
        return;
    }
    note.key = uint8_t(k);
    note.pos = s;
    note.len = d;
    model->addNote(note, false);
    // Sounds on the first cell of a stroke, where lastPaintTick is still -1, and then on a change
    // of row. It has to run before the two fields are updated below.
    if (k != g.lastPaintKey || g.lastPaintTick < 0) previewOn(k, model->pen.vel, model->pen.color, false);
    g.lastPaintTick = s;
    g.lastPaintKey = k;
}

// ---- Moves ----

void ZRPianoRoll::viewDragMove(const WidgetEvent& e, int dx, int dy) {
    // Serves the drags that change the view, the playhead, the time range, a marker or the key
    // column. dx and dy are totals since the press, so the scroll and zoom cases start from the
    // values saved at the press and repeated events do not add up.
    PianoRollGestureState& g = gesture;
    const bool alt = held(e, modifier::kAlt);
    switch (g.drag) {
    case Drag::Pan:
        scrollY = g.scrollYAtDown - dy;
        if (pxPerTick > 0) scrollTick = g.scrollTickAtDown - dx / pxPerTick;
        clampView();
        break;
    case Drag::Playhead: {
        const Tick t = snapTick(xToTick(e.targetX), false, alt);
        setPlayheadTick(t);
        if (onSeek) onSeek(t);
        break;
    }
    case Drag::TimeSelect:
        model->setTimeSelection(g.anchorTick, snapTick(xToTick(e.targetX), false, alt));
        if (model->hasTimeSelection())
            model->selectTimeRange(model->timeSelStart, model->timeSelEnd, false);
        else
            model->clearSelection();
        break;
    case Drag::MarkerMove:
        // Waits until the pointer has left the small threshold around the press, so that a click
        // on a marker does not snap it to another place.
        if (!g.moved || g.dragMarker < 0 || g.dragMarker >= int(model->markers.size())) break;
        if (!g.gestureOpen) openGesture("Move marker");
        model->moveMarker(g.dragMarker, snapTick(xToTick(e.targetX), false, alt));
        break;
    case Drag::KeyPreview: {
        // Being level with the key column is enough, so the pointer may slide sideways without
        // losing the preview. placeStamp relies on this too, since it starts this drag from the
        // grid.
        const bool over = regionAt(e.targetX, e.targetY) == Keys ||
                          (e.targetY >= keysRect.y && e.targetY < keysRect.y + keysRect.h);
        if (over) {
            const int key = keyAtY(e.targetY);
            previewOn(key, model->pen.vel, model->pen.color, true);
            lastPreviewKey = key;
        }
        break;
    }
    case Drag::KeySelect: {
        const int key = keyAtY(e.targetY);
        // Takes whole rows: the time range runs from 0 to the open end, and the rows are ordered
        // by min and max so that dragging up or down works alike.
        model->selectRect(0, seq::kOpenEndTicks, std::min(g.anchorKey, key), std::max(g.anchorKey, key),
                          g.additive);
        break;
    }
    case Drag::KeysZoom:
    case Drag::CornerZoom: {
        // The height that must stay put while rows grow: the pressed row for the key column, the
        // middle of the grid for the corner control.
        const int anchor = g.drag == Drag::KeysZoom ? g.downPos.y : gridRect.y + gridRect.h / 2;
        const double a = anchor - gridRect.y;
        // Each units(6) pixels dragged upwards add one pixel of row height. If units(6) is 6,
        // moving up by 30 gives +5.
        rowHeight = g.rowHeightAtDown + int(roundHalfAway(-dy / double(std::max(1, units(6)))));
        clampView();
        rowHeightExact = rowHeight;
        // Keeps the content at the anchor in place. With a saved scroll of 200, an anchor 100
        // below the grid top and rows going from 10 to 15, row 30 sits at the anchor: 300 / 10 *
        // 15 - 100 = 350 keeps it there. The second clamp is needed because scrollY has just
        // changed.
        if (g.rowHeightAtDown > 0) scrollY = (g.scrollYAtDown + a) / g.rowHeightAtDown * rowHeight - a;
        clampView();
        break;
    }
    case Drag::ScrollThumb:
        scrollTick = g.scrollTickAtDown + dx / g.hScrollScale;
        clampView();
        break;
    case Drag::ScrollLeftEdge:
    case Drag::ScrollRightEdge: {
        const double d = dx / g.hScrollScale;
        if (g.pxPerTickAtDown <= 0) break;
        const double base = gridRect.w / g.pxPerTickAtDown;
        // Dragging the left edge by d shortens the visible span by d and moves its start by d, so
        // the right end holds still: 4000 visible ticks from 0 become 3000 from 1000. The minimum
        // of one tick keeps the division below valid.
        const double visible = std::max(1.0, g.drag == Drag::ScrollLeftEdge ? base - d : base + d);
        pxPerTick = gridRect.w / visible;
        if (g.drag == Drag::ScrollLeftEdge) scrollTick = g.scrollTickAtDown + d;
        clampView();
        break;
    }
    case Drag::VScroll:
        scrollY = g.scrollYAtDown + double(rowHeight) * kKeyCount * dy / std::max(1, vScrollRect.h);
        clampView();
        break;
    case Drag::LaneZoom:
        g.laneZoom = std::clamp(g.laneZoomAtDown - float(dy) / float(std::max(1, units(40))), 1.0f, 4.0f);
        break;
    case Drag::LaneResize:
        // With the panels swapped the lane lies on the other side of the separator, so the drag
        // direction that enlarges it is reversed.
        laneHeight = std::max(units(24), g.laneHeightAtDown + (swapPanels ? dy : -dy));
        laneHeightExact = laneHeight;
        updateLayout();
        clampView();
        break;
    default:
        break;
    }
    invalidate();
}

void ZRPianoRoll::gridDragMove(const WidgetEvent& e) {
    // Also called by autoScrollDrag with a made-up move event. Slice and ZoomRect have no case of
    // their own: they just repaint while dragging and do their work at release.
    PianoRollGestureState& g = gesture;
    const int key = keyAtY(e.targetY);
    const Tick tick = xToTick(e.targetX);
    switch (g.drag) {
    case Drag::Move:
        moveDrag(e, key, tick);
        break;
    case Drag::ResizeLeft:
    case Drag::ResizeRight:
    case Drag::NewLength:
        resizeDrag(e, tick);
        break;
    case Drag::Stretch:
    case Drag::StretchHandle:
        stretchDrag(e, tick);
        break;
    case Drag::Marquee:
        marqueeApply(e.targetX, e.targetY);
        break;
    case Drag::Lasso:
        g.lassoPoints.push_back({e.targetX, e.targetY});
        break;
    case Drag::Erase:
    case Drag::MuteStroke:
    case Drag::Paint:
        strokeDrag(e);
        break;
    case Drag::Scrub:
        setPlayheadTick(tick);
        if (onScrub) onScrub(tick, true);
        break;
    default:
        break;
    }
    invalidate();
}

// Turns the pointer's distance from the press into one shift in keys and ticks for dragMove. Both
// are totals since the press, not steps since the last event.
void ZRPianoRoll::moveDrag(const WidgetEvent& e, int key, Tick tick) {
    PianoRollGestureState& g = gesture;
    int dk = key - g.anchorKey;
    if (held(e, modifier::kShift)) {
        // Shift keeps the row during a plain move. While cloning it does not, because gridNoteDown
        // starts a clone with Shift already down and the lock would pin each copy to its row.
        g.keyLocked = !g.cloning;
        if (!g.cloning) dk = 0;
    } else {
        g.keyLocked = false;
    }
    g.timeLocked = held(e, modifier::kSuper);
    // The new start is snapped, not the distance, so a note that began off the grid lands on it.
    // With an anchor of 100, a grab offset of 20 and the pointer at 250, the wanted start is 230;
    // if that snaps to 240, dt is 140.
    const Tick dt =
        g.timeLocked
            ? 0
            : snapTick(std::max<Tick>(0, tick - g.grabOffset), false, held(e, modifier::kAlt)) - g.anchorTick;
    // Only the grabbed note is fitted to the scale, looking further in the direction of the drag;
    // the rest of the selection gets the same shift.
    if (snapToScale && dk != 0) dk = snapKey(g.dragNoteKey + dk, dk < 1 ? -1 : 1) - g.dragNoteKey;
    if (!model->inGesture) {
        // No gesture is opened until something would change, except for a clone, which counts as a
        // change even at zero distance.
        if (dk == 0 && dt == 0 && !g.cloning) return;
        openGesture(g.cloning ? "Clone" : "Move");
    }
    model->dragMove(dk, dt, g.cloning);
    // The key is read back from the model after the move. For a clone it is computed from the
    // grabbed note's key instead.
    const int index = g.cloning ? -1 : model->findById(g.dragNoteId);
    auditionHeldNote(index >= 0 ? model->notes[size_t(index)].key : g.dragNoteKey + dk);
}

void ZRPianoRoll::auditionHeldNote(int key) {
    // Without the comparison each pointer event would start the sound again while the note stays
    // on its row.
    if (key != gesture.previewKey) previewOn(key, model->pen.vel, model->pen.color, false);
}

void ZRPianoRoll::resizeDrag(const WidgetEvent& e, Tick tick) {
    PianoRollGestureState& g = gesture;
    const bool alt = held(e, modifier::kAlt);
    // The shortest length a resize may leave: one tick with Alt, otherwise one snap unit at the
    // pointer.
    const Tick minLength = alt ? 1 : snapUnit(tick);
    if (!model->inGesture) openGesture("Resize");
    if (g.drag == Drag::ResizeLeft) {
        // The sign is turned round because moving the start to the left lengthens the note: anchor
        // 960 and pointer 720 ask for 240 more ticks.
        model->dragResize(g.anchorTick - snapTick(tick, false, alt), true, minLength);
        return;
    }
    const Tick end = snapTick(tick, false, alt);
    const int index = model->findById(g.dragNoteId);
    // gridToolDown leaves the length at 0 for a freshly drawn note. The first move reads the real
    // one, and must do so before dragResize changes it.
    if (g.drag == Drag::NewLength && g.dragNoteLength == 0)
        g.dragNoteLength = index >= 0 ? model->notes[size_t(index)].len : 0;
    model->dragResize(end - (g.anchorTick + g.dragNoteLength), false, minLength);
    if (g.gluedFollowers.empty()) return;
    const int now = model->findById(g.dragNoteId);
    // How far the end really went, which can be less than the pointer asked for once the minimum
    // length applies. The glued neighbours follow this value.
    const Tick moved = now >= 0 ? model->notes[size_t(now)].end() - (g.anchorTick + g.dragNoteLength) : 0;
    for (seq::RollNote& n : model->notes) {
        // Needs the ids in ascending order; gridNoteDown sorts them.
        if (!std::binary_search(g.gluedFollowers.begin(), g.gluedFollowers.end(), n.id)) continue;
        // The neighbour keeps its end and gives up or gains length at its start, but at least one
        // tick remains: with a length of 240 and a shift of 300, the start moves by 239. The
        // length is set before pos, because end() still has to see the old start.
        const Tick start = std::max<Tick>(0, n.pos + std::min(moved, n.len - 1));
        n.len = n.end() - start;
        n.pos = start;
    }
    model->commit();
}

void ZRPianoRoll::stretchDrag(const WidgetEvent& e, Tick tick) {
    PianoRollGestureState& g = gesture;
    if (g.stretchSpan <= 0) return;
    const bool alt = held(e, modifier::kAlt);
    if (!model->inGesture) openGesture("Stretch");
    const Tick t = snapTick(tick, false, alt);
    // The ratio of the new span to the old one, measured from the fixed left end. With an anchor
    // of 0, a span of 960 and the pointer at 1440 it is 1.5, shown as 150%. A pointer left of the
    // anchor would give a negative ratio, which the minimum of 0.05 below prevents.
    double factor = double(t - g.stretchAnchor) / double(g.stretchSpan);
    // Rounds to quarters: 1.4 becomes 5.6, then 6, then 1.5.
    if (alt && modKeyDown(Key::RightShift)) factor = double(roundHalfAway(factor * 4)) / 4;
    factor = std::max(factor, 0.05);
    model->dragStretch(g.stretchAnchor, factor, 1);
    char text[32];
    std::snprintf(text, sizeof text, "Stretch %lld%%", roundHalfAway(factor * 100));
    hint(text);
}

void ZRPianoRoll::strokeDrag(const WidgetEvent& e) {
    PianoRollGestureState& g = gesture;
    const qk::Vec2T<int> to{e.targetX, e.targetY}, from = g.strokePos;
    const int ddx = to.x - from.x, ddy = to.y - from.y;
    // A fast sweep can jump over several notes between two events, so points are filled in along
    // the line. If units(3) is 3, a jump of 30 pixels gives 11 points. The loop starts at 1
    // because the previous event dealt with the starting point.
    const int n = std::max(std::abs(ddx), std::abs(ddy)) / std::max(1, units(3)) + 1;
    // Shift inverts the monophonic setting for as long as it is held.
    const bool follow = tool == Paint && (monophonicPainting != 0) != held(e, modifier::kShift);
    const bool half = tool == PaintDrum && held(e, modifier::kAlt);
    for (int i = 1; i <= n; ++i) {
        const int x = from.x + i * ddx / n, y = from.y + i * ddy / n;
        const int key = keyAtY(y);
        const Tick tick = xToTick(x);
        if (g.drag == Drag::MuteStroke) {
            const int note = model->hitTest(key, tick, minNoteTicks());
            const bool muted = note >= 0 && (model->notes[size_t(note)].flags & seq::RollNote::Muted) != 0;
            // Toggles only notes that differ from the target, so crossing the same note several
            // times in one stroke does not flip it back.
            if (note >= 0 && muted != g.muteTarget) model->toggleMutedAt(note);
        } else if (g.drag == Drag::Erase) {
            eraseAt(key, tick);
        } else {
            paintStroke(key, tick, follow, half);
        }
    }
    g.strokePos = to;
}

void ZRPianoRoll::marqueeApply(int x, int y) {
    PianoRollGestureState& g = gesture;
    // The selection is rebuilt on every call, so notes drop out again when the rectangle shrinks.
    // An additive drag first restores what was selected at the press.
    model->clearSelection();
    if (g.additive) selectIds(g.marqueeBase);
    const qk::Vec2T<int> press = reprojectedPress();
    const Tick t0 = xToTick(press.x), t1 = xToTick(x);
    const int k0 = keyAtY(press.y), k1 = keyAtY(y);
    model->selectRect(std::min(t0, t1), std::max(t0, t1), std::min(k0, k1), std::max(k0, k1), true);
    if (noteGrouping) model->expandSelectionToGroups();
    invalidate();
}

// ---- Lane strokes ----

void ZRPianoRoll::laneApplyAt(int x, int y, bool hold, bool reset) {
    // Edits everything between the last pointer tick and this one, so quick strokes leave no gaps.
    // hold repeats the last value and draws level; reset removes events, or gives notes the
    // property's default.
    PianoRollGestureState& g = gesture;
    const Tick tick = xToTick(x);
    const float v = hold ? g.laneLastValue : laneValueAt(y);
    const Tick a = std::min(tick, g.laneLastTick), b = std::max(tick, g.laneLastTick);
    // Targets up to Repeat are note properties; higher ones stand for automation lanes.
    if (laneTarget > int(seq::NoteProp::Repeat)) {
        const int lane = laneIndex();
        if (lane < 0) return;
        const bool draw = tool == Draw;
        // The Draw tool spaces events by the snap unit. Other tools use roughly one event per
        // pixel: at 0.1 pixels per tick the step is 11 ticks.
        const Tick step = draw ? snapUnit(tick) : pxPerTick > 0 ? Tick(std::floor(1 / pxPerTick)) + 1 : 1;
        if (reset) {
            model->laneErase(lane, a, b);
        } else {
            const Tick from = draw ? snapTick(g.laneLastTick, true, false) : g.laneLastTick;
            const Tick to = draw ? snapTick(tick, true, false) : tick;
            model->laneRamp(lane, from, g.laneLastValue, to, v, step);
        }
        model->commit();
        g.laneLastTick = tick;
        g.laneLastValue = v;
        return;
    }
    const seq::NoteProp prop = seq::NoteProp(laneTarget);
    const seq::NotePropInfo& info = seq::notePropInfo(prop);
    const Tick tolerance = pxPerTick > 0 ? Tick(units(5) / pxPerTick) : 0;
    const int value = reset ? info.def : int(roundHalfAway(info.min + v * double(info.max - info.min)));
    // The tolerance lets a stroke catch notes that start a few pixels beside it. The extra 1 makes
    // the right end inclusive, since lowerBound gives the first note at or after its tick.
    const int first = model->lowerBound(a - tolerance), last = model->lowerBound(b + tolerance + 1);
    bool changed = false;
    for (int i = first; i < last; ++i) {
        seq::RollNote& n = model->notes[size_t(i)];
        if (!model->isTarget(n)) continue;
        seq::setNoteProp(n, prop, value);
        changed = true;
    }
    if (changed) model->commit();
    if (!hold) g.laneLastValue = v;
    g.laneLastTick = tick;
}

void ZRPianoRoll::laneDragMove(const WidgetEvent& e) {
    PianoRollGestureState& g = gesture;
    // LaneRamp and LaneErase have no case here, because finishLaneEdit applies them at release.
    switch (g.drag) {
    case Drag::LaneDraw:
        laneApplyAt(e.targetX, e.targetY, false, held(e, modifier::kAlt));
        break;
    case Drag::LaneHold:
        laneApplyAt(e.targetX, e.targetY, true, false);
        break;
    case Drag::LaneTimeSelect:
        model->setTimeSelection(g.anchorTick, snapTick(xToTick(e.targetX), false, held(e, modifier::kAlt)));
        break;
    case Drag::LaneLine:
        laneLine(e.targetX, e.targetY);
        break;
    default:
        break;
    }
    invalidate();
}

void ZRPianoRoll::laneLine(int x, int y) {
    PianoRollGestureState& g = gesture;
    const float vStart = laneValueAt(g.downPos.y), vEnd = laneValueAt(y);
    const Tick t0 = g.downTickRaw, t1 = xToTick(x);
    if (laneTarget > int(seq::NoteProp::Repeat)) {
        const int lane = laneIndex();
        if (lane < 0) return;
        // Each move starts again from the events saved at the press; otherwise every earlier
        // position of the line would leave its traces in the lane. restoreBase below does the same
        // job for note properties.
        model->lanes[size_t(lane)].events = g.laneEventsAtDown;
        model->laneRamp(lane, t0, vStart, t1, vEnd, snapUnit(t0));
        model->commit();
        return;
    }
    const seq::NoteProp prop = seq::NoteProp(laneTarget);
    const seq::NotePropInfo& info = seq::notePropInfo(prop);
    model->restoreBase();
    const int first = model->lowerBound(std::min(t0, t1)), last = model->lowerBound(std::max(t0, t1) + 1);
    for (int i = first; i < last; ++i) {
        seq::RollNote& n = model->notes[size_t(i)];
        if (!model->isTarget(n)) continue;
        // Interpolates by the note's start. From 0.2 at tick 0 to 0.8 at 960, a note at 480 gets
        // 0.5. A line drawn to the left works as well, since both differences turn negative, and
        // equal ends are caught to avoid dividing by zero.
        const double w = t1 == t0 ? vStart : vStart + (vEnd - vStart) * double(n.pos - t0) / double(t1 - t0);
        seq::setNoteProp(n, prop, int(roundHalfAway(info.min + w * (info.max - info.min))));
    }
    model->commit();
}

// ---- Ends ----

void ZRPianoRoll::finishDrag(const WidgetEvent& e, bool cancel) {
    PianoRollGestureState& g = gesture;
    // The drag is marked as over before any of the work below, while kind still says what has to
    // be settled.
    const Drag kind = std::exchange(g.drag, Drag::None);
    if (cancel) {
        if (model->inGesture) model->cancelGesture();
    } else {
        switch (kind) {
        case Drag::Move:
        case Drag::ResizeLeft:
        case Drag::ResizeRight:
        case Drag::Stretch:
        case Drag::NewLength:
        case Drag::StretchHandle: {
            model->endGesture();
            // A stretch by the handle grabs no note, so dragNoteId would still name the note of an
            // earlier drag.
            const int index = kind == Drag::StretchHandle ? -1 : model->findById(g.dragNoteId);
            // The pen takes over the note as the drag left it, so the next drawn note gets the new
            // length.
            if (index >= 0) model->setPenNote(model->notes[size_t(index)]);
            if (g.restoreSelection) selectIds(g.savedSelection);
            g.restoreSelection = false;
            break;
        }
        case Drag::Marquee: {
            if (g.moved)
                marqueeApply(e.targetX, e.targetY);
            else if (!g.additive)
                model->clearSelection();
            char chord[49] = {};
            if (selectionChord(chord, int(sizeof chord)) > 0) hint(chord);
            break;
        }
        case Drag::Lasso:
            finishLasso();
            break;
        case Drag::Erase:
            model->endGesture();
            // A press on empty space that neither erased nor moved counts as a click and drops the
            // selection.
            if (g.eraseCount == 0 && !g.moved) model->clearSelection();
            break;
        case Drag::MuteStroke:
        case Drag::Paint:
        case Drag::MarkerMove:
        case Drag::LaneLine:
        case Drag::LaneHold:
            model->endGesture();
            break;
        case Drag::Slice:
            finishSlice(e);
            break;
        case Drag::ZoomRect:
            finishZoomRect(e);
            break;
        case Drag::Scrub:
            if (onScrub) onScrub(xToTick(e.targetX), false);
            break;
        case Drag::TimeSelect:
        case Drag::LaneTimeSelect:
            // A drag of no width is stored as 0, 0. For the lane variant this is also where the
            // notes in the range get selected, because its moves only update the range.
            if (model->hasTimeSelection())
                model->selectTimeRange(model->timeSelStart, model->timeSelEnd, false);
            else
                model->setTimeSelection(0, 0);
            break;
        case Drag::LaneDraw:
        case Drag::LaneRamp:
        case Drag::LaneErase:
            finishLaneEdit(e, kind);
            break;
        default:
            break;
        }
    }
    g.gestureOpen = false;
    g.dragMarker = -1;
    g.cloning = g.createdByClick = false;
    previewOff();
    invalidate();
}

void ZRPianoRoll::finishLasso() {
    PianoRollGestureState& g = gesture;
    // Emptying the shared list here lets the next lasso or hover trail start afresh. Two points or
    // fewer enclose no area.
    const std::vector<qk::Vec2T<int>> poly = std::exchange(g.lassoPoints, {});
    if (poly.size() <= 2) return;
    if (!g.additive) model->clearSelection();
    int first = 0, last = 0;
    model->rangeFor(Tick(scrollTick), Tick(scrollTick) + viewTicks() + 1, first, last);
    for (int i = first; i < last; ++i) {
        const seq::RollNote& n = model->notes[size_t(i)];
        const float cx = float(tickToX(double(n.pos + n.len / 2))),
                    cy = float(rowTop(n.key) + rowHeight * 0.5);
        bool inside = false;
        // b trails a by one and starts at the last point, which closes the outline without
        // repeating its first point.
        for (size_t a = 0, b = poly.size() - 1; a < poly.size(); b = a++) {
            const float ax = float(poly[a].x), ay = float(poly[a].y), bx = float(poly[b].x),
                        by = float(poly[b].y);
            // Counts the edges to the right of the note's centre; an odd number means inside. The
            // first test is true only if the edge's ends differ in height, so the division cannot
            // be by zero.
            if ((ay > cy) != (by > cy) && cx < (bx - ax) * (cy - ay) / (by - ay) + ax) inside = !inside;
        }
        if (inside) model->setSelected(i, true);
    }
    if (noteGrouping) model->expandSelectionToGroups();
}

void ZRPianoRoll::finishSlice(const WidgetEvent& e) {
    const PianoRollGestureState& g = gesture;
    if (g.moved) {
        const qk::Vec2T<int> press = reprojectedPress();
        const Tick snapStep = held(e, modifier::kAlt) ? 0 : snapUnit(g.downTickRaw);
        model->sliceLine(xToTick(press.x), keyValueAtY(press.y), xToTick(e.targetX), keyValueAtY(e.targetY),
                         snapStep, false);
    }
    // Needed even without a cut: a slice that clickAndHoldStep made out of an erase press still
    // has that press's gesture open.
    model->endGesture();
}

void ZRPianoRoll::finishZoomRect(const WidgetEvent& e) {
    PianoRollGestureState& g = gesture;
    if (!g.moved) {
        if (tool == Zoom && e.button != MouseButton::Right) zoomHorizontal(0.5, e.targetX);
        return;
    }
    // Saved before the zoom so that a right click with the Zoom tool can return to this view.
    g.zoomBackPxPerTick = pxPerTick;
    g.zoomBackScrollTick = scrollTick;
    const qk::Vec2T<int> press = reprojectedPress();
    // All four corners are converted before zoomToRange, because the conversions depend on the
    // view it changes.
    const Tick t0 = xToTick(press.x), t1 = xToTick(e.targetX);
    const int k0 = keyAtY(press.y), k1 = keyAtY(e.targetY);
    zoomToRange(std::min(t0, t1), std::max(t0, t1));
    // A rectangle started in the lane has no meaningful rows, so it zooms in time only. Otherwise
    // both end rows count: keys 60 and 67 in a grid 320 high give 320 / 8 = 40 per row.
    if (k0 != k1 && gridRect.h > 0 && gridRect.contains(g.downPos)) {
        rowHeight = gridRect.h / (std::abs(k0 - k1) + 1);
        clampView();
        rowHeightExact = rowHeight;
        scrollY = double(kTopKey - std::max(k0, k1)) * rowHeight;
        clampView();
    }
}

void ZRPianoRoll::finishLaneEdit(const WidgetEvent& e, Drag kind) {
    const PianoRollGestureState& g = gesture;
    const int lane = laneIndex();
    const Tick t = xToTick(e.targetX);
    const Tick a = std::min(g.downTickRaw, t), b = std::max(g.downTickRaw, t);
    if (kind == Drag::LaneDraw && autoSmoothing && lane >= 0) smoothLaneStroke(lane, a, b);
    if (kind != Drag::LaneDraw && lane >= 0 && g.moved) {
        if (kind == Drag::LaneErase) {
            model->laneErase(lane, a, b);
        } else {
            seq::RollEventLane& l = model->lanes[size_t(lane)];
            // The ramp joins the values the curve already has at both ends, so they are read
            // before laneRamp writes over the range.
            const float v0 = l.valueAt(a), v1 = l.valueAt(b);
            model->laneRamp(lane, a, v0, b, v1, pxPerTick > 0 ? Tick(std::floor(2 / pxPerTick)) + 1 : 1);
            if (g.smoothRamp && b > a)
                for (seq::RollEvent& ev : l.events)
                    if (ev.pos >= a && ev.pos <= b) {
                        // Replaces the straight ramp by an S-shaped one that levels out at both
                        // ends: a quarter of the way from 0 to 1, the value is 0.156 instead of
                        // 0.25. The ends themselves stay the same.
                        const float s = float(ev.pos - a) / float(b - a);
                        ev.value = v0 + (v1 - v0) * s * s * (3 - 2 * s);
                    }
        }
        model->commit();
    }
    model->endGesture();
}

void ZRPianoRoll::smoothLaneStroke(int lane, Tick a, Tick b) {
    // Averages the events between a and b twice over a sliding window, leaving the first and last
    // as they are so that the stroke still meets its surroundings. The searches need the events in
    // order of position.
    std::vector<seq::RollEvent>& events = model->lanes[size_t(lane)].events;
    const auto begin = std::lower_bound(events.begin(), events.end(), a,
                                        [](const seq::RollEvent& ev, Tick t) { return ev.pos < t; });
    const auto end =
        std::upper_bound(begin, events.end(), b, [](Tick t, const seq::RollEvent& ev) { return t < ev.pos; });
    const int n = int(end - begin);
    const double width = pxPerTick * double(b - a);
    // The radius is the number of events found in units(14) pixels, so smoothing looks alike at
    // each zoom. If that unit is 14, 50 events over 200 pixels give 3.5, cut to 3.
    int r = width > 0 ? int(n / width * units(14)) : 0;
    if (r < 2) r = 1;
    if (n > 2) {
        // prefix[k] holds the sum of the first k values, so a window's sum is one subtraction. As
        // the sums are complete before values are written, a pass does not read its own results.
        std::vector<double> prefix(size_t(n) + 1);
        for (int pass = 0; pass < 2; ++pass) {
            for (int k = 0; k < n; ++k)
                prefix[size_t(k) + 1] = prefix[size_t(k)] + begin[k].value;
            for (int k = 1; k < n - 1; ++k) {
                // Near the ends the window shrinks evenly on both sides: the second event is
                // averaged with one neighbour each way.
                const int w = std::min({k, n - 1 - k, r});
                begin[k].value = float((prefix[size_t(k + w) + 1] - prefix[size_t(k - w)]) / (2 * w + 1));
            }
        }
    }
    model->commit();
}

// ---- Per frame ----

void ZRPianoRoll::autoScrollDrag() {
    // Scrolls while the pointer rests near or beyond the edge of the grid, then applies the last
    // pointer position again, so the drag catches up with the moved view although no event
    // arrived.
    PianoRollGestureState& g = gesture;
    const Drag d = g.drag;
    const bool acts = d == Drag::Move || d == Drag::ResizeLeft || d == Drag::ResizeRight ||
                      d == Drag::NewLength || d == Drag::Marquee || d == Drag::Paint || d == Drag::Slice ||
                      d == Drag::TimeSelect;
    if (!acts || gridRect.w <= 0 || pxPerTick <= 0) return;
    const int e = units(12);
    const qk::Vec2T<int> p = g.dragPos;
    auto overshoot = [e](int v, int lo, int hi) {
        // Gives the signed distance past a margin inside each edge. For a range of 100 to 500 and
        // a margin of 12, 505 gives 17, 105 gives -7 and 300 gives 0, so scrolling speeds up with
        // distance.
        return v < lo + e ? v - (lo + e) : v > hi - e ? v - (hi - e) : 0;
    };
    const int ox = overshoot(p.x, gridRect.x, gridRect.x + gridRect.w);
    // A time selection has no vertical part, and its pointer usually sits in the ruler above the
    // grid, which would otherwise scroll the rows.
    const int oy = d == Drag::TimeSelect ? 0 : overshoot(p.y, gridRect.y, gridRect.y + gridRect.h);
    if (ox == 0 && oy == 0) return;
    const double oldTick = scrollTick, oldY = scrollY;
    scrollTick += ox * 0.35 / pxPerTick;
    scrollY += oy * 0.35;
    clampView();
    // At the end of the scroll range nothing has changed, so there is nothing to apply again.
    if (scrollTick == oldTick && scrollY == oldY) return;
    if (d == Drag::TimeSelect)
        model->setTimeSelection(g.anchorTick, snapTick(xToTick(p.x), false, false));
    else
        gridDragMove(WidgetEvent::at(EventType::MouseMove, p.x, p.y, 0));
    invalidate();
}

void ZRPianoRoll::clickAndHoldStep() {
    PianoRollGestureState& g = gesture;
    // Acts only on a press that has stayed still for holdDelay; once the pointer has moved, the
    // rest of the drag is left alone.
    if (!clickAndHold || g.moved || ZRSystem::getTime() - g.downTime < holdDelay) return;
    const int index = model->findById(g.dragNoteId);
    if (g.drag == Drag::Move && g.createdByClick) {
        if (index < 0) return;
        seq::RollNote& n = model->notes[size_t(index)];
        // The low two bits hold the note type, which goes from plain to slide to portamento and
        // back. The other flag bits are kept.
        const uint8_t state = n.flags & 3;
        const uint8_t next = state == 0 ? seq::RollNote::Slide : state == 1 ? seq::RollNote::Portamento : 0;
        n.flags = uint8_t((n.flags & ~3) | next);
        model->commit();
        // Restarts the wait, so each further change of type takes another full delay.
        g.downTime = ZRSystem::getTime();
        hint(next == seq::RollNote::Slide ? "Slide note" : next != 0 ? "Portamento note" : "Note");
        invalidate();
    } else if (g.drag == Drag::Move && !g.cloning && !g.holdFired) {
        // The move turns into a copy while the button is down; holdFired keeps this to once per
        // press.
        g.holdFired = g.cloning = true;
        hint("Copy note");
        invalidate();
    } else if ((g.drag == Drag::ResizeLeft || g.drag == Drag::ResizeRight) && !g.holdFired) {
        g.holdFired = true;
        if (index < 0) return;
        const seq::RollNote n = model->notes[size_t(index)];
        // Looks for the neighbour on the same row: the tick just before the start, or the end tick
        // itself, which no longer belongs to this note.
        const int other = g.drag == Drag::ResizeLeft ? model->hitTest(n.key, n.pos - 1, 0)
                                                     : model->hitTest(n.key, n.end(), 0);
        if (other < 0 || other == index) return;
        const seq::RollNote& o = model->notes[size_t(other)];
        // Only notes that touch exactly are joined; a gap or an overlap rules them out.
        if (g.drag == Drag::ResizeLeft ? o.end() != n.pos : o.pos != n.end()) return;
        // The ids are collected before the gesture is cancelled, since o refers into the note list
        // that the cancel may change.
        const std::vector<int32_t> pair{n.id, o.id};
        model->cancelGesture();
        selectIds(pair);
        seq::toolGlue(*model);
        model->clearSelection();
        // The drag ends here without finishDrag, so its clean-up is done by hand. The later
        // release finds no drag to finish.
        g.drag = Drag::None;
        g.restoreSelection = false;
        previewOff();
        afterModelChange();
        hint("Glued");
    } else if (g.drag == Drag::Erase && g.eraseCount == 0 && !g.holdFired) {
        // An erase press that hit nothing becomes a slice, which then starts from the original
        // press point.
        g.holdFired = true;
        g.drag = Drag::Slice;
        hint("Slice");
        invalidate();
    }
}

} // namespace zr
