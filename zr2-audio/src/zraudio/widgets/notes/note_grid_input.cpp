/*
 * Translates widget events into edits of the note model. onEvent passes the event to dispatch and
 * afterwards turns the model's changed flag into one call of edited. A drag is a small state
 * machine held in mode: the press picks the mode and records the starting key and tick, moves act
 * according to it, and the release closes the gesture and goes back to Idle. Keys, shortcuts and
 * menu commands bypass that machine and work on the selection or on cursorTick.
 */
#include "zraudio/widgets/notes/zr_note_grid.h"

#include "zr/controls/menu/zr_menu_window.h"
#include "zr/input/mouse_cursor.h"
#include "zr/model/menu_item.h"
#include "zraudio/widgets/widget_menu.h"

#include <algorithm>
#include <cctype>

// The note grid's pointer gestures, keys and context menu.

namespace zr {

namespace {

// The id is what handleMenuClick compares against, so renaming one here needs the same change
// there.
struct MenuRow {
    const char* text;
    const char* id;
};

// Null text: a separator.
constexpr MenuRow kMenu[] = {
    {"Cut", "cut"}, {"Copy", "copy"}, {"Paste", "paste"}, {"Delete", "delete"}, {nullptr, nullptr},
    {"Deactivate Note(s)", "deactivate"}, {"Group Notes (Play One)", "group"}, {"Ungroup Notes", "ungroup"},
    {"Split Note(s)", "split"}, {"Chop Note(s) on Grid", "chop"}, {"Join Notes", "join"},
    {"Duplicate to Next Slot", "dupslot"}, {"Quantize", "quantize"}, {"Reverse", "reverse"}, {"Legato", "legato"},
    {"Arpeggiate Up", "arpup"}, {"Arpeggiate Down", "arpdown"}, {"Glide (Portamento)", "glide"},
    {"Strum Up", "strumup"}, {"Strum Down", "strumdn"}, {nullptr, nullptr}, {"Insert Time", "instime"},
    {"Delete Time", "deltime"}, {"Duplicate Time", "duptime"}, {nullptr, nullptr},
    {"Randomize Velocities", "rndvel"}, {"Humanize Timing", "humanize"}, {nullptr, nullptr},
    {"Select All", "selectall"}, {"Invert Selection", "invertsel"}, {"Select Same Pitch", "selpitch"},
    {"Select Muted Notes", "selmuted"},
};

bool held(const WidgetEvent& e, ModifierKeys bit) { return (e.modifierKeys & bit) != 0; }

} // namespace

MenuItemSource* ZRNoteGrid::contextMenuSource(bool withDuplicateSlot) {
    // Filled once and kept for the program's life.
    static MenuItemSource* source = nullptr;
    if (source != nullptr) return source;
    source = new MenuItemSource();
    for (const MenuRow& r : kMenu) {
        if (r.text == nullptr) source->addMenuItem(MenuItem::createSeparator());
        else if (std::string_view(r.id) != "dupslot" || withDuplicateSlot)
            source->addMenuItem(new MenuItem(qk::ImmutableString(r.text), makeZRID(r.id), 0));
    }
    return source;
}

bool ZRNoteGrid::onEvent(const WidgetEvent& e) {
    // The handlers reached through dispatch use the model without testing it, so they rely on this
    // check.
    if (model == nullptr) return false;
    const bool handled = dispatch(e);
    if (model->changed) {
        // Cleared before edited runs, so a change made during that call stays marked for the next
        // event.
        model->changed = false;
        edited();
    }
    return handled;
}

bool ZRNoteGrid::dispatch(const WidgetEvent& e) {
    switch (e.type) {
    case EventType::Click: return e.targetId() == makeZRID("midimenu") && handleMenuClick(menuClickItemId(e));
    case EventType::MouseDown: return handleMouseDown(e);
    // The hover point is stored even when no drag is under way, because onGetMouseCursor reads it.
    case EventType::MouseMove: hoverPoint = {e.targetX, e.targetY}; return handleMouseMove(e);
    case EventType::MouseUp: return handleMouseUp(e);
    case EventType::Shortcut: return handleShortcut(ZRID(uint32_t(e.value)));
    case EventType::KeyDown: return handleKeyDown(e);
    case EventType::ContextMenu:
        showWidgetMenu(new ZRMenuWindow(this, makeZRID("midimenu"), 0), contextMenuSource(bool(onDuplicateToNextSlot)),
                       {e.targetX, e.targetY}, -1);
        return true;
    default: return false;
    }
}

bool ZRNoteGrid::handleMouseDown(const WidgetEvent& e) {
    if (e.target != this || e.button != MouseButton::Left) return false;
    const bool superHeld = held(e, modifier::kSuper), shift = held(e, modifier::kShift);
    // Keys reach the grid once it is pressed.
    if (isFocusable()) setFocusedWidget(this, 0);
    // Reset at each press, so that a drag can start a copy of its own.
    copyStarted = gesturePending = false;
    const int key = yToCell(e.targetY);
    const Tick tick = pointerTick(e.targetX);
    // Start and end begin equal; handleMouseUp uses this to tell a click from a rubber-band drag.
    startKey = endKey = key;
    startTick = endTick = tick;
    // A left press also moves the edit cursor, which is where paste and split act later.
    cursorTick = snapFloor(tick, superHeld);
    // Handles are tested before notes, so a handle wins over a note beneath it.
    const int handle = stretchHandleHit(e.targetX, e.targetY);
    Tick s = 0, end = 0;
    if (handle >= 0 && model->selectionSpan(s, end)) {
        // The edge opposite the grabbed handle stays fixed: handle 0 moves the start of the span
        // and anchors its end.
        stretchAnchor = handle == 0 ? end : s;
        stretchMoving = handle == 0 ? s : end;
        gesturePending = true;
        mode = Stretching;
    } else if (const int n = model->hitTest(key, tick); drawMode) {
        // Drawing and erasing already edit on the press, so the gesture opens here and not on the
        // first move. handleMouseUp closes it.
        model->beginGesture();
        if (n < 0) {
            pressedId = model->addNote(key, snapFloor(tick, superHeld), grid, 100, true);
            lastDrawnKey = key;
            mode = Drawing;
            previewCell(key, 100);
        } else {
            model->deleteById(model->notes[size_t(n)].id);
            mode = Erasing;
        }
    } else if (e.count == 2) {
        // A double click toggles: it adds a note one grid long in an empty spot and deletes a note
        // that is hit.
        if (n < 0) {
            model->addNote(key, snapFloor(tick, superHeld), grid, 100, true);
            previewCell(key, 100);
        } else {
            model->deleteById(model->notes[size_t(n)].id);
        }
        // Idle makes the moves and the release that follow do nothing.
        mode = Idle;
    } else if (n < 0) {
        if (!shift) model->clearSelection();
        mode = RubberBand;
    } else {
        pressNote(n, tick, shift);
    }
    invalidate();
    return true;
}

void ZRNoteGrid::pressNote(int index, Tick tick, bool shift) {
    const seq::EditNote& n = model->notes[size_t(index)];
    // The edge zone is a sixth of the grid plus one tick, so it never shrinks to nothing: 41 ticks
    // for a grid of 240, 1 for a grid of 3.
    const int edge = model->edgeHit(index, tick, grid / 6 + 1);
    // Pressing an already selected note without Shift leaves the selection alone, so that several
    // notes can be dragged together.
    if (!n.selected) model->selectById(n.id, shift);
    else if (shift) model->deselectById(n.id);
    // Looked up again by id, so that nothing below relies on the index or the reference from
    // before the selection calls.
    const seq::EditNote& now = model->notes[size_t(model->findIndexById(n.id))];
    pressedId = now.id;
    // The press itself calls no beginGesture; ensureGesture runs on later moves. A plain click may
    // therefore have none open, which is why handleMouseUp checks inGesture.
    gesturePending = true;
    mode = edge < 0 ? ResizeStart : edge > 0 ? ResizeEnd : Moving;
    previewCell(now.key, now.vel);
}

bool ZRNoteGrid::handleMouseMove(const WidgetEvent& e) {
    if (mode == Idle) return false;
    const bool superHeld = held(e, modifier::kSuper), alt = held(e, modifier::kAlt);
    endKey = yToCell(e.targetY);
    endTick = pointerTick(e.targetX);
    switch (mode) {
    case Moving:
        ensureGesture();
        // Alt may go down in the middle of a drag. The copy starts once per press, and letting go
        // of Alt does not take it back.
        if (alt && !copyStarted) {
            model->startCopyDrag();
            copyStarted = true;
        }
        // Offsets are measured from the press, not from the previous move. Both ends are snapped
        // before subtracting: if snapping rounds to multiples of 240, a press at 250 and a pointer
        // at 500 give 480 - 240 = 240.
        model->dragMoveFromBase(endKey - startKey, snapNearest(endTick, superHeld) - snapNearest(startTick, superHeld));
        break;
    case ResizeStart:
    case ResizeEnd: {
        ensureGesture();
        const Tick delta = snapNearest(endTick, superHeld) - snapNearest(startTick, superHeld);
        // The sign is turned for the start edge, where moving left lengthens the note: a delta of
        // -240 is passed as 240.
        model->dragResizeFromBase(mode == ResizeStart ? -delta : delta, mode == ResizeStart);
        break;
    }
    case Drawing: {
        // Alt inverts the altLocksKey setting: with it off, holding Alt locks the key; with it on,
        // holding Alt frees it.
        const bool lock = alt != altLocksKey;
        const int key = lock && lastDrawnKey >= 0 ? lastDrawnKey : endKey;
        const Tick tick = snapFloor(endTick, superHeld);
        // Notes go only into empty spots, so further moves over a note just drawn add nothing.
        if (model->hitTest(key, tick) < 0) {
            model->addNote(key, tick, grid, 100, true);
            lastDrawnKey = key;
        }
        break;
    }
    case Erasing:
        // Tests the unsnapped tick, so the note under the pointer is deleted and not one at the
        // snapped position.
        if (const int n = model->hitTest(endKey, endTick); n >= 0) model->deleteById(model->notes[size_t(n)].id);
        break;
    case Stretching: {
        ensureGesture();
        const Tick t = snapNearest(endTick, superHeld);
        // An empty span would make the divisor zero. With the anchor at 0 and the moving edge at
        // 480, a pointer at 720 gives a factor of 1.5.
        if (stretchMoving != stretchAnchor)
            model->stretchSelectedFromBase(stretchAnchor, double(t - stretchAnchor) / double(stretchMoving - stretchAnchor));
        break;
    }
    default: break;
    }
    invalidate();
    return true;
}

bool ZRNoteGrid::handleMouseUp(const WidgetEvent& e) {
    if (mode == Idle) return false;
    // Without movement the selection is left as the press made it.
    if (mode == RubberBand && (startTick != endTick || startKey != endKey))
        model->selectInRect(startKey, endKey, startTick, endTick, held(e, modifier::kShift));
    if (model->inGesture) model->endGesture();
    gesturePending = false;
    mode = Idle;
    invalidate();
    return true;
}

bool ZRNoteGrid::handleShortcut(ZRID id) {
    if (id == makeZRID("selectall")) model->selectAll();
    else if (id == makeZRID("paste")) model->pasteAt(cursorTick);
    else if (id == makeZRID("copy")) {
        model->copy();
        return true;
    } else if (id == makeZRID("cut")) model->cut();
    else if (id == makeZRID("undo") || id == makeZRID("redo")) {
        if (id == makeZRID("undo")) model->undo();
        else model->redo();
        // Called directly after undo and redo instead of leaving it to the changed flag.
        edited();
    } else return false;
    invalidate();
    return true;
}

bool ZRNoteGrid::handleKeyDown(const WidgetEvent& e) {
    const bool superHeld = held(e, modifier::kSuper), shift = held(e, modifier::kShift);
    const bool any = model->numSelected() > 0;
    // Lower case lets the letter commands match with Shift held; the unshifted character is used
    // when the event carries none.
    const int letter = std::tolower(e.character != 0 ? e.character : e.unshiftedCharacter);
    switch (e.key) {
    case Key::Esc: model->clearSelection(); break;
    case Key::Backspace:
    case Key::Delete: model->deleteSelected(); break;
    case Key::Up:
    case Key::Down: model->transposeSelected((e.key == Key::Up ? 1 : -1) * (shift ? 12 : 1)); break;
    case Key::Left:
    case Key::Right: {
        const int dir = e.key == Key::Left ? -1 : 1;
        // Shift resizes whether or not anything is selected. Otherwise the arrows move the cursor,
        // never below 0, or nudge the selection; Super cuts the nudge to a quarter, 60 for a grid
        // of 240.
        if (shift) model->resizeSelected(dir * grid, false);
        else if (!any) cursorTick = std::max<Tick>(0, cursorTick + dir * grid);
        else model->nudgeSelected(dir * (superHeld ? grid / 4 : grid));
        break;
    }
    case Key::Home: cursorTick = 0; break;
    case Key::End: cursorTick = clipLength; break;
    default:
        if (letter == '0' && !superHeld) model->toggleMuteSelected();
        else if (superHeld && letter == 'a') {
            model->selectAll();
            if (shift) model->invertSelection();
        } else if (superHeld && letter == 'e') {
            // With nothing selected the split happens at the cursor; otherwise the selected notes
            // are chopped on the grid.
            if (!any) model->splitAt(cursorTick);
            else model->chopOnGrid(grid);
        } else if (superHeld && letter == 'j') model->joinSelected();
        else if (superHeld && letter == 'u') model->quantize(grid, 1.0f);
        else return false;
    }
    invalidate();
    return true;
}

// Runs the command whose name matches the clicked id and reports an unknown id as unhandled. Strum
// uses grid / 8 + 1, so a grid below 8 still gives a step of 1. randomSeed advances with each
// random command, so repeating one passes a new seed.
bool ZRNoteGrid::handleMenuClick(ZRID id) {
    auto is = [id](const char* name) { return id == makeZRID(name); };
    Tick s = 0, e = 0;
    // The time commands need a selection of positive length; s and e are meaningful only when this
    // is true.
    const bool span = model->numSelected() > 0 && model->selectionSpan(s, e) && s < e;
    if (is("cut")) model->cut();
    else if (is("copy")) model->copy();
    else if (is("paste")) model->pasteAt(cursorTick);
    else if (is("delete")) model->deleteSelected();
    else if (is("deactivate")) model->toggleMuteSelected();
    else if (is("group")) model->groupSelected();
    else if (is("ungroup")) model->ungroupSelected();
    else if (is("split")) model->splitAt(cursorTick);
    else if (is("chop")) model->chopOnGrid(grid);
    else if (is("join")) model->joinSelected();
    else if (is("dupslot")) {
        if (onDuplicateToNextSlot) onDuplicateToNextSlot();
    } else if (is("quantize")) model->quantize(grid, 1.0f);
    else if (is("reverse")) model->reverse();
    else if (is("legato")) model->legato(clipLength);
    else if (is("arpup") || is("arpdown")) model->arpeggiate(grid, is("arpdown"));
    else if (is("glide")) model->glide(grid);
    else if (is("strumup") || is("strumdn")) model->strum(grid / 8 + 1, is("strumdn"));
    else if (is("instime") || is("deltime") || is("duptime")) {
        // Without a span the click still counts as handled, but nothing is edited.
        if (!span) return true;
        if (is("instime")) model->insertTime(s, e - s);
        else if (is("deltime")) model->deleteTime(s, e - s);
        else model->duplicateTime(s, e - s);
        edited();
    } else if (is("rndvel")) model->randomizeVelocity(20, uint32_t(randomSeed++));
    else if (is("humanize")) model->humanizeTiming(grid / 4, uint32_t(randomSeed++));
    else if (is("selectall")) model->selectAll();
    else if (is("invertsel")) model->invertSelection();
    else if (is("selpitch")) model->selectSamePitch();
    else if (is("selmuted")) model->selectMuted();
    else return false;
    invalidate();
    return true;
}

MouseCursor ZRNoteGrid::onGetMouseCursor() {
    using K = MouseCursorKind;
    // A gesture in progress decides the cursor before any hit test, so it holds when the pointer
    // leaves the note.
    if (mode == ResizeStart || mode == ResizeEnd || mode == Stretching) return int32_t(K::EwResize);
    if (mode == Drawing || mode == Erasing) return int32_t(K::Crosshair);
    if (mode == Moving) return int32_t(copyStarted ? K::Copy : K::Grabbing);
    if (drawMode) return int32_t(K::Crosshair);
    if (model != nullptr) {
        if (stretchHandleHit(hoverPoint.x, hoverPoint.y) >= 0) return int32_t(K::EwResize);
        const Tick tick = pointerTick(hoverPoint.x);
        const int n = model->hitTest(yToCell(hoverPoint.y), tick);
        // Uses the same edge tolerance as pressNote; change both together, or the cursor will
        // promise a resize that the press does not start.
        if (n >= 0 && model->edgeHit(n, tick, grid / 6 + 1) != 0) return int32_t(K::EwResize);
    }
    return int32_t(K::Default);
}

} // namespace zr
