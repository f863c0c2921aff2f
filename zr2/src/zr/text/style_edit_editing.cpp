#include "zr/text/style_edit.h"

#include "qk/string/utf8.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <string>

namespace zr {

void StyleEdit::moveCaretByBytes(TextBlock* block, int ofs, int delta) {
    caretPlace(block, ofs + delta, false, false);
    // Text that ended in a line break leaves the caret at the start of the
    // next line, never behind the break where typing would make a block
    // without a break in the middle of the document.
    TextBlock* at = caret.pos.block;
    // A CR put in front of an LF joins it into one break: never stop
    // between the two.
    if (at != nullptr && caret.pos.ofs > 0 && caret.pos.ofs < at->length() && at->str[size_t(caret.pos.ofs)] == '\n' &&
        at->str[size_t(caret.pos.ofs) - 1] == '\r')
        caretPlace(at, caret.pos.ofs + 1, false, false);
    if (at != nullptr && at->nextBlock() != nullptr && caret.pos.ofs == at->length() && endsWithBreak(*at))
        caretPlace(at->nextBlock(), 0, false, false);
    caretUpdateWantedX();
}

namespace {

// The longest start of `text` holding at most `count` characters.
std::string_view leadingCharacters(std::string_view text, int count) {
    int pos = 0;
    const int length = int(text.size());
    for (int i = 0; i < count && pos < length; ++i)
        qk::utf8::moveInc(text.data(), &pos, length);
    return text.substr(0, size_t(pos));
}

} // namespace

int StyleEdit::characterLimit() const {
    if (maxCharacters > 0) return maxCharacters;
    return multiline ? 0 : kSingleLineMaxCharacters;
}

int StyleEdit::characterCount() const {
    int count = 0;
    for (const TextBlock* b = firstBlock(); b != nullptr; b = b->nextBlock())
        count += qk::utf8::countCharacters(b->str.data(), b->length());
    return count;
}

void StyleEdit::insertText(std::string_view text, bool atEnd, bool clearUndo) {
    // Typing or pasting over a selection is one edit: one undo puts the
    // selected text back.
    const bool replacing = selectionIsSelected() && !undoRedo.applying;
    if (replacing) undoRedo.beginUndoGroup();
    selectionRemoveContent();
    const int limit = undoRedo.applying ? 0 : characterLimit();
    const std::string_view kept =
        limit > 0 ? leadingCharacters(text, std::max(limit - characterCount(), 0)) : text;
    inputCut = kept.size() < text.size();
    if (!kept.empty()) insertAtCaret(kept, atEnd, clearUndo);
    if (replacing) undoRedo.endUndoGroup();
}

void StyleEdit::insertAtCaret(std::string_view text, bool atEnd, bool clearUndo) {
    if (atEnd) {
        TextBlock* last = lastBlock();
        if (last == nullptr || !last->str.empty()) {
            last = newBlockAfter(last);
            textBlockLayout(*last, true, true);
        }
        caretPlace(last, 0, false, false);
    }
    TextBlock* block = caret.pos.block;
    if (block == nullptr) return;
    const int ofs = caret.pos.ofs;
    const int gofs = caretGetGlobalOfs();
    const int consumed = textBlockInsertText(*block, ofs, text, true, true);
    // The text went in at or after the block's start, which stays put.
    textOfsNoteBlockStart(block, gofs - ofs);
    if (clearUndo)
        undoRedo.clear(true, true);
    else
        undoRedo.commit(this, gofs, consumed, text, true);
    moveCaretByBytes(block, ofs, consumed);
}

void StyleEdit::insertBreak(bool keepIndent) {
    if (!multiline || caret.pos.block == nullptr) return;
    TextBlock* block = caret.pos.block;
    const std::string_view brk = crlfLineBreaks ? "\r\n" : "\n";
    const int tabs = keepIndent ? std::min({caret.pos.ofs, textBlockCountLeadingTabs(*block), 24}) : 0;
    std::string text(brk);
    for (int i = 0; i < tabs && text.size() <= 27; ++i)
        text += '\t';
    // The caret ends at the start of the line after the break.
    insertText(text, false, false);
}

bool StyleEdit::tabIndentsLines() const {
    return selectionIsSelected() && multiline &&
           (selection.start.ofs == 0 || selection.start.block != selection.stop.block);
}

void StyleEdit::insertTab(ModifierKeys modifiers) {
    const bool shift = (modifiers & modifier::kShift) != 0;
    if (!tabIndentsLines()) {
        if (!shift) insertText("\t", false, false);
        return;
    }
    int gofs = textOfsGetGlobalOfs(TextOfs{selection.start.block, 0});
    UndoEvent* lastRecord = nullptr;
    for (TextBlock* b = selection.start.block; b != nullptr; b = b->nextBlock()) {
        if (shift) {
            if (!b->str.empty() && b->str[0] == '\t') {
                if (UndoEvent* r = undoRedo.commit(this, gofs, 1, "\t", false, true)) lastRecord = r;
                touchBlock(b);
                b->str.erase(0, 1);
                textBlockLayout(*b, true, true);
            }
        } else {
            textBlockInsertText(*b, 0, "\t", false, true);
            if (UndoEvent* r = undoRedo.commit(this, gofs, 1, "\t", true, true)) lastRecord = r;
        }
        gofs += b->length();
        if (b == selection.stop.block) break;
    }
    if (lastRecord != nullptr) lastRecord->chained = false;
    // Offsets stay as they were, but a removed tab may leave one past its
    // line's end: clamp them, and drop a selection that became empty.
    auto clamp = [](TextOfs o) { return TextOfs{o.block, std::min(o.ofs, o.block->length())}; };
    selectionSetRaw(clamp(selection.start), clamp(selection.stop));
    caretPlace(caret.pos.block, std::min(caret.pos.ofs, caret.pos.block->length()), true, true);
}

void StyleEdit::insertDuplicateLines() {
    if (caret.pos.block == nullptr) return;
    TextBlock* first = selectionIsSelected() ? selection.start.block : caret.pos.block;
    TextBlock* last = selectionIsSelected() ? selection.stop.block : caret.pos.block;
    const int caretG = caretGetGlobalOfs();
    const bool hadSelection = selectionIsSelected();
    const int startG = hadSelection ? textOfsGetGlobalOfs(selection.start) : 0;
    const int stopG = hadSelection ? textOfsGetGlobalOfs(selection.stop) : 0;
    std::string text;
    for (TextBlock* b = first; b != nullptr; b = b->nextBlock()) {
        text.append(b->str.view());
        if (b == last) break;
    }
    // A last line without a break gets one in the copy, so the copy stays
    // a line of its own above the original.
    const bool openEnd = !text.empty() && text.back() != '\n' && text.back() != '\r';
    if (openEnd || text.empty()) text += crlfLineBreaks ? "\r\n" : "\n";
    selectionSelectNothing();
    caretPlace(first, 0, false, false);
    insertText(text, false, false);
    // Everything from the first copied line on moved down by the copy: the
    // caret and the selection stay on the original lines.
    const int shift = int(text.size());
    TextOfs at;
    if (hadSelection) {
        TextOfs a, b;
        textOfsSetGlobalOfs(a, startG + shift, true);
        textOfsSetGlobalOfs(b, stopG + shift, true);
        selectionSetRaw(a, b);
    }
    if (textOfsSetGlobalOfs(at, caretG + shift, true)) caret.pos = at;
    selectionInvalidate();
    reformat(true);
    caretUpdatePos();
    caretUpdateWantedX();
}

void StyleEdit::cut() {
    // Without a selection there is nothing to take: the text stays as it is.
    if (password || !selectionIsSelected()) return;
    copy();
    del();
}

void StyleEdit::copy() {
    if (!password && selectionIsSelected()) selectionCopyToClipboard();
}

void StyleEdit::afterUserEdit(bool scroll) {
    if (scroll) scrollIfNeeded(true, true, false);
    checkGutterWidthReformat();
    invokeOnChange();
}

// A UTF-8 character takes at most four bytes: a read of that many holds
// all the engine can keep.
size_t StyleEdit::pasteReadBytes() const {
    const int limit = characterLimit();
    return limit > 0 ? size_t(limit) * 4 : kUnboundedPasteBytes;
}

void StyleEdit::paste() {
    std::weak_ptr<int> alive = pasteAlive;
    const uint32_t generation = documentGeneration;
    ZRSystem::requestClipboardText(pasteReadBytes(), [this, alive, generation](const ClipboardTextResult& result) {
        if (alive.expired() || generation != documentGeneration) return;
        if (result.status == ClipboardTextStatus::Failed) {
            if (listener != nullptr) listener->onPasteProblem(result.problem);
            return;
        }
        if (result.text.empty()) return;
        insertText(result.text.view(), false, false);
        // A read cut at the bound is a cut paste even when what came fits.
        const bool cut = result.status == ClipboardTextStatus::Cut;
        if (cut && characterLimit() > 0) inputCut = true;
        afterUserEdit(true);
        if (cut && characterLimit() == 0 && listener != nullptr) listener->onPasteProblem(result.problem);
    });
}

// The Delete key reaches a field as this command too: without a selection
// it takes the character after the caret, as the key does.
void StyleEdit::del() {
    if (!selectionIsSelected()) {
        keyDown(Key::Delete, modifier::kNone, 0);
        return;
    }
    selectionRemoveContent();
    afterUserEdit(false);
}

void StyleEdit::undo() {
    if (undoRedo.undos.empty()) return;
    undoRedo.undo(this);
    afterUserEdit(false);
}

void StyleEdit::redo() {
    if (undoRedo.redos.empty()) return;
    undoRedo.redo(this);
    afterUserEdit(false);
}

} // namespace zr
