/*
 * Routes the field's events, focus changes, timed messages and input-method text to the engine,
 * then compares caret and selection so that listeners hear of a move. An event passes through a
 * fixed chain in onEvent: navigation mode, child widgets, wheel, pointer, keys, commands and last
 * the context menu. Menu choices and shortcuts meet in runCommand, which also decides what a
 * read-only field refuses. Caret blinking and select-on-focus run through messages posted to the
 * field itself, while drag selection beyond the edge goes on from onProcess as long as the mouse
 * is captured.
 */
#include "zr/animation/widget_scrolling.h"
#include "zr/input/focus_mover.h"
#include "zr/resource/language/language.h"
#include "zr/runtime/zr_system.h"
#include "zr/text/text_select_area.h"
#include "zr/text/zr_edit_field_custom.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr ZRID kBlinkId = makeZRID("blink");
// These ids name the commands in three places: event values, menu rows and the keys of the
// language strings.
constexpr ZRID kCut = makeZRID("cut"), kCopy = makeZRID("copy"), kPaste = makeZRID("paste"),
               kDelete = makeZRID("delete"), kSelectAll = makeZRID("selectall"), kUndo = makeZRID("undo"),
               kRedo = makeZRID("redo");
// The 0 is the separator. Undo and redo have no row here, but runCommand still accepts them.
constexpr ZRID kMenuOrder[] = {kCut, kCopy, kPaste, kDelete, 0, kSelectAll};

// One hook for all fields in the process, null until setShowMenuHook is called.
ZREditFieldCustom::ShowMenuHook g_showMenuHook = nullptr;

// Lists the events that end navigation mode. KeyDown is among them, so a key that does not move
// the focus ends it too; mouse moves and the wheel do not.
bool isPointerKind(EventType t) {
    return t == EventType::Click || t == EventType::MouseDown || t == EventType::TouchDown ||
           t == EventType::TouchUp || t == EventType::TouchMove || t == EventType::TouchCancel ||
           t == EventType::KeyDown;
}

bool isKeyKind(EventType t) {
    return t == EventType::KeyDown || t == EventType::KeyUp || t == EventType::KeyPressed ||
           t == EventType::KeyChar;
}

// Sets or clears one bit and keeps the others: 0x20 with bit 0x40 on gives 0x60, and off again
// gives 0x20.
uint32_t withFlag(uint32_t flags, uint32_t bit, bool on) {
    return on ? flags | bit : flags & ~bit;
}

} // namespace

void ZREditFieldCustom::setShowMenuHook(ShowMenuHook hook) {
    g_showMenuHook = hook;
}

qk::Vec2T<int> ZREditFieldCustom::convertToStyleEdit(qk::Vec2T<int> p) const {
    // The engine adds its own scroll position and padding to view points.
    const qk::RectT<int> view = getVisibleTextAreaRect();
    // With the text area at (8, 4), the field's point (20, 10) becomes (12, 6).
    return {p.x - view.x, p.y - view.y};
}

bool ZREditFieldCustom::onKeyPressed(Key key, ModifierKeys modifiers, int extra) {
    return edit->keyDown(key, modifiers, extra);
}

bool ZREditFieldCustom::onKeyChar(int character, ModifierKeys modifiers) {
    return edit->keyChar(character, modifiers);
}

// ---- Events --------------------------------------------------------------------------

bool ZREditFieldCustom::onEvent(const WidgetEvent& event) {
    // A false here means that the event moves the focus, so the field leaves it unhandled for
    // whoever does the moving.
    if (!updateNavigationMode(event)) return false;
    if (handleScrollbarChanged(event) || handleClearClick(event) || handleWheelZoom(event) ||
        handleWheel(event))
        return true;
    bool handled = false;
    // The returned bool says whether the step settles the event, and handled holds the answer to
    // give. The two differ: a mouse release is settled here yet reported as unhandled.
    if (handlePointer(event, handled)) return handled;
    if (handleKey(event, handled)) return handled;
    if (handlePopupMenuOrShortcut(event)) return true;
    return handleContextMenu(event);
}

