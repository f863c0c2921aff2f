/*
 * Measures the pieces of a block's text, arranges them into lines, and keeps block positions and
 * the overall content size in step. A settings change goes through reformat, which walks the
 * blocks first to last; each layout chooses line breaks, orders mixed-direction lines for display,
 * aligns them and reports the new size. Widths are remembered both in the fragment and in
 * widthCache, so a setting that alters advances needs reformat(true), while one that only moves
 * fragments can use reformat(false). A block takes its ypos and lineNr from its predecessor, so a
 * block is placed correctly only once the ones before it are.
 */
#include "zr/text/style_edit.h"

#include "qk/string/grapheme.h"
#include "qk/string/utf8.h"
#include "zr/graphics/font/font_manager.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/text_bidi.h"
#include "zr/styling/css/font_feature_handles.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// UTF-8 for U+2022. In password mode its width stands in for the width of each grapheme.
constexpr std::string_view kBullet = "\xE2\x80\xA2";

// Levels of the block being laid out, per byte; empty when it runs wholly
// left to right.
std::vector<uint8_t> blockLevels;

// Halves round away from zero: 2.5 gives 3 and -2.5 gives -3.
int roundInt(double v) {
    return int(std::lround(v));
}

// Unrounded, in scaled units. Gives 0 without a font, a face or a space glyph, so callers that
// need a visible width set their own minimum.
float spaceAdvance(Font* font) {
    if (font == nullptr || font->face == nullptr || !font->face->resolveSpaceGlyph()) return 0.0f;
    return font->face->spaceAdvance * font->scale;
}

} // namespace

// ---- Measurement -------------------------------------------------------------------

std::string_view StyleEdit::displayText(std::string_view text) {
    // The range test relies on the three transform constants being consecutive. Outside that range
    // the caller's own view is returned and nothing is copied.
    if (text.empty() || textTransform < kTextTransformUppercase || textTransform > kTextTransformCapitalize)
        return text;
    // The buffer only grows, and the returned view points into it, so a result is good only until
    // the next transformed call. The byte count never changes, which lets offsets into the source
    // be used on the result.
    if (displayBuffer.size() < text.size()) displayBuffer.resize(text.size());
    char prev = ' ';
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        const bool lower = c >= 'a' && c <= 'z';
        // ASCII letters only, whose cases lie 32 apart ('a' 97, 'A' 65). Bytes of multibyte UTF-8
        // sequences fall outside both ranges and pass through unchanged.
        if (textTransform == kTextTransformUppercase && lower) c = char(c - 32);
        if (textTransform == kTextTransformLowercase && c >= 'A' && c <= 'Z') c = char(c + 32);
        // The start of the passed text counts as the start of a word, as does a letter after ASCII
        // white space: "foo b-c" becomes "Foo B-c", since the hyphen starts no word.
        if (textTransform == kTextTransformCapitalize && lower &&
            (i == 0 || prev == '\t' || prev == '\n' || prev == '\f' || prev == '\r' || prev == ' '))
            c = char(c - 32);
        prev = text[i];
        displayBuffer[i] = c;
    }
    return {displayBuffer.data(), text.size()};
}

// Width and caret measurement both fill their config here, so that spacing and features count the
// same in each.
void StyleEdit::applyTypography(TextPaintConfig& config) const {
    config.letterSpacing = letterSpacing;
    config.wordSpacing = wordSpacing;
    if (fontFeatureHandle == 0) return;
    const css::FontFeatureSpec* features = nullptr;
    uint8_t count = 0;
    css::resolveFontFeatures(fontFeatureHandle, features, count);
    config.fontFeatures = features;
    config.fontFeatureCount = count;
    // Changed only while still 0, so a value the caller set beforehand is kept.
    if (count > 0 && config.ligatures == 0) config.ligatures = 2;
}

// Uses the edit's own font and the transformed text; gives 0 while no font is loaded.
float StyleEdit::widthOf(std::string_view text) {
    if (!font || text.empty()) return 0.0f;
    TextPaintConfig config(font);
    applyTypography(config);
    return FontStash::textWidth(config, displayText(text));
}

float StyleEdit::bulletWidth() {
    return widthOf(kBullet);
}

float StyleEdit::hyphenWidth() {
    return widthOf("-");
}

