/*
 * Paints the display lines that meet the clip. onPaint picks the lines, collects the highlight
 * layers and one list of style changes for their whole byte range, and shares them through a
 * PaintPass. paintLine then lays out one line, settles ellipsis and alignment, and draws
 * selection, highlight backgrounds, glyph runs and dots in that order. Style changes and
 * highlights count bytes from the start of the text; the glyph row and byte map count from the
 * start of the line. paintLine sets paintedLine and paintedConfig before the highlights, which
 * read them.
 */
#include "qk/string/grapheme.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/text/zr_text_area.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace zr {

namespace {

constexpr uint32_t kPaintFlags = 9;
// Covers bits 1 to 3 of the decoration flags: 0x4 leads to a decoration being drawn, 0x1 alone
// does not.
constexpr uint32_t kDrawnLines = 0xE;
constexpr std::string_view kDots = "...";
constexpr int kRowChunk = 4096;
// Larger than a real glyph index, so taking the minimum with the glyph count turns it into "past
// the last glyph".
constexpr int kUnmapped = INT32_MAX;

bool isSpaceOrTab(char c) { return c == ' ' || c == '\t'; }

} // namespace

// What one paint shares between its lines.
struct ZRTextArea::PaintPass {
    // May be null: the layout still runs and the paint methods are still called, so an override
    // can record them without a target.
    DrawList* drawList = nullptr;
    std::string_view text;
    std::span<const StyleChange> changes;
    std::span<const HighlightAndStart> layers;
    // One running index per layer. The size has to match the array of layers in onPaint.
    int layerIndex[8] = {};
    TextPaintConfig config;
    qk::Color textColor;
    TextDecoration decoration;
    qk::Color selectionColor;
    bool drawSelection = false;
    int lineH = 0;
    int baseline = 0;
    int vOffset = 0;
    // In content coordinates, like the line tops; the first line whose top reaches it ends the
    // loop.
    int bottom = 0;
    // Below 1 no ellipsis is applied, as there is no width to cut to.
    int avail = 0;
    TextAlign align = TextAlign::Undefined;
    float dotsWidth = -1.0f; // measured once, when first needed
    std::vector<int>* byteToGlyph = nullptr;
};

void ZRTextArea::paintFill(DrawList* drawList, const qk::RectT<int>& rect, qk::Color color) {
    if (drawList == nullptr) return;
    drawList->beginPath();
    drawList->rect(rect);
    drawList->fillPath(color, 0);
}

void ZRTextArea::paintGlyphs(DrawList* drawList, qk::Vec2T<float> pos, const TextPaintConfig& config,
                             std::span<const PositionedGlyph> glyphs, std::string_view) {
    if (drawList == nullptr) return;
    FontStash::drawGlyphRow(drawList, pos, config, glyphs);
    if ((config.decoration.flags & kDrawnLines) != 0) FontStash::drawTextDecoration(drawList, pos, config, glyphs);
}

void ZRTextArea::paintEllipsis(DrawList* drawList, qk::Vec2T<float> pos, const TextPaintConfig& config) {
    if (drawList != nullptr) FontStash::drawText(drawList, config, pos, kDots);
}

void ZRTextArea::paintHighlightBackground(const Highlighter& highlighter, int& rangeIndex,
                                          FontStash::ByteIndexRange line, FontStash::ByteIndexRange visible,
                                          const GlyphRow& row, std::span<const int> byteToGlyph,
                                          qk::Vec2T<int> pos, int height, DrawList* drawList) {
    if (drawList == nullptr) return;
    if (paintedConfig == nullptr || !FontStash::needsShaping(paintedLine)) {
        highlighter.paintBackground(rangeIndex, line, visible, row, byteToGlyph, pos, height, drawList);
        return;
    }
    // Shaped, a range may stand in pieces and right to left.
    highlighter.paintBackground(
        rangeIndex, visible,
        [&](int from, int to, std::vector<ShapedLine::Span>& out) {
            // Highlight ranges count from the start of the text, the shaped line from its own: in
            // a line starting at 110, the range 112 to 115 becomes 2 to 5.
            FontStash::textSelectionSpans(*paintedConfig, paintedLine, from - line.first, to - line.first, out);
        },
        pos, height, drawList);
}

