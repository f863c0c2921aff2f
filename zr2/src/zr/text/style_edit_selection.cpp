/*
 * Keeps the selection as two places in the text, each a block and an offset, and sets, repaints,
 * copies, deletes and measures it. The selecting methods end in selectionSetRaw, which puts the
 * ends in document order and drops an empty range; the code that walks from start to stop relies
 * on that order. Because selectionInvalidate reads the current ends, it has to run before a change
 * for the old blocks and after it for the new ones. For painting, the selected part of each
 * fragment becomes rectangles in one of two regions, text or embedded content.
 */
#include "zr/text/style_edit.h"

#include "zr/graphics/font/font_stash.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// The end of a block and the start of the next are one place in the text.
bool samePlace(const TextOfs& a, const TextOfs& b) {
    // With a block A of length 5 followed by B, A:5 becomes B:0. The last block has no successor,
    // so its end stays as it is.
    auto canonical = [](TextOfs o) {
        if (o.ofs >= o.block->length() && o.block->nextBlock() != nullptr) return TextOfs{o.block->nextBlock(), 0};
        return o;
    };
    return canonical(a) == canonical(b);
}

// True when a lies before b in the document.
bool before(const TextOfs& a, const TextOfs& b) {
    if (a.block == b.block) return a.ofs < b.ofs;
    // Blocks at the same height are told apart by their line number.
    return a.block->ypos < b.block->ypos ||
           (a.block->ypos == b.block->ypos && a.block->lineNr < b.block->lineNr);
}

} // namespace

bool StyleEdit::selectionSelectNothing() {
    if (selectionIsSelected()) {
        // Must come before the reset, which drops the blocks to repaint.
        selectionInvalidate();
        selection = Selection{};
        return true;
    }
    // Leftover offsets or a stop without a start also count as a change for the caller, though
    // there is nothing to repaint.
    const bool stale = selection.start.ofs != 0 || selection.stop.block != nullptr || selection.stop.ofs != 0;
    selection = Selection{};
    return stale;
}

void StyleEdit::selectionCorrectOrder() {
    if (!selectionIsSelected()) return;
    // Two ends at one place mean no selection, so the range is cleared rather than kept with zero
    // length.
    if (samePlace(selection.start, selection.stop)) {
        selectionInvalidate();
        selection = Selection{};
        return;
    }
    if (before(selection.stop, selection.start)) std::swap(selection.start, selection.stop);
}

// Repaints only the new range; callers invalidate the old one first. A null block at either end
// clears the selection.
void StyleEdit::selectionSetRaw(const TextOfs& a, const TextOfs& b) {
    selection.start = a;
    selection.stop = b;
    if (a.block == nullptr || b.block == nullptr) {
        selection = Selection{};
        return;
    }
    // Ordering comes first: selectionInvalidate walks forward from start, and with swapped ends it
    // would miss stop and run on to the last block.
    selectionCorrectOrder();
    selectionInvalidate();
}

void StyleEdit::selectionSelect(const TextOfs& a, const TextOfs& b) {
    selectionInvalidate();
    selectionSetRaw(a, b);
}

// Takes offsets counted over the whole document. If neither can be resolved, the selection is
// cleared.
void StyleEdit::selectionSelect(int gofsA, int gofsB) {
    TextOfs a, b;
    const bool okA = textOfsSetGlobalOfs(a, gofsA, false);
    const bool okB = textOfsSetGlobalOfs(b, gofsB, false);
    if (!okA && !okB) {
        selectionSelectNothing();
        return;
    }
    // One end beyond the document is taken as the document's end.
    if (!okA) a = TextOfs{lastBlock(), lastBlock()->length()};
    if (!okB) b = TextOfs{lastBlock(), lastBlock()->length()};
    selectionSelect(a, b);
}

// Uses the caret to turn both points into text places, so the caret is left at b. The first place
// is copied because the second caretPlace overwrites it.
void StyleEdit::selectionSelect(qk::Vec2T<int> a, qk::Vec2T<int> b) {
    selectionInvalidate();
    caretPlace(a);
    const TextOfs start = caret.pos;
    caretPlace(b);
    selectionSetRaw(start, caret.pos);
    caretUpdateWantedX();
}

// Extends the selection after a caret move: the end that matches the old caret follows it and the
// other stays as the anchor. With 3 to 8 selected, moving from 8 to 12 gives 3 to 12; moving from
// 3 to 10 passes the anchor and, once reordered, gives 8 to 10.
void StyleEdit::selectionSelectToCaret(TextBlock* oldBlock, int oldOfs) {
    selectionInvalidate();
    const TextOfs old{oldBlock, oldOfs};
    if (!selectionIsSelected())
        selectionSetRaw(old, caret.pos);
    else if (selection.start == old)
        selectionSetRaw(caret.pos, selection.stop);
    else
        selectionSetRaw(selection.start, caret.pos);
}