// In navigation mode, keys that would move the caret may move the focus instead. Enter in a
// focused one-line field turns the mode on; a pointer event or another key turns it off, and that
// same event still goes on to be processed.
bool ZREditFieldCustom::updateNavigationMode(const WidgetEvent& event) {
    if (navigationMode) {
        if (FocusMover::eventMovesFocus(event)) return false;
        if (isFocused() && isPointerKind(event.type)) navigationMode = false;
    } else if (isFocused() && !edit->multiline && event.type == EventType::KeyDown &&
               event.key == Key::Enter) {
        navigationMode = true;
    }
    return true;
}

bool ZREditFieldCustom::handleScrollbarChanged(const WidgetEvent& event) {
    if (event.type != EventType::Changed || (event.target != &scrollbarX && event.target != &scrollbarY))
        return false;
    // While the lock is held, bar changes are swallowed without scrolling.
    if (scrollLock != 0) return true;
    const auto* bar = static_cast<const ZRScrollBar*>(event.target);
    const int v = int(std::lround(bar->getValueDouble()));
    // Only the axis of the bar that changed gets a new value; the other keeps its present
    // position.
    if (event.target == &scrollbarX)
        scrollTo({v, scrollInfo.y.position}, true);
    else
        scrollTo({scrollInfo.x.position, v}, true);
    return true;
}

// Accepts a click only if its target is the clear button itself. Clicks on the field or on other
// children go on down the chain.
bool ZREditFieldCustom::handleClearClick(const WidgetEvent& event) {
    if (event.type != EventType::Click || !clearButton || event.target == this || event.target == nullptr ||
        event.target != findClearButton())
        return false;
    setText(qk::ImmutableString());
    // The focus is put on the field, so typing can go on right after the click.
    setFocusedWidget(this, 0);
    return true;
}

bool ZREditFieldCustom::handleWheel(const WidgetEvent& event) {
    if (event.type != EventType::Wheel || (event.modifierKeys != 0 && event.modifierKeys != modifier::kShift))
        return false;
    qk::Vec2T<float> d{event.wheelDeltaX, event.wheelDeltaY};
    // Shift turns a vertical wheel into a horizontal one: (0, 1) becomes (1, 0).
    if (event.modifierKeys == modifier::kShift) std::swap(d.x, d.y);
    const bool can = (d.x > 0 && scrollInfo.x.position < scrollInfo.x.max) ||
                     (d.x < 0 && scrollInfo.x.position > scrollInfo.x.min) ||
                     (d.y > 0 && scrollInfo.y.position < scrollInfo.y.max) ||
                     (d.y < 0 && scrollInfo.y.position > scrollInfo.y.min);
    // With no room left in the wheel's direction the event stays unhandled, so an outer widget may
    // take it.
    if (!can) return false;
    const qk::Vec2T<int> page{int(std::lround(scrollbarX.getVisibleAmount())),
                              int(std::lround(scrollbarY.getVisibleAmount()))};
    const qk::Vec2T<int> amount = calculateScrollAmount(d, this, page);
    // Without a scroller to animate it the step lands at once.
    if (!scrollBySmooth(this, amount, {double(d.x), double(d.y)}))
        scrollTo({scrollInfo.x.position + amount.x, scrollInfo.y.position + amount.y}, true);
    return true;
}

