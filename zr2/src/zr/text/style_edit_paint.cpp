/*
 * Draws the visible part of the edit through its listener, back to front: highlighter backgrounds,
 * text selection, blocks, selection over embedded contents, caret and gutter. paint finds the
 * first block that reaches the area, and the passes over blocks start there and stop below the
 * area. Fragment positions come from layout and are relative to their block, so a translation made
 * of gutter, padding and scroll position is added to them. The current font and colour travel in
 * textProps, which is reset before the text is drawn.
 */
#include "zr/text/style_edit.h"

#include "qk/string/grapheme.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Drawn once for each grapheme in password mode.
constexpr std::string_view kBullet = "\xE2\x80\xA2";
// UTF-8 for U+00B7, shown for a space when white space is visible; tabs show U+00BB.
constexpr std::string_view kSpaceMarker = "\xC2\xB7";
constexpr std::string_view kTabMarker = "\xC2\xBB";

} // namespace

void StyleEdit::paint(DrawList* list, const qk::RectT<int>& area, FontSpec spec, qk::Color color) {
    if (listener == nullptr) return;
    textProps.reset(spec, color);
    // Maps text coordinates to the view: a gutter of 30, padding of 4 and scrollX of 10 put text x
    // 0 at 24.
    const qk::Vec2T<int> translate{gutterWidth + paddingLeft - scrollX, paddingTop - scrollY};
    const qk::RectT<int> textArea{gutterWidth, area.y, area.w, area.h};
    const qk::RectT<int> gutter{0, area.y, gutterWidth, area.h};
    TextBlock* first = nullptr;
    int firstLine = 0;
    for (TextBlock* b = firstBlock(); b != nullptr; b = b->nextBlock(), ++firstLine) {
        // The first block whose bottom edge reaches the top of the area. firstLine counts the
        // blocks passed over, for the gutter.
        if (translate.y + b->ypos + b->height >= area.y) {
            first = b;
            break;
        }
    }
    invokeHighlighterOnBeginPaint(list, first, textArea, translate);
    if (first != nullptr) invokeHighlighteronPaintBlockBackground(list, first, area, translate);
    qk::Region textRegion, contentRegion;
    if (selectionIsSelected() && first != nullptr) {
        for (TextBlock* b = first; b != nullptr && translate.y + b->ypos <= area.bottom(); b = b->nextBlock())
            textBlockBuildSelectionRegion(*b, translate.x, translate.y, &textProps, textRegion, contentRegion);
        for (int i = 0; i < textRegion.count(); ++i)
            listener->drawTextSelectionBg(list, textRegion.rect(i), qk::Color{0u});
        // Building the regions was handed the same textProps, so the starting font and colour are
        // restored for the text.
        textProps.reset(spec, color);
    }
    for (TextBlock* b = first; b != nullptr && translate.y + b->ypos <= area.bottom(); b = b->nextBlock())
        textBlockPaint(*b, list, translate.x, translate.y, &textProps);
    // Drawn after the blocks, so that it lies over what embedded contents paint; the text
    // selection lies beneath the glyphs.
    for (int i = 0; i < contentRegion.count(); ++i)
        listener->drawTextSelectionBg(list, contentRegion.rect(i), qk::Color{0u});
    caretPaint(list, translate, &textProps);
    invokeHighlighterOnEndPaint(list);
    // The gutter's translation leaves out scrollX, so it stays in place when the text scrolls
    // sideways.
    if (gutterWidth > 0 && !gutterDecorators.isEmpty())
        paintGutter(list, gutter, {0, paddingTop - scrollY}, first, firstLine, &textProps);
}

