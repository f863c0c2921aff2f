/*
 * Keeps the caret on a valid place in the text and converts between a block with a byte offset, an
 * offset across the document and a point in the layout. Moves by key, point or offset end in the
 * first caretPlace, which normalises the place, stores it in caret.pos and has caretUpdatePos
 * derive the drawn rectangle from the block's fragments. Those lookups rely on fragments being
 * sorted by offset and already laid out. The scrolling methods at the end work from that
 * rectangle, so they must run after the caret was placed.
 */
#include "zr/text/style_edit.h"

#include "qk/string/grapheme.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr {

namespace {

int roundInt(double v) {
    return int(std::lround(v));
}

} // namespace

// Returns whether the stored place changed, but recomputes the rectangle even when it did not, so
// a call with the same place still picks up a new layout. A null block leaves the caret without a
// place.
bool StyleEdit::caretPlace(TextBlock* block, int ofs, bool allowSnap, bool preferNext) {
    if (block != nullptr) {
        // Carries an overshoot into later blocks. With blocks of 5 and 3 bytes, offset 7 becomes
        // offset 2 of the second, while 5 stays at the end of the first because the test is
        // strict.
        while (block->nextBlock() != nullptr && ofs > block->length()) {
            ofs -= block->length();
            block = block->nextBlock();
        }
        // The same going back: offset -1 in front of a 5-byte block becomes 4 in it. What is left
        // over at either end of the document is clamped below.
        while (ofs < 0 && block->prevBlock() != nullptr) {
            block = block->prevBlock();
            ofs += block->length();
        }
        ofs = std::clamp(ofs, 0, block->length());
        if (allowSnap) {
            TextFragment* f = textBlockFindFragment(*block, ofs, false);
            // An offset inside or behind a break is not kept when snapping. In "ab\n", offset 3
            // goes back to 2, or with preferNext to the start of the next block if there is one.
            if (f != nullptr && f->kind == FragmentKind::Break && int(f->ofs) < ofs) {
                if (preferNext && block->nextBlock() != nullptr) {
                    block = block->nextBlock();
                    ofs = 0;
                } else {
                    ofs = int(f->ofs);
                }
            }
        }
    }
    const TextOfs next{block, block != nullptr ? ofs : 0};
    const bool changed = !(next == caret.pos);
    caret.pos = next;
    if (block != nullptr) caretUpdatePos();
    return changed;
}

bool StyleEdit::caretPlace(qk::Vec2T<int> point) {
    TextFragment* hit = nullptr;
    const TextOfs o = caretGetTextOfs(point, hit);
    bool changed = caretPlace(o.block, o.ofs, true, false);
    // An offset between two fragments belongs to both, and preferFirst picks the one the caret is
    // drawn by. If that is not the fragment under the point, the choice is flipped and the
    // rectangle computed again. The first call's result is returned, since the second sees an
    // unchanged place.
    if (changed && hit != nullptr && caretGetFragment() != hit) {
        caret.preferFirst = !caret.preferFirst;
        caretPlace(o.block, o.ofs, true, false);
    }
    return changed;
}

// Snapping applies here too, so CaretPosEnd lands before a break that ends the last block, not
// behind it.
void StyleEdit::caretPlace(CaretPos pos) {
    if (pos == CaretPosBegin)
        caretPlace(firstBlock(), 0, true, false);
    else if (pos == CaretPosEnd && lastBlock() != nullptr)
        caretPlace(lastBlock(), lastBlock()->length(), true, false);
}

void StyleEdit::caretSetGlobalOfs(int gofs, bool allowSnap, bool preferNext) {
    TextOfs o;
    if (textOfsSetGlobalOfs(o, gofs, false)) caretPlace(o.block, o.ofs, allowSnap, preferNext);
}

int StyleEdit::caretGetGlobalOfs(qk::Vec2T<int> point) {
    return textOfsGetGlobalOfs(caretGetTextOfs(point));
}

TextOfs StyleEdit::caretGetTextOfs(qk::Vec2T<int> point) {
    TextFragment* hit = nullptr;
    return caretGetTextOfs(point, hit);
}

// The point is in text coordinates, as convertToPointInText gives them. The hit points into the
// block's own fragments, so use it before they are laid out again; it stays null if there is no
// block or no fragment.
TextOfs StyleEdit::caretGetTextOfs(qk::Vec2T<int> point, TextFragment*& hit) {
    hit = nullptr;
    TextBlock* block = multiline ? findBlock(point.y) : firstBlock();
    if (block == nullptr) return {};
    // Fragment lines are measured from their block's top, so y has to be as well. A single-line
    // field ignores y altogether.
    const int y = multiline ? point.y - block->ypos : 0;
    const int index = textBlockFindFragmentIndex(*block, point.x, y);
    if (index < 0) return {block, 0};
    TextFragment& f = block->fragments[size_t(index)];
    hit = &f;
    // Beside a line that turns, the place drawn at that end of it.
    int end = 0;
    if (lineEndBeside(*block, index, point.x, end)) return {block, end};
    const int ofs = int(f.ofs) + textFragmentGetCharOfs(f, block, font.get(), float(point.x) - f.x);
    // A fragment may begin inside a character (a mark after punctuation).
    return {block, qk::grapheme::floor(block->str.view(), ofs)};
}