// In password mode the width depends on the number of graphemes, not on bytes or on f: three
// graphemes with a bullet 5 wide measure 15. The block is not consulted.
float StyleEdit::textBlockCalculateStringWidth(const TextBlock&, Font* f, std::string_view text) {
    if (f == nullptr || text.empty()) return 0.0f;
    if (password) return float(qk::grapheme::count(text)) * bulletWidth();
    TextPaintConfig config(f);
    applyTypography(config);
    return FontStash::textWidth(config, displayText(text));
}

// A tab is a fixed four rounded spaces wide wherever it stands, so a space of 4.4 gives 16. The
// minimum of 1 keeps a tab from vanishing when the font has no space glyph.
float StyleEdit::textBlockCalculateTabWidth(const TextBlock&, Font* f, float) const {
    if (f == nullptr) return 1.0f;
    return std::max(1.0f, float(roundInt(spaceAdvance(f))) * 4.0f);
}

// Computed once per fragment and then remembered. The remembered value is not keyed by font;
// layout and painting both ask with the edit's own font. A line break is as wide as a hyphen, and
// only text in the edit's own font goes through widthCache, because measureCached measures with
// that font.
float StyleEdit::textFragmentGetWidth(TextFragment& f, const TextBlock* block, Font* fnt) {
    if (f.widthCached) return f.cachedWidth;
    float w = 0.0f;
    if (f.content != nullptr)
        w = float(f.content->getWidth(block, fnt, &f));
    else if (f.kind == FragmentKind::Tab)
        w = textBlockCalculateTabWidth(*block, fnt, 0.0f);
    else if (f.kind == FragmentKind::Break)
        w = fnt != nullptr ? textBlockCalculateStringWidth(*block, fnt, "-") : 0.0f;
    else if (fnt == font.get())
        w = measureCached(block->str.view().substr(f.ofs, f.len));
    else
        w = textBlockCalculateStringWidth(*block, fnt, block->str.view().substr(f.ofs, f.len));
    f.cachedWidth = w;
    f.widthCached = true;
    return w;
}

// The key is an FNV-1a style hash of the bytes with their length mixed into the start value, so
// equal words share one entry across blocks. Font, spacing, transform and password mode are not
// part of it; changing them has to clear the cache, as reformat(true) does.
float StyleEdit::measureCached(std::string_view bytes) {
    uint64_t key = 0xcbf29ce484222325ull ^ (uint64_t(bytes.size()) << 48);
    for (char c : bytes)
        key = (key ^ uint8_t(c)) * 0x100000001b3ull;
    if (auto it = widthCache.find(key); it != widthCache.end()) return it->second;
    // Bounds the memory by dropping everything at 65536 entries; the widths still in use are
    // measured again as they are asked for.
    if (widthCache.size() >= 65536) widthCache.clear();
    // The block only fills the parameter; the width calculation does not read it.
    const float w = textBlockCalculateStringWidth(*firstBlock(), font.get(), bytes);
    widthCache.emplace(key, w);
    return w;
}

// Measures a piece of f. A piece as long as the fragment takes the remembered width; a shorter one
// is measured afresh and not stored.
float StyleEdit::textFragmentGetStringWidth(TextFragment& f, const TextBlock* block, Font* fnt,
                                            std::string_view part) {
    if (part.empty()) return 0.0f;
    if (part.size() == f.len) return textFragmentGetWidth(f, block, fnt);
    if (f.kind == FragmentKind::Break) return textBlockCalculateStringWidth(*block, fnt, "-");
    if (f.kind == FragmentKind::Tab) return textBlockCalculateTabWidth(*block, fnt, 0.0f);
    return textBlockCalculateStringWidth(*block, fnt, part);
}

// Odd levels run right to left. Text that needs shaping is left out, so its caret positions are
// used just as FontStash::textCaretX returns them.
bool StyleEdit::runsMirrored(const TextFragment& f, std::string_view text) const {
    return (f.level & 1) != 0 && f.kind != FragmentKind::Break && f.content == nullptr &&
           !FontStash::needsShaping(text);
}

