/*
 * Breaks document lines into display lines for word wrap and keeps the scroll position steady
 * while line counts change. Only a window of pieces around the view is held in wrapLines;
 * wrapCountTree holds a count for each document line and converts between document and display
 * lines. On each frame onProcess takes over the visible rectangle, validates font and rows, then
 * wraps or measures the lines in view and reports any shift as a scroll. Switching the wrap mode
 * or line height moves the view first and then asks for a new layout.
 */
#include "zr/graphics/font/font_stash.h"
#include "zr/text/zr_text_area.h"
#include "zr/widget/process_props.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zr {

namespace {

constexpr int kBreakRowsPerCall = 8;

// Entries [first, last) of the window that belong to document line d.
std::pair<size_t, size_t> windowRange(const std::vector<ZRTextArea::WrapLine>& window, int d) {
    const auto less = [](const ZRTextArea::WrapLine& w, int line) { return w.docLine < line; };
    // The binary search needs the window in ascending document order, which setWrapLines provides.
    // An empty result means the line has no pieces in the window.
    const auto first = std::lower_bound(window.begin(), window.end(), d, less);
    auto last = first;
    while (last != window.end() && last->docLine == d)
        ++last;
    return {size_t(first - window.begin()), size_t(last - window.begin())};
}

size_t roomFor(int lines) { return std::bit_ceil(size_t(std::max(lines, 1))); }

} // namespace

// Key for pieces broken at one width and font size. Width 300 with a size field of 56 gives 300 *
// 1000 + 140 = 300140 before the multiplication, which loses nothing because the factor is odd.
// Sizes stay apart from widths as long as the size part is below 1000.
uint32_t ZRTextArea::getWidthId(int width) const {
    const uint32_t quarterPixels = font ? font->spec.sizeField() : 0;
    const uint32_t size = uint32_t(double(quarterPixels) * 2.5 + 0.5);
    return (uint32_t(width) * 1000u + size) * 0x9E3779B1u;
}

int ZRTextArea::getNumDisplayLines() const {
    if (!wordWrap) return int(docLines.size());
    return docLines.empty() ? 0 : wrapCountTree.total();
}

int ZRTextArea::docLineToDisplayLine(int docLine) const {
    if (!wordWrap) return docLine;
    // The prefix sums the counts of the lines before docLine, so this is the line's first display
    // line.
    return docLine < 1 ? 0 : wrapCountTree.prefix(docLine);
}

int ZRTextArea::displayLineToDocLine(int displayLine) const {
    if (!wordWrap) return displayLine;
    return wrapCountTree.docLineOf(std::max(displayLine, 0));
}

std::string_view ZRTextArea::getWrapLineStr(int displayLine, int firstDisplayLine) const {
    const int index = displayLine - firstDisplayLine;
    if (index < 0 || index >= int(wrapLines.size())) return {};
    const WrapLine& w = wrapLines[size_t(index)];
    return layoutText().substr(size_t(w.start), size_t(w.length));
}

std::string_view ZRTextArea::getWrapLineStr(int displayLine) const {
    if (wrapLines.empty()) return {};
    // This works because the window holds whole document lines, so its first piece is also the
    // first piece of its document line.
    return getWrapLineStr(displayLine, wrapCountTree.prefix(wrapLines.front().docLine));
}

std::string_view ZRTextArea::getDisplayLineStr(int displayLine) const {
    return wordWrap ? getWrapLineStr(displayLine) : getDocLineStr(displayLine);
}

int ZRTextArea::breakDocLine(const TextPaintConfig& config, std::string_view line, const DocLine& doc,
                             int docIndex, int width, std::vector<WrapLine>& out) const {
    // An empty line still takes up one display line, so it gets a piece of length 0.
    if (line.empty()) {
        out.push_back({doc.start, 0, docIndex, 0});
        return 1;
    }
    int count = 0;
    size_t offset = 0;
    FontStash::TextBreakRow rows[kBreakRowsPerCall];
    while (offset < line.size()) {
        const std::string_view rest = line.substr(offset);
        const int got = FontStash::textBreakLines(config, rest, float(width), rows, kBreakRowsPerCall);
        if (got <= 0) break;
        for (int r = 0; r < got; ++r) {
            const FontStash::TextBreakRow& row = rows[r];
            // A row may come without a start or end; it then becomes an empty piece at the next
            // row's start, or at the start of the rest.
            const char* start = row.start != nullptr ? row.start : (row.next != nullptr ? row.next : rest.data());
            const char* end = row.end != nullptr ? row.end : start;
            out.push_back({doc.start + int32_t(start - line.data()), int32_t(end - start), docIndex,
                           int32_t(std::lround(row.width))});
            ++count;
        }
        const char* next = rows[got - 1].next;
        // Without progress past the start of the rest, the loop would never end.
        if (next == nullptr || next <= rest.data()) break;
        offset = size_t(next - line.data());
    }
    return count;
}