TextFragment* StyleEdit::caretGetFragment() {
    if (caret.pos.block == nullptr) return nullptr;
    return textBlockFindFragment(*caret.pos.block, caret.pos.ofs, caret.preferFirst);
}

int StyleEdit::textBlockFindFragmentIndex(TextBlock& block, int ofs, bool preferFirst) {
    const size_t n = block.fragments.size();
    if (n == 0) return -1;
    // Fragments are sorted by offset: binary search for the first whose end
    // reaches (or passes) the offset.
    size_t lo = 0, hi = n;
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        const int end = int(block.fragments[mid].ofs + block.fragments[mid].len);
        // Decides the tie at a boundary. With fragments covering 0 to 3 and 3 to 5, offset 3 gives
        // the first with preferFirst and the second without it.
        const bool match = preferFirst ? end >= ofs : end > ofs;
        if (match)
            hi = mid;
        else
            lo = mid + 1;
    }
    // An offset at or past the last end falls back to the last fragment, so -1 means only that the
    // block has none.
    return int(lo < n ? lo : n - 1);
}

TextFragment* StyleEdit::textBlockFindFragment(TextBlock& block, int ofs, bool preferFirst) {
    const int i = textBlockFindFragmentIndex(block, ofs, preferFirst);
    return i < 0 ? nullptr : &block.fragments[size_t(i)];
}

int StyleEdit::textBlockFindFragmentIndex(TextBlock& block, int x, int y) {
    const size_t n = block.fragments.size();
    if (n == 0) return -1;
    size_t first = 0;
    while (first < n && int(block.fragments[first].lineY) + int(block.fragments[first].lineHeight) <= y)
        ++first;
    if (first == n) return int(n - 1);
    // Fragments of a line with right-to-left text are not drawn in their
    // order: the one under x, else the leftmost or rightmost one.
    const uint16_t line = block.fragments[first].lineY;
    size_t leftmost = first, rightmost = first;
    float rightEdge = block.fragments[first].x;
    for (size_t i = first; i < n && block.fragments[i].lineY == line; ++i) {
        TextFragment& f = block.fragments[i];
        const float right = f.x + textFragmentGetWidth(f, &block, font.get());
        if (f.x <= float(x) && right > float(x)) return int(i);
        if (f.x < block.fragments[leftmost].x) leftmost = i;
        // On equal right edges the later fragment wins, so one without width at the end of a line
        // is preferred to the text before it.
        if (right >= rightEdge) {
            rightmost = i;
            rightEdge = right;
        }
    }
    return int(float(x) < block.fragments[leftmost].x ? leftmost : rightmost);
}

TextFragment* StyleEdit::textBlockFindFragment(TextBlock& block, int x, int y) {
    const int i = textBlockFindFragmentIndex(block, x, y);
    return i < 0 ? nullptr : &block.fragments[size_t(i)];
}

// Takes x from the fragment's left edge and returns a byte offset counted from the fragment's
// start, which the caller adds to f.ofs.
int StyleEdit::textFragmentGetCharOfs(TextFragment& f, const TextBlock* block, Font* fnt, float x) {
    const std::string_view text = block->str.view().substr(f.ofs, f.len);
    // Mirrored text starts at the right edge, so x is measured from there: 10 in a fragment 40
    // wide becomes 30.
    if (runsMirrored(f, text)) x = textFragmentGetWidth(f, block, fnt) - x;
    // Embedded content and tabs have only a front and a back, split at half their width.
    if (f.content != nullptr || f.kind == FragmentKind::Tab)
        return x > textFragmentGetWidth(f, block, fnt) / 2.0f ? 1 : 0;
    if (f.kind == FragmentKind::Break || f.len == 0) return 0;
    // Hidden text is measured by its bullets, not its letters. Without a font the bullet width is
    // 0, and any x above 0 gives the fragment's end.
    if (password || fnt == nullptr) return bulletCharOfs(text, fnt != nullptr ? bulletWidth() : 0.0f, x);
    TextPaintConfig config(fnt);
    applyTypography(config);
    return FontStash::textHitTest(config, displayText(text), x);
}