// Turns a byte offset within the fragment into an x relative to the fragment's left edge. For a
// mirrored run the distance counts from the right: with a width of 30, a caret 10 into the text
// lands at 20.
float StyleEdit::textFragmentGetCharX(TextFragment& f, const TextBlock* block, Font* fnt, int n) {
    if (f.kind == FragmentKind::Break) return 0.0f;
    const std::string_view text = block->str.view().substr(f.ofs, f.len);
    const bool mirrored = runsMirrored(f, text);
    float x = 0.0f;
    // A tab or embedded content cannot be entered, so the caret is either before it (n is 0) or at
    // its far edge.
    if (f.content != nullptr || f.kind == FragmentKind::Tab)
        x = n == 0 ? 0.0f : textFragmentGetWidth(f, block, fnt);
    else if (password || fnt == nullptr)
        x = textFragmentGetStringWidth(f, block, fnt, text.substr(0, size_t(std::max(n, 0))));
    else {
        // The whole fragment is passed along with n. The offset still fits the transformed text
        // because displayText keeps the byte count.
        TextPaintConfig config(fnt);
        applyTypography(config);
        x = FontStash::textCaretX(config, displayText(text), n);
    }
    return mirrored ? textFragmentGetWidth(f, block, fnt) - x : x;
}

// lineSpacing is an extra fraction of the font's height: 20 with 0.5 gives 30, and -1 gives 0.
// Without a font the height falls back to 10.
int StyleEdit::calculateLineHeight(Font* f) const {
    if (f == nullptr) return 10;
    return roundInt(double(f->lineHeight) * (1.0 + double(lineSpacing)));
}

// Puts half of the extra line spacing above the text. A height of 20 spread to 30 moves the text
// down by 5; negative spacing moves it up.
int StyleEdit::drawOffset(Font* f) const {
    if (f == nullptr) return 0;
    return (calculateLineHeight(f) - roundInt(f->lineHeight)) / 2;
}

int StyleEdit::textFragmentGetHeight(TextFragment& f, const TextBlock* block, Font* fnt) {
    if (f.content != nullptr) return f.content->getHeight(block, fnt, &f);
    return calculateLineHeight(fnt);
}

int StyleEdit::textFragmentGetBaseline(TextFragment& f, const TextBlock* block, Font* fnt) {
    if (f.content != nullptr) return f.content->getBaseline(block, fnt, &f);
    return textBlockCalculateBaseline(*block, fnt);
}

// Includes the draw offset, so a baseline measured from the fragment's top matches where painting
// puts the glyphs.
int StyleEdit::textBlockCalculateBaseline(const TextBlock&, Font* f) const {
    return f == nullptr ? 0 : roundInt(f->ascender) + drawOffset(f);
}

int StyleEdit::textBlockCalculateDrawYOffset(const TextBlock&, Font* f) const {
    return drawOffset(f);
}

// ---- Break rules ---------------------------------------------------------------------

namespace {

bool isOpening(char c) {
    return c == '$' || c == '(' || c == '<' || c == '@' || c == '[' || c == '{';
}

} // namespace

// Keeps closing punctuation and white space with what precedes them. A quote counts as closing
// unless a space comes before it: in say "hi" a break is allowed before the first quote but not
// before the second. Positions outside the text forbid nothing.
bool StyleEdit::isNeverBreakBefore(std::string_view text, int pos) {
    if (pos < 0 || size_t(pos) >= text.size()) return false;
    const char c = text[size_t(pos)];
    if (std::string_view("\n\r !),-.:;>?]}").find(c) != std::string_view::npos) return true;
    if (c == '"' || c == '\'') return pos >= 1 && text[size_t(pos) - 1] != ' ';
    return false;
}

// The counterpart for opening characters. A quote counts as opening unless a space follows, so one
// at the very end of the text also forbids a break after it.
bool StyleEdit::isNeverBreakAfter(std::string_view text, int pos) {
    if (pos < 0 || size_t(pos) >= text.size()) return false;
    const char c = text[size_t(pos)];
    if (isOpening(c)) return true;
    if (c == '"' || c == '\'') return size_t(pos) + 1 >= text.size() || text[size_t(pos) + 1] != ' ';
    return false;
}

// Tests the fragment's last byte against the whole block's text, so a quote there can look at the
// first byte of the next fragment.
bool StyleEdit::textFragmentGetAllowBreakAfter(const TextFragment& f, const TextBlock* block) {
    if (f.content != nullptr) return f.content->getAllowBreakAfter(block);
    if (f.len == 0) return true;
    return !isNeverBreakAfter(block->str.view(), int(f.ofs + f.len - 1));
}