bool ZREditFieldCustom::handlePointer(const WidgetEvent& event, bool& handled) {
    // Events aimed at child widgets, such as those embedded in the text, are not pointer input for
    // the engine.
    if (event.target != this) return false;
    const qk::Vec2T<int> p = convertToStyleEdit({event.targetX, event.targetY});
    if (event.type == EventType::MouseDown && event.button == MouseButton::Left) {
        handled = edit->mouseDown(p, 1, event.count, event.modifierKeys, event.touch);
        checkCaretChange(true);
        return handled;
    }
    if (event.type == EventType::MouseMove) {
        // Compared with a squared distance, so an unscaled 25 means a radius of 5 pixels.
        const int limit = dimConv().scaleInt(25);
        const bool guarded =
            selectAllGuard && getCapturedWidget() != nullptr && getMouseMaxMovedDistanceSq() <= limit;
        // After select-all on focus, a slight tremble of the pressed mouse must not replace the
        // selection with a drag. Once the pointer has gone further, or no widget holds the
        // capture, the guard is dropped and moves reach the engine.
        if (guarded) return false;
        selectAllGuard = false;
        handled = edit->mouseMove(p);
        checkCaretChange(true);
        // A drag is under way, so ask for the pass in which onProcess can scroll, even if the
        // mouse then stays still beyond the edge.
        if (getCapturedWidget() == this && edit->selectState != 0) invalidateLayout(1);
        return handled;
    }
    if (event.type == EventType::MouseUp && event.button == MouseButton::Left) {
        edit->mouseUp(p, 1, event.modifierKeys, event.touch);
        checkCaretChange(true);
        // The release still reaches other handlers.
        handled = false;
        return true;
    }
    return false;
}

bool ZREditFieldCustom::handleKey(const WidgetEvent& event, bool& handled) {
    const EventType type = event.type;
    handled = false;
    // Ctrl+Tab is the containers' (pages, then the focus out of a field
    // that types Tab); physical Ctrl is the Super bit here.
    if (isKeyKind(type) && event.key == Key::Tab &&
        (event.modifierKeys & (modifier::kCtrl | modifier::kSuper)) != 0 &&
        (event.modifierKeys & modifier::kAlt) == 0)
        return true;
    // Taken without any action: the work is done on KeyDown and KeyChar, and the owner does not
    // see these as unhandled.
    if (type == EventType::KeyUp || type == EventType::KeyPressed) {
        handled = true;
        return true;
    }
    if (type == EventType::KeyChar) {
        handled = onKeyChar(event.character, event.modifierKeys);
        checkCaretChange(true);
        // A character the engine declines does not settle the event; the later steps ignore key
        // events, so onEvent ends up returning false.
        return handled;
    }
    if (type != EventType::KeyDown) return false;
    // Enter inserts nothing in a one-line field: it selects all or moves the caret to the end, and
    // handled stays false.
    if (!edit->multiline && event.key == Key::Enter) {
        if (edit->focusSelectAll) {
            edit->selectionSelectAll();
        } else {
            edit->caretPlace(CaretPosEnd);
            edit->scrollIfNeeded(true, true, false);
        }
        checkCaretChange(true);
        // Enter also reaches the owner, which may accept a dialog with it.
        return true;
    }
    // Shift+Delete cuts a selection, as the Linux toolkits have it; without
    // one it is the Delete key.
    if (event.key == Key::Delete && event.modifierKeys == modifier::kShift && edit->selectionIsSelected()) {
        // Settled even when the cut is refused, as in a read-only field, so the key does not go on
        // to act as plain Delete.
        handled = runCommand(kCut);
        return true;
    }
    handled = onKeyPressed(event.key, event.modifierKeys, event.value);
    checkCaretChange(true);
    return handled;
}

// ---- Commands and the context menu ----------------------------------------------------

bool ZREditFieldCustom::runCommand(ZRID command) {
    // Copy and select-all work in a read-only field; the changing commands fail their test there
    // and fall through to the final false, like an unknown id.
    const bool readOnly = edit->readOnly;
    if (command == kCopy) {
        // A shared selection area gets the first chance, since the selection may span several
        // widgets; the field copies its own text only when the area declines. Copying moves no
        // caret, so the check at the end is skipped.
        if (!inTextSelectArea() || !invokeAreaSelectCopy()) edit->copy();
        return true;
    }
    if (command == kSelectAll) {
        if (!inTextSelectArea() || !invokeAreaSelectAll()) edit->selectionSelectAll();
    } else if (command == kCut && !readOnly) {
        edit->cut();
        // What was cut leaves no selection behind in the other sources.
        if (inTextSelectArea()) invokeAreaSelectNone();
    } else if (command == kPaste && !readOnly) {
        edit->paste();
    } else if (command == kDelete && !readOnly) {
        edit->del();
    } else if (command == kUndo && !readOnly) {
        edit->undo();
    } else if (command == kRedo && !readOnly) {
        edit->redo();
    } else {
        return false;
    }
    checkCaretChange(true);
    return true;
}

