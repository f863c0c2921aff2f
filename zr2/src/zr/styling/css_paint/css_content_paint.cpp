/*
 * Carries the text-related part of a computed style over to PaintProps. applyVisualsToPaintProps
 * overwrites only what the style sets, so other values stay as the caller passed them in. The text
 * colour has to be written before the shadows, because a currentColor shadow copies it. The two
 * pseudo-element helpers change nothing and just pick the first source that has a value.
 */
#include "zr/styling/css_paint/css_pseudo_element.h"

#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_box_painter.h"
#include "zr/widget/paint_props.h"

#include <algorithm>
#include <cmath>

namespace zr::css {

namespace {

// Limits the value before the cast, as 40000 does not fit an int16_t; it becomes 32767.
int16_t clampOffset(float v) {
    return int16_t(std::clamp(std::round(v), -32768.0f, 32767.0f));
}

} // namespace

qk::Color resolvePseudoGlyphColor(const ComputedStyle& pseudo, const ComputedStyle* owner, const PaintProps& props) {
    if (pseudo.colorExplicit == 1) return pseudo.color;
    if (owner && owner->colorExplicit == 1) return owner->color;
    return qk::Color(props.textColor);
}

TextAlign resolvePseudoGlyphTextAlign(const ComputedStyle& pseudo, const PaintProps& props) {
    const TextAlign own = textAlignOf(pseudo);
    return own != TextAlign::Undefined ? own : TextAlign(props.textAlign);
}

void applyVisualsToPaintProps(const ComputedStyle& s, PaintProps& props, float scale) {
    if (s.colorExplicit == 1) props.textColor = filterColor(s, s.color).value;
    if (s.iconColorExplicit == 1) props.colorA = filterColor(s, s.iconColor).value;
    const uint32_t lines = s.textDecoration & kTextDecorationLineBits;
    if (lines != 0) {
        // Has to be read before flags is overwritten, or the inherited lines could not be merged
        // below. Merged lines all take this style's colour and thickness.
        const uint32_t previous = props.decoration.flags & kTextDecorationLineBits;
        props.decoration.flags = s.textDecoration;
        props.decoration.color = s.textDecorationColor;
        props.decoration.thickness = s.textDecorationThickness;
        // Decorations accumulate down the tree unless one says none.
        if (lines != 1 && previous != 1 && previous != 0)
            props.decoration.flags = (s.textDecoration & ~kTextDecorationLineBits) | lines | previous;
    }
    if (const TextAlign align = textAlignOf(s); align != TextAlign::Undefined) props.textAlign = uint32_t(align);
    const bool shadows = s.textShadowCount != 0 && s.textShadows;
    // An explicit style without shadows clears the inherited ones; without the explicit mark they
    // stay.
    if (s.textShadowExplicit == 1 && !shadows) {
        props.shadowOffsetX = props.shadowOffsetY = 0;
        props.shadowColor = 0;
        props.moreShadows = nullptr;
        props.moreShadowCount = 0;
    }
    if (shadows) {
        const ShadowSpec& first = s.textShadows[0];
        props.shadowOffsetX = clampOffset(first.offsetX * scale);
        props.shadowOffsetY = clampOffset(first.offsetY * scale);
        props.shadowColor = first.currentColor ? props.textColor : first.color;
        // Points into the style's own array, so the style must outlive the use of props.
        props.moreShadows = s.textShadowCount > 1 ? &s.textShadows[1] : nullptr;
        props.moreShadowCount = uint8_t(s.textShadowCount - 1);
    }
}

} // namespace zr::css