bool StyleEdit::textFragmentGetAllowBreakBefore(const TextFragment& f, const TextBlock* block) {
    if (f.content != nullptr) return f.content->getAllowBreakBefore(block);
    if (f.len == 0) return true;
    return !isNeverBreakBefore(block->str.view(), int(f.ofs));
}

// ---- Layout ------------------------------------------------------------------------------

// Places the fragments of one line starting at index first; returns the
// index after the line's last fragment and its width.
int StyleEdit::layoutLine(TextBlock& block, size_t first, float startX, float avail, float& lineWidth) {
    std::vector<TextFragment>& frags = block.fragments;
    const size_t count = frags.size();
    float x = startX;
    // Without wrapping the rest of the block is one line, and its width includes startX.
    if (!wrapping) {
        for (size_t i = first; i < count; ++i) {
            frags[i].x = x;
            x += textFragmentGetWidth(frags[i], &block, font.get());
        }
        lineWidth = x;
        return int(count);
    }
    // The last fragment after which a break is allowed, and the line's width up to its end.
    long candidate = -1;
    float candidateX = 0.0f;
    for (size_t i = first; i < count; ++i) {
        frags[i].x = x;
        x += textFragmentGetWidth(frags[i], &block, font.get());
        // Ends the line at the last allowed break. With avail 100 and a word of 40, a space of 20
        // and a word of 50, the third reaches 110, so the line ends after the space with width 60.
        // While no break has been found the line runs on past avail, so an unbreakable run stays
        // whole.
        if (x > avail && candidate >= 0) {
            lineWidth = candidateX;
            return int(candidate + 1);
        }
        const bool last = i + 1 == count;
        if (textFragmentGetAllowBreakAfter(frags[i], &block) &&
            (last || textFragmentGetAllowBreakBefore(frags[i + 1], &block))) {
            candidate = long(i);
            candidateX = x;
        }
    }
    lineWidth = (candidate < 0 || candidate == 0) ? x : candidateX;
    return int(count);
}