bool ZREditFieldCustom::handlePopupMenuOrShortcut(const WidgetEvent& event) {
    // A menu choice and a shortcut both carry the command id in the event's value, so one path
    // serves them.
    const bool menuChoice = event.type == EventType::Click && event.targetId() == kPopupMenuId;
    if (!menuChoice && event.type != EventType::Shortcut) return false;
    return runCommand(ZRID(uint32_t(event.value)));
}

std::span<const ZREditFieldCustom::MenuEntry> ZREditFieldCustom::prepareContextMenu() {
    ContextState& state = contextState();
    // The rows and their texts are built on first use in a context and kept. Their flags are set
    // again below on every call, because the list is shared and may hold the state of another
    // field.
    if (state.items.empty()) {
        for (ZRID id : kMenuOrder) {
            MenuEntry entry;
            entry.id = id;
            if (id != 0) entry.text = Language::instance().getString(id);
            state.items.push_back(entry);
        }
    }
    const bool readOnly = edit->readOnly, password = edit->password;
    // A selection with equal ends holds no text, so it counts as none for cut, copy and delete.
    const bool selected = edit->selectionIsSelected() && !(edit->selection.start == edit->selection.stop);
    const bool empty = edit->empty();
    for (MenuEntry& item : state.items) {
        uint32_t f = item.flags;
        if (item.id == kCut) {
            // Hidden means the command never applies to this kind of field, disabled that it does
            // not apply right now. A password field hides cut and copy but keeps paste and delete.
            f = withFlag(f, kMenuHidden, readOnly || password);
            f = withFlag(f, kMenuDisabled, !selected);
        } else if (item.id == kCopy) {
            f = withFlag(f, kMenuHidden, password);
            f = withFlag(f, kMenuDisabled, !selected);
        } else if (item.id == kPaste) {
            f = withFlag(f, kMenuHidden, readOnly);
            // Paste is offered without looking at the clipboard; a paste that brings nothing is
            // reported through onPasteProblem.
            f = withFlag(f, kMenuDisabled, false);
        } else if (item.id == kDelete) {
            f = withFlag(f, kMenuHidden, readOnly);
            f = withFlag(f, kMenuDisabled, !selected);
        } else if (item.id == kSelectAll) {
            f = withFlag(f, kMenuDisabled, empty);
        }
        item.flags = f;
    }
    // The span points into the shared list, so the flags hold only until the next call for a field
    // of the same context.
    return state.items;
}

bool ZREditFieldCustom::handleContextMenu(const WidgetEvent& event) {
    if (noContextMenu || event.type != EventType::ContextMenu || event.target != this) return false;
    const std::span<const MenuEntry> items = prepareContextMenu();
    if (g_showMenuHook != nullptr) g_showMenuHook(this, items, {event.targetX - 1, event.targetY - 1});
    // Taken even without a hook, in which case no menu opens.
    return true;
}

// ---- Focus, capture and messages -------------------------------------------------------

