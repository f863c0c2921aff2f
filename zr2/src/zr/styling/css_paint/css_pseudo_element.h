#pragma once

#include "qk/math/color.h"
#include "qk/math/rect.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/widget/widget_enums.h"

#include <cstdint>
#include <string_view>

namespace zr {
class DrawList;
class BitmapFragmentManager;
struct PaintProps;
} // namespace zr

namespace zr::css {

struct ComputedStyle;

// Paints a ::before or ::after box inside or centred on the owner's rect,
// with its glyph (a code point, in an icon font by default) or the text of
// the attribute it names. font fills what the pseudo-element's font leaves
// undefined; snap is the text pixel-snap mode.
void paintPseudoElement(DrawList* list, const qk::RectT<int>& rect, const ComputedStyle* style, qk::Color glyphColor,
                        TextAlign align, BitmapFragmentManager* manager, float scale, std::string_view text,
                        FontSpec font, uint32_t snap);

qk::Color resolvePseudoGlyphColor(const ComputedStyle& pseudo, const ComputedStyle* owner, const PaintProps& props);
TextAlign resolvePseudoGlyphTextAlign(const ComputedStyle& pseudo, const PaintProps& props);
// Standard UTF-8 of a code point, 1 to 4 bytes; returns the count.
uint32_t encodeUTF8(uint32_t codepoint, char* out);

// Hands the style's text and icon colours, alignment, decoration and text
// shadows to the widget's paint properties.
void applyVisualsToPaintProps(const ComputedStyle& style, PaintProps& props, float scale);

} // namespace zr::css