void StyleEdit::textBlockLayout(TextBlock& block, bool rebuildFragments, bool propagate) {
    if (rebuildFragments || block.fragments.empty()) {
        // A block that sets the content width may come out narrower, so the widest has to be
        // searched for again.
        if (block.width >= contentWidth) contentWidthStale = true;
        textBlockBuildFragments(block);
    }
    // The gutter leaves no room for text and the result would depend on the width, so the previous
    // positions and sizes stay.
    if (gutterWidth >= layoutWidth && !adaptToContent &&
        (wrapping || defaultAlign == TextAlign::Center || defaultAlign == TextAlign::Right))
        return;
    const int oldWidth = block.width;
    block.width = 0;
    int totalHeight = 0;
    Font* fnt = font.get();
    uint8_t baseLevel = 0;
    // Fills blockLevels for this block; orderLineForDisplay reads them below.
    const bool mixed = font::resolveByteLevels(block.str.view(), blockLevels, baseLevel);
    if (fnt != nullptr && !block.fragments.empty()) {
        const float avail = float(std::max(0, layoutWidth - paddingRight - (gutterWidth + paddingLeft)));
        float startX = 0.0f;
        int lineTop = 0;
        size_t first = 0;
        const size_t count = block.fragments.size();
        while (first < count) {
            if (lineTop > 0) hasMultiLineBlock = true;
            float lineWidth = 0.0f;
            const size_t end = size_t(layoutLine(block, first, startX, avail, lineWidth));
            // Has to come before alignment, because ordering assigns x anew while alignment adds
            // to it.
            if (mixed)
                orderLineForDisplay(block, first, end, startX, baseLevel);
            else
                for (size_t i = first; i < end; ++i)
                    block.fragments[i].level = 0;
            // The tallest fragment and the deepest baseline must be known before any fragment can
            // be placed vertically.
            int lineHeight = 0, baseline = 0;
            for (size_t i = first; i < end; ++i) {
                lineHeight = std::max(lineHeight, textFragmentGetHeight(block.fragments[i], &block, fnt));
                baseline = std::max(baseline, textFragmentGetBaseline(block.fragments[i], &block, fnt));
            }
            float alignX = 0.0f;
            // May be negative for a line that is too wide; the clamps below then keep it at the
            // left. With 200 of room and a line of 90, centering moves it by 55 and right
            // alignment by 110.
            const float free = float(layoutWidth - paddingRight - (gutterWidth + paddingLeft)) - lineWidth;
            if (block.align == TextAlign::Center) alignX = std::max(0.0f, free / 2.0f);
            if (block.align == TextAlign::Right) alignX = std::max(0.0f, free);
            int realHeight = lineHeight;
            for (size_t i = first; i < end; ++i) {
                TextFragment& f = block.fragments[i];
                // Lowers a fragment until its baseline meets the line's: 12 against 9 shifts it by
                // 3. That can push its bottom below lineHeight, which is why realHeight is tracked
                // apart and written back afterwards.
                const int shift = baseline - textFragmentGetBaseline(f, &block, fnt);
                f.lineY = uint16_t(lineTop);
                f.lineHeight = uint16_t(lineHeight);
                f.y = int16_t(lineTop + shift);
                f.x += alignX;
                textFragmentUpdateContentPos(f, &block);
                realHeight = std::max(realHeight, shift + textFragmentGetHeight(f, &block, fnt));
            }
            if (realHeight != lineHeight)
                for (size_t i = first; i < end; ++i)
                    block.fragments[i].lineHeight = uint16_t(realHeight);
            block.width = std::max(block.width, int(std::ceil(lineWidth)));
            // Later lines hang under the text that follows the first line's leading blanks and
            // bullets.
            if (wrapping && first == 0 && end > 0) {
                const TextFragment& lastF = block.fragments[end - 1];
                startX = textBlockGetStartIndentation(block, fnt, int(lastF.ofs + lastF.len));
            }
            // One block holds at most 32767 pixels of lines; later lines
            // overlap the last one rather than wrapping the 16-bit fields.
            lineTop = std::min(lineTop + realHeight, 32767 - realHeight);
            totalHeight = std::min(totalHeight + realHeight, 32767);
            // Moves on by at least one fragment, so the loop ends even if a line came back empty.
            first = std::max(end, first + 1);
        }
    }
    TextBlock* prev = block.prevBlock();
    block.ypos = prev != nullptr ? prev->ypos + prev->height : 0;
    block.lineNr = prev != nullptr ? prev->lineNr + 1 : 0;
    textBlockSetSize(block, oldWidth, block.width, totalHeight, propagate);
    textBlockInvalidate(block);
}

// Fragments keep their order in the block; their x values are laid out
// again in display order, each taking its first byte's level (trailing
// white space and the line break that of the paragraph).
void StyleEdit::orderLineForDisplay(TextBlock& block, size_t first, size_t end, float startX, uint8_t baseLevel) {
    // Static only to reuse their memory between lines; both are filled anew on each call.
    static std::vector<uint8_t> levels;
    static std::vector<int> order;
    // Walks back over the fragments at the line's end that are not text. They take the paragraph's
    // level instead of that of the text they follow.
    size_t trailing = end;
    while (trailing > first && block.fragments[trailing - 1].kind != FragmentKind::Text)
        --trailing;
    levels.clear();
    for (size_t i = first; i < end; ++i) {
        TextFragment& f = block.fragments[i];
        // The last test covers a fragment that starts at or past the end of the levels, such as
        // the empty one of an empty line.
        const bool atEnd = i >= trailing || f.kind == FragmentKind::Break || f.ofs >= blockLevels.size();
        f.level = atEnd ? baseLevel : blockLevels[f.ofs];
        levels.push_back(f.level);
    }
    // The order holds indices relative to first. For widths 10, 20, 30, 10 and an order of 0, 2,
    // 1, 3, fragment 2 gets x 10, fragment 1 gets 40 and fragment 3 gets 60.
    font::visualOrder(levels, order);
    float x = startX;
    for (int k : order) {
        TextFragment& f = block.fragments[first + size_t(k)];
        f.x = x;
        x += textFragmentGetWidth(f, &block, font.get());
    }
}