void ZREditFieldCustom::onFocusChanged(bool focused, FocusReason reason) {
    // The composition ends where it was typed, before anything reads the
    // text on the way out; the input methods' own habit is to cancel it.
    if (!focused) cancelComposition();
    // The engine learns of the focus after the composition is gone, and before the caret and
    // selection work below.
    edit->focus(focused);
    if (focused) {
        // Both bits together turn navigation mode on, any other nonzero reason turns it off, and 0
        // leaves it as it was: 0x14 gives on, 0x04 alone gives off.
        if ((reason & 0x04) != 0 && (reason & 0x10) != 0)
            navigationMode = true;
        else if (reason != 0)
            navigationMode = false;
        if ((reason & 0x04) != 0 && !edit->multiline && !edit->readOnly) {
            edit->caretPlace(CaretPosEnd);
            edit->scrollIfNeeded(true, true, false);
        }
        if ((reason & 0x06) != 0 && edit->focusSelectAll) {
            // The guard goes up at once although the selection waits for the message, so small
            // mouse moves in between do not start a drag.
            selectAllGuard = true;
            // One pending message is enough; a second focus change before it arrives posts no
            // other.
            if (getMessageById(kFocusSelectAllId) == nullptr) postNewMessage(kFocusSelectAllId, nullptr);
        }
    } else {
        navigationMode = false;
        const ZRWidget* now = getFocusedWidget();
        // A multi-line field keeps its selection when it loses the focus, unless it selects all on
        // focus.
        const bool keepsSelection = edit->multiline && !edit->focusSelectAll;
        // Otherwise the selection is dropped, except for reason 1 or when the focus went to
        // another widget for which this field is the event destination.
        if (!keepsSelection && reason != 1 && !(now != nullptr && now != this && isEventDestinationFor(now)))
            edit->selectionSelectNothing();
    }
    checkCaretChange(true);
}

void ZREditFieldCustom::selectAllOnFocus() {
    // The message arrives later than the focus change, so both conditions are tested again: the
    // field may have lost the focus by then.
    if (!isFocused() || !edit->focusSelectAll) return;
    edit->selectionSelectAll();
    edit->caretPlace(CaretPosEnd);
    selectAllGuard = true;
    checkCaretChange(true);
}

void ZREditFieldCustom::onMessageReceived(Message* message) {
    if (message->id == kFocusSelectAllId) {
        selectAllOnFocus();
        return;
    }
    if (message->id != kBlinkId) return;
    // Each blink message flips the caret and posts the next one, so the chain goes on by itself.
    edit->caret.on = !edit->caret.on;
    edit->caretInvalidate();
    // The chain stops when the field is read-only or the caret is out of view; caretBlinkStart has
    // to set it going again.
    if (!edit->readOnly && isCaretInView()) postNewMessageDelayed(kBlinkId, nullptr, kBlinkDelay);
}

bool ZREditFieldCustom::isBlinkPending() const {
    return getMessageById(kBlinkId) != nullptr;
}

void ZREditFieldCustom::caretBlinkStart() {
    // With a message already waiting a second chain would run beside the first and the caret would
    // flip twice as often.
    if (getMessageById(kBlinkId) != nullptr) return;
    postNewMessageDelayed(kBlinkId, nullptr, kBlinkDelay);
}

void ZREditFieldCustom::caretBlinkStop() {
    deleteMessagesById(kBlinkId);
}

void ZREditFieldCustom::onCaptureChanged(bool captured) {
    // Losing the capture ends the drag, or the tick would later take up a selection whose button
    // release never came.
    if (!captured) edit->selectState = 0;
}

// ---- Drag-selection auto-scroll --------------------------------------------------------

void ZREditFieldCustom::onProcess(const ProcessProps&) {
    // Repeated on each run while the option is on, which is how a field joins after
    // setUseTextSelectArea(true).
    if (useTextSelectArea) addToTextSelectAreaInContext();
    mouseSelectTick();
}

void ZREditFieldCustom::mouseSelectTick() {
    // Runs only during a drag that this field has captured, and not while the select-all guard
    // still holds the selection.
    if (getCapturedWidget() != this || edit->selectState == 0 || selectAllGuard) return;
    mouseSelectScroll();
    // Asks for the next pass, so the scrolling keeps going until the capture or the drag ends.
    mouseSelectTickStart();
}

void ZREditFieldCustom::mouseSelectTickStart() {
    invalidateLayout(1);
}

int ZREditFieldCustom::getSelectionScrollSpeed(int pos, int low, int high, uint16_t dpi) {
    // A dpi of 0 yields no step.
    if (dpi == 0) return 0;
    return TextSelectArea::selectionScrollStep(pos, low, high, dpi, ZRSystem::getRenderDeltaTime());
}