bool StyleEdit::selectionSelectAll() {
    const TextOfs a{firstBlock(), 0};
    const TextOfs b{lastBlock(), lastBlock()->length()};
    // Compared before the ends are replaced, so the result tells whether the selection was
    // different.
    const bool changed = !(selection.start == a) || !(selection.stop == b);
    selectionInvalidate();
    selectionSetRaw(a, b);
    return changed;
}

bool StyleEdit::selectionIsAllSelected() const {
    return selectionIsSelected() && selection.start == TextOfs{firstBlock(), 0} &&
           selection.stop == TextOfs{lastBlock(), lastBlock()->length()};
}

bool StyleEdit::selectionIsBlockSelected(const TextBlock* block) const {
    if (!selectionIsSelected() || block == nullptr) return false;
    return block->ypos >= selection.start.block->ypos && block->ypos <= selection.stop.block->ypos &&
           block->lineNr >= selection.start.block->lineNr && block->lineNr <= selection.stop.block->lineNr;
}

bool StyleEdit::selectionIsFragmentSelected(const TextBlock* block, TextFragment* f) const {
    if (!selectionIsSelected()) return false;
    const int fEnd = int(f->ofs + f->len);
    const TextOfs& s = selection.start;
    const TextOfs& e = selection.stop;
    if (s.block == e.block) return block == s.block && s.ofs < fEnd && e.ofs >= int(f->ofs);
    // Blocks strictly between the two ends are selected whole; only the first and last need their
    // offsets checked.
    if (block->lineNr > s.block->lineNr && block->lineNr < e.block->lineNr) return true;
    // Fragment ends are exclusive: with a start at 4, a fragment covering 0 to 4 is out and one
    // starting at 4 is in.
    if (block == s.block) return s.ofs < fEnd;
    if (block == e.block) return int(f->ofs) < e.ofs;
    return false;
}

void StyleEdit::selectionInvalidate() {
    if (!selectionIsSelected() || selection.stop.block == nullptr) return;
    for (TextBlock* b = selection.start.block; b != nullptr; b = b->nextBlock()) {
        textBlockInvalidate(*b);
        if (b == selection.stop.block) break;
    }
}

void StyleEdit::textBlockInvalidate(const TextBlock& block) {
    // Block positions are in document coordinates, so the scroll offset is taken off; the whole
    // layout width is repainted, not just the selected part.
    if (listener != nullptr) listener->invalidate({0, block.ypos - scrollY, layoutWidth, block.height});
}

// Succeeds with an empty string when nothing is selected. Nothing is inserted between blocks:
// "abcdef" from 4 and "xyz" up to 2 give "efxy".
bool StyleEdit::selectionGetText(qk::ImmutableString& out) const {
    out = qk::ImmutableString();
    if (!selectionIsSelected()) return true;
    const TextOfs& s = selection.start;
    const TextOfs& e = selection.stop;
    if (s.block == e.block) {
        out = qk::ImmutableString(s.block->str.view().substr(size_t(s.ofs), size_t(e.ofs - s.ofs)));
        return true;
    }
    qk::MutableString text;
    text.append(s.block->str.view().substr(size_t(s.ofs)));
    for (TextBlock* b = s.block->nextBlock(); b != nullptr && b != e.block; b = b->nextBlock())
        text.append(b->str.view());
    text.append(e.block->str.view().substr(0, size_t(e.ofs)));
    out = text.freeze();
    return true;
}

void StyleEdit::selectionCopyToClipboard() {
    if (!selectionIsSelected()) return;
    qk::ImmutableString text;
    selectionGetText(text);
    ZRSystem::setClipboardText(text.view());
}

// Deletes the selected text, records it for undo and leaves the caret at the start. The ends are
// copied first, so they outlive the reset of the selection below.
void StyleEdit::selectionRemoveContent() {
    if (!selectionIsSelected()) return;
    beginLockScrollbars();
    TextOfs s = selection.start;
    TextOfs e = selection.stop;
    // While an undo or redo is being applied, the removal must not be recorded as a new step.
    const bool recording = !undoRedo.applying;
    if (s.block == e.block) {
        if (recording) {
            // Recorded before the removal, as the view points into the block's own string.
            undoRedo.commit(this, textOfsGetGlobalOfs(s), e.ofs - s.ofs,
                            s.block->str.view().substr(size_t(s.ofs), size_t(e.ofs - s.ofs)), false);
        }
        if (s.ofs != e.ofs) textBlockRemoveContent(*s.block, s.ofs, e.ofs - s.ofs);
    } else {
        qk::ImmutableString removed;
        // The offset and the text are taken while all the blocks are still intact.
        const int gofs = recording ? textOfsGetGlobalOfs(s) : 0;
        if (recording) selectionGetText(removed);
        if (s.ofs < s.block->length()) textBlockRemoveContent(*s.block, s.ofs, s.block->length() - s.ofs);
        // Ends only because e.block lies after s.block, which the ordering guarantees.
        while (s.block->nextBlock() != e.block)
            deleteBlock(s.block->nextBlock());
        if (recording) undoRedo.commit(this, gofs, int(removed.size()), removed.view(), false);
        if (e.ofs != 0) textBlockRemoveContent(*e.block, 0, e.ofs);
        else propagateBlockGeometry(*s.block);
    }
    selection = Selection{};
    textBlockMerge(*e.block);
    textBlockMerge(*s.block);
    // A start behind a line break (a selection set by global offsets) keeps
    // its offset: the caret goes on to the next line instead of back.
    // At the very end, behind a final break, nothing follows to go on to:
    // the caret stays exactly there.
    const bool atDocumentEnd = s.block->nextBlock() == nullptr && s.ofs >= s.block->length();
    caretPlace(s.block, s.ofs, !atDocumentEnd, true);
    caretUpdateWantedX();
    selectionSelectNothing();
    endLockScrollbars();
}

