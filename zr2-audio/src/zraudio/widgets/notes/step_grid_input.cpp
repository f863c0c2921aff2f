/*
 * Turns pointer, key, shortcut and context menu events into edits of the grid's model. A press
 * picks one gesture, stored in gestureMode; moves carry that gesture on, and release, lost capture
 * or a move without the button held returns it to Idle. Drawing, erasing and moving run inside a
 * model gesture opened on the press, while a rubber band touches the model only when it ends.
 * After each dispatched event the model's changed flag and selection version are compared with
 * what was last seen, and the callbacks fire from there.
 */
#include "zraudio/widgets/notes/zr_step_grid.h"

#include "zr/input/key_state.h"
#include "zr/input/mouse_cursor.h"
#include "zr/runtime/zr_system.h"
#include "zraudio/widgets/widget_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// The step grid's pointer gestures and keys.

namespace zr {

namespace {

bool isShiftKey(Key key) { return key == Key::LeftShift || key == Key::RightShift; }

// Whether a Ctrl, Shift or Super key is down in the context's key state.
bool modifierKeyHeld() {
    const KeyboardState* state = ZRSystem::getKeyboardState();
    // Without a keyboard state no modifier counts as held.
    if (state == nullptr) return false;
    for (Key k : {Key::LeftCtrl, Key::RightCtrl, Key::LeftShift, Key::RightShift, Key::LeftSuper, Key::RightSuper})
        if (state->keys[uint32_t(k)].isDown()) return true;
    return false;
}

} // namespace

// Needs at least one step: std::clamp is undefined when its upper bound is below its lower one.
// clampRow needs a row for the same reason.
int ZRStepGrid::clampStep(int step) const { return std::clamp(step, 0, stepCount() - 1); }

int ZRStepGrid::clampRow(int row) const { return std::clamp(row, 0, rowCount() - 1); }

void ZRStepGrid::previewRow(int row, int velocity) {
    if (previewOnPress && onPreview) onPreview(row, velocity);
}

void ZRStepGrid::edited() {
    invalidate();
    if (onEdited) onEdited();
}

bool ZRStepGrid::onEvent(const WidgetEvent& e) {
    if (model == nullptr) return false;
    const bool handled = dispatch(e);
    noticeModelChanges();
    return handled;
}

// Also called when a clipboard paste lands, outside any event. The flag and the seen version are
// updated before the callbacks run, so a change made inside a callback is noticed as a new one.
// The model is tested again because onEdited may have detached it.
void ZRStepGrid::noticeModelChanges() {
    if (model != nullptr && model->changed) {
        model->changed = false;
        edited();
    }
    if (model != nullptr && uint32_t(model->selectionVersion) != seenSelection) {
        seenSelection = uint32_t(model->selectionVersion);
        invalidate();
        if (onSelectionChanged) onSelectionChanged();
    }
}

bool ZRStepGrid::dispatch(const WidgetEvent& e) {
    switch (e.type) {
    case EventType::Click:
        return e.targetId() == makeZRID("stepmenu") && handleMenuClick(menuClickItemId(e));
    case EventType::MouseDown: return handleMouseDown(e);
    case EventType::MouseMove: return handleMouseMove(e);
    case EventType::MouseUp: return handleMouseUp();
    // Shift goes first to a drawing stroke in progress; any other key falls through to handleKey.
    case EventType::KeyDown: return handleDrawShiftKey(e, true) || handleKey(e);
    case EventType::KeyUp: return handleDrawShiftKey(e, false);
    case EventType::Shortcut: return handleKey(e);
    case EventType::ContextMenu: return handleContextMenu(e);
    default: return false;
    }
}

bool ZRStepGrid::handleMouseDown(const WidgetEvent& e) {
    const bool super = (e.modifierKeys & modifier::kSuper) != 0, shift = (e.modifierKeys & modifier::kShift) != 0;
    if (e.target != this || !(e.button == MouseButton::Left || (e.button == MouseButton::Middle && super)))
        return false;
    if (e.targetX < 0 && totalWidth() > 0) return true;
    const int step = stepAt(e.targetX), row = rowAt(e.targetY);
    // A press outside the cells is consumed but starts no gesture and leaves the focus alone.
    if (step >= stepCount() || row < 0 || row >= rowCount() || step < 0) return true;
    highlightRow = row;
    if (isFocusable()) setFocusedWidget(this, 0);
    const qk::Vec2T<int> at{e.targetX, e.targetY};
    // Super or Shift asks for a rubber band even in draw mode. The mode number becomes the model's
    // SelectMode when the band ends.
    if (super || shift || !drawMode) {
        const int mode = super ? 2 : shift ? 1 : 0;
        const bool occupied = model->indexAt(step, row) >= 0;
        if (!drawMode && mode == 0 && occupied) {
            const seq::EditStep& cell = model->cells[size_t(model->indexAt(step, row))];
            // An unselected cell is selected before the gesture opens; pressing one already
            // selected leaves the whole selection as it is.
            if (!cell.selected) model->selectAt(step, row, false);
            model->beginGesture();
            gestureMode = Moving;
            moveStep = step;
            moveRow = row;
            copyStarted = false;
        } else {
            startRubberBand(step, row, mode, at);
        }
        invalidate();
        return true;
    }
    // In draw mode the pressed cell decides the stroke: an empty one starts drawing, an occupied
    // one starts erasing.
    if (model->indexAt(step, row) < 0) {
        // Cleared first, so that the gesture base holds no selection.
        model->clearSelection();
        model->beginGesture();
        // The anchor must be set before applyDraw, which measures the stroke from it.
        anchorStep = step;
        anchorRow = row;
        applyDraw(step, row, false);
        previewRow(row, drawVelocity);
        gestureMode = Drawing;
    } else {
        model->beginGesture();
        model->removeStep(step, row);
        // eraseTo continues its line from here.
        lastEraseStep = step;
        lastEraseRow = row;
        gestureMode = Erasing;
    }
    invalidate();
    return true;
}

void ZRStepGrid::startRubberBand(int step, int row, int mode, qk::Vec2T<int> at) {
    gestureMode = RubberBand;
    bandStep0 = bandStep1 = step;
    bandRow0 = bandRow1 = row;
    bandMode = mode;
    bandStart = bandEnd = at;
}

// Removes the cells on the line from the last erased position, so a fast pointer leaves no gaps.
// From step 2, row 5 to step 6, row 3 it takes four strides and visits (3,5), (4,4), (5,4) and
// (6,3). The divisor is at least 1 for a pointer that stays in its cell.
void ZRStepGrid::eraseTo(int step, int row) {
    const int ds = step - lastEraseStep, dr = row - lastEraseRow;
    const int c = std::max(std::abs(ds), std::abs(dr)), d = std::max(1, c);
    bool removed = false;
    for (int i = 1; i <= std::max(1, c); ++i) {
        const int s = lastEraseStep + i * ds / d, r = lastEraseRow + i * dr / d;
        if (model->indexAt(s, r) < 0) continue;
        model->removeStep(s, r);
        removed = true;
    }
    lastEraseStep = step;
    lastEraseRow = row;
    if (removed) invalidate();
}

bool ZRStepGrid::handleMouseMove(const WidgetEvent& e) {
    if (gestureMode == Idle) return false;
    // The button may have been released without a MouseUp arriving here; the gesture then ends as
    // on a normal release.
    if (!isPointerHeld(e)) {
        endGesture(true);
        return false;
    }
    const int step = clampStep(stepAt(e.targetX));
    const bool shift = (e.modifierKeys & modifier::kShift) != 0;
    switch (gestureMode) {
    case Erasing: eraseTo(step, clampRow(rowAt(e.targetY))); break;
    case Moving:
        // Alt can turn the move into a copy at any time in the drag, but only once: copyStarted
        // stays set until the gesture ends, even if Alt is let go.
        if ((e.modifierKeys & modifier::kAlt) != 0 && !copyStarted) {
            model->startCopyDrag();
            copyStarted = true;
        }
        // The offset counts from the pressed cell, not from the previous move. Pressed at step 4,
        // row 2 with the pointer at step 7, row 5, it is 3 and 3, or 3 and 0 with Shift.
        model->dragMoveFromBase(step - moveStep, shift ? 0 : clampRow(rowAt(e.targetY)) - moveRow);
        break;
    case RubberBand:
        bandStep1 = step;
        bandRow1 = clampRow(rowAt(e.targetY));
        bandEnd = {std::clamp(e.targetX, 0, stepX(stepCount())), std::clamp(e.targetY, 0, rowY(rowCount()))};
        break;
    default:
        // The row is left unclamped because its distance from the anchor sets the spread or
        // ratchet count even past the grid. The floor keeps rows above the top negative: with a
        // cellHeight of 20, y = -5 gives row -1, where integer division would give 0.
        applyDraw(step, int(std::floor(double(e.targetY) / std::max(1, cellHeight))), shift);
        break;
    }
    invalidate();
    return true;
}

bool ZRStepGrid::handleMouseUp() {
    if (gestureMode == Idle) return false;
    endGesture(true);
    return true;
}

// With applyBand false a rubber band is dropped without selecting. Other gestures close the
// model's gesture either way, so their edits stay.
void ZRStepGrid::endGesture(bool applyBand) {
    if (gestureMode == RubberBand && applyBand)
        model->selectInRect(bandStep0, bandStep1, bandRow0, bandRow1, seq::StepEditModel::SelectMode(bandMode));
    else if (gestureMode != RubberBand && model->inGesture)
        model->endGesture();
    gestureMode = Idle;
    copyStarted = false;
    invalidate();
}

// Does nothing once a release has set the mode back to Idle.
void ZRStepGrid::onCaptureChanged(bool captured) {
    if (!captured && model != nullptr && gestureMode != Idle) endGesture(false);
}

// Redraws the whole stroke from the anchor on each call; the cells stay on the anchor's row. With
// spreadDrawing, two rows below the anchor gives a stride of 2, so a stroke from step 4 to 10
// fills 4, 6, 8 and 10. With ratchetDrawing, two rows above gives ratchets of 2, capped at 4.
void ZRStepGrid::applyDraw(int step, int row, bool additive) {
    step = clampStep(step);
    lastDrawStep = step;
    lastDrawRow = row;
    int e = row - anchorRow, stride = 1, ratchets = 1;
    if (e > 0 && spreadDrawing) stride = e;
    else if (e < 0 && ratchetDrawing) ratchets = std::min(4, -e);
    else if (e < 0 && spreadDrawing) stride = -e;
    const int lo = std::min(anchorStep, step), hi = std::max(anchorStep, step);
    // Going back to the gesture's base first lets a stroke that shrinks give back the cells it had
    // covered.
    model->restoreGestureBase();
    if (!additive)
        for (int s = lo; s <= hi; ++s) {
            // A mono model holds one cell a step, so the whole step is cleared; otherwise only the
            // anchor's row is.
            if (model->mono) model->clearStep(s);
            else model->removeStep(s, anchorRow);
        }
    const int dir = step >= anchorStep ? stride : -stride;
    // Both bounds are tested because the stroke runs left or right from the anchor.
    for (int s = anchorStep; s >= lo && s <= hi; s += dir) {
        model->addStep(s, anchorRow, drawVelocity, true);
        if (ratchets > 1) model->setRatchetAt(s, anchorRow, ratchets);
    }
}

// Pressing or releasing Shift in mid-stroke redraws it at once at the last pointer position,
// without waiting for a move. While Shift is down the cells already in the span are kept.
bool ZRStepGrid::handleDrawShiftKey(const WidgetEvent& e, bool down) {
    if (gestureMode != Drawing || !isShiftKey(e.key)) return false;
    applyDraw(lastDrawStep, lastDrawRow, down);
    invalidate();
    return true;
}

bool ZRStepGrid::handleKey(const WidgetEvent& e) {
    if (e.type == EventType::Shortcut) {
        const ZRID id(uint32_t(e.value));
        if (id == makeZRID("selectall")) model->selectAll();
        else if (id == makeZRID("paste")) {
            // The answer may come later, and the paste then reports its own changes. From the
            // keyboard it lands at the first step and row; the menu passes the clicked cell
            // instead.
            pasteSystemClipboardAt(0, 0);
            return true;
        } else if (id == makeZRID("copy")) {
            model->copy();
            publishClipboard();
            return true;
        } else if (id == makeZRID("cut")) {
            model->cut();
            publishClipboard();
        } else if (id == makeZRID("undo") || id == makeZRID("redo")) {
            if (id == makeZRID("undo")) model->undo();
            else model->redo();
            edited();
        } else {
            return false;
        }
        invalidate();
        return true;
    }
    if (e.key == Key::Delete || e.key == Key::Backspace) {
        model->deleteSelected();
        invalidate();
        return true;
    }
    const bool arrow = e.key == Key::Left || e.key == Key::Right || e.key == Key::Up || e.key == Key::Down;
    // Arrows with a modifier are left unhandled.
    return arrow && e.modifierKeys == 0 && handleArrowKey(e.key);
}

bool ZRStepGrid::handleArrowKey(Key key) {
    if (model->numSelected() == 0) return false;
    const int ds = key == Key::Left ? -1 : key == Key::Right ? 1 : 0;
    const int dr = key == Key::Up ? -1 : key == Key::Down ? 1 : 0;
    model->nudgeSelection(ds, dr);
    // A vertical nudge goes on in the same direction while a selected cell sits on a row the mask
    // hides. The limit of rowCount() extra nudges ends the search when no shown row lies that way.
    for (int i = 0; dr != 0 && i < rowCount() && selectionHidden(); ++i)
        model->nudgeSelection(0, dr);
    invalidate();
    return true;
}

bool ZRStepGrid::selectionHidden() const {
    int count = 0;
    bool masked = false;
    rowLayout(count, masked);
    if (!masked) return false;
    // Only rows below 64 are looked up in the mask; cells on higher rows never count as hidden.
    for (const seq::EditStep& cell : model->cells)
        if (cell.selected && cell.row < 64 && !maskHasRow(cell.row)) return true;
    return false;
}

bool ZRStepGrid::handleContextMenu(const WidgetEvent& e) {
    // Kept for handleMenuClick, which pastes at this cell.
    menuStep = clampStep(stepAt(e.targetX));
    menuRow = clampRow(rowAt(e.targetY));
    showEditMenu({e.targetX, e.targetY}, 0);
    return true;
}

MouseCursor ZRStepGrid::onGetMouseCursor() {
    if (gestureMode == Moving) return int32_t(copyStarted ? MouseCursorKind::Copy : MouseCursorKind::Grabbing);
    // With a modifier held a press would start a rubber band, so the crosshair gives way to the
    // default cursor.
    if (modifierKeyHeld() || gestureMode == RubberBand) return int32_t(MouseCursorKind::Default);
    return int32_t(drawMode ? MouseCursorKind::Crosshair : MouseCursorKind::Default);
}

} // namespace zr