// Appends the pieces of line d to out by the cheapest of three ways: one piece if it clearly fits,
// a fresh break, or a copy from the current window. It also records the count in the line and the
// tree. out must not be wrapLines, which is read here.
int ZRTextArea::wrapDocLine(TextPaintConfig& config, int d, int width, uint32_t key, float margin,
                            std::vector<WrapLine>& out) {
    checkMeasureDocLine(d, config);
    const std::string_view line = getDocLineStr(d);
    DocLine& doc = docLines[size_t(d)];
    const int len = int(line.size());
    const float scaled = doc.width * font->scale;
    int count;
    const auto [first, last] = windowRange(wrapLines, d);
    // Half a pixel of slack per byte covers rounding of the measured width. For width 300, 40
    // bytes and margin 2, a scaled width of 270 gives 292 and fits; 280 gives 302 and goes to the
    // line breaker.
    if (std::ceil(scaled + float(len) * 0.5f) + margin < float(width)) {
        // Clearly fits: never handed to the line breaker.
        out.push_back({doc.start, len, d, int(std::ceil(scaled + float(len) * 0.25f))});
        count = 1;
    } else if (doc.widthId != key || first == last) {
        // A matching key is not enough: the line may have left the window since, and then only its
        // count is known.
        count = breakDocLine(config, line, doc, d, width, out);
    } else {
        out.insert(out.end(), wrapLines.begin() + ptrdiff_t(first), wrapLines.begin() + ptrdiff_t(last));
        count = int(last - first);
    }
    doc.wrapCount = count;
    doc.widthId = key;
    wrapCountTree.update(d, count);
    return count;
}

// A maxLines of 0 means no limit. Document lines are never split between calls, so the result can
// exceed maxLines.
int ZRTextArea::wrapLinesForward(int width, std::vector<WrapLine>& out, int firstDoc, int maxLines) {
    if (!font) return 0;
    TextPaintConfig config = measureConfig();
    out.reserve(roomFor(maxLines != 0 ? maxLines : int(docLines.size())));
    const uint32_t key = getWidthId(width);
    int total = 0;
    for (int d = std::max(firstDoc, 0); d < int(docLines.size()); ++d) {
        total += wrapDocLine(config, d, width, key, 2.0f, out);
        if (maxLines != 0 && total >= maxLines) break;
    }
    return total;
}

int ZRTextArea::wrapLinesBackward(int width, std::vector<WrapLine>& out, int lastDoc, int maxLines) {
    if (!font) return 0;
    TextPaintConfig config = measureConfig();
    out.reserve(roomFor(maxLines != 0 ? maxLines : int(docLines.size())));
    const uint32_t key = getWidthId(width);
    int total = 0;
    for (int d = std::min(lastDoc, int(docLines.size()) - 1); d >= 0; --d) {
        total += wrapDocLine(config, d, width, key, 0.0f, out);
        if (maxLines != 0 && total >= maxLines) break;
    }
    return total;
}

// Makes the same choices as wrapDocLine but stores no counts or pieces, so a width can be tried
// without disturbing the current wrap. lastDoc is the last line counted, or -1 without a font or
// lines.
int ZRTextArea::wrapLinesCount(int width, int maxLines, int& lastDoc) {
    lastDoc = -1;
    if (!font) return 0;
    TextPaintConfig config = measureConfig();
    const uint32_t key = getWidthId(width);
    std::vector<WrapLine> scratch;
    int total = 0;
    for (int d = 0; d < int(docLines.size()); ++d) {
        lastDoc = d;
        checkMeasureDocLine(d, config);
        const std::string_view line = getDocLineStr(d);
        const DocLine& doc = docLines[size_t(d)];
        const auto [first, last] = windowRange(wrapLines, d);
        if (std::ceil(doc.width * font->scale + float(line.size()) * 0.5f) < float(width)) {
            total += 1;
        } else if (doc.widthId == key && first != last) {
            total += int(last - first);
        } else {
            scratch.clear();
            total += breakDocLine(config, line, doc, d, width, scratch);
        }
        if (maxLines != 0 && total >= maxLines) break;
    }
    return total;
}

