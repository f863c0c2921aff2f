/*
 * Puts strings, glyph rows, decoration lines and wrapped text boxes on a draw list. A string is
 * first laid out as a glyph row, which is then drawn on the baseline that getVertAlign derives
 * from the given y. Boxes are cut into rows by one shared walker; drawing and bounds both use it,
 * so they see the same line breaks. The walker measures with left alignment and leaves the
 * horizontal shift of each row to its caller.
 */
#include "zr/graphics/font/font_stash.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace zr {

void FontStash::drawText(DrawList* drawList, const TextPaintConfig& config, qk::Vec2T<float> pos,
                         std::string_view text) {
    Font* font = config.font.get();
    const float baseline = pos.y + getVertAlign(config);
    const float h = font->lineHeight;
    const qk::RectT<float>& clip = config.clipRect;
    // Skips the layout when the line lies above or below the clip; x is not tested. With a
    // baseline of 100 and a line height of 20, a clip that starts below 120 or ends above 80 drops
    // the text.
    if (clip.y > baseline + h || baseline - h > clip.y + clip.h) return;
    GlyphRow row;
    row.glyphs.reserve(text.size());
    if (config.ligatures != 0)
        makeGlyphRowLigated(row, config, pos.x, text, {}, {});
    else
        makeGlyphRow(row, config, pos.x, text);
    if (row.glyphs.empty()) return;
    // The row was built from pos.x, so its glyphs already stand where left-aligned text goes and
    // dx is just the shift for the other alignments. A whole-pixel shift keeps snapped glyphs on
    // the grid: a row from 10 to 61 moves by -51 for right and by -26 for centre.
    float dx = 0.0f;
    if (config.flags & AlignRight)
        dx = -roundHalfAway(row.endX - pos.x);
    else if (config.flags & AlignCenter)
        dx = -roundHalfAway((row.endX - pos.x) * 0.5f);
    drawList->text(dx, baseline, font, row.glyphs.data(), unsigned(row.glyphs.size()), config.color);
}

void FontStash::drawGlyphRow(DrawList* drawList, qk::Vec2T<float> pos, const TextPaintConfig& config,
                             std::span<const PositionedGlyph> glyphs) {
    // The glyph x values are relative to pos.x here, unlike in drawText, whose row already
    // contains it.
    const float offset = config.font ? getVertAlign(config) : 0.0f;
    drawList->text(pos.x, pos.y + offset, config.font.get(), glyphs.data(), unsigned(glyphs.size()),
                   config.color);
}

// Without a config there is no vertical alignment to apply, so pos.y is the baseline itself.
void FontStash::drawGlyphRow(DrawList* drawList, qk::Vec2T<float> pos, Font* font, qk::Color color,
                             std::span<const PositionedGlyph> glyphs) {
    drawList->text(pos.x, pos.y, font, glyphs.data(), unsigned(glyphs.size()), color);
}

void FontStash::drawTextDecoration(DrawList* drawList, qk::Vec2T<float> pos, const TextPaintConfig& config,
                                   std::span<const PositionedGlyph> glyphs) {
    const TextDecoration& d = config.decoration;
    // The empty check also protects glyphs.front() below.
    if ((d.flags & 0xE) == 0 || glyphs.empty()) return;
    const Font* font = config.font.get();
    // The top byte is alpha; a fully transparent decoration colour means the line takes the text's
    // colour.
    const qk::Color color = (d.color.value >> 24) != 0 ? d.color : config.color;
    const float a = font->ascender, desc = font->descender;
    // An ascender of 28 and a descender of -8 give 36 / 18 = 2 pixels; small fonts stay at 1.
    const float t = d.thickness > 0.0f ? d.thickness : roundHalfAway(std::max((a - desc) / 18.0f, 1.0f));
    // Right-to-left glyphs run leftwards in the span: the line covers the
    // leftmost start to the rightmost end.
    float x0 = glyphs.front().x, x1 = x0;
    for (const PositionedGlyph& g : glyphs) {
        float end = g.x;
        // A glyph that is invalid or not in the cache still counts with its start, but adds no
        // advance.
        if (g.glyph != kInvalidGlyph && g.glyph < font->face->glyphCache.glyphs.size())
            end += float(font->face->glyphCache.glyphs[g.glyph].advance) * font->scale;
        x0 = std::min(x0, g.x);
        x1 = std::max(x1, end);
    }
    const float width = x1 - x0;
    const float b = pos.y + getVertAlign(config);
    const auto style = d.style();
    // The descender is negative, so subtracting it goes below the baseline. With baseline 100,
    // ascender 28 and descender -8 the top edges are 106 for underline, 86 for line-through and 72
    // for overline. The flags are tested one by one, so several lines can be drawn together.
    if (d.flags & TextDecoration::Underline)
        drawDecorationLine(drawList, pos.x + x0, roundHalfAway(b - 0.75f * desc), width, t, color, style);
    if (d.flags & TextDecoration::LineThrough)
        drawDecorationLine(drawList, pos.x + x0, roundHalfAway(b - 0.5f * a), width, t, color, style);
    if (d.flags & TextDecoration::Overline)
        drawDecorationLine(drawList, pos.x + x0, roundHalfAway(b - a), width, t, color, style);
}

