/*
 * Turns keys, typed characters and mouse events into caret moves, selections and edits. keyDown
 * takes movement and command keys, while keyChar inserts text; both scroll the caret into view
 * once they have handled their input. A mouse press sets selectState and mouseDownPoint, mouseMove
 * selects from that point by character, word or line, and mouseUp clears the state. While
 * selectState is set, keyDown refuses keys, so the two never change the selection at once.
 */
#include "zr/text/style_edit.h"

#include "qk/string/utf8.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr {

namespace {

bool has(ModifierKeys m, ModifierKeys bit) {
    return (m & bit) != 0;
}

// In a single-line field the vertical keys do not count as movement, so keyDown leaves the
// selection alone and can hand them back to the caller.
bool isMovementKey(Key key, bool multiline) {
    switch (key) {
    case Key::Left:
    case Key::Right:
    case Key::Home:
    case Key::End: return true;
    case Key::Up:
    case Key::Down:
    case Key::PageUp:
    case Key::PageDown: return multiline;
    default: return false;
    }
}

} // namespace

bool StyleEdit::placeAtPoint(int x, int y) {
    return caretPlace(qk::Vec2T<int>{x, y});
}

// Without a selection, the caret is moved over what should go and that stretch is selected, so
// both cases end in the same removal. Backspace at the start of a line lands before the previous
// line's break and so joins the two lines.
void StyleEdit::deleteByKey(Key key, ModifierKeys modifiers) {
    if (!selectionIsSelected()) {
        const TextOfs old = caret.pos;
        // The command key deletes by word, as text fields on this platform do.
        const bool wordKey = has(modifiers, modifier::kAlt) || has(modifiers, modifier::kSuper);
        caretMove(key == Key::Delete, wordKey);
        selectionSelectToCaret(old.block, old.ofs);
    }
    selectionRemoveContent();
}

bool StyleEdit::keyDown(Key key, ModifierKeys modifiers, int character) {
    if (selectState != 0) return false;
    const bool shift = has(modifiers, modifier::kShift);
    const bool alt = has(modifiers, modifier::kAlt);
    const bool super = has(modifiers, modifier::kSuper);
    const bool movement = isMovementKey(key, multiline);
    // Kept for the end, where a read-only field compares it with the selection the key left
    // behind.
    const Selection before = selection;
    TextOfs old = caret.pos;
    TextFragment* frag = nullptr;
    if (movement) {
        caretResetBlink();
        if (!shift) selectionSelectNothing();
        old = caret.pos;
        frag = caretGetFragment();
    }
    // The top of the line the caret is drawn on, which may be a wrapped line inside the block. Up
    // and Down aim just outside that line.
    const int lineTop = (caret.pos.block != nullptr && frag != nullptr) ? caret.pos.block->ypos + frag->lineY : 0;
    // The text's end lies behind a final line break, where no point of the
    // layout leads: the caret goes there by offset.
    const auto placeAtTextEnd = [this] {
        if (TextBlock* last = lastBlock()) caretPlace(last, last->length(), false, false);
    };
    bool handled = true;
    bool keepWantedX = false;
    bool edited = false;
    switch (key) {
    case Key::Up:
        if (multiline && super) {
            placeAtPoint(0, 0);
        } else if (multiline && frag != nullptr) {
            // Aims at the remembered column, not the caret's own x, and keeps it. Passing through
            // a short line therefore does not lose the column for the next long one.
            placeAtPoint(caret.wantedX, lineTop - 1);
            keepWantedX = true;
        } else {
            handled = false;
        }
        break;
    case Key::Down:
        if (multiline && super) {
            placeAtTextEnd();
        } else if (multiline && frag != nullptr) {
            placeAtPoint(caret.wantedX, lineTop + frag->lineHeight + 1);
            keepWantedX = true;
        } else {
            handled = false;
        }
        break;
    // The arrows move on the screen. The command key moves by word, as
    // text fields on this platform do (Alt keeps its word movement too),
    // towards the line's start or end as its paragraph runs.
    case Key::Left:
    case Key::Right: {
        const int direction = key == Key::Left ? -1 : 1;
        if (alt || super) {
            // Moving right is forward in a left-to-right paragraph and backward in a right-to-left
            // one, which is what the comparison yields.
            const bool rtl = caret.pos.block != nullptr && textBlockRunsRightToLeft(*caret.pos.block);
            caretMove((direction > 0) != rtl, true);
        } else {
            caretMoveVisually(direction);
        }
        break;
    }
    case Key::Home:
        if (super)
            placeAtPoint(0, 0);
        else
            caretPlaceLineEnd(false);
        break;
    case Key::End:
        if (super)
            placeAtTextEnd();
        else
            caretPlaceLineEnd(true);
        break;
    case Key::PageUp:
        if (multiline) {
            placeAtPoint(caret.wantedX, caret.y - layoutHeight);
            keepWantedX = true;
        } else {
            handled = false;
        }
        break;
    case Key::PageDown:
        if (multiline && frag != nullptr) {
            placeAtPoint(caret.wantedX, caret.y + layoutHeight + frag->lineHeight);
            keepWantedX = true;
        } else {
            handled = false;
        }
        break;
    default: handled = false; break;
    }
    if (!handled && !movement) {
        // Assumes one of the commands will match; the branches that do nothing with the key set it
        // back to false.
        handled = true;
        if (super && character == '8') {
            // Steps through five values and wraps from 4 to 0. It changes only what is shown, so
            // it stands before the read-only test.
            whitespaceVisibility = WhiteSpaceVisibility((int(whitespaceVisibility) + 1) % 5);
            if (listener != nullptr) listener->invalidate({0, 0, layoutWidth, layoutHeight});
        } else if (super && character == 'd') {
            if (multiline && !readOnly) {
                insertDuplicateLines();
                edited = true;
            }
        } else if (readOnly) {
            // The branches below change the text, so a read-only field stops here.
            handled = false;
        } else if (key == Key::Tab && multiline && (!shift || tabIndentsLines())) {
            // Shift+Tab only takes tabs off selected lines; otherwise it
            // is the focus's, which goes back.
            insertTab(modifiers);
            edited = true;
        } else if (key == Key::Enter && multiline && !alt && !super) {
            insertBreak(true);
            edited = true;
        } else if (key == Key::Backspace || key == Key::Delete) {
            deleteByKey(key, modifiers);
            edited = true;
        } else {
            handled = false;
        }
    }
    // The caret has already moved, so the selection runs from where it stood before the key.
    if (movement && handled && shift) selectionSelectToCaret(old.block, old.ofs);
    if (!keepWantedX) caretUpdateWantedX();
    if (handled && !movement) invokeOnChange();
    (void)edited;
    // The listener hears of Enter even when a break was inserted above. In a single-line field its
    // answer alone decides whether the key counts as handled.
    if (key == Key::Enter && !super && listener != nullptr) {
        if (listener->onEnter()) handled = true;
    }
    // In a read-only field a movement key counts only if it changed the selection. Otherwise the
    // key goes back to the caller, which may use it for something else.
    if (readOnly && handled && movement) {
        handled = !(before.start == selection.start) || !(before.stop == selection.stop);
    }
    if (!handled) return false;
    scrollIfNeeded(true, true, false);
    checkGutterWidthReformat();
    return true;
}