int ZRTextArea::calculateNumWrapLines(int width) {
    int lastDoc = -1;
    const int counted = wrapLinesCount(width, 50, lastDoc);
    if (lastDoc < 0) return 0;
    return counted + getNumDisplayLines() - wrapCountTree.prefix(lastDoc + 1);
}

void ZRTextArea::setWrapLines(std::span<const WrapLine> forward, std::span<const WrapLine> backward,
                              std::vector<WrapLine>& out) {
    if (backward.empty()) {
        out.assign(forward.begin(), forward.end());
        return;
    }
    out.clear();
    out.reserve(roomFor(int(forward.size() + backward.size())));
    // Backward lines come in decreasing document order, each line's pieces
    // in their own order: reverse the groups, keep the pieces.
    size_t end = backward.size();
    // Groups 4a 4b, 3a, 2a 2b come out as 2a 2b, 3a, 4a 4b.
    while (end > 0) {
        size_t begin = end - 1;
        while (begin > 0 && backward[begin - 1].docLine == backward[end - 1].docLine)
            --begin;
        out.insert(out.end(), backward.begin() + ptrdiff_t(begin), backward.begin() + ptrdiff_t(end));
        end = begin;
    }
    out.insert(out.end(), forward.begin(), forward.end());
}

bool ZRTextArea::validateWordWrap(qk::RectT<int>& rect) {
    const int width = std::max(rect.w, 1);
    const int lineH = getLineHeightPixels();
    const int top = getPadding().top;
    const int first = lineH != 0 ? (rect.y - top) / lineH : 0;
    const int last = lineH != 0 ? (rect.y - top + rect.h) / lineH : 0;
    const int windowFirst = wrapLines.empty() ? -1 : wrapCountTree.prefix(wrapLines.front().docLine);
    // An empty window has windowFirst = -1 and size 0, so the last test fails and it gets built.
    if (width == wrapWidth && windowFirst <= first && last - windowFirst < int(wrapLines.size())) return false;
    const int startDoc = first - 2 >= 0 ? displayLineToDocLine(first - 2) : 0;
    const int startDisplay = wrapCountTree.prefix(startDoc);
    // Two spare lines are kept on both sides. With last = 30 and a start line whose first display
    // line is 7, 32 - 7 = 25 lines are wanted.
    const int wanted = std::max(last + 2 - startDisplay, 1);
    std::vector<WrapLine> forward, backward;
    const int got = wrapLinesForward(width, forward, startDoc, wanted);
    // The document ended too early, so the window is filled up with lines before the first one
    // wrapped.
    if (got < wanted) {
        const int from = forward.empty() ? int(docLines.size()) : forward.front().docLine;
        if (from - 1 >= 0) wrapLinesBackward(width, backward, from - 1, wanted - got);
    }
    wrapWidth = width;
    // The old window may be replaced only now, because both wrapping passes copy pieces from it.
    setWrapLines(forward, backward, wrapLines);
    return true;
}

bool ZRTextArea::validateWordWrap() {
    qk::RectT<int> rect = visibleRect;
    rect.w = getPaddingRect().w;
    const int lineH = getLineHeightPixels();
    const int top = getPadding().top;
    const int oldTotal = getNumDisplayLines();
    const bool wasEmpty = wrapLines.empty();
    const bool changed = validateWordWrap(rect);
    const int newTotal = getNumDisplayLines();
    const bool scrolled = rect.y > top;
    const bool endInView = rect.y + rect.h >= oldTotal * lineH + top;
    if (scrolled && endInView && !wasEmpty && newTotal != oldTotal) {
        // The end of the text stays where it is on screen.
        pendingScrollCorrection += (newTotal - oldTotal) * lineH;
    } else if (scrolled && firstVisibleDocLine >= 0 && !wrapLines.empty()) {
        // Lines above the view got their real counts: the same text stays
        // at the top.
        const int now = docLineToDisplayLine(firstVisibleDocLine);
        // The top line of the last pass may have a new display number: if it went from 55 to 58 at
        // 20 pixels a line, the view moves down 60. The test against the window skips this when
        // the view has jumped elsewhere.
        if (now != firstVisibleDisplayLine && firstVisibleDocLine >= wrapLines.front().docLine - 1 &&
            firstVisibleDocLine <= wrapLines.back().docLine + 1)
            rect.y += lineH * (now - firstVisibleDisplayLine);
    }
    // Taken after the shift, these two are what the next pass compares with.
    firstVisibleDocLine = lineH != 0 ? displayLineToDocLine((rect.y - top) / lineH) : 0;
    firstVisibleDisplayLine = docLineToDisplayLine(firstVisibleDocLine);
    visibleRect.y = rect.y;
    return changed;
}

