/*
 * Routes each event to a handler and turns presses into immediate edits or drags. A press records
 * pointer, time and view in the shared gesture state, and the handler of the region under it
 * usually starts a drag; pointer moves are then sent on by drag kind until the button that began
 * it is released. Menus chosen by a press wait in the same state until the release. After handling
 * an event, onEvent reports changes to the model, but holds the report back while a model gesture
 * is open.
 */
#include "zraudio/widgets/notes/zr_piano_roll.h"

#include "zr/file/zr_id.h"
#include "zr/input/key_state.h"
#include "zr/input/mouse_cursor.h"
#include "zr/input/mouse_state.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/zr_edit_field.h"
#include "zraudio/seq/roll_scales.h"
#include "zraudio/seq/roll_stamps.h"
#include "zraudio/widgets/widget_menu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

// The piano roll's presses: dispatch by event and region, and what a press
// does at once or which gesture it starts.

namespace zr {

namespace {

using Drag = PianoRollDrag;

bool held(const WidgetEvent& e, ModifierKeys bit) {
    return (e.modifierKeys & bit) != 0;
}

constexpr ZRPianoRoll::Cmd kQuickQuantize = 40, kNoteProperties = 56, kZoomOutFar = 118, kPortamento = 168,
                           kSlide = 169, kFlipSeparator = 94, kStop = 177;
// Ids for showMenu. They start at 0 because gesture.pendingMenu uses -1 for "no menu waiting".
constexpr ZRPianoRoll::Menu kMainMenu = 0, kToolsMenu = 1, kSnapMenu = 2, kLengthMenu = 3, kScaleMenu = 4,
                            kStampMenu = 5, kZoomMenu = 6, kColorMenu = 7, kChannelMenu = 8, kLaneMenu = 9,
                            kMarkerMenu = 10, kRulerMenu = 11, kKeysMenu = 12, kGhostMenu = 13,
                            kToolSelector = 14;

struct ShortcutCommand {
    ZRID id;
    ZRPianoRoll::Cmd command;
};

// Maps the shortcut ids that arrive in an event's value to the command numbers that execute takes.
const ShortcutCommand kShortcuts[] = {{makeZRID("undo"), 8},   {makeZRID("redo"), 10},
                                      {makeZRID("cut"), 11},   {makeZRID("copy"), 12},
                                      {makeZRID("paste"), 13}, {makeZRID("selectall"), 97}};

} // namespace

// ---- Dispatch ----

bool ZRPianoRoll::onEvent(const WidgetEvent& e) {
    // Clicks from other widgets are read as menu picks, and Enter or Esc in the text editor closes
    // it. Other events aimed at a child are refused; what remains belongs to the roll itself.
    bool handled = false;
    if (e.type == EventType::Click && e.target != this) {
        handled = handleMenuPick(menuClickItemId(e));
    } else if (e.type == EventType::KeyDown && textEdit != nullptr && e.target == textEdit &&
               (e.key == Key::Esc || e.key == Key::Enter)) {
        // Enter keeps the typed text and Esc drops it.
        commitTextEdit(e.key == Key::Enter);
        handled = true;
    } else if (e.target != nullptr && e.target != this) {
        return false;
    } else {
        switch (e.type) {
        case EventType::MouseDown:
            handled = handleMouseDown(e);
            break;
        case EventType::MouseUp:
            handleMouseUp(e);
            handled = true;
            break;
        case EventType::MouseMove:
            handled = handleMouseMove(e);
            break;
        case EventType::Wheel:
            handled = handleWheel(e);
            break;
        case EventType::KeyDown:
            // Recorded before the key is handled, so that code running without an event at hand
            // can still see the modifiers.
            gesture.heldModifiers = e.modifierKeys;
            handled = handleKeyDown(e);
            break;
        case EventType::KeyUp:
            gesture.heldModifiers = e.modifierKeys;
            break;
        case EventType::Shortcut:
            handled = handleShortcut(e);
            break;
        case EventType::ContextMenu:
            handled = handleContextMenu(e);
            break;
        default:
            break;
        }
    }
    // During a gesture the flag stays set and is reported by the first event handled after the
    // gesture has ended, so a drag gives one report instead of one per move. Clearing it before
    // the callback means that a change made inside onChange is noticed too.
    if (model->changed && !model->inGesture) {
        model->changed = false;
        invalidate();
        if (onChange) onChange();
    }
    return handled;
}

bool ZRPianoRoll::handleShortcut(const WidgetEvent& e) {
    for (const ShortcutCommand& s : kShortcuts)
        if (s.id == ZRID(uint32_t(e.value))) return execute(s.command);
    return false;
}

void ZRPianoRoll::onFocusChanged(bool focused, FocusReason) {
    // Losing focus silences the preview but does not end a running drag.
    if (!focused) previewOff();
}

// ---- Gesture bookkeeping ----

void ZRPianoRoll::startDrag(Drag kind) {
    // Sets the kind and nothing else. The anchors that this kind reads have to be in place before
    // the next pointer move arrives.
    gesture.drag = kind;
    invalidate();
}

// Marks the gesture both in the model and in the widget's own state: the marker drag checks
// gestureOpen, while the note drags check model->inGesture.
void ZRPianoRoll::openGesture(const char* name) {
    model->beginGesture(name);
    gesture.gestureOpen = true;
}

// Ends a drag without a pointer event, as for Esc. Model edits of an open gesture are taken back,
// whereas scroll and zoom stay where the drag has brought them.
void ZRPianoRoll::cancelDrag() {
    gesture.drag = Drag::None;
    if (model->inGesture) model->cancelGesture();
    gesture.gestureOpen = false;
    gesture.dragMarker = -1;
    gesture.cloning = gesture.createdByClick = false;
    previewOff();
    invalidate();
}

// Collects ids, not indices, because an index stops matching its note once notes are added or
// removed during a drag.
std::vector<int32_t> ZRPianoRoll::selectedIds() const {
    std::vector<int32_t> ids;
    for (const seq::RollNote& n : model->notes)
        if (n.isSelected()) ids.push_back(n.id);
    return ids;
}

// Takes the list by value since it sorts it for the binary search. The current selection is
// replaced, and ids whose notes no longer exist are passed over.
void ZRPianoRoll::selectIds(std::vector<int32_t> ids) {
    std::sort(ids.begin(), ids.end());
    model->clearSelection();
    for (size_t i = 0; i < model->notes.size(); ++i)
        if (std::binary_search(ids.begin(), ids.end(), model->notes[i].id)) model->setSelected(int(i), true);
}

// ---- Presses ----

bool ZRPianoRoll::handleMouseDown(const WidgetEvent& e) {
    PianoRollGestureState& g = gesture;
    const qk::Vec2T<int> p{e.targetX, e.targetY};
    // Button 4 has one use, switching to the ghost channel under the pointer, and starts no drag.
    if (int(e.button) == 4) {
        if (regionAt(p.x, p.y) == Grid) pickGhostChannel(p.x, p.y, false);
        return true;
    }
    if (int(e.button) < 1 || int(e.button) > 3) return false;
    // Text still being edited is accepted before the press can act on the roll.
    commitTextEdit(true);
    const bool left = e.button == MouseButton::Left, middle = e.button == MouseButton::Middle;
    const bool right = e.button == MouseButton::Right;
    // Takes the state of the other buttons from the mouse itself, so a release that did not reach
    // this widget leaves no stale flag behind. It is used only when it agrees that the present
    // button is down.
    if (const MouseState* ms = ZRSystem::getMouseState(); ms != nullptr && ms->buttonDown[int(e.button)]) {
        g.middleHeld = !middle && ms->buttonDown[int(MouseButton::Middle)];
        g.rightHeld = !right && ms->buttonDown[int(MouseButton::Right)];
    }
    // Right pressed while middle is held asks for the tool selector. This comes before the check
    // for a running drag, because the middle button will usually have started a pan, which is
    // cancelled here.
    if (right && g.middleHeld) {
        cancelDrag();
        g.pendingMenu = kToolSelector;
        g.pendingMenuPos = p;
        return true;
    }
    // A second button during a drag is swallowed; going on would overwrite the anchors of the drag
    // in progress.
    if (g.drag != Drag::None) return true;
    setFocusedWidget(this, 0);
    g.downPos = g.dragPos = g.strokePos = p;
    // The press in content coordinates, which stay valid when the view scrolls during the drag.
    // With a scroll of 400, a press 100 below the grid top and rows of 20, downRow is 25.
    g.downTick = pxPerTick > 0 ? scrollTick + (p.x - gridRect.x) / pxPerTick : scrollTick;
    g.downRow = rowHeight > 0 ? (scrollY + p.y - gridRect.y) / rowHeight : 0;
    g.moved = false;
    g.dragButton = e.button;
    g.downTime = ZRSystem::getTime();
    g.holdFired = false;
    g.pendingMenu = -1;
    if (middle) g.middleHeld = true;
    if (right) g.rightHeld = true;
    // The view as it was at the press; the pan, zoom and scroll bar drags compute from these
    // copies.
    g.scrollYAtDown = scrollY;
    g.scrollTickAtDown = scrollTick;
    g.pxPerTickAtDown = pxPerTick;
    g.rowHeightAtDown = rowHeight;
    switch (regionAt(p.x, p.y)) {
    case Toolbar:
        return toolbarMouseDown(e, right, middle);
    case ColorTab:
        // Other buttons are taken without effect, so that the press does not pass on to another
        // widget.
        if (!left) return true;
        if (portaButtonRect.contains(p))
            execute(kPortamento);
        else if (slideButtonRect.contains(p))
            execute(kSlide);
        else {
            // The menu is only noted here. handleMouseUp opens it, so the release of this click
            // does not land in the new menu.
            g.pendingMenu = kColorMenu;
            g.pendingMenuPos = {penColorRect.x, penColorRect.y + penColorRect.h};
        }
        return true;
    case HScroll:
        if (right)
            startDrag(Drag::Pan);
        else
            hScrollDown(p.x);
        return true;
    case VZoom:
        startDrag(Drag::CornerZoom);
        return true;
    case Ruler:
        if (middle)
            startDrag(Drag::Pan);
        else
            return rulerMouseDown(e, right);
        return true;
    case Keys:
        return keysMouseDown(e, right, middle);
    case Grid:
        if (middle)
            startDrag(Drag::Pan);
        else
            return gridMouseDown(e, right);
        return true;
    case VScroll:
        if (right)
            startDrag(Drag::Pan);
        else
            vScrollDown(p.y);
        return true;
    case Separator:
        if (!right) {
            g.laneHeightAtDown = laneHeight;
            startDrag(Drag::LaneResize);
        }
        return true;
    case LaneHeader:
        if (left) {
            g.pendingMenu = kLaneMenu;
            g.pendingMenuPos = p;
        }
        return true;
    case Lane:
        if (middle)
            startDrag(Drag::Pan);
        else
            return laneMouseDown(e, right);
        return true;
    case LaneZoom:
        g.laneZoomAtDown = g.laneZoom;
        startDrag(Drag::LaneZoom);
        return true;
    case GhostPanel: {
        const int row = (p.y - ghostPanelRect.y) / std::max(1, units(18));
        // Row 0 is not a channel, so row 3 flips bit 2. The limit of 64 matches the width of the
        // mask, as a shift by 64 or more would be undefined.
        if (row >= 1 && row <= 64 && row - 1 < int(model->ghosts.size())) {
            hiddenGhosts ^= uint64_t(1) << (row - 1);
            invalidate();
        }
        return true;
    }
    default:
        return false;
    }
}

void ZRPianoRoll::hScrollDown(int x) {
    PianoRollGestureState& g = gesture;
    const Tick content = contentTicks();
    // Pixels of the bar per tick. A bar of 400 pixels over 16000 ticks gives 0.025, so a view of
    // 4000 ticks has a thumb of 100 pixels. The minimum width below keeps it large enough to grab.
    const double s = content > 0 ? hScrollRect.w / double(content) : 0;
    const double x0 = hScrollRect.x + s * scrollTick;
    const double w = std::max(s * double(viewTicks()), double(units(16)));
    // viewDragMove divides by this, so an empty roll gets 1 instead of 0.
    g.hScrollScale = s > 0 ? s : 1;
    if (x >= x0 && x <= x0 + w) {
        // The outer units(5) pixels at each end of the thumb change the zoom; the part between
        // them scrolls.
        const int edge = units(5);
        startDrag(x <= x0 + edge       ? Drag::ScrollLeftEdge
                  : x >= x0 + w - edge ? Drag::ScrollRightEdge
                                       : Drag::ScrollThumb);
        return;
    }
    if (incrementalScrolling) {
        // Moves by nine tenths of a view, which leaves some of the old content visible, and starts
        // no drag.
        scrollTick += (x < x0 ? -0.9 : 0.9) * double(viewTicks());
        clampView();
        invalidate();
        return;
    }
    // Centres the thumb on the pointer. The start value is then taken again after the clamp, since
    // the drag that follows must continue from the new place and not from the one saved at the
    // press.
    if (s > 0) scrollTick = (x - hScrollRect.x - w / 2) / s;
    clampView();
    g.scrollTickAtDown = scrollTick;
    startDrag(Drag::ScrollThumb);
}

void ZRPianoRoll::vScrollDown(int y) {
    const double total = double(rowHeight) * kKeyCount, h = vScrollRect.h;
    if (total > 0 && h > 0) {
        // The thumb has the same share of the bar as the bar has of all rows: with 2560 pixels of
        // rows and a bar of 320 it is 40 high. A press outside it centres it on the pointer before
        // the drag begins.
        const double y0 = vScrollRect.y + h * scrollY / total, thumb = h * h / total;
        if (y < y0 || y > y0 + thumb) {
            scrollY = total * (y - vScrollRect.y - thumb / 2) / h;
            clampView();
            gesture.scrollYAtDown = scrollY;
        }
    }
    startDrag(Drag::VScroll);
}

bool ZRPianoRoll::toolbarMouseDown(const WidgetEvent& e, bool right, bool middle) {
    const qk::Vec2T<int> p{e.targetX, e.targetY};
    for (const ToolbarItem& item : toolbarItems) {
        if (!item.rect.contains(p)) continue;
        // Each item reacts by button: middle has a single use, left opens a menu or runs the
        // item's command, and right is swallowed because handleContextMenu deals with it.
        if (middle) {
            if (item.icon == 1) execute(36);
        } else if (!right) {
            // Indexed by icon. An entry of -1, like an icon past the end of the table, means that
            // the item has no menu and its command is run at once.
            static constexpr int kMenus[] = {kMainMenu, kToolsMenu, kSnapMenu, -1, kStampMenu};
            const int menu = item.icon < 5 ? kMenus[item.icon] : -1;
            if (menu >= 0) {
                gesture.pendingMenu = menu;
                gesture.pendingMenuPos = {item.rect.x, item.rect.y + item.rect.h};
            } else {
                execute(item.command);
            }
        }
        return true;
    }
    // With no channels there is nothing to list, so the title then does not respond.
    if (!right && !middle && titleRect.contains(p) && !channels.empty()) {
        gesture.pendingMenu = kChannelMenu;
        gesture.pendingMenuPos = {titleRect.x, titleRect.y + titleRect.h};
    }
    return true;
}

bool ZRPianoRoll::rulerMouseDown(const WidgetEvent& e, bool right) {
    // The menu for the right button comes from handleContextMenu.
    if (right) return true;
    PianoRollGestureState& g = gesture;
    const bool alt = held(e, modifier::kAlt), range = held(e, modifier::kSuper) || e.count == 2;
    const Tick t = snapTick(xToTick(e.targetX), false, alt);
    // Markers can be grabbed in the upper half of the ruler only; the lower half stays free for
    // the playhead even below a marker.
    const int marker = e.targetY < rulerRect.y + rulerRect.h / 2 ? markerAtX(e.targetX) : -1;
    if (marker >= 0) {
        if (range) {
            const int next = model->nextMarker(model->markers[size_t(marker)].pos);
            const Tick start = model->markers[size_t(marker)].pos;
            // A section runs to the next marker, and for the last marker to the end of the
            // content.
            const Tick end = next >= 0 ? model->markers[size_t(next)].pos : model->lengthTicks();
            model->setTimeSelection(start, end);
            model->selectTimeRange(start, end, false);
            invalidate();
        } else {
            g.dragMarker = marker;
            g.gestureOpen = false;
            startDrag(Drag::MarkerMove);
        }
    } else if (range) {
        // The range starts with no width at the snapped press and grows in viewDragMove. A double
        // click without movement therefore ends with no time selection.
        g.anchorTick = t;
        model->setTimeSelection(t, t);
        startDrag(Drag::TimeSelect);
    } else {
        setPlayheadTick(t);
        if (onSeek) onSeek(t);
        startDrag(Drag::Playhead);
    }
    return true;
}

bool ZRPianoRoll::keysMouseDown(const WidgetEvent& e, bool right, bool middle) {
    const int key = keyAtY(e.targetY);
    // Stored before the button is looked at, because the KeySelect drag measures its rows from
    // here.
    gesture.anchorKey = key;
    if (right) return true;
    if (middle) {
        startDrag(Drag::KeysZoom);
    } else if (held(e, modifier::kSuper)) {
        // Kept in the state so that each later move extends the selection in the way the press
        // began it.
        gesture.additive = held(e, modifier::kShift);
        model->selectKey(key, gesture.additive);
        startDrag(Drag::KeySelect);
    } else {
        previewOn(key, model->pen.vel, model->pen.color, true);
        startDrag(Drag::KeyPreview);
    }
    return true;
}

bool ZRPianoRoll::gridMouseDown(const WidgetEvent& e, bool right) {
    PianoRollGestureState& g = gesture;
    const int key = keyAtY(e.targetY);
    const Tick tick = xToTick(e.targetX);
    const int hit = hitNote(e.targetX, e.targetY);
    g.anchorKey = key;
    // Two starting ticks are kept: the raw one for slices and lane lines, and the snapped one as
    // origin for paint cells.
    g.downTickRaw = tick;
    g.anchorTick = snapTick(tick, true, held(e, modifier::kAlt));
    // State left by an earlier press must go here. A leftover list of glued followers, for
    // example, would make the next plain resize push notes that have nothing to do with it.
    g.gestureOpen = g.cloning = g.createdByClick = g.restoreSelection = false;
    g.eraseCount = 0;
    g.smoothRamp = false;
    g.lassoPoints.clear();
    g.gluedFollowers.clear();
    return right ? gridRightDown(e, key, tick, hit) : gridLeftDown(e, key, tick, hit);
}

bool ZRPianoRoll::gridRightDown(const WidgetEvent& e, int key, Tick tick, int hit) {
    PianoRollGestureState& g = gesture;
    const qk::Vec2T<int> p{e.targetX, e.targetY};
    const double now = ZRSystem::getTime();
    const int dx = p.x - g.lastRightClickPos.x, dy = p.y - g.lastRightClickPos.y, near = units(5);
    // A double click is accepted from the event's own count or from two right presses close in
    // time and place, the distance being compared as squares.
    bool dbl = e.count == 2 || (now - g.lastRightClickTime < 0.45 && dx * dx + dy * dy <= near * near);
    // After a double click the time is set far back, so a third quick press starts a new count
    // instead of making another double.
    g.lastRightClickTime = dbl ? -10 : now;
    g.lastRightClickPos = p;
    if (dbl && hit < 0 && pickGhostChannel(p.x, p.y, true)) return true;
    const bool alt = held(e, modifier::kAlt), shift = held(e, modifier::kShift);
    // The order of these tests decides which modifier wins: Super before Alt, Alt before Shift,
    // and the tool matters only when none of them is held.
    if (held(e, modifier::kSuper)) {
        startDrag(Drag::ZoomRect);
    } else if (alt && hit >= 0 && modKeyDown(Key::RightAlt)) {
        // The command is given no note, so the one under the pointer is selected first unless it
        // already is.
        if (!model->notes[size_t(hit)].isSelected()) model->selectOnly(hit);
        execute(kQuickQuantize);
    } else if (alt) {
        if (onScrub) onScrub(tick, true);
        setPlayheadTick(tick);
        startDrag(Drag::Scrub);
    } else if (hit >= 0 && shift && modKeyDown(Key::RightShift)) {
        const Tick t = snapTick(tick, false, false);
        // A line with the same tick at both ends cuts straight down through this one row.
        model->sliceLine(t, key, t, key + 1, 0, true);
        invalidate();
    } else if (shift) {
        startDrag(Drag::Pan);
    } else if (tool == Zoom) {
        // Exchanges the present view with the stored one, so repeated right clicks switch between
        // the two. The first time, nothing is stored yet and the present view is merely saved.
        const double px = pxPerTick, scroll = scrollTick;
        if (g.zoomBackPxPerTick > 0) {
            pxPerTick = g.zoomBackPxPerTick;
            scrollTick = g.zoomBackScrollTick;
            clampView();
        }
        g.zoomBackPxPerTick = px;
        g.zoomBackScrollTick = scroll;
        invalidate();
    } else {
        // The gesture opens before the first erase, so that all notes removed in one stroke belong
        // to the same gesture. finishDrag treats a press that hits nothing as a click that
        // deselects.
        openGesture("Delete");
        startDrag(Drag::Erase);
        eraseAt(key, tick);
    }
    return true;
}

bool ZRPianoRoll::gridLeftDown(const WidgetEvent& e, int key, Tick tick, int hit) {
    PianoRollGestureState& g = gesture;
    // The tests below run in order of priority: the stretch handle, which can lie over notes, then
    // cutting, selecting and ghost channels, and last the tool.
    const bool shift = held(e, modifier::kShift), alt = held(e, modifier::kAlt),
               super = held(e, modifier::kSuper);
    const bool rightShift = shift && modKeyDown(Key::RightShift);
    Rect handle;
    if (stretchHandleRect(handle) && handle.contains({e.targetX, e.targetY})) {
        Tick start = 0, end = 0;
        int low = 0, high = 0;
        model->targetBounds(start, end, low, high);
        // The left end stays fixed and the span is the unit for the ratio in stretchDrag, which
        // ignores a span of 0.
        g.stretchAnchor = start;
        g.stretchSpan = end - start;
        startDrag(Drag::StretchHandle);
        return true;
    }
    if (hit >= 0 && rightShift && !super) {
        const Tick t = snapTick(tick, false, alt);
        model->sliceLine(t, key, t, key + 1, 0, false);
        invalidate();
        return true;
    }
    // Super gives any tool the behaviour of Select for one press.
    if (super || tool == Select) {
        if (hit >= 0) {
            if (shift)
                model->setSelected(hit, !model->notes[size_t(hit)].isSelected());
            else
                model->selectOnly(hit);
            // Checked after the change, because a Shift click may just have deselected the note,
            // and then its group must not be pulled back in.
            if (noteGrouping && model->notes[size_t(hit)].isSelected()) model->expandSelectionToGroups();
            noteHint(hit);
        }
        // A press on a note makes the drag additive even without Shift. Otherwise marqueeApply
        // would clear the note just selected as soon as the pointer moves. The base is read after
        // the click has changed the selection, for the same reason.
        g.additive = hit >= 0 || shift;
        g.marqueeBase = selectedIds();
        const bool lasso = magicLasso && tool == Select && !super;
        if (lasso) g.lassoPoints.push_back({e.targetX, e.targetY});
        startDrag(lasso ? Drag::Lasso : Drag::Marquee);
        return true;
    }
    // Pressing an empty spot can switch to a ghost note's channel; if it does, the tool is not
    // used for this press.
    if (hit < 0 && editableGhosts && showGhosts && pickGhostChannel(e.targetX, e.targetY, false)) return true;
    gridToolDown(e, key, tick, hit);
    return true;
}

void ZRPianoRoll::gridToolDown(const WidgetEvent& e, int key, Tick tick, int hit) {
    PianoRollGestureState& g = gesture;
    const bool shift = held(e, modifier::kShift), alt = held(e, modifier::kAlt);
    // The branches depend on their order. Presses on empty space are taken first for the drawing
    // tools, so the later branches for these tools can use hit as an index.
    const bool drawing = tool == Draw || tool == Paint;
    if (drawing && hit < 0 && stamp != -1) {
        placeStamp(key, tick, alt);
    } else if ((tool == Paint || tool == PaintDrum) && hit < 0) {
        openGesture("Paint");
        // -1 marks a stroke with no cell yet, so paintStroke neither skips the first cell as a
        // repeat nor leaves it silent.
        g.lastPaintTick = -1;
        g.lastPaintKey = key;
        // For this tool Alt means half cells, not free placement, so the origin is snapped again
        // without regard to Alt.
        if (tool == PaintDrum) g.anchorTick = snapTick(tick, true, false);
        startDrag(Drag::Paint);
        // The same reversal by Shift as in strokeDrag, so the first cell follows the same rule as
        // the rest of the stroke.
        if (tool == Paint)
            paintStroke(key, tick, (monophonicPainting != 0) != shift, false);
        else
            paintStroke(key, tick, false, alt);
    } else if (tool == Draw && hit < 0) {
        // 0 leaves the length to addNoteAt. With Shift the note starts at its shortest, one tick
        // with Alt or else one snap unit, and the drag then sets its length.
        const Tick length = !shift ? 0 : alt ? 1 : snapUnit(snapTick(tick, true, false));
        addNoteAt(key, tick, alt, true, length);
        // The drag kind shows whether addNoteAt really took hold of a note. A length of 0 asks
        // resizeDrag to read the real one at the first move.
        if (shift && g.drag == Drag::Move) {
            g.drag = Drag::NewLength;
            g.dragNoteLength = 0;
        }
    } else if (drawing && e.count == 2) {
        if (!model->notes[size_t(hit)].isSelected()) model->selectOnly(hit);
        model->setPenNote(model->notes[size_t(hit)]);
        execute(kNoteProperties);
    } else if (drawing) {
        gridNoteDown(e, hit);
    } else if ((tool == PaintDrum || tool == Mute) && hit >= 0) {
        openGesture("Mute");
        // The first note decides for the whole stroke: if it was audible, every note crossed ends
        // up muted, and if it was muted, all become audible. A stroke that starts on empty space
        // mutes.
        g.muteTarget = (model->notes[size_t(hit)].flags & seq::RollNote::Muted) == 0;
        model->toggleMutedAt(hit);
        startDrag(Drag::MuteStroke);
    } else if (tool == Mute) {
        openGesture("Mute");
        g.muteTarget = true;
        startDrag(Drag::MuteStroke);
    } else if (tool == Delete) {
        openGesture("Delete");
        startDrag(Drag::Erase);
        eraseAt(key, tick);
    } else if (tool == Slice && shift) {
        const Tick t = snapTick(tick, false, alt);
        // With Shift the cut runs over all rows at one tick and is finished at the press; without
        // it, the line is drawn as a drag.
        model->sliceLine(t, 0, t, kKeyCount, 0, false);
        invalidate();
    } else if (tool == Slice) {
        startDrag(Drag::Slice);
    } else if (tool == Zoom) {
        startDrag(Drag::ZoomRect);
    } else if (tool == Playback) {
        if (hit >= 0) {
            const seq::RollNote& n = model->notes[size_t(hit)];
            previewOn(n.key, n.vel, n.color, false);
        }
        if (onScrub) onScrub(tick, true);
        setPlayheadTick(tick);
        startDrag(Drag::Scrub);
    }
}

void ZRPianoRoll::gridNoteDown(const WidgetEvent& e, int hit) {
    PianoRollGestureState& g = gesture;
    const bool shift = held(e, modifier::kShift);
    const bool rightShift = shift && modKeyDown(Key::RightShift);
    // Negative for the left edge, positive for the right edge and 0 for the body of the note.
    const int edge = noteEdge(hit, e.targetX);
    noteHint(hit);
    // Stretching needs several selected notes and a grip on the right edge, because the left end
    // of the selection is what stays fixed.
    if (edge == 1 && rightShift && model->notes[size_t(hit)].isSelected() && model->selectedCount > 1) {
        Tick start = 0, end = 0;
        int low = 0, high = 0;
        model->targetBounds(start, end, low, high);
        beginNoteDrag(hit, Drag::Stretch, e);
        g.stretchAnchor = start;
        g.stretchSpan = end - start;
        return;
    }
    beginNoteDrag(hit, edge < 0 ? Drag::ResizeLeft : edge > 0 ? Drag::ResizeRight : Drag::Move, e);
    // Shift on the body makes the move a copy. On the right edge it has another meaning, handled
    // below.
    g.cloning = edge == 0 && shift;
    if (edge != 1 || !shift) return;
    // Only when the note was not part of the selection: notes with the same start and length, such
    // as the rest of a chord, are resized along with it.
    if (g.restoreSelection) {
        const seq::RollNote grabbed = model->notes[size_t(hit)];
        for (size_t i = 0; i < model->notes.size(); ++i)
            if (model->notes[i].pos == grabbed.pos && model->notes[i].len == grabbed.len)
                model->setSelected(int(i), true);
    }
    // Finds the unselected notes that begin exactly where a selected note on the same key ends.
    // resizeDrag moves their starts along: with notes at 0 to 480 and 480 to 960, pulling the
    // first to 600 leaves the second at 600 to 960.
    for (const seq::RollNote& n : model->notes) {
        if (n.isSelected()) continue;
        const bool follows =
            std::any_of(model->notes.begin(), model->notes.end(), [&n](const seq::RollNote& s) {
                return s.isSelected() && s.key == n.key && s.end() == n.pos;
            });
        if (follows) g.gluedFollowers.push_back(n.id);
    }
    // resizeDrag looks the ids up by binary search.
    std::sort(g.gluedFollowers.begin(), g.gluedFollowers.end());
}

void ZRPianoRoll::placeStamp(int key, Tick tick, bool bypass) {
    const seq::RollNote pen = model->pen;
    const Tick t = snapTick(tick, true, bypass);
    // A pen without a length borrows the snap unit at the place where the stamp goes.
    const Tick length = pen.len >= 1 ? pen.len : snapUnit(t);
    const int k = snapKey(key, 1);
    if (stamp >= 0) {
        // All twelve bits set lets every key of the octave through when scale snapping is off.
        const uint16_t mask = snapToScale ? seq::rollScaleMask(scaleRoot, scaleIndex) : uint16_t(0xFFF);
        // Values from 0 up choose a stamp, -2 and -3 choose the two kinds of automatic chord, and
        // -1 means that no stamp is active.
        seq::applyStamp(*model, stamp, k, t, length, snapUnit(t), pen, mask, true);
    } else if (stamp == -2 || stamp == -3) {
        seq::applyAutoChord(*model, k, t, length, pen, scaleRoot, std::max(scaleIndex, 0), stamp == -2);
    }
    previewOn(k, pen.vel, pen.color, false);
    // Keeps the press occupied until the release, when finishDrag stops the sound. Sliding up or
    // down meanwhile previews other keys.
    startDrag(Drag::KeyPreview);
    if (stampOnlyOne) stamp = -1;
}

bool ZRPianoRoll::laneMouseDown(const WidgetEvent& e, bool right) {
    PianoRollGestureState& g = gesture;
    const bool shift = held(e, modifier::kShift), alt = held(e, modifier::kAlt);
    const Tick tick = xToTick(e.targetX);
    // Tick and value start at the press itself, so the first laneApplyAt covers a single point
    // instead of a line from the previous stroke. The value is also the level that a Shift stroke
    // holds.
    g.laneLastTick = tick;
    g.laneLastValue = laneValueAt(e.targetY);
    g.downTickRaw = tick;
    g.gestureOpen = false;
    if (tool == Zoom) {
        if (right)
            zoomHorizontal(0.5, e.targetX);
        else
            startDrag(Drag::ZoomRect);
        return true;
    }
    if ((tool == Select && !right) || held(e, modifier::kSuper)) {
        // Starts an empty range; laneDragMove widens it from this anchor.
        g.anchorTick = snapTick(tick, false, alt);
        model->setTimeSelection(g.anchorTick, g.anchorTick);
        startDrag(Drag::LaneTimeSelect);
        return true;
    }
    if (laneTarget > int(seq::NoteProp::Repeat)) {
        const int lane = laneIndex();
        if (lane < 0) return true;
        openGesture(model->lanes[size_t(lane)].name);
        // laneLine puts this copy back at each move before it draws the line again.
        g.laneEventsAtDown = model->lanes[size_t(lane)].events;
        if ((tool == Delete && !right) || tool == Interpolate) {
            // Only Interpolate can get here with the right button, which rounds off the ramp;
            // finishLaneEdit reads this at release.
            g.smoothRamp = right;
            startDrag(tool == Delete ? Drag::LaneErase : Drag::LaneRamp);
            return true;
        }
    } else {
        openGesture(seq::notePropInfo(seq::NoteProp(laneTarget)).name);
    }
    if (right) {
        startDrag(Drag::LaneLine);
        return true;
    }
    startDrag(shift ? Drag::LaneHold : Drag::LaneDraw);
    laneApplyAt(e.targetX, e.targetY, shift, alt);
    return true;
}

int ZRPianoRoll::laneIndex() const {
    const int lane = laneTarget - kLaneTargetAutomation;
    // -1 stands both for a note property and for a lane that does not exist. With two lanes, the
    // offsets 0 and 1 are valid and 2 gives -1.
    return laneTarget >= kLaneTargetAutomation && lane < int(model->lanes.size()) ? lane : -1;
}

bool ZRPianoRoll::pickGhostChannel(int x, int y, bool onlyVisible) {
    (void)onlyVisible; // hitGhost already skips hidden channels
    const int ghost = hitGhost(x, y);
    // A false result lets the caller carry on with its normal action for the press.
    if (ghost < 0) return false;
    const seq::RollGhostChannel& c = model->ghosts[size_t(ghost)];
    if (c.channel < 0 || c.flag) return false;
    setChannel(c.channel, true);
    return true;
}

// ---- Release ----

void ZRPianoRoll::handleMouseUp(const WidgetEvent& e) {
    PianoRollGestureState& g = gesture;
    bool middleClick = false;
    if (e.button == MouseButton::Middle) {
        g.middleHeld = false;
        // Has to be worked out before finishDrag resets the drag kind: a middle press in the grid
        // that did not move is a click, not a pan.
        middleClick = g.drag == Drag::Pan && !g.moved && gridRect.contains(g.downPos) && g.pendingMenu < 0;
    } else if (e.button == MouseButton::Right) {
        g.rightHeld = false;
    }
    if (g.drag != Drag::None) {
        // Only the button that started the drag ends it; releasing another one leaves it running.
        if (e.button == g.dragButton) finishDrag(e, false);
    } else if (!middleClick) {
        previewOff();
    }
    if (middleClick) execute(kZoomOutFar);
    // Opened last, after the drag has been settled. The id is cleared first, so a later release
    // does not open the menu again.
    if (g.pendingMenu >= 0) showMenu(std::exchange(g.pendingMenu, -1), g.pendingMenuPos);
}

// ---- Hover ----

bool ZRPianoRoll::handleMouseMove(const WidgetEvent& e) {
    gesture.hoverPos = {e.targetX, e.targetY};
    gesture.heldModifiers = e.modifierKeys;
    if (gesture.drag == Drag::None) {
        hoverMove(e);
        return false;
    }
    const int dx = e.targetX - gesture.downPos.x, dy = e.targetY - gesture.downPos.y, limit = units(3);
    // Once set, this stays set for the whole press, so returning to the starting point does not
    // turn a drag back into a click.
    if (dx * dx + dy * dy > limit * limit) gesture.moved = true;
    gesture.dragPos = {e.targetX, e.targetY};
    const Drag d = gesture.drag;
    // Depends on the order of the PianoRollDrag values: the grid kinds and the lane kinds each
    // form one unbroken run. A new kind has to be placed in the right run, or its moves go to
    // viewDragMove.
    if ((d >= Drag::Move && d <= Drag::ZoomRect) || d == Drag::Scrub || d == Drag::StretchHandle)
        gridDragMove(e);
    else if (d >= Drag::LaneDraw && d <= Drag::LaneErase)
        laneDragMove(e);
    else
        viewDragMove(e, dx, dy);
    return true;
}

void ZRPianoRoll::hoverMove(const WidgetEvent& e) {
    PianoRollGestureState& g = gesture;
    const qk::Vec2T<int> p{e.targetX, e.targetY};
    int item = -1;
    for (size_t i = 0; i < toolbarItems.size(); ++i)
        if (toolbarItems[i].rect.contains(p)) item = int(i);
    // Repaints only when the pointer enters another item, not at each move.
    if (item != g.hoveredItem) {
        g.hoveredItem = item;
        invalidate();
    }
    const Region region = regionAt(p.x, p.y);
    char text[96] = {};
    if (region == ColorTab && penColorRect.contains(p)) {
        std::snprintf(text, sizeof text, "Note color %d: MIDI channel %d", model->pen.color + 1,
                      model->pen.color + 1);
    } else if (region == Keys) {
        keyName(keyAtY(p.y), text, int(sizeof text));
    } else if (region == Grid) {
        if (const int note = hitNote(p.x, p.y); note >= 0) {
            noteHint(note);
        } else {
            char name[16] = {};
            keyName(keyAtY(p.y), name, int(sizeof name));
            int bar = 0, beat = 0;
            Tick rest = 0;
            // Bar and beat count from 0 and are shown from 1, so bar 3, beat 2 reads 4:03.
            model->barBeat(xToTick(p.x), bar, beat, rest);
            std::snprintf(text, sizeof text, "%s  %d:%02d", name, bar + 1, beat + 1);
        }
    } else if (item >= 0 && toolbarItems[size_t(item)].command != 0) {
        std::snprintf(text, sizeof text, "%s", commandName(toolbarItems[size_t(item)].command));
    }
    // An empty text leaves the present hint alone, including the one that noteHint has just given.
    if (text[0] != 0) hint(text);
    // The trail for the hover lasso belongs to one stay in the grid. With notes selected no trail
    // is recorded, so a selection is not replaced by mere pointer movement.
    if (region != Grid)
        g.lassoPoints.clear();
    else if (magicLasso && model->selectedCount == 0)
        hoverLasso(e);
}

void ZRPianoRoll::hoverLasso(const WidgetEvent& e) {
    std::vector<qk::Vec2T<int>>& trail = gesture.lassoPoints;
    const qk::Vec2T<int> p{e.targetX, e.targetY};
    // Selects without a button: when the pointer comes back close to an older point of its own
    // trail, the loop between them is treated as a lasso.
    trail.push_back(p);
    // Limits the trail by dropping the 100 oldest points when it passes 400.
    if (trail.size() > 400) trail.erase(trail.begin(), trail.begin() + 100);
    if (trail.size() <= 24) return;
    const int near = units(10);
    // The 24 points before the present one are left out, since they are likely to be close to it
    // without any loop. A trail of 25 points has just its first one tested.
    for (size_t i = 0; i + 24 < trail.size(); ++i) {
        const int dx = trail[i].x - p.x, dy = trail[i].y - p.y;
        if (dx * dx + dy * dy > near * near) continue;
        // Removes the path that led up to the loop, so that only the loop itself forms the
        // outline.
        trail.erase(trail.begin(), trail.begin() + long(i));
        // Sets up the state of a lasso drag that has just ended, which lets finishDrag do the
        // selecting as it would for a real one.
        gesture.drag = Drag::Lasso;
        gesture.additive = false;
        gesture.moved = true;
        finishDrag(WidgetEvent::at(EventType::MouseUp, p.x, p.y, e.modifierKeys), false);
        return;
    }
}

// ---- Wheel ----

bool ZRPianoRoll::handleWheel(const WidgetEvent& e) {
    PianoRollGestureState& g = gesture;
    const float dy = e.wheelDeltaY, dx = e.wheelDeltaX;
    const int dir = dy > 0 ? 1 : dy < 0 ? -1 : 0;
    const Region region = regionAt(e.targetX, e.targetY);
    if (region == Toolbar && titleRect.contains({e.targetX, e.targetY})) {
        stepChannel(dir, !held(e, modifier::kSuper));
        return true;
    }
    if (region == LaneHeader) {
        const int count = int(model->lanes.size()) + 7;
        // Packs the targets into one run: 0 to 6 for the note properties, then the automation
        // lanes from 100 as 7 onwards. With two lanes the count is 9, so one step on from 101 goes
        // 8, 9, 0.
        int index = laneTarget > 99 ? laneTarget - 93 : laneTarget;
        // Adding count before the second remainder keeps a step back from 0 positive: -1 becomes 8
        // when there are nine targets.
        index = ((index + dir) % count + count) % count;
        setLaneTarget(index < 7 ? index : index + 93);
        return true;
    }
    if (g.rightHeld && dy != 0) {
        // The right press has already begun an erase. If it has removed nothing it is cancelled,
        // because its release would otherwise count as a click and clear the selection.
        if (g.drag == Drag::Erase && g.eraseCount == 0) cancelDrag();
        setTool((tool + dir + kToolCount) % kToolCount);
        hint(commandName(Cmd(158 + tool)));
        return true;
    }
    if (region == None) return false;
    // A note under the pointer gets the first chance at the wheel; if it has no use for the
    // modifiers held, the view scrolls or zooms as usual.
    if (region == Grid && wheelOnNote(e, dir)) return true;
    if (held(e, modifier::kSuper)) {
        zoomHorizontal(dy < 0 ? 1.25 : dy > 0 ? 0.8 : 1, e.targetX);
    } else if (held(e, modifier::kAlt)) {
        zoomVertical(dy < 0 ? 1.15 : dy > 0 ? 1 / 1.15 : 1, e.targetY);
    } else {
        double amount = dx;
        // With Shift, or over the ruler or horizontal bar, a vertical wheel moves through time.
        // Elsewhere the two wheel axes scroll their own directions.
        if (held(e, modifier::kShift) || region == Ruler || region == HScroll)
            amount = dy != 0 ? dy : dx;
        else
            scrollY += double(dy) * rowHeight * 3;
        // Dividing by pxPerTick makes a wheel step cover the same distance on screen at every
        // zoom.
        if (pxPerTick > 0) scrollTick += units(48) * amount / pxPerTick;
        clampView();
    }
    invalidate();
    return true;
}

bool ZRPianoRoll::wheelOnNote(const WidgetEvent& e, int dir) {
    const int note = model->hitTest(keyAtY(e.targetY), xToTick(e.targetX), minNoteTicks());
    if (note < 0 || dir == 0) return false;
    const bool shift = held(e, modifier::kShift), alt = held(e, modifier::kAlt);
    if ((shift && alt) || (shift && nudgeWithWheel)) {
        // shiftTime takes no note, so the one under the pointer is selected first if it was not
        // yet.
        if (!model->notes[size_t(note)].isSelected()) model->selectOnly(note);
        model->shiftTime(-dir * snapUnit(model->notes[size_t(note)].pos));
        invalidate();
        return true;
    }
    if (!alt || shift || laneTarget > int(seq::NoteProp::Repeat)) return false;
    const seq::NoteProp prop = seq::NoteProp(laneTarget);
    const seq::NotePropInfo& info = seq::notePropInfo(prop);
    // The whole range takes about 32 steps: from 0 to 127 one step is 3. Small ranges still move
    // by at least 1, and Super gives single units.
    const int step = held(e, modifier::kSuper) ? 1 : std::max(1, (info.max - info.min) / 32);
    const int delta = -dir * step;
    // A selected note passes the change on to the selection through addProp; an unselected one is
    // changed alone, within an edit of its own.
    if (model->notes[size_t(note)].isSelected()) {
        model->addProp(prop, delta);
    } else {
        model->beginEdit(info.name);
        seq::RollNote& n = model->notes[size_t(note)];
        seq::setNoteProp(n, prop, seq::getNoteProp(n, prop) + delta);
        model->commit();
    }
    noteHint(note);
    invalidate();
    return true;
}

// ---- Keys ----

bool ZRPianoRoll::handleKeyDown(const WidgetEvent& e) {
    const ModifierKeys mods = e.modifierKeys & (modifier::kShift | modifier::kAlt | modifier::kSuper);
    const bool arrow = e.key == Key::Left || e.key == Key::Right || e.key == Key::Up || e.key == Key::Down;
    if (e.key == Key::Esc) {
        // Each press of Esc undoes one layer only: a running drag, then an open panel, then the
        // active stamp, and last the note and time selection.
        if (gesture.drag != Drag::None)
            cancelDrag();
        else if (isPanelOpen())
            closePanel(false);
        else if (stamp != -1)
            stamp = -1;
        else {
            model->clearSelection();
            model->setTimeSelection(0, 0);
        }
    } else if (e.key == Key::Enter && mods == 0 && isPanelOpen()) {
        closePanel(true);
    } else if (arrow && mods == modifier::kAlt) {
        // Slightly more than one pixel in ticks, so the shift can be seen at any zoom: at 0.1
        // pixels per tick it is 11.
        const Tick d = pxPerTick > 0 ? Tick(std::floor(1 / pxPerTick)) + 1 : 1;
        if (e.key == Key::Left || e.key == Key::Right)
            model->shiftTime(e.key == Key::Left ? -d : d);
        else
            model->transpose(e.key == Key::Up ? 1 : -1);
    } else if (arrow && mods == 0) {
        // Plain arrows move the view and not the notes: four snap units sideways, two rows up or
        // down.
        if (e.key == Key::Left || e.key == Key::Right)
            scrollTick += double((e.key == Key::Left ? -4 : 4) * snapUnit(Tick(scrollTick)));
        else
            scrollY += (e.key == Key::Down ? 2 : -2) * rowHeight;
        clampView();
    } else {
        // A command run from a key must not use the tick left behind by an earlier ruler menu.
        contextTick = -1;
        // The lowest matching command number wins, and the fixed keys below are tried only if none
        // matches.
        for (Cmd c = 1; c <= kLastCommand; ++c)
            if (commandMatchesKey(c, e.key, mods)) return execute(c);
        if (e.key == Key::Backspace && mods == 0) return execute(178);
        if (e.key == Key::H && mods == modifier::kShift) return execute(175);
        if (e.key == Key::K && mods == modifier::kShift) return execute(173);
        return false;
    }
    invalidate();
    return true;
}

// ---- Context menus ----

bool ZRPianoRoll::handleContextMenu(const WidgetEvent& e) {
    const qk::Vec2T<int> p{e.targetX, e.targetY};
    switch (regionAt(p.x, p.y)) {
    case Toolbar:
        for (const ToolbarItem& item : toolbarItems) {
            if (!item.rect.contains(p)) continue;
            // Menus open directly below their button, wherever in it the click was.
            const qk::Vec2T<int> at{item.rect.x, item.rect.y + item.rect.h};
            switch (item.icon) {
            case 0:
                showMenu(kMainMenu, at);
                break;
            case 1:
                execute(37);
                break;
            case 2:
                showMenu(kLengthMenu, at);
                break;
            case 3:
                showMenu(kScaleMenu, at);
                break;
            case 4:
                showMenu(kStampMenu, at);
                break;
            case 14:
                showMenu(kZoomMenu, at);
                break;
            case 16:
                // Stops when playing; when already stopped it goes back to the start, and tells
                // the host through onSeek.
                if (playing)
                    execute(kStop);
                else {
                    setPlayheadTick(0);
                    if (onSeek) onSeek(0);
                }
                break;
            case 19:
                showMenu(kGhostMenu, at);
                break;
            default:
                break;
            }
            return true;
        }
        if (titleRect.contains(p)) request(11);
        return true;
    case ColorTab:
        showMenu(kColorMenu, p);
        return true;
    case Keys:
        // Stored before the menu opens, because the command picked later has no pointer position
        // from which to find the key.
        contextKey = keyAtY(p.y);
        showMenu(kKeysMenu, p);
        return true;
    case LaneHeader:
        showMenu(kLaneMenu, p);
        return true;
    case Separator:
        execute(kFlipSeparator);
        return true;
    case Ruler:
        // Splits the ruler at half height as rulerMouseDown does, so both buttons find the same
        // marker.
        contextMarker = p.y < rulerRect.y + rulerRect.h / 2 ? markerAtX(p.x) : -1;
        contextTick = snapTick(xToTick(p.x), false, false);
        showMenu(contextMarker >= 0 ? kMarkerMenu : kRulerMenu, p);
        return true;
    case Grid:
    case Lane:
        // Taken without a menu, since the right button already erases in the grid and draws lines
        // in the lane.
        return true;
    default:
        return false;
    }
}

} // namespace zr