// Fragments and their widths stay valid, and alignment does not alter the height, so later blocks
// need no update.
void StyleEdit::textBlockSetAlign(TextBlock& block, TextAlign a) {
    if (block.align == a) return;
    block.align = a;
    textBlockLayout(block, false, false);
}

// Sums the leading tabs, spaces and list markers before upTo and stops at the first other
// character. For "- item" with a space of 4 and a hyphen of 5 the result is 9, the x where "item"
// begins.
float StyleEdit::textBlockGetStartIndentation(const TextBlock& block, Font* f, int upTo) {
    if (upTo < 1) return 0.0f;
    const float space = password ? bulletWidth() : float(roundInt(spaceAdvance(f)));
    const char* text = block.str.data();
    const int len = std::min(upTo, block.length());
    float sum = 0.0f;
    int pos = 0;
    while (pos < len) {
        const int start = pos;
        const unsigned cp = qk::utf8::decodeNext(text, &pos, block.length());
        if (cp == '\t')
            sum += std::max(1.0f, space * 4.0f);
        else if (cp == ' ')
            sum += space;
        else if (cp == '*' || cp == '-' || cp == 0x2022)
            sum += textBlockCalculateStringWidth(block, f, block.str.view().substr(size_t(start), size_t(pos - start)));
        else
            break;
    }
    return sum;
}

void StyleEdit::textBlockSetSize(TextBlock& block, int oldWidth, int newWidth, int height, bool propagate) {
    const bool heightChanged = block.height != height;
    block.height = int16_t(height);
    TextBlock* next = block.nextBlock();
    // Later blocks move only if this height changed; a gap in the line numbers means that blocks
    // were added or removed.
    if (propagate && next != nullptr && (heightChanged || next->lineNr != block.lineNr + 1))
        propagateBlockGeometry(block);
    // A wider block raises the content width at once. When the widest one shrinks, finding the new
    // maximum takes a walk over all blocks, so it is only marked stale and left to getContentSize.
    // An edit that neither wraps nor is multiline simply follows its block.
    if ((!multiline && !wrapping) || contentWidth < newWidth)
        contentWidth = newWidth;
    else if (newWidth < oldWidth && oldWidth >= contentWidth)
        contentWidthStale = true;
    TextBlock* last = lastBlock();
    contentHeight = last->ypos + last->height;
    if (propagate && scrollbarLockCount == 0 && listener != nullptr) listener->contentSizeChanged();
}

// Must run front to back, since each step reads the position just written to the block before.
void StyleEdit::propagateBlockGeometry(TextBlock& block) {
    for (TextBlock* b = block.nextBlock(); b != nullptr; b = b->nextBlock()) {
        TextBlock* p = b->prevBlock();
        b->ypos = p->ypos + p->height;
        b->lineNr = p->lineNr + 1;
        textBlockInvalidate(*b);
    }
    TextBlock* last = lastBlock();
    contentHeight = last->ypos + last->height;
}

void StyleEdit::textFragmentUpdateContentPos(const TextFragment& f, const TextBlock* block) {
    if (f.content != nullptr) f.content->updatePos(block, roundInt(f.x), block->ypos + f.y);
}

void StyleEdit::reformat(bool rebuildFragments) {
    // Cached widths may belong to the old font, spacing or transform.
    if (rebuildFragments) widthCache.clear();
    // Comes first because the room for text depends on gutterWidth.
    updateGutterWidth();
    beginLockScrollbars();
    // Layout only ever sets this flag, so it is cleared here before the blocks are visited.
    hasMultiLineBlock = false;
    int y = 0, line = 0, widest = 0;
    for (TextBlock* b = firstBlock(); b != nullptr; b = b->nextBlock()) {
        // Set before the layout call, because embedded contents are given positions computed from
        // the block's ypos during it.
        b->ypos = y;
        b->lineNr = line++;
        textBlockLayout(*b, rebuildFragments, false);
        widest = std::max(widest, b->width);
        y += b->height;
    }
    // Replaces the running values that textBlockSetSize left behind with totals over all blocks.
    contentWidth = widest;
    contentHeight = y;
    contentWidthStale = false;
    endLockScrollbars();
    if (listener != nullptr) listener->invalidate({0, 0, layoutWidth, layoutHeight});
}

