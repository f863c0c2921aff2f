#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "qk/string/immutable_string.h"
#include "zr/controls/text_enums.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/graphics/font/text_decoration.h"
#include "zr/graphics/font/text_paint_config.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <string_view>

namespace zr {

class DrawList;

// One line of text a widget shows: the text, its font and settings, and its
// size, measured once and kept until a setting that changes it. Paints into
// a rectangle aligned, turned a quarter, cut with "..." and decorated. UI
// thread only.
class WidgetString {
public:
    // Where the glyphs and the "..." of one paint go, along the text axis
    // relative to the origin. Glyphs [first, end) of the row are drawn.
    struct PaintPlan {
        qk::Vec2T<int> origin;
        bool fits = true;
        int glyphCount = 0;
        int first = 0, end = 0;
        // Offset of the first drawn glyph's run start.
        float runOffset = 0;
        bool ellipsis = false;
        float ellipsisOffset = 0;
    };

    WidgetString() = default;
    WidgetString(const WidgetString&) = delete;
    WidgetString& operator=(const WidgetString&) = delete;

    void setText(const qk::ImmutableString& text);
    const qk::ImmutableString& getText() const { return source; }
    bool empty() const { return source.length() == 0; }
    bool equals(std::string_view text) const { return source.view() == text; }
    // The text drawn: transformed when a transform applies, and after the
    // first line feed under start-at-newline.
    std::string_view shownText() const;

    void setFont(FontSpec spec);
    void setFont(FontPtr newFont);
    FontPtr getFont() const { return font; }

    void setLetterSpacing(float px);
    float getLetterSpacing() const { return letterSpacing; }
    void setWordSpacing(float px);
    float getWordSpacing() const { return wordSpacing; }
    void setPixelSnap(uint32_t snap);
    uint32_t getPixelSnap() const { return pixelSnap; }
    void setTextDirection(TextDirection d);
    TextDirection getTextDirection() const { return direction; }
    void setStartAtNewline(bool on);
    bool getStartAtNewline() const { return startAtNewline; }
    void setTextVertFit(TextVertFit fit);
    TextVertFit getTextVertFit() const { return vertFit; }
    void setFontFeatureHandle(uint16_t handle);
    uint16_t getFontFeatureHandle() const { return featureHandle; }
    void setLineHeight(float factor);
    float getLineHeight() const { return lineHeightFactor; }
    void setTextShaping(TextShaping shaping);
    void setTextTransform(uint8_t code);
    uint8_t getTextTransform() const { return transform; }
    void setTextAlign(TextAlign a) { align = a; }
    TextAlign getTextAlign() const { return align; }
    void setEllipsisMode(TextEllipsisMode mode) { ellipsisMode = mode; }
    TextEllipsisMode getEllipsisMode() const { return ellipsisMode; }
    bool isVertical() const { return direction != TextDirection::Horizontal; }

    int getWidth();
    // The width another text would take with this string's font and
    // settings, measured without ligatures.
    int widthOf(const qk::ImmutableString& text) const;
    int getHeight();
    qk::Vec2T<int> getSize();
    qk::Vec2T<int> getCachedSize() const { return {width, height}; }
    int getVerticalOffset() const { return verticalOffset; }
    void clearCachedSize() { width = height = 0; }
    void validateCachedSize();
    bool ligaturesReadyPendingRemeasure() const;

    qk::Vec2T<int> getTextPosition(const qk::RectT<int>& clip, const qk::RectT<int>& alignRect,
                                   TextAlign fallback) const;
    // Measures, then works out the paint without drawing.
    PaintPlan planPaint(const qk::RectT<int>& clip, const qk::RectT<int>& alignRect, TextAlign fallback);
    void paint(DrawList* list, const qk::RectT<int>& clip, const qk::RectT<int>& alignRect, qk::Color color,
               const TextDecoration& decoration, TextAlign fallback, uint32_t snap);
    void paint(DrawList* list, const qk::RectT<int>& rect, qk::Color color, const TextDecoration& decoration,
               TextAlign fallback, uint32_t snap) {
        paint(list, rect, rect, color, decoration, fallback, snap);
    }
    static void drawTextDir(DrawList* list, const TextPaintConfig& config, qk::Vec2T<float> pos,
                            std::string_view text, TextDirection direction);

private:
    TextPaintConfig makeConfig(qk::Color color) const;
    void rebuildDisplayText();
    void requestLigatures();
    void drawDecorations(DrawList* list, qk::Vec2T<int> origin, int available, qk::Color color,
                         const TextDecoration& decoration) const;
    template <class T> bool store(T& field, T value) {
        if (field == value) return false;
        field = value;
        clearCachedSize();
        return true;
    }

    FontPtr font;
    qk::ImmutableString source;
    int width = 0, height = 0;
    TextAlign align = TextAlign::Undefined;
    TextDirection direction = TextDirection::Horizontal;
    TextVertFit vertFit = TextVertFit::Full;
    TextEllipsisMode ellipsisMode = TextEllipsisMode::End;
    bool startAtNewline = false;
    uint16_t featureHandle = 0;
    int verticalOffset = 0;
    float letterSpacing = 0, wordSpacing = 0;
    uint32_t pixelSnap = PixelSnapAdvances;
    float lineHeightFactor = 0;
    uint8_t transform = 0;
    TextShaping shaping = TextShaping::None;
    bool ligaturesRemeasured = false;
    qk::ImmutableString display;
};

} // namespace zr
