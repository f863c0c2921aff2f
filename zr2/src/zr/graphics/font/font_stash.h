#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "zr/graphics/font/glyph_row.h"
#include "zr/graphics/font/shaped_line.h"
#include "zr/graphics/font/text_paint_config.h"

#include <span>
#include <string_view>
#include <vector>

namespace zr {

class DrawList;

// Lays out, measures, breaks and draws single-font UTF-8 text. Text that
// needs it (right-to-left or joined scripts, marks, emoji sequences) is
// shaped and put in display order as a whole line, in every function here;
// other text keeps the plain walk of one glyph per code point. Stateless
// apart from the cache of shaped lines; UI thread only (glyph rows live in
// the thread's temporary arena).
class FontStash {
public:
    struct ByteIndexRange {
        int32_t first = -1;
        int32_t last = -1;
    };

    // One row found by textBreakLines; start and end are null for an empty row.
    struct TextBreakRow {
        const char* start = nullptr;
        const char* end = nullptr; // after the last character that is not white space
        const char* next = nullptr;
        float width = 0.0f;
        float minX = 0.0f;
        float maxX = 0.0f;
    };

    static TextPaintConfig makeTextConfig(const FaceSpec& spec, float size, qk::Color color, uint32_t flags);
    static TextPaintConfig makeTextConfig(const FacePtr& face, float size, qk::Color color, uint32_t flags);
    static TextPaintConfig makeTextConfig(FontPtr font, qk::Color color, uint32_t flags);
    static TextPaintConfig makeTextConfig(const FaceSpec& spec, float size, uint32_t flags);
    static TextPaintConfig makeTextConfig(const FacePtr& face, float size, uint32_t flags);
    static TextPaintConfig makeTextConfig(FontPtr font, uint32_t flags);

    // Offset from the y given to a draw to the baseline.
    static float getVertAlign(const TextPaintConfig& config);
    static float getVertAlign(uint32_t flags, const Font* font, float lineHeight);
    static float effectiveLineHeight(const Font* font, float lineHeight);
    static float effectiveLineHeight(const TextPaintConfig& config);
    static void vertLineBounds(const TextPaintConfig& config, float y, float& top, float& bottom);

    static float textWidth(const TextPaintConfig& config, std::string_view text);
    static float textBounds(const TextPaintConfig& config, qk::Vec2T<float> pos, std::string_view text,
                            qk::RectT<float>& out);
    static int textBounds(const TextPaintConfig& config, qk::Vec2T<float> pos, std::string_view text,
                          qk::RectT<int>& out);
    static int textBounds(const TextPaintConfig& config, std::string_view text, qk::RectT<int>& out);
    static float textBounds(const TextPaintConfig& config, std::string_view text, qk::RectT<float>& out);
    static float textWidthUnscaled(const TextPaintConfig& config, std::string_view text, int* glyphCount);

    static void makeGlyphRow(GlyphRow& row, const TextPaintConfig& config, float x, std::string_view text,
                             std::span<int> byteToGlyph, ByteIndexRange& range);
    static void makeGlyphRow(GlyphRow& row, const TextPaintConfig& config, float x, std::string_view text);

    // Drawing, line breaking and decorations.
    static void drawText(DrawList* drawList, const TextPaintConfig& config, qk::Vec2T<float> pos,
                         std::string_view text);
    static void drawGlyphRow(DrawList* drawList, qk::Vec2T<float> pos, const TextPaintConfig& config,
                             std::span<const PositionedGlyph> glyphs);
    static void drawGlyphRow(DrawList* drawList, qk::Vec2T<float> pos, Font* font, qk::Color color,
                             std::span<const PositionedGlyph> glyphs);
    static void drawTextDecoration(DrawList* drawList, qk::Vec2T<float> pos, const TextPaintConfig& config,
                                   std::span<const PositionedGlyph> glyphs);
    static void drawDecorationLine(DrawList* drawList, float x, float y, float width, float thickness,
                                   qk::Color color, TextDecoration::Style style);
    static int textBreakLines(const TextPaintConfig& config, std::string_view text, float breakRowWidth,
                              TextBreakRow* rows, int maxRows);
    static float textCharPositions(const TextPaintConfig& config, std::string_view text,
                                   std::span<float> positions);
    static void drawTextBox(DrawList* drawList, const TextPaintConfig& config, qk::Vec2T<float> pos,
                            float breakRowWidth, std::string_view text);
    static void textBoxBounds(const TextPaintConfig& config, qk::Vec2T<float> pos, float breakRowWidth,
                              std::string_view text, qk::RectT<float>& out);

    // Rows with the font's own ligatures shaped by the platform shaper
    // (text that needs shaping takes the shaped line); a plain row when
    // there is nothing to shape.
    static void makeGlyphRowLigated(GlyphRow& row, const TextPaintConfig& config, float x,
                                    std::string_view text, std::span<int> byteToGlyph,
                                    std::span<const int> keepApart);
    // The whole text shaped as one run; glyph x values relative to x. The
    // byte map is filled when it has one entry per byte plus one.
    static void makeGlyphRowShaped(GlyphRow& row, const TextPaintConfig& config, float x,
                                   std::string_view text, std::span<int> byteToGlyph);
    static void drawTextShaped(DrawList* drawList, const TextPaintConfig& config, qk::Vec2T<float> pos,
                               std::string_view text);
    static void clearShapedGlyphCache();

    // Shaped lines: whether a text takes the shaped path, its line (valid
    // until the next call), and a row built from it at x (glyphs in the
    // text's order at their drawn places; the byte map as for plain rows).
    static bool needsShaping(std::string_view text);
    // Whether the text's paragraph runs right to left (its first strong
    // character does): where a row of it starts when aligned to its start.
    static bool runsRightToLeft(const TextPaintConfig& config, std::string_view text);
    static const ShapedLine& shapedLine(const TextPaintConfig& config, std::string_view text);
    static void appendShapedRow(GlyphRow& row, const TextPaintConfig& config, float x, const ShapedLine& line,
                                std::span<int> byteToGlyph);

    // Carets, hits and selections of one line as drawn from x 0, for any
    // text: where the caret before byte `at` stands, which character
    // boundary x is nearest to, and the spans that bytes [from, to) cover.
    static float textCaretX(const TextPaintConfig& config, std::string_view text, int at);
    static int textHitTest(const TextPaintConfig& config, std::string_view text, float x);
    static void textSelectionSpans(const TextPaintConfig& config, std::string_view text, int from, int to,
                                   std::vector<ShapedLine::Span>& spans);
};

} // namespace zr