int StyleEdit::bulletCharOfs(std::string_view text, float bullet, float x) {
    // One bullet a whole character; a point lands before or after all of it.
    const int len = int(text.size());
    int pos = 0;
    float left = 0.0f;
    while (pos < len) {
        const int next = qk::grapheme::next(text, pos);
        // With bullets 10 wide, x 4 gives the start, 14 the place after the first character and 16
        // the place after the second. The first test catches a point in the right half of the
        // bullet just passed.
        if (x <= left || x < left + bullet / 2.0f) return pos;
        left += bullet;
        pos = next;
    }
    return len;
}

qk::Vec2T<float> StyleEdit::textBlockGetPxPos(TextBlock& block, int ofs, bool) {
    TextFragment* f = textBlockFindFragment(block, ofs, false);
    if (f == nullptr) return {0.0f, float(block.ypos)};
    // The clamp keeps an offset past the last fragment at that fragment's end.
    const int inner = std::clamp(ofs - int(f->ofs), 0, int(f->len));
    return {f->x + textFragmentGetCharX(*f, &block, font.get(), inner), float(block.ypos + f->y)};
}

void StyleEdit::caretUpdatePos() {
    // The old rectangle is invalidated before the fields change and the new one at the end;
    // without both, the caret would leave a trace or not appear.
    caretInvalidate();
    TextBlock* block = caret.pos.block;
    if (block == nullptr) return;
    TextFragment* f = caretGetFragment();
    if (f == nullptr) return;
    Font* fnt = font.get();
    if (fnt == nullptr) {
        caret.x = roundInt(f->x);
        caret.y = f->y;
        caret.height = f->lineHeight;
        caret.width = 1;
        caretInvalidate();
        return;
    }
    // Between runs of two directions the caret is drawn where text of the
    // paragraph's direction would go, not by the fragment it was found in.
    float x = 0.0f;
    if (!caretStrongX(*block, *f, x)) {
        const int inner = std::clamp(caret.pos.ofs - int(f->ofs), 0, int(f->len));
        x = f->x + textFragmentGetCharX(*f, block, fnt, inner);
    }
    caret.x = roundInt(x);
    caret.y = block->ypos + f->y;
    caret.height = textFragmentGetHeight(*f, block, fnt);
    // A fragment without a height of its own would make the caret invisible, so it takes the whole
    // line's top and height.
    if (caret.height == 0) {
        caret.y = block->ypos + f->lineY;
        caret.height = f->lineHeight;
    }
    switch (caret.style) {
    case CaretStyle::None: caret.width = 1; break;
    // The thicker of two measures wins: at 96 dpi the minimum is 2 pixels, and a caret 60 high
    // gets 3.
    case CaretStyle::Line: caret.width = std::max(caret.height / 20, roundInt(double(dpi) / 48.0)); break;
    case CaretStyle::Block:
    case CaretStyle::BlockOutline: {
        const std::string_view text = block->str.view();
        const int ofs = caret.pos.ofs;
        // A block caret is as wide as the whole character after it; at the end of the text there
        // is none, and a hyphen's width stands in.
        if (!text.empty() && ofs < int(text.size()) && text[size_t(ofs)] != '\0') {
            const int next = qk::grapheme::next(text, ofs);
            TextFragment* under = textBlockFindFragment(*block, ofs, false);
            caret.width = under != nullptr ? roundInt(textBlockCalculateStringWidth(
                                                 *block, fnt, text.substr(size_t(ofs), size_t(next - ofs))))
                                           : 0;
        } else {
            caret.width = roundInt(hyphenWidth());
        }
        break;
    }
    }
    caretInvalidate();
}