// For a shaped line too long for the width: the longest start of it, cut
// between characters and before trailing spaces, that leaves room for the
// dots; its own shaped width decides, as the part is drawn alone.
int ZRTextArea::shapedEllipsisCut(const TextPaintConfig& config, std::string_view line, float room) {
    // A binary search: what ends at fits has been measured to fit, or is empty, and what ends at
    // tooLong is too wide. The caller has to make sure that the whole line is too wide, since that
    // is not measured here. With 8 one-byte characters of which 5 fit, the probes are 4, 6 and 5,
    // and the next would be 6 again, so 5 is the result.
    int fits = 0, tooLong = int(line.size());
    while (true) {
        const int middle = qk::grapheme::floor(line, fits + (tooLong - fits) / 2);
        // When the middle rounds down to fits itself, the next character boundary is tried, so
        // each round narrows the range or ends the search.
        const int probe = middle > fits ? middle : qk::grapheme::next(line, fits);
        if (probe >= tooLong) break;
        if (FontStash::textWidth(config, line.substr(0, size_t(probe))) <= room)
            fits = probe;
        else
            tooLong = probe;
    }
    while (fits > 0 && isSpaceOrTab(line[size_t(fits) - 1]))
        --fits;
    return fits;
}

qk::Color ZRTextArea::getSelectionColor(const PaintProps& props) const {
    const qk::Color color = getCSSVarColor("--edit-selection-bg", qk::Color());
    // A variable that is fully transparent counts as not set.
    if (color.a() != 0) return color;
    qk::Color text(props.textColor);
    // Replaces the alpha in the top byte and keeps the other three: an alpha of 200 becomes 60.
    text.value = (text.value & 0x00FFFFFFu) | (uint32_t(std::lround(double(text.a()) * 0.3)) << 24);
    return text;
}