void FontStash::drawDecorationLine(DrawList* drawList, float x, float y, float width, float t,
                                   qk::Color color, TextDecoration::Style style) {
    // A line without thickness has nothing to draw (and a zigzag would not advance).
    if (!(t > 0.0f)) return;
    constexpr StrokeFlags kRound = 1 | (1 << 2) | 0x10, kMiterButt = 0x10;
    // The path styles run along the middle of the thickness, while the quads start at the top edge
    // y.
    const float c = y + t * 0.5f;
    switch (style) {
    case TextDecoration::Solid:
        drawList->fillQuad(x, y, width, t, color);
        break;
    case TextDecoration::Double: {
        // Both strokes and the gap are at least one pixel, so a thin double line grows beyond t:
        // with t 1 the strokes start at y and y + 2, three pixels in all.
        const float r = std::max(0.4f * t, 1.0f);
        drawList->fillQuad(x, y, width, r, color);
        drawList->fillQuad(x, y + r + std::max(t - 2.0f * r, 1.0f), width, r, color);
        break;
    }
    case TextDecoration::Dotted:
    case TextDecoration::Dashed: {
        const bool dotted = style == TextDecoration::Dotted;
        drawList->beginPath();
        drawList->moveTo(x, c);
        drawList->lineTo(x + width, c);
        // The pattern scales with the thickness: for t 2 the first value is 4 when dotted and 12
        // when dashed.
        const DashParameters dash{dotted ? 2.0f * t : 6.0f * t, dotted ? 0.4f : 0.5f, 0.0f};
        drawList->strokePathDashed(color, t, dotted ? kRound : kMiterButt, dash);
        break;
    }
    case TextDecoration::Zigzag: {
        const float period = 3.0f * t, amplitude = 1.5f * t;
        drawList->beginPath();
        drawList->moveTo(x, c);
        // Each period goes down to c + amplitude and up to c - amplitude. The last one is
        // shortened to end at the width: t 2 and width 15 give periods of 6, 6 and 3.
        for (float s = 0.0f; s < width; s += period) {
            const float u = std::min(period, width - s);
            drawList->lineTo(x + s + u * 0.5f, c + amplitude);
            drawList->lineTo(x + s + u, c - amplitude);
        }
        drawList->strokePath(color, t * 0.5f, kMiterButt);
        break;
    }
    default:
        break;
    }
}

namespace {

// Visits the rows of a text box, eight rows per breaking call.
template <typename F>
void forEachBoxRow(const TextPaintConfig& config, float breakRowWidth, std::string_view text, F&& visit) {
    // Rows are measured from their left edge; the callers apply the box's own alignment
    // afterwards.
    TextPaintConfig left = config;
    left.flags = (left.flags & ~uint32_t(AlignCenter | AlignRight)) | AlignLeft;
    FontStash::TextBreakRow rows[8];
    const char* const end = text.data() + text.size();
    const char* from = text.data();
    while (from <= end) {
        // The view starts inside the caller's text, so the row pointers stay valid for the visitor
        // after the next call reuses the array.
        const int n = FontStash::textBreakLines(left, std::string_view(from, size_t(end - from)),
                                                breakRowWidth, rows, 8);
        if (n == 0) break;
        for (int i = 0; i < n; ++i)
            visit(rows[i]);
        if (rows[n - 1].next == from) break; // no progress
        from = rows[n - 1].next;
        if (from >= end) break;
    }
}

} // namespace

void FontStash::drawTextBox(DrawList* drawList, const TextPaintConfig& config, qk::Vec2T<float> pos,
                            float breakRowWidth, std::string_view text) {
    if (text.empty()) return;
    const float lineHeight = effectiveLineHeight(config);
    TextPaintConfig left = config;
    // The x computed per row already holds the alignment; leaving the flags set would make
    // drawText shift the row a second time.
    left.flags = (left.flags & ~uint32_t(AlignCenter | AlignRight)) | AlignLeft;
    float y = pos.y;
    forEachBoxRow(config, breakRowWidth, text, [&](const TextBreakRow& row) {
        float x = pos.x;
        if (config.flags & AlignCenter)
            x = roundHalfAway(pos.x + (breakRowWidth - row.width) * 0.5f);
        else if (config.flags & AlignRight)
            x = pos.x + breakRowWidth - row.width;
        // An empty row draws nothing but still moves y down, which keeps blank lines visible.
        if (row.start != nullptr)
            drawText(drawList, left, {x, y}, std::string_view(row.start, size_t(row.end - row.start)));
        y += lineHeight;
    });
}

void FontStash::textBoxBounds(const TextPaintConfig& config, qk::Vec2T<float> pos, float breakRowWidth,
                              std::string_view text, qk::RectT<float>& out) {
    // For an empty text out keeps the value the caller gave it.
    if (text.empty()) return;
    const float lineHeight = effectiveLineHeight(config);
    // Top and bottom of a row relative to its y. Rows step by the effective line height but end by
    // the font's own: with rminy 0, a step of 20 and a font height of 18, three rows from y 100
    // end at 158.
    const float rminy = getVertAlign(config) - config.font->ascender;
    const float rmaxy = rminy + config.font->lineHeight;
    // Starting from pos means the rectangle includes that point even when the rows lie away from
    // it.
    float minX = pos.x, maxX = pos.x, minY = pos.y, maxY = pos.y, y = pos.y;
    forEachBoxRow(config, breakRowWidth, text, [&](const TextBreakRow& row) {
        float dx = 0.0f;
        if (config.flags & AlignCenter)
            dx = (breakRowWidth - row.width) * 0.5f;
        else if (config.flags & AlignRight)
            dx = breakRowWidth - row.width;
        minY = std::min(minY, y + rminy);
        maxY = std::max(maxY, y + rmaxy);
        minX = std::min(minX, pos.x + dx + row.minX);
        maxX = std::max(maxX, pos.x + dx + row.maxX);
        y += lineHeight;
    });
    out = {minX, minY, maxX - minX, maxY - minY};
}

} // namespace zr