bool StyleEdit::caretMove(bool forward, bool word) {
    // After a step forward the caret sticks to the fragment it just left, after a step back to the
    // one it entered, which matters where two fragments meet.
    caret.preferFirst = forward;
    TextBlock* block = caret.pos.block;
    if (block == nullptr) return false;
    int pos = caret.pos.ofs;
    const int len = block->length();
    const char* text = block->str.data();
    if (forward) {
        // At the very end nothing is ahead: snapping would carry a caret that
        // rests after a final line break back before it.
        if (pos >= len && block->nextBlock() == nullptr) return caretPlace(block, len, false, false);
        if (pos >= len && block->nextBlock() != nullptr) {
            block = block->nextBlock();
            pos = 0;
        } else if (pos >= len) {
            ++pos;
        } else if (!word || password) {
            // In a password field a word step is a single character step, so the caret does not
            // show where words begin.
            pos = qk::grapheme::next(block->str.view(), pos);
        } else if (isLinebreak(text[pos])) {
            ++pos;
        } else if (!isWordbreak(text[pos])) {
            // Going forward takes the word and the spaces behind it: from 0 in "foo  bar" to 5.
            while (pos < len && !isWordbreak(text[pos]))
                ++pos;
            if (pos < len)
                while (pos < len && isSpace(text[pos]))
                    ++pos;
        } else {
            while (pos < len && isWordbreak(text[pos]) && !isLinebreak(text[pos]))
                ++pos;
        }
    } else {
        if (pos <= 0 && block->prevBlock() != nullptr) {
            block = block->prevBlock();
            // The end of the previous block lies behind its break, and the snap in the final
            // caretPlace pulls the caret in front of it. One step therefore crosses the break.
            pos = block->length();
        } else if (pos <= 0) {
            // Leaves -1 at the start of the text, which caretPlace clamps back to 0, so the move
            // reports no change.
            --pos;
        } else if (!word || password) {
            pos = qk::grapheme::previous(block->str.view(), pos);
        } else {
            // Going back skips spaces first, then one word or one run of word breaks: from 5 in
            // "foo  bar" to 0.
            while (pos > 0 && isSpace(text[pos - 1]))
                --pos;
            if (pos > 0 && isWordbreak(text[pos - 1])) {
                while (pos > 0 && isWordbreak(text[pos - 1]))
                    --pos;
            } else {
                while (pos > 0 && !isWordbreak(text[pos - 1]))
                    --pos;
            }
        }
    }
    // Word breaks are judged byte by byte; a mark or joiner that follows
    // one belongs to its character, which a word step never splits.
    if (word && !password && pos > 0 && pos < block->length())
        pos = forward ? qk::grapheme::ceil(block->str.view(), pos)
                      : qk::grapheme::floor(block->str.view(), pos);
    return caretPlace(block, pos, true, forward);
}

void StyleEdit::caretInvalidate() {
    if (listener != nullptr)
        listener->invalidate({caret.x - scrollX, caret.y - scrollY, caret.width, caret.height});
}

void StyleEdit::caretResetBlink() {
    // Stopping and starting again restarts the blink, so the caret shows at once after a key or a
    // click.
    if (listener != nullptr) listener->caretBlinkStop();
    caret.on = true;
    if (listener != nullptr) listener->caretBlinkStart();
}

void StyleEdit::focus(bool focused) {
    if (listener != nullptr) {
        if (focused)
            listener->caretBlinkStart();
        else
            listener->caretBlinkStop();
    }
    caret.on = focused;
    caretInvalidate();
    selectionInvalidate();
}

qk::Vec2T<int> StyleEdit::convertToPointInText(qk::Vec2T<int> p) const {
    return {p.x + scrollX - (paddingLeft + gutterWidth), p.y + scrollY - paddingTop};
}

// Finds the smallest scroll that shows the caret, and does not write scrollX or scrollY itself:
// the listener is handed the difference. Before the layout has a size it does nothing.
void StyleEdit::scrollIfNeeded(bool horizontal, bool vertical, bool smooth) {
    if (layoutWidth <= 0 || layoutHeight <= 0) return;
    int tx = scrollX, ty = scrollY;
    if (horizontal) {
        const int left = paddingLeft + caret.x;
        const int right = left + caret.width;
        // With a layout 200 wide, no gutter and no scroll, a caret ending at 230 needs a scroll of
        // 30.
        if (layoutWidth - gutterWidth < right - scrollX)
            tx = right + gutterWidth - layoutWidth;
        else if (left < scrollX)
            tx = left;
    }
    if (vertical) {
        const int top = paddingTop + caret.y;
        const int bottom = top + caret.height;
        if (layoutHeight < bottom - scrollY)
            ty = bottom - layoutHeight;
        else if (top < scrollY)
            ty = top;
    }
    // Scrolling back to within the padding goes all the way to 0, so the padding shows again; the
    // end of the content gets its padding in the same way below.
    if (tx < scrollX && tx <= paddingLeft) tx = 0;
    const int maxX = contentWidth + paddingLeft + gutterWidth - layoutWidth;
    if (tx > scrollX && tx >= maxX) tx = maxX + paddingRight;
    if (!multiline) ty = scrollY;
    if (ty < scrollY && ty <= paddingTop) ty = 0;
    const int maxY = contentHeight + paddingTop - layoutHeight;
    if (ty > scrollY && ty >= maxY) ty = maxY + paddingBottom;
    // Old minus new: going from 0 to 30 gives -30, the way the content moves.
    const qk::Vec2T<int> delta{scrollX - tx, multiline ? scrollY - ty : 0};
    if ((delta.x != 0 || delta.y != 0) && listener != nullptr) listener->scroll(delta, smooth);
}

// The position is not clamped to the content here, so the caller has to pass one in range.
void StyleEdit::setScrollPos(qk::Vec2T<int> pos, bool smooth) {
    const qk::Vec2T<int> delta{scrollX - pos.x, multiline ? scrollY - pos.y : 0};
    if ((delta.x != 0 || delta.y != 0) && listener != nullptr) listener->scroll(delta, smooth);
}

} // namespace zr