void ZRTextArea::onPaint(DrawList* drawList, PaintProps& props, const qk::RectT<int>& clip) {
    const std::string_view t = layoutText();
    if (t.empty() || !font || docLines.empty() || (wordWrap && wrapLines.empty())) return;
    // Has to run before the layers are collected below, as they read the ranges it finds.
    if (!contextHighlightOff) contextHighlighter.process(t);
    const int lineH = getLineHeightPixels();
    if (lineH <= 0) return;
    const qk::EdgeInset& pad = getPadding();
    const int top = contentOffset.y + clip.y - lineH;
    // The drawing is moved up by contentOffset.y plus the pending correction, so the content in
    // view reaches that much further down.
    const int bottom = contentOffset.y + clip.y + clip.h + pendingScrollCorrection;
    // Starts one line early, to catch a line that is only partly in view: scrolled by 100 with
    // lines of 20, no padding and a clip at 0, top is 80 and first is 4.
    int first = std::max(0, (top - pad.top) / lineH);
    int last = std::max(first, (bottom - pad.top) / lineH);
    const int displayLines = getNumDisplayLines();
    if (!wordWrap) {
        last = std::min(last, int(docLines.size()) - 1);
    } else {
        // Only the lines in the wrap window have known offsets, so the range is narrowed to them;
        // it can end up empty, which the check below catches.
        const int windowFirst = wrapCountTree.prefix(wrapLines.front().docLine);
        first = std::max(first, windowFirst);
        last = std::min(last, windowFirst + int(wrapLines.size()) - 1);
    }
    if (first > displayLines - 1 || last < first) return;

    if (props.pixelSnap != pixelSnap) syncPixelSnap(props.pixelSnap);
    PaintPass pass;
    pass.drawList = drawList;
    pass.text = t;
    pass.lineH = lineH;
    pass.bottom = bottom;
    pass.vOffset = verticalAlignOffsetY();
    pass.avail = getPaddingRect().w;
    pass.textColor = qk::Color(props.textColor);
    pass.decoration = props.decoration;
    styleTextAlign = TextAlign(props.textAlign);
    pass.align = textAlign != TextAlign::Undefined ? textAlign : styleTextAlign;
    // Keeps the end of each line at the right edge, including lines short enough to need no dots.
    if (overflowEllipsis && ellipsisMode == TextEllipsisMode::Start) pass.align = TextAlign::Right;
    pass.baseline = int(std::lround(FontStash::getVertAlign(0x10, font.get(), lineHeight)));
    pass.config = FontStash::makeTextConfig(font, pass.textColor, kPaintFlags);
    pass.config.pixelSnap = pixelSnap;
    pass.config.tabSize = tabSpaces;
    // Such a line gets its offset only after its row is laid out from x 0, so the clip, which
    // knows nothing of that offset, must not drop glyphs during the layout.
    if (pass.align == TextAlign::Center || pass.align == TextAlign::Right) pass.config.flags |= NoClip;
    // Rows are laid out without padding or scrolling, so both are taken out of the clip's x here.
    pass.config.setClipRect(
        {clip.x - pad.left + contentOffset.x, top - pad.top, clip.w, clip.h + pendingScrollCorrection + lineH});
    pass.drawSelection = textSelectable && selectionStart >= 0;
    pass.selectionColor = getSelectionColor(props);

    int length = 0;
    // One byte range spans all the lines to paint, so the style changes are built once and serve
    // every line.
    const int from = displayLineStart(first, length);
    const int lastStart = displayLineStart(last, length);
    const int to = std::max(lastStart + length, from);

    HighlightAndStart layers[8];
    int layerCount = 0;
    for (Highlighter* h : {&searchHighlighter, &searchHighlighter2, &contextHighlighter.highlighter, &extraHighlighter}) {
        // Skipping empty layers packs the rest, so layerIndex[i] belongs to layers[i] and not to a
        // fixed highlighter.
        if (h->ranges.empty()) continue;
        layers[layerCount++] = {h, h->findStartIndex(from)};
    }
    pass.layers = std::span<const HighlightAndStart>(layers, size_t(layerCount));
    for (int i = 0; i < layerCount; ++i)
        pass.layerIndex[i] = layers[i].startIndex;

    ContextState& state = contextState();
    StyleChange base;
    base.font = font.get();
    base.color = pass.textColor;
    base.decoration = props.decoration;
    base.start = from;
    // The list must not come back empty: paintLine reads its first entry without a check.
    pass.changes = generateStyleChanges(pass.layers, from, to, state.changes, state.changesScratch, base);
    pass.byteToGlyph = &state.byteToGlyph;

    // Undone after the loop with the same two values, so no return may come between, and neither
    // value may change while the lines are painted.
    if (drawList != nullptr)
        drawList->transformTranslate(float(-contentOffset.x), float(-(contentOffset.y + pendingScrollCorrection)));
    for (int d = first; d <= last && d < displayLines; ++d) {
        const int lineTop = pad.top + d * lineH + pass.vOffset;
        if (lineTop >= bottom) break;
        paintLine(pass, d);
    }
    paintedConfig = nullptr; // the pass's, gone with it
    if (drawList != nullptr)
        drawList->transformTranslate(float(contentOffset.x), float(contentOffset.y + pendingScrollCorrection));
}