void ZREditFieldCustom::mouseSelectScroll() {
    // The nearest widget, this one first, that scrolls.
    qk::Vec2T<int> step =
        TextSelectArea::selectionDragScrollStep(this, uiScale, ZRSystem::getRenderDeltaTime());
    if (step.x == 0 && step.y == 0) return;
    scrollByRecursive(step);
    invalidateLayout(1);
    // The text has moved under a mouse that may be still, so its last position is played to the
    // engine again and the selection grows to the text now beneath it. This has to follow the
    // scroll.
    edit->mouseMove(convertToStyleEdit(convertFromRoot(getMouseMoveRootPos())));
    checkCaretChange(true);
}

// ---- Native text input -----------------------------------------------------------------

// The composition is a range of the text: only its own tail changes,
// wherever the caret went meanwhile; a new one takes the selection's place.
void ZREditFieldCustom::applyMarkedText(std::string_view previousMarked, std::string_view replacement) {
    if (edit->readOnly) return;
    const int textLength = int(getText().view().size());
    // The text may have changed since the last call, so the stored range is first cut to what
    // exists. Offsets are counted in bytes.
    markedStart = std::clamp(markedStart, 0, textLength);
    markedLength = std::clamp(markedLength, 0, textLength - markedStart);
    if (markedLength > 0) {
        const int end = markedStart + markedLength;
        // With start 5, length 3 and a previous part of 2 bytes, bytes 6 to 8 go and one byte of
        // the composition stays. A replacement of 2 bytes then leaves the caret at 8 and the
        // length at 8 - 5 = 3.
        const int removed = std::min(int(previousMarked.size()), markedLength);
        if (removed > 0) {
            edit->selectionSelect(end - removed, end);
            edit->selectionRemoveContent();
        } else {
            // Nothing to take out, so the new text is to go behind the composition, not over a
            // selection made in the meantime.
            edit->selectionSelectNothing();
            edit->caretSetGlobalOfs(end, false, false);
        }
        markedLength -= removed;
    }
    if (!replacement.empty()) {
        int from = edit->caretGetGlobalOfs(), selectionStart = 0, selectionEnd = 0;
        // A new composition replaces the selection, so it starts at the selection's lower end and
        // not at the caret. This must be read before the insertion, which changes both.
        if (markedLength == 0 && textSelectGet(selectionStart, selectionEnd))
            from = std::min(selectionStart, selectionEnd);
        edit->insertText(replacement, false, false);
        if (markedLength == 0) markedStart = from;
        // Measured from where the caret ended up, not from the replacement's size, because the
        // engine may take less than it was given at the character limit.
        markedLength = std::max(0, edit->caretGetGlobalOfs() - markedStart);
    }
    checkCaretChange(true);
}

void ZREditFieldCustom::cancelComposition() {
    // Only the size of the previous text counts, so spaces of the right number remove the whole
    // composition, and the empty replacement puts nothing in its place.
    if (markedLength > 0) applyMarkedText(std::string(size_t(markedLength), ' '), {});
    // Needed for a read-only field, where applyMarkedText returns before it touches the length.
    markedLength = 0;
}

std::string ZREditFieldCustom::getCommittedText() const {
    std::string text(getText().view());
    const size_t start = size_t(std::max(markedStart, 0));
    // Works on a copy, and the field keeps showing the composition: "abXYc" with start 2 and
    // length 2 gives "abc".
    if (markedLength > 0 && start < text.size()) text.erase(start, size_t(markedLength));
    return text;
}

qk::RectT<int> ZREditFieldCustom::getTextInputCaretRectInRoot() const {
    const qk::RectT<int> view = getVisibleTextAreaRect();
    // From view to caret: an area at 10, padding 4, caret at 50 and scrolled by 20 gives 44. A
    // caret without a size yet counts as 2 by 16, so the input method gets a rectangle that is not
    // empty.
    const qk::RectT<int> r{view.x + edit->paddingLeft + edit->caret.x - int(scrollInfo.x.position),
                           view.y + edit->paddingTop + edit->caret.y - int(scrollInfo.y.position),
                           edit->caret.width > 0 ? edit->caret.width : 2,
                           edit->caret.height > 0 ? edit->caret.height : 16};
    return convertToRoot(r);
}

} // namespace zr
