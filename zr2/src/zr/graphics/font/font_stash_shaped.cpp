/*
 * Answers layout, caret, hit and selection questions for text that may need shaping. Each query
 * first asks needsShaping: such text goes to a whole cached ShapedLine, other text is measured by
 * widths of its pieces. Offsets are bytes into the text and x values count from the line's start.
 * The cached line is borrowed, so it is used at once and not kept over another call.
 */
#include "qk/string/grapheme.h"
#include "zr/graphics/font/complex_text.h"
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/font/shaped_line_cache.h"

#include <algorithm>
#include <vector>

namespace zr {

bool FontStash::needsShaping(std::string_view text) {
    return font::needsShaping(text);
}

bool FontStash::runsRightToLeft(const TextPaintConfig& config, std::string_view text) {
    // Text that needs no shaping counts as left to right and never reaches the cache.
    return needsShaping(text) && shapedLine(config, text).baseLevel != 0;
}

const ShapedLine& FontStash::shapedLine(const TextPaintConfig& config, std::string_view text) {
    return ShapedLineCache::instance().get(config, text);
}

void FontStash::appendShapedRow(GlyphRow& row, const TextPaintConfig& config, float x, const ShapedLine& line,
                                std::span<int> byteToGlyph) {
    // The row may already hold glyphs; cluster indices count within the line and are moved up by
    // this base.
    const int base = int(row.glyphs.size());
    const bool snap = config.pixelSnap != PixelSnapOff;
    row.glyphs.reserve(row.glyphs.size() + line.glyphs.size());
    for (const PositionedGlyph& g : line.glyphs)
        row.glyphs.push_back({snap ? roundHalfAway(x + g.x) : x + g.x, g.glyph, g.y});
    row.endX = x + line.width;
    // Glyph places are rounded in every snapping mode, the end of the row just in this one.
    if (config.pixelSnap == PixelSnapAdvances) row.endX = roundHalfAway(row.endX);
    if (byteToGlyph.empty()) return;
    // Bytes of a cluster without glyphs go with the next glyph, those after
    // the laid-out part with the last, as in plain rows.
    const int count = int(row.glyphs.size());
    // With 3 glyphs before and 4 added, count is 7 and last is 6; a trailing cluster whose
    // firstGlyph is 4 would map to 7 and is held at 6.
    const int last = std::max(count - 1, 0);
    const size_t size = byteToGlyph.size() - 1;
    for (const LineCluster& c : line.clusters)
        for (int b = c.start; b < c.end && size_t(b) < size; ++b)
            byteToGlyph[size_t(b)] = std::min(base + c.firstGlyph, last);
    for (size_t b = size_t(std::max(line.length, 0)); b < size; ++b)
        byteToGlyph[b] = last;
    // The extra entry after the last byte maps to the glyph count, one past the last glyph.
    byteToGlyph[size] = count;
}

float FontStash::textCaretX(const TextPaintConfig& config, std::string_view text, int at) {
    at = std::clamp(at, 0, int(text.size()));
    // A prefix has the right width for plain text alone; shaped text can change form or order with
    // what follows, so its whole line is asked.
    if (!needsShaping(text)) return textWidth(config, text.substr(0, size_t(at)));
    return shapedLine(config, text).caretX(at);
}

namespace {

constexpr int kHitChunk = 4096;

// Plain text is measured a chunk at a time, each ending between characters,
// so that a point near the start of a huge line measures little of it.
int plainHitTest(const TextPaintConfig& config, std::string_view text, float x) {
    // Kept between calls to reuse its memory, which ties this function to one thread.
    static std::vector<float> positions;
    const int length = int(text.size());
    int base = 0;
    float baseX = 0.0f;
    for (;;) {
        const int end = qk::grapheme::ceil(text, std::min(length, base + kHitChunk));
        const int n = end - base;
        const std::string_view chunk = text.substr(size_t(base), size_t(n));
        positions.assign(size_t(n) + 1, 0.0f);
        const float total = FontStash::textCharPositions(config, chunk, positions);
        const float px = x - baseX;
        // A point beyond this chunk moves on with the width so far added to baseX. In the last
        // chunk it falls through and gives the text's end.
        if (px > total && end < length) {
            base = end;
            baseX += total;
            continue;
        }
        // The nearer edge of the character under the point; halfway, its end.
        for (int from = 0; from < n;) {
            const int to = qk::grapheme::next(chunk, from);
            const float right = to == n ? total : positions[size_t(to)];
            // With edges at 0, 10 and 20, x 4 gives the first boundary, and x 5 already the
            // second.
            if (px < (positions[size_t(from)] + right) / 2.0f) return base + from;
            from = to;
        }
        return end;
    }
}

} // namespace

int FontStash::textHitTest(const TextPaintConfig& config, std::string_view text, float x) {
    if (text.empty()) return 0;
    if (needsShaping(text)) return shapedLine(config, text).hitTest(x);
    return plainHitTest(config, text, x);
}

void FontStash::textSelectionSpans(const TextPaintConfig& config, std::string_view text, int from, int to,
                                   std::vector<ShapedLine::Span>& spans) {
    spans.clear();
    from = std::clamp(from, 0, int(text.size()));
    // Clamping to against from turns a reversed range into an empty one, which yields no spans.
    to = std::clamp(to, from, int(text.size()));
    if (from == to) return;
    if (needsShaping(text)) {
        shapedLine(config, text).selectionSpans(from, to, spans);
        return;
    }
    // Plain text runs one way, so one span from the prefix's width is enough.
    const float left = textWidth(config, text.substr(0, size_t(from)));
    spans.push_back({left, left + textWidth(config, text.substr(size_t(from), size_t(to - from)))});
}

} // namespace zr