void StyleEdit::textBlockBuildSelectionRegion(TextBlock& block, int x, int y, TextProps* props, qk::Region& text,
                                              qk::Region& content) {
    if (!selectionIsBlockSelected(&block)) return;
    TextPaintProps ctx{listener, layoutWidth, &block, props, {x, y + block.ypos}};
    for (TextFragment& f : block.fragments)
        if (selectionIsFragmentSelected(&block, &f))
            textFragmentBuildSelectionRegion(f, &ctx, selection.start, selection.stop, text, content);
}

void StyleEdit::textFragmentBuildSelectionRegion(TextFragment& f, const TextPaintProps* props, const TextOfs& start,
                                                 const TextOfs& stop, qk::Region& text, qk::Region& content) {
    FontPtr styleFont = props->props->getFont();
    Font* fnt = styleFont.get();
    const TextBlock* block = props->block;
    const int viewX = int(std::lround(f.x)) + props->translate.x;
    const int viewY = props->translate.y + f.y;
    if (f.content != nullptr) {
        const int w = int(std::lround(textFragmentGetWidth(f, block, font.get())));
        content.includeRect({viewX, viewY + drawOffset(fnt), w, f.content->getHeight(block, fnt, &f)});
        return;
    }
    const int blockLen = block->length();
    const int fEnd = int(f.ofs + f.len);
    // Cuts the selection down to this fragment, in block offsets: a fragment covering 10 to 15
    // with a selection from 12 to 30 gives 12 to 15. The end is never below the start, so the
    // length passed on cannot be negative.
    const int s = std::clamp(std::max(int(f.ofs), start.block == block ? start.ofs : 0), 0, blockLen);
    const int e = std::clamp(std::min(stop.block == block ? stop.ofs : blockLen, fEnd), s, blockLen);
    static std::vector<ShapedLine::Span> spans;
    textFragmentSpans(f, block, fnt, s, e, spans);
    for (const ShapedLine::Span& span : spans) {
        const int x0 = int(std::lround(span.left));
        text.includeRect({viewX + x0, viewY, int(std::lround(span.right - span.left)), calculateLineHeight(fnt)});
    }
}

// Takes block offsets and returns spans measured from the fragment's left edge. There may be
// several, since a range that is continuous in the text can be split on screen.
void StyleEdit::textFragmentSpans(TextFragment& f, const TextBlock* block, Font* fnt, int from, int to,
                                  std::vector<ShapedLine::Span>& spans) {
    spans.clear();
    const std::string_view str = block->str.view();
    const std::string_view own = str.substr(f.ofs, f.len);
    const bool mirrored = f.kind == FragmentKind::Text && runsMirrored(f, own);
    if (f.kind == FragmentKind::Text && !password && fnt != nullptr &&
        (mirrored || FontStash::needsShaping(displayText(own)))) {
        // Shaped text may put the selected characters anywhere in the fragment.
        TextPaintConfig config(fnt);
        applyTypography(config);
        const float width = mirrored ? textFragmentGetWidth(f, block, fnt) : 0.0f;
        FontStash::textSelectionSpans(config, displayText(own), from - int(f.ofs), to - int(f.ofs), spans);
        // Flips each span within the fragment and swaps its sides to keep left before right: at
        // width 100, 10 to 30 becomes 70 to 90.
        if (mirrored)
            for (ShapedLine::Span& span : spans)
                span = {width - span.right, width - span.left};
        return;
    }
    // Unshaped text needs one span: the width before the range gives its left side, and the width
    // of the range itself is added for the right.
    const std::string_view head = str.substr(f.ofs, size_t(std::max(0, from - int(f.ofs))));
    const float left = textFragmentGetStringWidth(f, block, fnt, head);
    const std::string_view part = str.substr(size_t(from), size_t(to - from));
    spans.push_back({left, left + textFragmentGetStringWidth(f, block, fnt, part)});
}

} // namespace zr