// Draws nothing for an empty or reversed range, or when either offset cannot be resolved to a
// block position.
void StyleEdit::paintUnderline(DrawList* list, int fromGofs, int toGofs, qk::Color color) {
    TextOfs from, to;
    if (listener == nullptr || fromGofs >= toGofs || !textOfsSetGlobalOfs(from, fromGofs, false) ||
        !textOfsSetGlobalOfs(to, toGofs, false))
        return;
    const qk::Vec2T<int> translate{gutterWidth + paddingLeft - scrollX, paddingTop - scrollY};
    std::vector<ShapedLine::Span> spans;
    for (TextBlock* b = from.block; b != nullptr; b = b->nextBlock()) {
        // Cuts the range to this block. From offset 5 in one block to 3 in the next covers 5 to
        // the end, then 0 to 3.
        const int first = b == from.block ? from.ofs : 0;
        const int last = b == to.block ? to.ofs : b->length();
        for (TextFragment& f : b->fragments) {
            // Intersects with the fragment: one at offset 4 with length 6 and a range of 7 to 20
            // gives 7 to 10. An empty overlap is skipped.
            const int a = std::max(first, int(f.ofs)), z = std::min(last, int(f.ofs + f.len));
            if (a >= z || f.kind == FragmentKind::Break) continue;
            // One byte range may yield several spans, and each gets its own rectangle.
            textFragmentSpans(f, b, font.get(), a, z, spans);
            const int y = translate.y + b->ypos + f.y + textFragmentGetHeight(f, b, font.get()) - 1;
            for (const ShapedLine::Span& s : spans) {
                // Rounds outward so that a partly covered pixel is included; the width is never
                // below 1.
                const int left = translate.x + int(std::floor(f.x + s.left));
                const int right = translate.x + int(std::ceil(f.x + s.right));
                listener->drawRectFill(list, {left, y, std::max(right - left, 1), 1}, color);
            }
        }
        if (b == to.block) break;
    }
}

void StyleEdit::invokeHighlighteronPaintBlockBackground(DrawList* list, TextBlock* first, const qk::RectT<int>& area,
                                                        qk::Vec2T<int> translate) {
    if (syntaxHighlighters.isEmpty()) return;
    TextPaintProps ctx{listener, layoutWidth, nullptr, &textProps, translate};
    for (TextBlock* b = first; b != nullptr; b = b->nextBlock()) {
        TextBlock* next = b->nextBlock();
        // The final call is flagged for the highlighters: either no block follows, or the next one
        // starts below the area.
        const bool last = next == nullptr || translate.y + next->ypos > area.bottom();
        ctx.block = b;
        ctx.translate = {translate.x, translate.y + b->ypos};
        qk::LinkListSafeIterator it(&syntaxHighlighters, syntaxHighlighters.getHead(), true);
        while (qk::Link* link = it.getAndStep())
            static_cast<SyntaxHighlighter*>(link)->onPaintBlockBackground(list, this, &ctx, last);
        if (last) break;
    }
}

void StyleEdit::textBlockPaint(TextBlock& block, DrawList* list, int x, int y, TextProps* props) {
    TextPaintProps ctx{listener, layoutWidth, &block, props, {x, y + block.ypos}};
    invokeHighlighteronPaintBlock(list, &ctx);
    const size_t n = block.fragments.size();
    for (size_t i = 0; i < n; ++i) {
        TextFragment& f = block.fragments[i];
        // Skips rather than stops, because a wrapped line starts again at the left and
        // mixed-direction lines do not run in x order.
        if (f.x + float(x) > float(layoutWidth + paddingLeft + paddingRight)) continue;
        if (f.x + textFragmentGetWidth(f, &block, font.get()) + float(x) < 0.0f) continue;
        invokeHighlighterOnBeforePaintFragment(list, &ctx, &f);
        textFragmentPaint(f, list, &ctx);
        invokeHighlighterOnAfterPaintFragment(list, &ctx, &f);
    }
}