void ZRTextArea::validateUnwrapped() {
    if (measuredLineCount >= int(docLines.size()) || !font) return;
    const int lineH = getLineHeightPixels();
    if (lineH <= 0) return;
    const int top = getPadding().top;
    const int first = (visibleRect.y - top) / lineH;
    firstVisibleDocLine = firstVisibleDisplayLine = first;
    const int from = std::max(first - 5, 0);
    const int to = std::min((visibleRect.y - top + visibleRect.h) / lineH + 5, int(docLines.size()) - 1);
    const float oldWidth = maxLineWidth;
    const int oldGlyphs = maxLineGlyphCount;
    TextPaintConfig config = measureConfig();
    // Only lines near the view are measured. A new layout is requested just when the widest line
    // grows by a visible pixel or the largest glyph count changes.
    for (int i = from; i <= to; ++i)
        checkMeasureDocLine(i, config);
    if (std::lround(font->scale * (maxLineWidth - oldWidth)) != 0 || maxLineGlyphCount != oldGlyphs)
        invalidateLayout(3);
}

int ZRTextArea::displayLineFromByte(int byte) {
    const std::string_view t = layoutText();
    if (t.empty() || docLines.empty()) return -1;
    if (wordWrap && (!font || wrapWidth < 1)) return -1;
    byte = std::clamp(byte, 0, int(t.size()));
    const auto it = std::upper_bound(docLines.begin(), docLines.end(), byte,
                                     [](int b, const DocLine& line) { return b < line.start; });
    const int doc = int(it - docLines.begin()) - 1;
    if (!wordWrap) return doc;
    std::vector<WrapLine> pieces;
    // The line is broken afresh instead of read from the window, so this also works outside the
    // view. A byte where two pieces meet belongs to the later one.
    breakDocLine(measureConfig(), getDocLineStr(doc), docLines[size_t(doc)], doc, wrapWidth, pieces);
    int index = 0;
    for (int i = 0; i < int(pieces.size()); ++i)
        if (pieces[size_t(i)].start <= byte) index = i;
    return docLineToDisplayLine(doc) + index;
}

void ZRTextArea::visibleLinesByteRange(int& from, int& to) const {
    const int lines = getNumDisplayLines();
    const int lineH = getLineHeightPixels();
    from = to = 0;
    if (lines == 0 || lineH == 0) return;
    const int top = getPadding().top;
    const int first = std::clamp((visibleRect.y - top) / lineH, 0, lines - 1);
    const int last = std::clamp((visibleRect.y - top + visibleRect.h) / lineH, 0, lines - 1);
    int length = 0;
    from = displayLineStart(first, length);
    const int lastStart = displayLineStart(last, length);
    to = lastStart + length;
    if (from < 0) from = 0;
    // displayLineStart gives 0 for a line outside the window, so the end could fall before the
    // start; the range then becomes empty.
    if (to < from) to = from;
}

int ZRTextArea::displayLineStart(int displayLine, int& length) const {
    if (!wordWrap) {
        const std::string_view line = getDocLineStr(displayLine);
        length = int(line.size());
        return displayLine >= 0 && displayLine < int(docLines.size()) ? docLines[size_t(displayLine)].start : 0;
    }
    length = 0;
    if (wrapLines.empty()) return 0;
    const int index = displayLine - wrapCountTree.prefix(wrapLines.front().docLine);
    if (index < 0 || index >= int(wrapLines.size())) return 0;
    length = wrapLines[size_t(index)].length;
    return wrapLines[size_t(index)].start;
}

// ---- Keeping the view in place ----------------------------------------------

void ZRTextArea::compensateSwitchOnWrap(bool report) {
    const int lineH = getLineHeightPixels();
    const int top = getPadding().top;
    if (visibleRect.y <= top || visibleRect.h <= 0 || docLines.empty() || lineH <= 0) return;
    int first = (visibleRect.y - top) / lineH;
    const int last = (visibleRect.y - top + visibleRect.h) / lineH;
    const int lastLine = int(docLines.size()) - 1;
    if (last > lastLine) first = std::max(first - (last - lastLine), 0);
    const int move = lineH * (wrapCountTree.prefix(first) - first);
    visibleRect.y += move;
    if (report && move != 0) {
        const qk::Vec2T<int> applied = reportScroll({0, move});
        // reportScroll returns the part of the move that was applied; the rest is taken back.
        visibleRect.y -= move - applied.y;
    }
}

