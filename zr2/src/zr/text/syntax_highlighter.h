#pragma once

#include "qk/container/link_list.h"
#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "zr/graphics/font/font.h"
#include "zr/graphics/font/font_spec.h"

namespace zr {

class DrawList;
class StyleEdit;
class TextProps;
class ZRWidget;
struct TextBlock;
struct TextFragment;
struct TextPaintProps;

// A hook into one engine's layout and painting (line highlight, search
// marks, colouring). Every call does nothing unless overridden.
class SyntaxHighlighter : public qk::Link {
public:
    virtual ~SyntaxHighlighter();
    virtual void onBeginPaint(DrawList*, StyleEdit*, TextBlock* /*first*/, const qk::RectT<int>& /*area*/,
                              qk::Vec2T<int> /*translate*/, TextProps*) {}
    virtual void onEndPaint(DrawList*, StyleEdit*) {}
    virtual void onFragmentsUpdated(TextBlock*) {}
    virtual void onChange(StyleEdit*) {}
    virtual void onCaretChanged(StyleEdit*) {}
    virtual void onPaintBlockBackground(DrawList*, StyleEdit*, const TextPaintProps*, bool /*last*/) {}
    virtual void onPaintBlock(DrawList*, StyleEdit*, const TextPaintProps*) {}
    virtual void onBeforePaintFragment(DrawList*, const TextPaintProps*, TextFragment*) {}
    virtual void onAfterPaintFragment(DrawList*, const TextPaintProps*, TextFragment*) {}
    virtual void onStyleChanged(StyleEdit*, const ZRWidget*) {}

    // Keeps the font of a bold, italic or bold italic spec in its slot.
    void updateFontSpecCache(FontSpec spec);
    void clearFontSpecCache();

    struct CachedFont {
        FontSpec spec;
        FontPtr font;
    };
    CachedFont boldFont, italicFont, boldItalicFont;
};

// Paints one column of the gutter left of the text.
class GutterDecorator : public qk::Link {
public:
    virtual ~GutterDecorator() = default;
    virtual int getColumnWidth(StyleEdit* edit) = 0;
    virtual void onBeginPaint(DrawList* list, StyleEdit* edit, TextBlock* first, int firstLine,
                              const qk::RectT<int>& column, qk::Vec2T<int> translate, TextProps* props) = 0;
    virtual void onEndPaint(DrawList*, StyleEdit*) {}
    virtual void onPaddingRectChanged(StyleEdit*) {}
};

// Specs compare on their low 48 bits: the bit word and the family.
inline bool sameFontSpec(const FontSpec& a, const FontSpec& b) {
    return a.bits == b.bits && a.family == b.family;
}

} // namespace zr