void StyleEdit::textFragmentPaint(TextFragment& f, DrawList* list, const TextPaintProps* props) {
    if (listener == nullptr) return;
    // Holding the FontPtr keeps the raw pointer usable until the fragment is drawn. This is the
    // style's font, which may differ from the edit's own.
    FontPtr styleFont = props->props->getFont();
    Font* fnt = styleFont.get();
    const int offset = drawOffset(fnt);
    // Embedded content paints itself and gets no white space marker or underline here.
    if (f.content != nullptr) {
        f.content->paint(list, props, &f);
        return;
    }
    const TextProps::Data& state = props->props->current();
    const float x = f.x + float(props->translate.x);
    const float y = float(props->translate.y + f.y + offset);
    const TextBlock* block = props->block;
    const std::string_view bytes = block->str.view().substr(f.ofs, f.len);
    if (password) {
        const float bullet = bulletWidth();
        int pos = 0, k = 0;
        while (pos < int(bytes.size())) {
            // Steps by whole graphemes, so the number of bullets agrees with the width measured
            // during layout.
            pos = qk::grapheme::next(bytes, pos);
            listener->drawString(list, {x + float(k) * bullet, y}, fnt, state.color, kBullet);
            ++k;
        }
    } else if (f.kind == FragmentKind::Text) {
        // An empty line's fragment only holds the caret's place.
        if (!bytes.empty()) listener->drawString(list, {x, y}, fnt, state.color, displayText(bytes));
    } else if (whitespaceVisibility != WhiteSpaceVisibility::None && f.kind != FragmentKind::Break) {
        const WhiteSpaceVisibility v = whitespaceVisibility;
        // Boundary covers both ends of a line's white space, while Leading and Trailing cover one
        // each.
        const bool show = v == WhiteSpaceVisibility::All ||
                          (f.leadingWhiteSpace && (v == WhiteSpaceVisibility::Boundary || v == WhiteSpaceVisibility::Leading)) ||
                          (f.trailingWhiteSpace && (v == WhiteSpaceVisibility::Boundary || v == WhiteSpaceVisibility::Trailing));
        if (show) {
            const std::string_view marker = f.kind == FragmentKind::Space ? kSpaceMarker : kTabMarker;
            listener->drawString(list, {x, y}, fnt, whitespaceColor, marker);
        }
    }
    if (state.underline) {
        // A sixteenth of the line height, but at least one pixel: 32 gives 2, and 4 still gives 1.
        const int thickness = fnt != nullptr ? std::max(1, int(std::lround(fnt->lineHeight * 0.0625f))) : 1;
        const int baseline = (fnt != nullptr ? int(std::lround(fnt->ascender)) : 0) + offset;
        const int left = int(std::lround(x));
        // Uses the width that layout used, so the right edge rounds to the same pixel as the left
        // edge of a neighbour that starts there, and underlines join without a gap.
        const int right = int(std::lround(x + textFragmentGetWidth(f, block, font.get())));
        const float top = float(props->translate.y + f.y) + 1.0f + float(baseline);
        const int t = int(std::lround(top));
        listener->drawRectFill(list, {left, t, right - left, int(std::lround(top + float(thickness))) - t},
                               state.color);
    }
}

void StyleEdit::caretPaint(DrawList* list, qk::Vec2T<int> translate, TextProps* props) {
    if (caret.style == CaretStyle::None || listener == nullptr) return;
    // During a selection the caret is drawn even in the off phase of its blink.
    if (!caret.on && selectState == 0) return;
    listener->drawCaret(list, {caret.x + translate.x, caret.y + translate.y, caret.width, caret.height});
    // A block caret covers the character under it, so that character is drawn again on top. Other
    // styles are finished here.
    if (caret.style != CaretStyle::Block || caret.pos.block == nullptr) return;
    TextBlock& block = *caret.pos.block;
    const std::string_view text = block.str.view();
    const int ofs = caret.pos.ofs;
    // At the end of the block there is no character to redraw.
    if (text.empty() || ofs >= int(text.size()) || text[size_t(ofs)] == '\0') return;
    TextFragment* f = textBlockFindFragment(block, ofs, false);
    if (f == nullptr || f->kind != FragmentKind::Text || f->content != nullptr) return;
    // Takes the whole grapheme, so a base letter and its combining marks are redrawn together.
    const int next = qk::grapheme::next(text, ofs);
    FontPtr styleFont = props->getFont();
    // Adds the same draw offset as textFragmentPaint, so the redrawn character lines up with the
    // one beneath.
    const qk::Vec2T<float> pos{float(caret.x + translate.x), float(caret.y + translate.y + drawOffset(styleFont.get()))};
    listener->drawCaretString(list, pos, styleFont.get(), text.substr(size_t(ofs), size_t(next - ofs)));
}

} // namespace zr
