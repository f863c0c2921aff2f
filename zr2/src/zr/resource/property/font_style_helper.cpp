#include "zr/resource/property/font_style_helper.h"

#include "zr/graphics/font/font_manager.h"
#include "zr/resource/property/property_detail.h"
#include "zr/widget/zr_widget.h"

namespace zr {

namespace {

// Positions of the three lines among the widget's text-decoration bits.
constexpr int kDecorationBit = sflag::kTextDecoration;
constexpr int kUnderline = kDecorationBit + 1;
constexpr int kOverline = kDecorationBit + 2;
constexpr int kLineThrough = kDecorationBit + 3;

FontStyleHelper withDecorations(FontStyleHelper style, const ZRWidget& widget) {
    style.underline = widget.getStateFlag(kUnderline);
    style.strikethrough = widget.getStateFlag(kLineThrough);
    style.overline = widget.getStateFlag(kOverline);
    return style;
}

} // namespace

FontSpec FontStyleHelper::toFontSpec(const FontStyleHelper& style) {
    FontSpec spec;
    spec.setSize(style.size);
    spec.setWeight(style.bold ? FontWeight::Bold : FontWeight::Normal);
    spec.setStyle(style.italic ? FontStyle::Italic : FontStyle::Normal);
    spec.family = style.family;
    return spec;
}

FontStyleHelper FontStyleHelper::fromFontSpec(const FontSpec& spec) {
    FontStyleHelper style;
    style.size = spec.getSize();
    style.family = spec.family;
    style.bold = spec.weight() >= FontWeight::Bold;
    style.italic = (uint32_t(spec.style()) & 2) != 0; // oblique or italic
    return style;
}

void FontStyleHelper::set(ZRWidget* widget, const FontStyleHelper& style) {
    widget->setFontSpec(toFontSpec(style));
    widget->setStateFlag(kUnderline, style.underline);
    widget->setStateFlag(kLineThrough, style.strikethrough);
    widget->setStateFlag(kOverline, style.overline);
}

FontStyleHelper FontStyleHelper::get(ZRWidget* widget) {
    return withDecorations(fromFontSpec(widget->getInlineFontSpec()), *widget);
}

FontStyleHelper FontStyleHelper::getEffective(ZRWidget* widget) {
    return withDecorations(fromFontSpec(widget->getFontSpec()), *widget);
}

void FontStyleHelper::setFamilyName(FontStyleHelper& style, const qk::ImmutableString& name) {
    style.family = FontManager::instance().getFontFamilyHandle(name);
}

qk::ImmutableString FontStyleHelper::getFamilyName(const FontStyleHelper& style) {
    return FontManager::instance().getFontFamilyName(style.family);
}

void RegisterTypeT<FontStyleHelper>::registerProperties(MultiPropertyBase& parent) {
    using Owner = FontStyleHelper;
    constexpr const char* kOwner = "FontStyleHelper";
    static auto name = makeSubProperty<Owner>("name", &Owner::setFamilyName, &Owner::getFamilyName, kOwner);
    static auto size = makeSubProperty<Owner>("size", &Owner::size, kOwner);
    static auto bold = makeSubProperty<Owner>("bold", &Owner::bold, kOwner);
    static auto italic = makeSubProperty<Owner>("italic", &Owner::italic, kOwner);
    static auto underline = makeSubProperty<Owner>("underline", &Owner::underline, kOwner);
    static auto strikethrough = makeSubProperty<Owner>("strikethrough", &Owner::strikethrough, kOwner);
    static auto overline = makeSubProperty<Owner>("overline", &Owner::overline, kOwner);

    attachSubProperty(parent, name);
    name.displayName = qk::ImmutableString("Name");
    name.description = qk::ImmutableString("Font family to use.");
    name.hints |= HintFontName | HintShowEffective;
    name.emptyValue = qk::ImmutableString();

    attachSubProperty(parent, size);
    size.displayName = qk::ImmutableString("Size");
    size.hints |= HintShowEffective;
    size.emptyValue = 0.0f;
    size.range.clampMin = 1.0f;
    size.range.sliderRange = std::pair<float, float>(1.0f, 128.0f);
    size.range.numDecimalDigits = 1;

    struct Flag {
        PropertyT<bool>* property;
        const char* displayName;
    };
    const Flag flags[] = {{&bold, "Bold"},
                          {&italic, "Italic"},
                          {&underline, "Underline"},
                          {&strikethrough, "Strikethrough"},
                          {&overline, "Overline"}};
    for (const Flag& f : flags) {
        attachSubProperty(parent, *f.property);
        f.property->displayName = qk::ImmutableString(f.displayName);
        f.property->hints |= HintShowEffective;
        f.property->emptyValue = false;
    }
}

} // namespace zr