// The command key without Alt means a command, so it types nothing; with Alt held as well the
// character is inserted.
bool StyleEdit::keyChar(int codepoint, ModifierKeys modifiers) {
    if (has(modifiers, modifier::kSuper) && !has(modifiers, modifier::kAlt)) return false;
    if (codepoint == 0 || readOnly) return false;
    char bytes[4];
    // Values outside the Unicode range become the replacement character U+FFFD. Four bytes are
    // enough for any UTF-8 character.
    const int n = qk::utf8::encode(codepoint < 0 || codepoint >= 0x110000 ? 0xFFFD : unsigned(codepoint), bytes);
    insertText(std::string_view(bytes, size_t(n)), false, false);
    caretResetBlink();
    invokeOnChange();
    scrollIfNeeded(true, true, false);
    checkGutterWidthReformat();
    return true;
}

void StyleEdit::extendFromAnchor(qk::Vec2T<int> p) {
    TextOfs anchor = caret.pos;
    // The end away from the caret stays fixed. With 3 to 8 selected and the caret at 3, the anchor
    // is 8, and a point at 12 gives 8 to 12.
    if (selectionIsSelected()) anchor = caret.pos == selection.start ? selection.stop : selection.start;
    selectionInvalidate();
    caretPlace(p);
    selectionSetRaw(anchor, caret.pos);
    caretUpdateWantedX();
}

