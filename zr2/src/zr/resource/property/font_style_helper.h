#pragma once

#include "zr/graphics/font/font_spec.h"
#include "zr/resource/property/property_t.h"

namespace zr {

class ZRWidget;

// The value of a widget's font property: the parts of its font spec that
// resources name, with the widget's three text-decoration lines.
struct FontStyleHelper {
    float size = 0; // 0: not set
    FontFamilyHandle family = kFamilyUndefined;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikethrough = false;
    bool overline = false;

    // Gives the widget a font spec built from style and its decoration lines.
    static void set(ZRWidget* widget, const FontStyleHelper& style);
    // The widget's own font spec and decorations.
    static FontStyleHelper get(ZRWidget* widget);
    // The font spec the widget ends up using, after inheritance.
    static FontStyleHelper getEffective(ZRWidget* widget);

    static FontSpec toFontSpec(const FontStyleHelper& style);
    // The font fields of spec; the decoration lines stay false.
    static FontStyleHelper fromFontSpec(const FontSpec& spec);

    // The family as its registered name, through the font manager.
    static void setFamilyName(FontStyleHelper& style, const qk::ImmutableString& name);
    static qk::ImmutableString getFamilyName(const FontStyleHelper& style);

    bool operator==(const FontStyleHelper&) const = default;
};

template <> struct RegisterTypeT<FontStyleHelper> {
    static constexpr bool kIsComposite = true;
    static void registerProperties(MultiPropertyBase& parent);
};

} // namespace zr
