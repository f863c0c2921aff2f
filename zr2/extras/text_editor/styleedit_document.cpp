/*
 * Presents an editor's chain of text blocks as one run of text addressed by global offsets, for
 * reading and for replacing ranges. The reads turn an offset into a block and a position in it by
 * adding up block lengths from the first block; without an editor they come back empty or 0.
 */
#include "text_editor/styleedit_document.h"

#include "zr/text/style_edit.h"
#include "zr/text/text_block.h"

#include <algorithm>

namespace zr {

int64_t StyleEditDocument::caretOffset() const {
    return edit != nullptr ? int64_t(int32_t(edit->caretGetGlobalOfs())) : 0;
}

int64_t StyleEditDocument::textLength() const {
    if (edit == nullptr) return 0;
    int64_t length = 0;
    for (TextBlock* b = edit->firstBlock(); b != nullptr; b = b->nextBlock())
        length += b->length();
    return length;
}

char StyleEditDocument::charAt(int64_t offset) const {
    if (offset < 0 || edit == nullptr) return 0;
    // Reads within the block found last skip the walk; the cached pointer and start hold only
    // while the blocks stay as they are.
    if (cachedBlock != nullptr && offset >= cachedStart && offset < cachedStart + cachedBlock->length())
        return cachedBlock->str[size_t(offset - cachedStart)];
    int64_t start = 0;
    for (TextBlock* b = edit->firstBlock(); b != nullptr; b = b->nextBlock()) {
        if (offset < start + b->length()) {
            cachedBlock = b;
            cachedStart = start;
            return b->str[size_t(offset - start)];
        }
        start += b->length();
    }
    return 0;
}

void StyleEditDocument::getText(int64_t start, int64_t end, qk::MutableString& out) const {
    out.clear();
    start = std::max<int64_t>(start, 0);
    if (start >= end || edit == nullptr) return;
    int64_t blockStart = 0;
    for (TextBlock* b = edit->firstBlock(); b != nullptr && blockStart < end; b = b->nextBlock()) {
        const int64_t blockEnd = blockStart + b->length();
        const int64_t from = std::max(start, blockStart);
        const int64_t to = std::min(end, blockEnd);
        // With blocks of 6 and 4, the range 4 to 8 takes two characters from each; an end past the
        // text is clipped.
        if (from < to) out.append(b->str.view().substr(size_t(from - blockStart), size_t(to - from)));
        blockStart = blockEnd;
    }
}

void StyleEditDocument::replaceRange(int64_t start, int64_t end, std::string_view text, int64_t& newCaret) {
    if (edit == nullptr) {
        newCaret = start;
        return;
    }
    // An empty range is a plain insertion at start.
    if (start < end) {
        edit->selectionSelect(int(start), int(end));
        edit->selectionRemoveContent();
    }
    edit->caretSetGlobalOfs(int(start), false, false);
    edit->insertText(text, false, false);
    edit->caretResetBlink();
    edit->invokeOnChange();
    edit->scrollIfNeeded(true, true, false);
    // Read back from the editor rather than computed from the size of the text.
    newCaret = edit->caretGetGlobalOfs();
    refresh();
}

} // namespace zr