void ZRTextArea::compensateSwitchOffWrap(bool report) {
    const int lineH = getLineHeightPixels();
    const int top = getPadding().top;
    if (visibleRect.y <= top || visibleRect.h <= 0 || docLines.empty() || lineH <= 0) return;
    int first = (visibleRect.y - top) / lineH;
    const int last = (visibleRect.y - top + visibleRect.h) / lineH;
    const int lastLine = getNumDisplayLines() - 1;
    if (last > lastLine) first = std::max(first - (last - lastLine), 0);
    const int doc = displayLineToDocLine(first);
    const int oldY = visibleRect.y;
    visibleRect.y = top + (visibleRect.y - top) % lineH + lineH * doc;
    const int move = visibleRect.y - oldY;
    if (report && move != 0) {
        const qk::Vec2T<int> applied = reportScroll({0, move});
        visibleRect.y -= move - applied.y;
    }
}

void ZRTextArea::compensateLineHeightChange(int oldPixels, bool report) {
    const int top = getPadding().top;
    if (oldPixels <= 0 || visibleRect.y <= top || visibleRect.h <= 0) return;
    const int newPixels = getLineHeightPixels();
    if (newPixels <= 0 || newPixels == oldPixels) return;
    const int d = visibleRect.y - top;
    // Whole lines scale exactly and the remainder in proportion: 250 pixels going from height 20
    // to 30 become 12 * 30 + 15 = 375.
    const int moved = (d / oldPixels) * newPixels + int(double(d % oldPixels) * newPixels / oldPixels);
    // validateWordWrap uses a width of at least 1, so 0 forces it to rebuild the window.
    wrapWidth = 0;
    const int move = moved - d;
    visibleRect.y += move;
    if (report && move != 0) {
        const qk::Vec2T<int> applied = reportScroll({0, move});
        visibleRect.y -= move - applied.y;
    }
}

void ZRTextArea::setWordWrap(bool on) {
    if (on == wordWrap) return;
    if (layoutText().empty()) {
        wordWrap = on;
        return;
    }
    // Each compensation reads display lines of the mode being left.
    if (on) {
        compensateSwitchOnWrap(true);
        wordWrap = true;
    } else {
        compensateSwitchOffWrap(true);
        wordWrap = false;
        wrapWidth = 0;
        if (!wrapLines.empty()) {
            wrapLines.clear();
            wrapCountTree.reset(int(docLines.size()));
        }
    }
    invalidateLayout(3);
}

void ZRTextArea::setLineHeight(float factor) {
    factor = std::clamp(factor, 0.1f, 100.0f);
    if (factor == lineHeight) return;
    if (!font) {
        lineHeight = factor;
        return;
    }
    const int oldPixels = getLineHeightPixels();
    lineHeight = factor;
    // Two factors can round to the same pixel height, and then nothing has to move.
    if (getLineHeightPixels() != oldPixels) {
        compensateLineHeightChange(oldPixels, true);
        invalidateLayout(3);
    }
}

// ---- Frame ------------------------------------------------------------------

void ZRTextArea::onProcess(const ProcessProps& props) {
    visibleRect = props.visibleRect;
    visibleRect.x += contentOffset.x;
    visibleRect.y += contentOffset.y;
    if (pendingScrollCorrection != 0) {
        pendingScrollCorrection = 0;
        invalidate();
    }
    if (getCapturedWidget() == this && textSelectable && mouseSelecting) {
        if (anchorStart >= 0 && font) mouseSelectScroll();
        invalidateLayout(1);
    }
    if (textSelectable && useTextSelectArea) addToTextSelectAreaInContext();
    if (!layoutText().empty() && visibleRect.h > 0) {
        const int oldLines = getNumDisplayLines();
        const int oldY = visibleRect.y;
        // The font comes first, because measuring and wrapping below depend on it.
        validateFont(false);
        validateRows();
        if (wordWrap) validateWordWrap();
        else validateUnwrapped();
        if (getNumDisplayLines() != oldLines) invalidateLayout(3);
        // Validation may have moved the view to hold the text in place, so the move is reported as
        // a scroll.
        if (visibleRect.y != oldY) {
            const int move = visibleRect.y - oldY;
            const qk::Vec2T<int> applied = reportScroll({0, move});
            visibleRect.y -= move - applied.y;
        }
    }
    if (mouseSelecting) mouseSelectUpdate();
}

} // namespace zr
