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
    return needsShaping(text) && shapedLine(config, text).baseLevel != 0;
}

const ShapedLine& FontStash::shapedLine(const TextPaintConfig& config, std::string_view text) {
    return ShapedLineCache::instance().get(config, text);
}

void FontStash::appendShapedRow(GlyphRow& row, const TextPaintConfig& config, float x, const ShapedLine& line,
                                std::span<int> byteToGlyph) {
    const int base = int(row.glyphs.size());
    const bool snap = config.pixelSnap != PixelSnapOff;
    row.glyphs.reserve(row.glyphs.size() + line.glyphs.size());
    for (const PositionedGlyph& g : line.glyphs)
        row.glyphs.push_back({snap ? roundHalfAway(x + g.x) : x + g.x, g.glyph, g.y});
    row.endX = x + line.width;
    if (config.pixelSnap == PixelSnapAdvances) row.endX = roundHalfAway(row.endX);
    if (byteToGlyph.empty()) return;
    // Bytes of a cluster without glyphs go with the next glyph, those after
    // the laid-out part with the last, as in plain rows.
    const int count = int(row.glyphs.size());
    const int last = std::max(count - 1, 0);
    const size_t size = byteToGlyph.size() - 1;
    for (const LineCluster& c : line.clusters)
        for (int b = c.start; b < c.end && size_t(b) < size; ++b)
            byteToGlyph[size_t(b)] = std::min(base + c.firstGlyph, last);
    for (size_t b = size_t(std::max(line.length, 0)); b < size; ++b)
        byteToGlyph[b] = last;
    byteToGlyph[size] = count;
}

float FontStash::textCaretX(const TextPaintConfig& config, std::string_view text, int at) {
    at = std::clamp(at, 0, int(text.size()));
    if (!needsShaping(text)) return textWidth(config, text.substr(0, size_t(at)));
    return shapedLine(config, text).caretX(at);
}

int FontStash::textHitTest(const TextPaintConfig& config, std::string_view text, float x) {
    if (text.empty()) return 0;
    if (needsShaping(text)) return shapedLine(config, text).hitTest(x);
    static std::vector<float> xs;
    xs.assign(text.size() + 1, 0.0f);
    textCharPositions(config, text, xs);
    const int length = int(text.size());
    int pos = 0;
    while (pos < length) {
        int next = pos + 1;
        while (next < length && (uint8_t(text[size_t(next)]) & 0xC0) == 0x80)
            ++next;
        if (x < (xs[size_t(pos)] + xs[size_t(next)]) / 2.0f) return pos;
        pos = next;
    }
    return length;
}

void FontStash::textSelectionSpans(const TextPaintConfig& config, std::string_view text, int from, int to,
                                   std::vector<ShapedLine::Span>& spans) {
    spans.clear();
    from = std::clamp(from, 0, int(text.size()));
    to = std::clamp(to, from, int(text.size()));
    if (from == to) return;
    if (needsShaping(text)) {
        shapedLine(config, text).selectionSpans(from, to, spans);
        return;
    }
    const float left = textWidth(config, text.substr(0, size_t(from)));
    spans.push_back({left, left + textWidth(config, text.substr(size_t(from), size_t(to - from)))});
}

} // namespace zr