bool StyleEdit::mouseDown(qk::Vec2T<int> point, int button, int clicks, ModifierKeys modifiers, bool touch) {
    if (button != 1) return false;
    shiftSelect = has(modifiers, modifier::kShift);
    const qk::Vec2T<int> p = convertToPointInText(point);
    // A touch only notes the point, and mouseUp places the caret, so a touch that turns into
    // something else leaves caret and selection as they were.
    if (touch) {
        mouseDownPoint = p;
        return true;
    }
    if (!selectionEnabled) return true;
    // Clicks cycle through character, word and line: 1, 2 and 3 map to themselves, 4 starts again
    // at 1, and 0 counts as 1.
    const uint8_t mode = uint8_t(((std::max(clicks, 1) - 1) % 3) + 1);
    auto findPressFragment = [&]() {
        mouseDownFragment = nullptr;
        if (TextBlock* b = caret.pos.block)
            mouseDownFragment = textBlockFindFragment(*b, p.x, multiline ? p.y - b->ypos : 0);
    };
    if (!shiftSelect || inTextSelectArea) {
        mouseDownPoint = p;
        selectionSelectNothing();
        // Has to be set before mouseMove, which returns at once while the state is 0. mouseMove
        // converts the point itself, so it gets the raw one.
        selectState = mode;
        mouseMove(point);
        // Comes after the caret was placed, because the fragment is looked up in the caret's
        // block.
        findPressFragment();
        if (listener != nullptr) listener->onSelectionStart(shiftSelect);
    } else {
        mouseDownPoint = p;
        extendFromAnchor(p);
        selectState = mode;
        findPressFragment();
    }
    caretResetBlink();
    return true;
}

// Leaves the caret at the place it returns, so a caller that needs the old place must save it
// first. The block must not be null.
TextOfs StyleEdit::wordStartAt(TextOfs at) {
    // A word's first byte already starts its word: a move left from there
    // would reach the word before.
    const int ofs = at.ofs;
    const char* text = at.block->str.data();
    // In "foo bar", offset 4 is already the start of a word and stays, while 5 moves back to 4.
    // The length is tested first so that no byte past the end is read.
    const bool atWordStart = ofs < at.block->length() && !isWordbreak(text[ofs]) && (ofs == 0 || isWordbreak(text[ofs - 1]));
    caret.pos = at;
    if (!atWordStart) caretMove(false, true);
    return caret.pos;
}

// Widens the selection to whole words: the start goes back to its word's start and the stop
// forward to its word's end. Without a selection both are taken from the word at the caret.
void StyleEdit::selectWordsAfterMove() {
    const bool selected = selectionIsSelected();
    const TextOfs stop = selection.stop;
    const TextOfs start = wordStartAt(selected ? selection.start : caret.pos);
    const TextOfs from = selected ? stop : start;
    caretPlace(from.block, from.ofs, false, false);
    caretMove(true, true);
    // The start's offset limits the trimming only inside its own block; in another block the two
    // offsets cannot be compared.
    const int bound = caret.pos.block == start.block ? start.ofs : 0;
    int ofs = caret.pos.ofs;
    const char* text = caret.pos.block->str.data();
    // The step forward also took the spaces behind the word. A double click on "foo" in "foo bar"
    // moves to 4 and is trimmed to 3.
    while (ofs > bound && isSpace(text[ofs - 1]))
        --ofs;
    caretPlace(caret.pos.block, ofs, false, false);
    selectionInvalidate();
    selectionSetRaw(start, caret.pos);
    caretUpdateWantedX();
}

bool StyleEdit::mouseMove(qk::Vec2T<int> point) {
    if (selectState == 0) return false;
    const qk::Vec2T<int> p = convertToPointInText(point);
    if (shiftSelect && !inTextSelectArea) {
        extendFromAnchor(p);
    } else {
        // Selects afresh from the pressed point on each move, so dragging back shrinks a selection
        // that had been widened to words.
        selectionSelect(mouseDownPoint, p);
    }
    if (selectState == 3 && caret.pos.block != nullptr) {
        TextBlock* b = caret.pos.block;
        selectionInvalidate();
        // Snapping puts the caret before the break: for "ab\n" the selection is 0 to 2.
        caretPlace(b, b->length(), true, false);
        selectionSetRaw(TextOfs{b, 0}, caret.pos); // the line without its break
        caretUpdateWantedX();
    } else if (selectState == 2 && caret.pos.block != nullptr) {
        selectWordsAfterMove();
    }
    return true;
}

bool StyleEdit::mouseUp(qk::Vec2T<int> point, int button, ModifierKeys modifiers, bool touch) {
    if (button != 1) return false;
    const bool cancelled = ZRWidget::getCancelClick();
    if (touch && !cancelled) {
        selectionSelectNothing();
        // A touch uses the point where it began, not where the finger was lifted.
        caretPlace(mouseDownPoint);
        caretUpdateWantedX();
        caretResetBlink();
    }
    // Cleared for a cancelled click too, or keyDown would go on refusing keys.
    selectState = 0;
    if (!cancelled && caret.pos.block != nullptr) {
        const qk::Vec2T<int> p = convertToPointInText(point);
        TextBlock* b = caret.pos.block;
        TextFragment* f = textBlockFindFragment(*b, p.x, multiline ? p.y - b->ypos : 0);
        // Embedded content gets the click only if press and release found the same fragment, so
        // dragging onto it does not trigger it.
        if (f != nullptr && f == mouseDownFragment && f->content != nullptr) f->content->click(b, f, 1, modifiers);
    }
    return true;
}

} // namespace zr