qk::Vec2T<int> StyleEdit::getContentSize() {
    // Pays for the walk only when the size is asked for after the widest block shrank.
    if (contentWidthStale) {
        contentWidthStale = false;
        int widest = 0;
        for (TextBlock* b = firstBlock(); b != nullptr; b = b->nextBlock())
            widest = std::max(widest, b->width);
        contentWidth = widest;
    }
    return {contentWidth, contentHeight};
}

qk::Vec2T<int> StyleEdit::getPaddedContentSize() {
    const qk::Vec2T<int> s = getContentSize();
    return {s.x + paddingLeft + paddingRight, s.y + paddingTop + paddingBottom};
}

// Left-aligned text without wrapping sits in the same place at any width.
bool StyleEdit::getSizeAffectsLayout() const {
    return wrapping || defaultAlign == TextAlign::Center || defaultAlign == TextAlign::Right;
}

// Locks nest; size changes reported during a lock are held back, and releasing the last one sends
// a single notification.
void StyleEdit::beginLockScrollbars() {
    if (scrollbarLockCount < 31) ++scrollbarLockCount;
}

void StyleEdit::endLockScrollbars() {
    if (scrollbarLockCount == 0) return;
    if (--scrollbarLockCount == 0 && listener != nullptr) listener->contentSizeChanged();
}

// ---- Settings --------------------------------------------------------------------------------

void StyleEdit::setFont(FontSpec spec) {
    // The font is tested too, so the same spec is tried again when no font was loaded for it.
    if (sameFontSpec(spec, fontSpec) && font) return;
    fontSpec = spec;
    font = FontManager::instance().getFont(spec, FontMissAll);
    reformat(true);
    // The caret is placed after the reformat because its position depends on the new layout.
    caretUpdatePos();
    caretUpdateWantedX();
    invokeHighlighterOnChange();
}

void StyleEdit::setLineSpacing(float value) {
    value = std::clamp(value, -1.0f, 10.0f);
    if (value == lineSpacing) return;
    lineSpacing = value;
    // Spacing between lines leaves the widths alone, so the fragments are kept.
    reformat(false);
    scrollIfNeeded(true, true, false);
}

namespace {

// Stores a new value; true when it differs from the old one.
template <typename T> bool store(T& field, T value) {
    if (field == value) return false;
    field = value;
    return true;
}

} // namespace

void StyleEdit::setLetterSpacing(float value) {
    // Advances change, so both the fragments and the cached widths have to go; the setters down to
    // setPassword do the same for this reason.
    if (store(letterSpacing, value)) reformat(true);
}

void StyleEdit::setWordSpacing(float value) {
    if (store(wordSpacing, value)) reformat(true);
}

void StyleEdit::setFontFeatureHandle(uint16_t handle) {
    if (store(fontFeatureHandle, handle)) reformat(true);
}

void StyleEdit::setTextTransform(uint8_t transform) {
    if (store(textTransform, transform)) reformat(true);
}

void StyleEdit::setPassword(bool on) {
    if (store(password, on)) reformat(true);
}

void StyleEdit::setWrapping(bool on) {
    // Wrapping only chooses where lines end, so fragments and their widths are reused.
    if (store(wrapping, on)) reformat(false);
}

void StyleEdit::setAlign(TextAlign a) {
    defaultAlign = a;
    // Aligns the blocks the selection touches, or the caret's block without one. The walk goes
    // forward only, so it relies on the start block not coming after the stop block.
    TextBlock* from = selectionIsSelected() ? selection.start.block : caret.pos.block;
    TextBlock* to = selectionIsSelected() ? selection.stop.block : caret.pos.block;
    for (TextBlock* b = from; b != nullptr; b = b->nextBlock()) {
        textBlockSetAlign(*b, a);
        if (b == to) break;
    }
}

void StyleEdit::setLayoutSize(int w, int h, bool) {
    w = std::max(w, 1);
    h = std::max(h, 1);
    if (w == layoutWidth && h == layoutHeight) return;
    const bool widthChanged = w != layoutWidth;
    layoutWidth = w;
    layoutHeight = h;
    // A new height alone never moves text, and a new width does so only when wrapping or alignment
    // depends on it.
    if (widthChanged && getSizeAffectsLayout()) reformat(false);
    caretUpdatePos();
    caretUpdateWantedX();
}

} // namespace zr
