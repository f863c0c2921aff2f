/*
 * Turns a style's packed face properties into face and font specs, either alone or laid over a
 * base.
 */
#include "zr/graphics/font/syntax_style.h"

namespace zr {

const SyntaxStyle StylePalette::ms_emptyStyle{};

FaceSpec SyntaxStyle::toFaceSpec() const {
    FaceSpec spec;
    spec.setFaceProperties({faceProperties});
    return spec;
}

FontSpec SyntaxStyle::toFontSpec() const {
    FontSpec spec;
    spec.setFaceProperties({faceProperties});
    return spec;
}

FaceSpec SyntaxStyle::toFaceSpec(const FaceSpec& base) const {
    FaceSpec spec = base;
    FaceProperties p = spec.getFaceProperties();
    FaceProperties mine{faceProperties};
    // Called on the style's own properties, so the base only fills what the style leaves
    // undefined; the other way round the base would win.
    mine.replaceUndefined(p);
    spec.setFaceProperties(mine);
    return spec;
}

FontSpec SyntaxStyle::toFontSpec(FontSpec base) const {
    FaceProperties mine{faceProperties};
    mine.replaceUndefined(base.getFaceProperties());
    base.setFaceProperties(mine);
    return base;
}

} // namespace zr
