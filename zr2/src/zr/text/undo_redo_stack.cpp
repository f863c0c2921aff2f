/*
 * Records text edits and replays them backwards or forwards on an edit engine. A record moves
 * between the undo and redo stacks as it is replayed, and its chained flag carries the replay on
 * to its neighbour in the group. While a replay runs, the applying flag stops new records and
 * group changes.
 */
#include "zr/text/undo_redo_stack.h"

#include "qk/string/utf8.h"
#include "zr/text/style_edit.h"

#include <algorithm>

namespace zr {

namespace {

// True for exactly one UTF-8 character, whatever its byte length: a two-byte letter passes, \"ab\"
// does not.
bool isSingleCharacter(std::string_view text) {
    if (text.empty()) return false;
    int pos = 0;
    qk::utf8::moveInc(text.data(), &pos, int(text.size()));
    return pos == int(text.size());
}

} // namespace

UndoEvent* UndoRedoStack::commit(StyleEdit* edit, int gofs, int len, std::string_view text, bool insert,
                                 bool chained) {
    if (edit == nullptr || applying || edit->readOnly) return nullptr;
    // A new edit makes the undone ones unreachable, also when it only extends the previous record.
    redos.clear();
    if (UndoEvent* merged = tryMergeWithPrevious(gofs, len, text, insert)) return merged;
    UndoEvent event;
    event.text = qk::ImmutableString(text.substr(0, std::min(text.size(), size_t(std::max(len, 0)))));
    event.gofs = gofs;
    event.insert = insert;
    event.chained = chained;
    undos.push_back(std::move(event));
    return &undos.back();
}

UndoEvent* UndoRedoStack::tryMergeWithPrevious(int gofs, int len, std::string_view text, bool insert) {
    if (!insert || undos.empty() || len <= 0) return nullptr;
    const std::string_view added = text.substr(0, std::min(text.size(), size_t(len)));
    if (!isSingleCharacter(added)) return nullptr;
    UndoEvent& last = undos.back();
    // The new character must directly follow the record: one with 3 bytes at offset 5 accepts only
    // offset 8.
    if (!last.insert || gofs != last.gofs + int(last.text.size())) return nullptr;
    const bool hasBreak = last.text.find_first_of("\r\n") != qk::ImmutableString::npos;
    const bool hasSpace = last.text.find(' ') != qk::ImmutableString::npos;
    // A space or line break still joins the word before it but closes the record to other
    // characters. Typing \"foo bar\" gives \"foo \" and \"bar\", which undo separately.
    if (hasBreak || (hasSpace && added != " ")) return nullptr;
    last.text.appendView(added);
    return &last;
}

void UndoRedoStack::undo(StyleEdit* edit) {
    while (!undos.empty()) {
        redos.push_back(std::move(undos.back()));
        undos.pop_back();
        if (undos.empty()) {
            apply(edit, redos.back(), true);
            return;
        }
        // The flag sits on the earlier record of a pair, so undo looks at the record now on top,
        // while redo looks at the one it has just moved.
        const bool more = undos.back().chained;
        apply(edit, redos.back(), true);
        if (!more) return;
    }
}

void UndoRedoStack::redo(StyleEdit* edit) {
    while (!redos.empty()) {
        undos.push_back(std::move(redos.back()));
        redos.pop_back();
        const bool more = undos.back().chained;
        apply(edit, undos.back(), false);
        if (!more) return;
    }
}

void UndoRedoStack::apply(StyleEdit* edit, const UndoEvent& event, bool undo) {
    // The event is a reference into one of the stacks. With this flag set, commit returns before
    // it clears redos or adds a record, so the reference stays valid during the replay.
    applying = true;
    edit->selectionSelectNothing();
    const int textLen = int(event.text.size());
    // The caret goes exactly to the record's offset: snapping it off a line
    // break would replay the edit at another offset.
    TextOfs at;
    const bool found = edit->textOfsSetGlobalOfs(at, event.gofs, true);
    if (found) edit->caretPlace(at.block, at.ofs, false, false);
    // Undoing an insertion and redoing a removal both take the text out; the other two cases put
    // it back.
    if (undo == event.insert) {
        const TextOfs start = edit->caret.pos;
        TextOfs end;
        if (edit->textOfsSetGlobalOfs(end, event.gofs + textLen, false))
            edit->caretPlace(end.block, end.ofs, false, false);
        edit->selectionSelect(start, edit->caret.pos);
        edit->selectionRemoveContent();
    } else {
        edit->insertText(event.text.view(), false, false);
    }
    // The block that held the offset keeps its start through the edit: the
    // next record is looked up from there, not from the first block.
    if (found) edit->textOfsNoteBlockStart(at.block, event.gofs - at.ofs);
    // Text brought back by undoing a removal is left selected if it is longer than one byte.
    if (!(undo == event.insert) && undo && textLen > 1) edit->selectionSelect(event.gofs, event.gofs + textLen);
    edit->scrollIfNeeded(true, true, false);
    applying = false;
}

void UndoRedoStack::beginUndoGroup() {
    if (applying) return;
    groupStarts.push_back(int32_t(undos.size()));
}

void UndoRedoStack::endUndoGroup() {
    if (applying || groupStarts.empty()) return;
    const int start = groupStarts.back();
    groupStarts.pop_back();
    // Only the outermost group links records, and fewer than two need no link. With start 2 and 5
    // records, records 2 and 3 become chained and record 4 ends the group.
    if (!groupStarts.empty() || start < 0 || start >= int(undos.size()) - 1) return;
    for (size_t i = size_t(start); i + 1 < undos.size(); ++i)
        undos[i].chained = true;
    undos.back().chained = false;
}

void UndoRedoStack::clear(bool clearUndos, bool clearRedos) {
    if (clearUndos) undos.clear();
    if (clearRedos) redos.clear();
}

} // namespace zr