void ZRTextArea::paintLine(PaintPass& pass, int displayLine) {
    int length = 0;
    const int lineStart = displayLineStart(displayLine, length);
    if (length <= 0) return;
    const int lineEnd = lineStart + length;
    const std::string_view line = pass.text.substr(size_t(lineStart), size_t(length));
    const qk::EdgeInset& pad = getPadding();
    const int lineY = pad.top + displayLine * pass.lineH + pass.vOffset;
    const float avail = float(pass.avail);

    // A shaped line cut at its end keeps its logical start, and the dots
    // go where the line ends: at the left when it runs right to left.
    const bool shaped = FontStash::needsShaping(line);
    const bool rightToLeft = shaped && FontStash::runsRightToLeft(pass.config, line);
    int shapedCut = -1;
    // Shaped text is cut before its layout, because its glyphs need not stand in byte order and
    // the glyph-by-glyph cut further down relies on that order.
    if (overflowEllipsis && ellipsisMode == TextEllipsisMode::End && shaped && avail >= 1.0f &&
        FontStash::textWidth(pass.config, line) > avail) {
        if (pass.dotsWidth < 0.0f) pass.dotsWidth = FontStash::textWidth(pass.config, kDots);
        // Dots wider than the line are left out and the text stays whole. With 100 available and
        // dots of 12, the room is 88.5; the half pixel absorbs rounding.
        if (pass.dotsWidth > 0.0f && pass.dotsWidth <= avail)
            shapedCut = shapedEllipsisCut(pass.config, line, avail - pass.dotsWidth + 0.5f);
    }
    // Only the kept part is laid out, so the row's end is already the width of what will be drawn.
    const int drawnEnd = shapedCut >= 0 ? lineStart + shapedCut : lineEnd;
    paintedLine = line;
    paintedConfig = &pass.config;

    // The style change in force at a byte.
    const auto changeAt = [&](int byte) {
        // Finds the last change that starts at or before the byte: with starts 0, 5 and 9, byte 7
        // gives index 1. A byte before all of them gets entry 0.
        size_t i = 0;
        while (i + 1 < pass.changes.size() && pass.changes[i + 1].start <= byte)
            ++i;
        return i;
    };

    // Rows are laid out in chunks and the byte map grows with them, so a
    // huge line costs only up to the clip's right edge.
    std::vector<int>& byteToGlyph = *pass.byteToGlyph;
    // The vector still holds the previous line's map; clearing it makes the resize below fill
    // every entry with kUnmapped.
    byteToGlyph.clear();
    GlyphRow row;
    int visibleFirst = -1, visibleEnd = -1;
    TextPaintConfig segConfig = pass.config;
    const float clipRight = pass.config.clipRect.x + pass.config.clipRect.w;
    bool done = false;
    // A segment runs until the font changes. Changes of colour or decoration alone do not split
    // it, so they do not disturb the placing of the glyphs.
    for (int s = lineStart; s < drawnEnd && !done;) {
        size_t ci = changeAt(s);
        Font* segFont = pass.changes[ci].font;
        int segEnd = drawnEnd;
        for (size_t k = ci + 1; k < pass.changes.size() && pass.changes[k].start < drawnEnd; ++k) {
            if (pass.changes[k].font != segFont) {
                // At least one byte long, so that the loop moves on.
                segEnd = std::max(pass.changes[k].start, s + 1);
                break;
            }
        }
        segConfig.font = FontPtr(segFont);
        while (s < segEnd) {
            // A chunk ends between characters, so no cluster is shaped in halves.
            int chunkEnd = std::min(segEnd, s + kRowChunk);
            if (chunkEnd < segEnd)
                chunkEnd = std::min(segEnd, lineStart + qk::grapheme::ceil(line, chunkEnd - lineStart));
            const int chunkLength = chunkEnd - s;
            // The extra entry stands for the end of the chunk. After a first chunk of 4096 bytes
            // the map has 4097 entries, and the next chunk starts writing at entry 4096.
            byteToGlyph.resize(size_t(chunkEnd - lineStart) + 1, kUnmapped);
            FontStash::ByteIndexRange range;
            // Passing row.endX as the starting x makes each chunk continue where the last one
            // ended, in the same row.
            FontStash::makeGlyphRow(row, segConfig, row.endX, line.substr(size_t(s - lineStart), size_t(chunkLength)),
                                    std::span<int>(byteToGlyph.data() + (s - lineStart), size_t(chunkLength) + 1),
                                    range);
            if (range.first >= 0) {
                // range counts from the start of the chunk, the visible bounds from the start of
                // the line. The first is set once, while the end moves on with each chunk.
                if (visibleFirst < 0) visibleFirst = s - lineStart + range.first;
                visibleEnd = s - lineStart + range.last;
                done = range.last < chunkLength || row.endX > clipRight;
            } else {
                done = row.endX > clipRight;
            }
            s = chunkEnd;
            if (done) break;
        }
    }
    // A cut of 0 lays out nothing and so has no glyphs, but its dots still have to be painted.
    if ((row.glyphs.empty() || visibleFirst < 0) && shapedCut != 0) return;
    // The byte after the laid-out part, and every later one, lies past the
    // last glyph.
    if (byteToGlyph.empty()) byteToGlyph.assign(1, 0);
    byteToGlyph.back() = int(row.glyphs.size());
    const auto glyphOf = [&](int byte) {
        return size_t(byte) < byteToGlyph.size() ? byteToGlyph[size_t(byte)] : kUnmapped;
    };
    const auto glyphX = [&](int byte) {
        // A byte without a glyph of its own, or past the last one, gets the end of the row.
        const int g = glyphOf(std::clamp(byte, 0, length));
        return size_t(g) < row.glyphs.size() ? row.glyphs[size_t(g)].x : row.endX;
    };

    // Ellipsis.
    float shift = 0.0f;
    float lineWidth = row.endX;
    float ellipsisX = -1.0f;
    bool drawGlyphs = true;
    // Each glyph adds a quarter pixel of tolerance: 40 glyphs may end at 210 where 200 is
    // available. A row that stopped before the last byte does not count as fitting, as its full
    // width is not known.
    const bool fits = avail < 1.0f || (row.endX <= avail + float(row.glyphs.size()) / 4.0f && visibleEnd >= length);
    if (shapedCut >= 0) {
        drawGlyphs = shapedCut > 0 && !row.glyphs.empty();
        visibleEnd = drawGlyphs ? std::min(visibleEnd, shapedCut) : 0;
        const float kept = drawGlyphs ? row.endX : 0.0f;
        lineWidth = kept + pass.dotsWidth;
        ellipsisX = rightToLeft ? 0.0f : kept;
        // The dots take the left edge, so the glyphs move right by their width.
        if (rightToLeft) shift = pass.dotsWidth;
    } else if (overflowEllipsis && !fits) {
        if (pass.dotsWidth < 0.0f) pass.dotsWidth = FontStash::textWidth(pass.config, kDots);
        const float dots = pass.dotsWidth;
        if (dots > 0.0f && dots <= avail) {
            const float limit = avail - dots + 0.5f;
            const int glyphCount = int(row.glyphs.size());
            const auto rightEdge = [&](int g) { return g + 1 < glyphCount ? row.glyphs[size_t(g) + 1].x : row.endX; };
            if (ellipsisMode == TextEllipsisMode::End) {
                // g becomes the last glyph whose right edge stays within the limit, or -1 if not
                // even the first one does; then the dots stand alone.
                int g = -1;
                while (g + 1 < glyphCount && rightEdge(g + 1) <= limit)
                    ++g;
                if (g < 0) {
                    drawGlyphs = false;
                    ellipsisX = 0.0f;
                    lineWidth = dots;
                } else {
                    // Turns the glyph back into a byte, then drops spaces before the dots. In "ab
                    // cd" with one glyph per byte and g at 2, cut goes to 3 and back to 2, so the
                    // dots follow "ab".
                    int cut = 0;
                    while (cut < length && glyphOf(cut) <= g)
                        ++cut;
                    while (cut > 0 && isSpaceOrTab(line[size_t(cut) - 1]))
                        --cut;
                    visibleEnd = std::min(visibleEnd, cut);
                    ellipsisX = cut > 0 ? glyphX(cut) : 0.0f;
                    lineWidth = ellipsisX + dots;
                }
            } else {
                // Works back from the end of the row; s becomes the first glyph of the longest
                // tail that fits beside the dots.
                int s = glyphCount;
                while (s - 1 >= 0 && row.endX - row.glyphs[size_t(s) - 1].x <= limit)
                    --s;
                if (s >= glyphCount) {
                    drawGlyphs = false;
                    ellipsisX = 0.0f;
                    lineWidth = dots;
                } else {
                    // The first byte of that tail, moved past its leading spaces so that the dots
                    // touch a word.
                    int keep = 0;
                    while (keep < length && glyphOf(keep) < s)
                        ++keep;
                    while (keep < length && isSpaceOrTab(line[size_t(keep)]))
                        ++keep;
                    visibleFirst = std::max(visibleFirst, keep);
                    const float xs = glyphX(keep);
                    shift = dots - xs;
                    ellipsisX = 0.0f;
                    lineWidth = row.endX + dots - xs;
                }
            }
        }
    }

    TextAlign align = pass.align;
    if (alignByDirection && (align == TextAlign::Left || align == TextAlign::Undefined) && rightToLeft)
        align = TextAlign::Right;
    int offset = 0;
    // Negative for a line wider than the space, which then sticks out at the left: 130 in 100
    // gives -30.
    if (align == TextAlign::Right) offset = int(std::lround(avail - lineWidth));
    else if (align == TextAlign::Center) offset = int(std::lround((avail - lineWidth) * 0.5f));
    // Glyphs, selection and highlights move by shift; the dots do not, since ellipsisX is already
    // their final place in the line.
    const int lineX = pad.left + int(std::lround(shift)) + offset;

    // Selection, with a block after the line when its break is selected.
    if (pass.drawSelection && drawGlyphs) {
        const int s = selectionStart - lineStart, e = selectionEnd - lineStart;
        if (!(s >= visibleEnd || e < visibleFirst)) {
            const int d = std::max(s, visibleFirst), f = std::min(visibleEnd, e);
            if (d < f) {
                const int next = lineEnd;
                // Shows that the line break itself is selected. It needs a real break character
                // after the line, so a line that ends by wrapping at a space gets none. A font
                // size of 20 gives 6 pixels.
                const int breakWidth =
                    e > length && next < int(pass.text.size()) && (pass.text[size_t(next)] == '\n' || pass.text[size_t(next)] == '\r')
                        ? std::max(1, int(std::lround(font->spec.getSize() * 0.3f)))
                        : 0;
                if (FontStash::needsShaping(line)) {
                    // Shaped characters of one range may stand apart.
                    static std::vector<ShapedLine::Span> spans;
                    FontStash::textSelectionSpans(pass.config, line, d, f, spans);
                    for (size_t i = 0; i < spans.size(); ++i) {
                        const int x0 = int(std::lround(spans[i].left));
                        // The block for the break is added once, to the last span.
                        const int x1 = int(std::lround(spans[i].right)) + (i + 1 == spans.size() ? breakWidth : 0);
                        paintFill(pass.drawList, {x0 + lineX, lineY, x1 - x0, pass.lineH}, pass.selectionColor);
                    }
                } else {
                    // The edges are rounded and not the width, so two ranges that meet at one byte
                    // share the same pixel edge.
                    const float x0 = std::round(glyphX(d));
                    const int x1 = int(std::lround(glyphX(f))) + breakWidth;
                    paintFill(pass.drawList, {int(x0) + lineX, lineY, x1 - int(x0), pass.lineH}, pass.selectionColor);
                }
            }
        }
    }

    if (drawGlyphs) {
        // Drawn after the selection and before the glyphs, so the backgrounds lie over the one and
        // under the other.
        for (size_t i = 0; i < pass.layers.size(); ++i)
            paintHighlightBackground(*pass.layers[i].highlighter, pass.layerIndex[i], {lineStart, lineEnd},
                                     {lineStart + visibleFirst, lineStart + visibleEnd}, row, byteToGlyph,
                                     {lineX, lineY}, pass.lineH, pass.drawList);
        const qk::Vec2T<float> pos{float(lineX), float(lineY + pass.baseline)};
        for (size_t ci = changeAt(lineStart + visibleFirst); ci < pass.changes.size(); ++ci) {
            const StyleChange& c = pass.changes[ci];
            const int runStart = std::max(c.start - lineStart, visibleFirst);
            const int runEnd = std::min(ci + 1 < pass.changes.size() ? pass.changes[ci + 1].start - lineStart : length,
                                        visibleEnd);
            if (runStart >= visibleEnd) break;
            // Several changes may start at the same byte; all but the last of them cover nothing.
            if (runEnd <= runStart) continue;
            const int glyphCount = int(row.glyphs.size());
            const int g0 = std::min(glyphOf(runStart), glyphCount);
            // A run that reaches the end of the line takes all remaining glyphs, whatever the map
            // says.
            const int g1 = runEnd >= length ? glyphCount : std::min(glyphOf(runEnd), glyphCount);
            // If bytes 0 and 1 share glyph 0 and a change starts at byte 1, the first run gets no
            // glyph and the second one draws it.
            if (g1 <= g0) continue;
            TextPaintConfig runConfig = pass.config;
            runConfig.font = FontPtr(c.font);
            runConfig.color = c.color;
            runConfig.decoration = c.decoration;
            paintGlyphs(pass.drawList, pos, runConfig,
                        std::span<const PositionedGlyph>(row.glyphs.data() + g0, size_t(g1 - g0)),
                        line.substr(size_t(runStart), size_t(runEnd - runStart)));
        }
    }
    // Negative means no dots, since 0 is a valid place at the left edge.
    if (ellipsisX >= 0.0f) {
        TextPaintConfig dotsConfig = pass.config;
        dotsConfig.color = pass.textColor;
        dotsConfig.decoration = pass.decoration;
        paintEllipsis(pass.drawList, {ellipsisX + float(pad.left + offset), float(lineY + pass.baseline)}, dotsConfig);
    }
}

} // namespace zr
