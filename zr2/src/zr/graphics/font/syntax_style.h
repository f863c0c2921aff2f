#pragma once

#include "qk/math/color.h"
#include "zr/graphics/font/font_spec.h"
#include "zr/graphics/font/text_paint_config.h"
#include "zr/object/typed_object.h"

#include <cstdint>
#include <span>

namespace zr {

// The look of a highlighted range; the all-zero style changes nothing.
struct SyntaxStyle {
    qk::Color color;      // 0: keep the text colour
    qk::Color background; // alpha 0: no background
    TextDecoration decoration;
    uint16_t faceProperties = 0; // weight, style and stretch; 0 fields undefined

    FaceSpec toFaceSpec() const;
    FontSpec toFontSpec() const;
    // The base with each property the style defines replaced.
    FaceSpec toFaceSpec(const FaceSpec& base) const;
    FontSpec toFontSpec(FontSpec base) const;
};

// A table of styles addressed by index. Palettes are descriptions made once
// and kept for the life of the program.
class StylePalette : public TypedObject {
    ZR_TYPED_OBJECT(StylePalette, TypedObject)
public:
    explicit StylePalette(std::span<const SyntaxStyle> styles) : styles(styles) {}

    static const SyntaxStyle ms_emptyStyle;
    std::span<const SyntaxStyle> styles;
};

} // namespace zr
