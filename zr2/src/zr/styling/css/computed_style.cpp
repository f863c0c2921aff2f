/*
 * Writes parsed declaration values into the fields of a ComputedStyle and copies single properties
 * from one record to another. applyDeclaration sorts a value by steps: it settles initial and
 * unset, skips what the cascade writes itself, then tries lengths, colours, keywords and border
 * styles, and leaves the rest to applyOther. inheritProperty goes through the same lookup helpers,
 * which map a property to a field pointer and return null when the property is of another kind.
 * The two paths must agree on which fields belong to a property, so a new property usually needs a
 * place in both. Reset and equality work on the leading content bytes of the record as one block.
 */
#include "zr/styling/css/computed_style.h"

#include "zr/styling/css/computed_style_fields.h"
#include "zr/styling/css/font_family_lookup.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zr::css {

namespace {

using CS = ComputedStyle;

// Assigns the given members one after another with a fold over the comma operator, so members of
// different types can share a call. A list and its count have to be passed together, or the count
// would no longer match the entries.
template <class... Members>
void copyFields(CS& to, const CS& from, Members... members) {
    ((to.*members = from.*members), ...);
}

// Replaces just the masked bits and leaves the neighbours packed in the same word alone. The
// source must already be shifted into place, since bits outside the mask are dropped.
void copyBits(uint32_t& to, uint32_t from, uint32_t mask) {
    to = (to & ~mask) | (from & mask);
}

bool isPercent(CSSValue value) {
    return value.unit == kUnitPercent;
}

// The properties whose values reach the record as lists written by the
// cascade, or (background-position) as their longhands.
bool isWrittenByCascade(PropertyID property) {
    // A true result makes applyDeclaration ignore the value, while inheritProperty can still copy
    // these fields.
    switch (property) {
    case kBackgroundExtraLayers:
    case kBackgroundGradient:
    case kFontFeatureSettings:
    case kTextShadow:
    case kFilterFunctions:
    case kFilterDropShadow:
    case kBackgroundPosition:
        return true;
    default:
        // Depends on the order of the enum: a property declared after kBoxSizing counts as written
        // by the cascade, so a plain property added there would have its values ignored.
        return property > kBoxSizing;
    }
}

// Decides whether a value goes down the length path, which applyDeclaration never leaves again for
// another kind of field. Numbers without a unit, such as opacity and scale, are here too because
// they are stored the same way.
bool isLengthProperty(PropertyID property) {
    // Depends on the order of the enum: whatever is declared up to kMaxHeight is taken for a
    // length without being listed below.
    if (property <= kMaxHeight) return true; // paddings, margins, min and max sizes
    switch (property) {
    case kBorderTopWidth:
    case kBorderRightWidth:
    case kBorderBottomWidth:
    case kBorderLeftWidth:
    case kBorderTopLeftRadius:
    case kBorderTopRightRadius:
    case kBorderBottomRightRadius:
    case kBorderBottomLeftRadius:
    case kOutlineWidth:
    case kOutlineOffset:
    case kColumnRuleWidth:
    case kRowRuleWidth:
    case kFontSize:
    case kTextIndent:
    case kBackgroundPositionX:
    case kBackgroundPositionY:
    case kOpacity:
    case kPrefWidth:
    case kPrefHeight:
    case kScrollFadeSize:
    case kTranslateX:
    case kTranslateY:
    case kScaleX:
    case kScaleY:
    case kTransformOriginX:
    case kTransformOriginY:
    case kSkewX:
    case kSkewY:
    case kFilter:
    case kBackdropFilter:
    case kTop:
    case kLeft:
    case kRight:
    case kBottom:
    case kWidth:
    case kHeight:
        return true;
    default:
        return false;
    }
}

// The field of a length written as one number, null for lengths with a
// percentage or a set flag beside it and for the properties written by their
// own rules (gaps, decoration thickness, opacity, rotation).
template <class S>
auto plainLengthField(S& s, PropertyID property) -> decltype(floatFieldOf(s, property)) {
    // These must yield null even if a float field exists for them, because a bare store would skip
    // their extra work, such as dividing and clamping opacity or raising the set flag of a gap.
    switch (property) {
    case kRowGap:
    case kColumnGap:
    case kTextDecorationThickness:
    case kOpacity:
    case kTransform:
        return nullptr;
    default:
        // A property with a percentage flag is refused here so that percentLengthField can write
        // number and flag together; storing the number alone would leave a stale flag.
        return percentFlagOf(s, property) == nullptr ? floatFieldOf(s, property) : nullptr;
    }
}

// Pointers into one record, valid as long as that record is. A null value pointer means the
// property is not of this kind; the pointer types are parameters so that the same struct serves
// const and mutable records.
template <class FloatPtr, class BytePtr>
struct PercentLength {
    FloatPtr value;
    BytePtr percent;
    BytePtr set; // only the four offsets
};

// A length that may be a percentage; width and height, which also write
// the preferred size, are left to their own rules.
template <class S>
auto percentLengthField(S& s, PropertyID property)
    -> PercentLength<decltype(floatFieldOf(s, property)), decltype(percentFlagOf(s, property))> {
    // The three nulls are what callers test for through the value pointer before they touch the
    // other two.
    if (property == kWidth || property == kHeight || percentFlagOf(s, property) == nullptr)
        return {nullptr, nullptr, nullptr};
    return {floatFieldOf(s, property), percentFlagOf(s, property), offsetSetFlagOf(s, property)};
}

// Being a template, it gives a mutable pointer for the target record and a const one for the
// source, so inheritProperty can use a single table for both sides.
template <class S>
auto colorField(S& s, PropertyID property) -> decltype(&s.color) {
    switch (property) {
    case kBorderTopColor: return &s.borderTopColor;
    case kBorderRightColor: return &s.borderRightColor;
    case kBorderBottomColor: return &s.borderBottomColor;
    case kBorderLeftColor: return &s.borderLeftColor;
    case kOutlineColor: return &s.outlineColor;
    case kColumnRuleColor: return &s.columnRuleColor;
    case kRowRuleColor: return &s.rowRuleColor;
    case kBackgroundColor: return &s.backgroundColor;
    case kColor: return &s.color;
    case kTextDecorationColor: return &s.textDecorationColor;
    case kIconColor: return &s.iconColor;
    case kPlaceholderColor: return &s.placeholderColor;
    case kCaretColor: return &s.caretColor;
    case kScrollFadeColor: return &s.scrollFadeColor;
    default: return nullptr;
    }
}

// Covers properties whose field holds the keyword id unchanged in 32 bits. Keywords that need
// translating or a flag are handled in applyOther.
template <class S>
auto keywordField(S& s, PropertyID property) -> decltype(&s.boxSizing) {
    switch (property) {
    case kOutlineStyle: return &s.outlineStyle;
    case kColumnRuleStyle: return &s.columnRuleStyle;
    case kRowRuleStyle: return &s.rowRuleStyle;
    case kBackgroundRepeat: return &s.backgroundRepeat;
    case kBackgroundClip: return &s.backgroundClip;
    case kBackgroundOrigin: return &s.backgroundOrigin;
    case kPosition: return &s.position;
    case kOverflow: return &s.overflow;
    case kBoxSizing: return &s.boxSizing;
    default: return nullptr;
    }
}

// Kept apart from keywordField because these fields are single bytes, which is why
// applyDeclaration checks the range before storing.
template <class S>
auto borderStyleField(S& s, PropertyID property) -> decltype(&s.borderTopStyle) {
    switch (property) {
    case kBorderTopStyle: return &s.borderTopStyle;
    case kBorderRightStyle: return &s.borderRightStyle;
    case kBorderBottomStyle: return &s.borderBottomStyle;
    case kBorderLeftStyle: return &s.borderLeftStyle;
    default: return nullptr;
    }
}

// Finds the flag that tells an explicitly given value from one that merely sits in the record.
// Null means the property has no such flag.
template <class S>
auto explicitFlag(S& s, PropertyID property) -> decltype(&s.colorExplicit) {
    switch (property) {
    case kColor: return &s.colorExplicit;
    case kLetterSpacing: return &s.letterSpacingExplicit;
    case kWordSpacing: return &s.wordSpacingExplicit;
    case kLineHeight: return &s.lineHeightExplicit;
    case kTextTransform: return &s.textTransformExplicit;
    case kTextShadow: return &s.textShadowExplicit;
    case kIconColor: return &s.iconColorExplicit;
    default: return nullptr;
    }
}

// The weight class of a numeric weight: 100 steps, with no class 4.
uint32_t weightClass(int weight) {
    // The first upper bound not below the weight picks the class: 400 gives 5, 450 gives 6 and 700
    // gives 8. Weights of 100 or less, negative ones included, give 1.
    static constexpr int kUpper[] = {100, 200, 300, 400, 500, 600, 700, 800};
    static constexpr uint32_t kClass[] = {1, 2, 3, 5, 6, 7, 8, 9};
    for (size_t i = 0; i < std::size(kUpper); ++i)
        if (weight <= kUpper[i]) return kClass[i];
    // Reached above 800, so 900 gives 10. No path returns 0, which lets applyFontWeight use 0 for
    // "no weight recognised".
    return 10;
}

// NaN has to be caught first, since it would pass through both min and max, and converting it to
// an integer afterwards is undefined.
float clampf(float v, float lo, float hi) {
    return std::isnan(v) ? lo : std::min(std::max(v, lo), hi);
}

// Handles the keywords of a length property; true when the value was a
// keyword (used or ignored).
bool applyLengthKeyword(CS& s, PropertyID property, CSSValue value) {
    // False sends the caller on to the numeric path.
    if (value.kind != ValueKind::Keyword) return false;
    const bool none = value.payload == kKwNone, autoWord = value.payload == kKwAuto;
    // Other keywords are consumed without effect, so the earlier value of the property stays.
    if (!none && !autoWord) return true;
    switch (property) {
    case kMarginTop:
    case kMarginRight:
    case kMarginBottom:
    case kMarginLeft:
        // An automatic margin is stored as plain 0, and "none" leaves the margin as it was.
        if (autoWord) *plainLengthField(s, property) = 0;
        break;
    // Both "none" and "auto" store -1 as the mark for no size. The dereference relies on these
    // properties having no percentage flag; with one, plainLengthField would return null here.
    case kMinWidth:
    case kMinHeight:
    case kMaxWidth:
    case kMaxHeight:
    case kPrefWidth:
    case kPrefHeight:
        *plainLengthField(s, property) = -1;
        break;
    case kScrollFadeSize:
        if (none) s.scrollFadeSize = 0;
        break;
    // Clearing the flag is enough to make the offset unset; the number and its percentage flag
    // keep their old contents and mean nothing until the flag is raised again.
    case kTop:
    case kLeft:
    case kRight:
    case kBottom:
        *percentLengthField(s, property).set = 0;
        break;
    case kWidth:
        // The preferred size follows the size, and the percentage flag is cleared so that -1
        // cannot be read as a percentage.
        s.width = s.prefWidth = -1;
        s.widthPercent = 0;
        break;
    case kHeight:
        s.height = s.prefHeight = -1;
        s.heightPercent = 0;
        break;
    default:
        break;
    }
    return true;
}

void applyLengthNumber(CS& s, PropertyID property, CSSValue value) {
    // A percentage keeps its written number, so 50% arrives as 50 and needs the flag beside it to
    // be told from a length of 50.
    const float n = value.numeric();
    if (float* field = plainLengthField(s, property)) {
        *field = n;
        return;
    }
    auto pl = percentLengthField(s, property);
    if (pl.value != nullptr) {
        *pl.value = n;
        *pl.percent = isPercent(value);
        // Raising the flag makes an offset of 0 differ from one that was never given.
        if (pl.set != nullptr) *pl.set = 1;
        return;
    }
    // Only properties that both lookups turned down get this far.
    switch (property) {
    case kWidth:
        s.width = s.prefWidth = n;
        s.widthPercent = isPercent(value);
        break;
    case kHeight:
        s.height = s.prefHeight = n;
        s.heightPercent = isPercent(value);
        break;
    case kFontSize: {
        // The size is stored in quarter steps from bit 11 up, with fractions cut off: 16 becomes
        // 64, and 16.3 becomes 65, which is 16.25. The upper limit times 4 is 65535, so the result
        // fits in 16 bits, and clamping first keeps a negative number from reaching the unsigned
        // conversion.
        const uint32_t quarters = uint32_t(clampf(n, 0, 16383.75f) * 4);
        s.fontSpec = (s.fontSpec & ~kFontSizeBits) | quarters << 11;
        break;
    }
    case kOpacity:
        // 50% and 0.5 both store 0.5; values outside 0 to 1 are pulled to the nearer end.
        s.opacity = clampf(isPercent(value) ? n / 100 : n, 0, 1);
        break;
    case kBackdropFilter:
        // Also in quarter steps, but rounded to the nearest: 2.4 gives 9.6, then 10.1 after adding
        // the half, and stores 10. The clamp keeps the result within the 16-bit field.
        s.backdropBlur = uint16_t(clampf(n * 4 + 0.5f, 0, 65535));
        break;
    default:
        break;
    }
}

void applyFontWeight(CS& s, CSSValue value) {
    uint32_t cls = 0;
    // A float weight is clamped before the conversion because turning an out-of-range float into
    // an int is undefined.
    if (value.isNumeric())
        cls = weightClass(value.kind == ValueKind::Integer ? value.asInt() : int(clampf(value.asFloat(), -1e9f, 1e9f)));
    else if (value.isKeyword(kKwNormal))
        cls = 5;
    else if (value.isKeyword(kKwBold))
        cls = 8;
    // The class sits in the lowest bits of the word and needs no shift. An unknown keyword left it
    // at 0, and the old weight stays.
    if (cls != 0) s.fontSpec = (s.fontSpec & ~kFontWeightBits) | cls;
}

void applyTextDecoration(CS& s, PropertyID property, CSSValue value) {
    if (value.kind != ValueKind::Keyword) return;
    if (property == kTextDecorationLine) {
        // Each line kind is one bit, and "none" has a bit of its own instead of being zero. The
        // whole group is replaced, so a later underline removes an earlier overline.
        uint32_t line = 0;
        switch (value.payload) {
        case kKwNone: line = 1; break;
        case kKwUnderline: line = 2; break;
        case kKwOverline: line = 4; break;
        case kKwLineThrough: line = 8; break;
        default: return;
        }
        copyBits(s.textDecoration, line, kTextDecorationLineBits);
        return;
    }
    uint32_t style = 0;
    switch (value.payload) {
    case kKwSolid: style = 0; break;
    case kKwDouble: style = 1; break;
    case kKwDotted: style = 2; break;
    case kKwDashed: style = 3; break;
    case kKwZigzag: style = 4; break;
    default: return;
    }
    // The style number sits just above the four line bits: dashed is 3, stored as 48. An unknown
    // keyword has returned before this, leaving the old style.
    copyBits(s.textDecoration, style << 4, kTextDecorationStyleBits);
}

void applyBackgroundSize(CS& s, PropertyID property, CSSValue value) {
    const bool vertical = property == kBackgroundSizeY;
    if (value.isNumeric()) {
        // Mode 1 stands for sizes given per axis, replacing an earlier cover or contain. The
        // vertical part does not touch the mode.
        if (!vertical) s.backgroundSizeMode = 1;
        (vertical ? s.backgroundSizeY : s.backgroundSizeX) = value.numeric();
        (vertical ? s.backgroundSizeYPercent : s.backgroundSizeXPercent) = isPercent(value);
        return;
    }
    if (value.kind != ValueKind::Keyword) return;
    // Whatever the keyword, the vertical size goes back to -1, the mark for automatic.
    if (vertical) {
        s.backgroundSizeY = -1;
        s.backgroundSizeYPercent = 0;
        return;
    }
    const bool fits = value.payload == kKwCover || value.payload == kKwContain;
    // Cover and contain are kept as their keyword id; other keywords mean an automatic width under
    // mode 1.
    s.backgroundSizeMode = fits ? value.payload : 1;
    s.backgroundSizeX = -1;
    s.backgroundSizeXPercent = 0;
    // Cover and contain settle both axes, so a vertical size applied earlier is dropped. For other
    // keywords it is left for its own declaration to decide.
    if (fits) {
        s.backgroundSizeY = -1;
        s.backgroundSizeYPercent = 0;
    }
}

void applyContent(CS& s, PropertyID property, CSSValue value) {
    // Attribute and codepoint exclude each other, so whichever is written clears the other. A zero
    // hash names no attribute and is ignored.
    if (property == kContentAttr) {
        // The parser hands the attribute's name hash over as an integer.
        if ((value.kind != ValueKind::Name && value.kind != ValueKind::Integer) || value.payload == 0) return;
        s.contentAttr = value.payload;
        s.hasContent = 1;
        s.contentCodepoint = 0;
        return;
    }
    // The 64-bit type is needed because the upper clamp limit, as a float, rounds up to
    // 2147483648, one more than a 32-bit int can hold. Values that are not numbers leave 0.
    int64_t n = 0;
    if (value.kind == ValueKind::Integer)
        n = value.asInt();
    else if (value.kind == ValueKind::Number)
        n = int64_t(clampf(value.asFloat(), -1, 0x7FFFFFFF));
    // 0 means no content, while 1 means content without a character: hasContent is 1 and the
    // codepoint 0. From 2 on the number is the codepoint itself.
    s.hasContent = n != 0;
    s.contentCodepoint = n < 2 ? 0 : uint32_t(n);
    s.contentAttr = 0;
}

void applyAll(CS& s, CSSValue value) {
    if (value.kind != ValueKind::Keyword) return;
    // The copy must be taken before the reset, which overwrites the values that "unset" brings
    // back.
    const CS kept = s;
    s.setInitialValues();
    // Keywords other than "unset" end here with the full reset.
    if (value.payload != kKwUnset) return;
    // These are the properties treated as inherited, and they keep the values they had before the
    // reset. An inherited property missing from this list would fall back to its initial value.
    copyFields(s, kept, &CS::color, &CS::caretColor, &CS::fontSpec, &CS::fontFamily, &CS::fontFeatures,
               &CS::fontFeatureCount, &CS::textDecoration, &CS::textDecorationColor, &CS::textDecorationThickness,
               &CS::textAlign, &CS::textTransform, &CS::textIndent, &CS::letterSpacing, &CS::wordSpacing,
               &CS::lineHeight, &CS::textShadows, &CS::textShadowCount, &CS::iconColor, &CS::placeholderColor);
}

// Values other than lengths, colours and plain keywords.
void applyOther(CS& s, PropertyID property, CSSValue value) {
    switch (property) {
    case kTextDecorationThickness:
        s.textDecorationThickness = value.isNumeric() ? value.numeric() : 0;
        break;
    case kTransform:
        s.transformRotate = value.isNumeric() ? value.numeric() : 0;
        break;
    case kWillChange:
        s.willChange = value.isNumeric() && value.numeric() != 0;
        break;
    case kZIndex:
        // The fraction is cut off and the rest squeezed into a signed byte: -1.5 gives -1 and 300
        // gives 127. A keyword such as "auto" gives 0.
        s.zIndex = value.isNumeric() ? int8_t(clampf(std::trunc(value.numeric()), -128, 127)) : 0;
        break;
    case kRowGap:
    case kColumnGap: {
        float& gap = property == kRowGap ? s.rowGap : s.columnGap;
        uint8_t& set = property == kRowGap ? s.rowGapSet : s.columnGapSet;
        // The flag separates "normal" from an explicit gap of 0, as both store the number 0.
        if (value.isNumeric())
            gap = value.numeric(), set = 1;
        else if (value.isKeyword(kKwNormal))
            gap = 0, set = 0;
        break;
    }
    case kLetterSpacing:
    case kWordSpacing:
        // "normal" stores 0 but still counts as explicitly given, so the flag is raised either
        // way.
        if (value.isNumeric() || value.isKeyword(kKwNormal)) {
            (property == kLetterSpacing ? s.letterSpacing : s.wordSpacing) =
                value.isNumeric() ? value.numeric() : 0;
            (property == kLetterSpacing ? s.letterSpacingExplicit : s.wordSpacingExplicit) = 1;
        }
        break;
    case kLineHeight:
        if (value.isNumeric()) {
            const float n = value.numeric();
            // A percentage and a bare number end on the same scale: 150% and 1.5 both store 1.5.
            s.lineHeight = isPercent(value) ? n / 100 : value.unit == kUnitNone ? n : 0;
            s.lineHeightExplicit = 1;
        } else if (value.isKeyword(kKwNormal)) {
            s.lineHeight = 0;
            s.lineHeightExplicit = 1;
        }
        break;
    case kFontWeight:
        applyFontWeight(s, value);
        break;
    case kFontStretch:
        // Only the low four bits of the integer are used, placed at bit 7 between style and size.
        if (value.kind == ValueKind::Integer) copyBits(s.fontSpec, (value.payload & 0xF) << 7, kFontStretchBits);
        break;
    case kFontStyle:
        // The style is a two-bit number at bit 5, 1 for normal and 3 for italic; other values
        // leave it unchanged.
        if (value.isKeyword(kKwNormal))
            copyBits(s.fontSpec, 1u << 5, kFontStyleBits);
        else if (value.isKeyword(kKwItalic))
            copyBits(s.fontSpec, 3u << 5, kFontStyleBits);
        break;
    case kFontFamily: {
        uint32_t family = 0xFFFF;
        if (value.kind == ValueKind::Name)
            family = resolveFontFamilyHash(value.payload);
        else if (value.kind == ValueKind::Integer)
            family = value.payload;
        // The bound covers both a looked-up name and a raw integer, so an index past the last
        // family keeps the previous one instead of being cut to 16 bits.
        if (family <= kLastFontFamily) s.fontFamily = uint16_t(family);
        break;
    }
    case kTextDecorationLine:
    case kTextDecorationStyle:
        applyTextDecoration(s, property, value);
        break;
    case kTextAlign:
        // The keyword id is cut to a byte, so the ids that textAlignOf tests for must stay below
        // 256.
        if (value.kind == ValueKind::Keyword) s.textAlign = uint8_t(value.payload);
        break;
    case kTextTransform:
        if (value.kind == ValueKind::Keyword) s.textTransform = uint8_t(value.payload), s.textTransformExplicit = 1;
        break;
    case kBackgroundImage:
        // 0 stands for no image; a name is stored by its payload.
        if (value.isKeyword(kKwNone))
            s.backgroundImage = 0;
        else if (value.kind == ValueKind::Name)
            s.backgroundImage = value.payload;
        break;
    case kBackgroundSize:
    case kBackgroundSizeY:
        applyBackgroundSize(s, property, value);
        break;
    case kBackgroundBlendMode:
        if (value.kind == ValueKind::Integer) s.backgroundBlendMode = value.payload;
        break;
    case kContent:
    case kContentAttr:
        applyContent(s, property, value);
        break;
    case kAll:
        applyAll(s, value);
        break;
    default:
        break;
    }
}

} // namespace

// Gives direct access to a colour field, or null if the property has none. Writing through the
// pointer does not update the flags that applyDeclaration maintains.
qk::Color* colorFieldOf(ComputedStyle& style, PropertyID property) {
    return colorField(style, property);
}

void ComputedStyle::setInitialValues() {
    // Only the leading content bytes are overwritten; whatever lies behind them in the record
    // survives a reset.
    std::memcpy(static_cast<void*>(this), &kInitialStyle, kComputedStyleContentSize);
}

bool ComputedStyle::contentEquals(const ComputedStyle& other) const {
    // A bytewise comparison is stricter than comparing fields: 0 and -0 in a float count as
    // different, and padding bytes inside the content would count too.
    return std::memcmp(this, &other, kComputedStyleContentSize) == 0;
}

bool ComputedStyle::contentIsInitial() const {
    return contentEquals(kInitialStyle);
}

// Does nothing for properties without such a flag, so callers need not check first.
void ComputedStyle::setInheritedExplicit(PropertyID property, bool on) {
    if (uint8_t* flag = explicitFlag(*this, property)) *flag = on;
}

void ComputedStyle::applyDeclaration(PropertyID property, CSSValue value) {
    // Inheriting needs the parent's record, which is not at hand here; inheritProperty does that
    // work when given one.
    if (value.kind == ValueKind::Invalid || value.kind == ValueKind::Inherit) return;
    // "all" is left out because inheritProperty has no case for it; applyAll handles its keywords.
    if (property != kAll && (value.isKeyword(kKwInitial) || value.isKeyword(kKwUnset))) {
        inheritProperty(property, kInitialStyle);
        // Must come after the copy, which also brings over the flag of the initial style. Both
        // keywords store the same value, but "initial" marks it as explicit and "unset" does not.
        setInheritedExplicit(property, value.isKeyword(kKwInitial));
        return;
    }
    // Placed after the keyword step so that "initial" and "unset" still reset the lists, although
    // their ordinary values are ignored.
    if (isWrittenByCascade(property)) return;
    if (isLengthProperty(property)) {
        if (!applyLengthKeyword(*this, property, value) && value.isNumeric()) applyLengthNumber(*this, property, value);
        return;
    }
    if (qk::Color* field = colorField(*this, property)) {
        // A value of the wrong kind is dropped before any flag is touched, so the old colour and
        // its flags stay consistent.
        if (value.kind != ValueKind::Color) return;
        *field = qk::Color(value.payload);
        if (property == kIconColor) iconColorExplicit = 1;
        if (property == kScrollFadeColor) scrollFadeColorSet = 1;
        return;
    }
    if (value.kind == ValueKind::Keyword) {
        if (uint32_t* field = keywordField(*this, property)) {
            *field = value.payload;
            return;
        }
        if (uint8_t* field = borderStyleField(*this, property)) {
            // An id too large for the byte is dropped, since cutting it down could turn it into
            // another style.
            if (value.payload < 256) *field = uint8_t(value.payload);
            return;
        }
    }
    applyOther(*this, property, value);
}

// Copies one property with the flags and companion fields that give it its meaning. The source may
// be a parent or kInitialStyle, which is how applyDeclaration resets a property.
void ComputedStyle::inheritProperty(PropertyID property, const ComputedStyle& from) {
    CS& s = *this;
    // Whether a lookup returns null depends on the property, not on the record, so testing the
    // target's pointer also covers the source's.
    if (float* field = plainLengthField(s, property)) {
        *field = *plainLengthField(from, property);
        return;
    }
    auto to = percentLengthField(s, property);
    if (to.value != nullptr) {
        auto src = percentLengthField(from, property);
        *to.value = *src.value;
        *to.percent = *src.percent;
        if (to.set != nullptr) *to.set = *src.set;
        return;
    }
    if (qk::Color* field = colorField(s, property)) {
        *field = *colorField(from, property);
        // The flags travel with the colour; without them the target would have the new colour but
        // still describe the old one.
        if (uint8_t* flag = explicitFlag(s, property)) *flag = *explicitFlag(from, property);
        if (property == kColor) hasOwnColor = from.hasOwnColor;
        if (property == kScrollFadeColor) scrollFadeColorSet = from.scrollFadeColorSet;
        return;
    }
    if (uint32_t* field = keywordField(s, property)) {
        *field = *keywordField(from, property);
        return;
    }
    if (uint8_t* field = borderStyleField(s, property)) {
        *field = *borderStyleField(from, property);
        return;
    }
    switch (property) {
    case kRowGap: copyFields(s, from, &CS::rowGap, &CS::rowGapSet); break;
    case kColumnGap: copyFields(s, from, &CS::columnGap, &CS::columnGapSet); break;
    case kBackgroundImage: copyFields(s, from, &CS::backgroundImage); break;
    // Copies the mode and both axes, while the vertical property below copies just its own part.
    case kBackgroundSize:
        copyFields(s, from, &CS::backgroundSizeMode, &CS::backgroundSizeX, &CS::backgroundSizeY,
                   &CS::backgroundSizeXPercent, &CS::backgroundSizeYPercent);
        break;
    case kBackgroundSizeY: copyFields(s, from, &CS::backgroundSizeY, &CS::backgroundSizeYPercent); break;
    case kBackgroundExtraLayers: copyFields(s, from, &CS::backgroundLayers, &CS::backgroundLayerCount); break;
    case kBackgroundBlendMode: copyFields(s, from, &CS::backgroundBlendMode); break;
    case kBackgroundGradient:
        copyFields(s, from, &CS::backgroundGradientStops, &CS::backgroundGradientStopCount,
                   &CS::backgroundGradientAngle, &CS::backgroundGradientCenterX, &CS::backgroundGradientCenterY,
                   &CS::backgroundGradientExtentX, &CS::backgroundGradientExtentY, &CS::backgroundGradientKind,
                   &CS::hasBackgroundGradient, &CS::backgroundGradientEllipse, &CS::backgroundGradientRepeating);
        break;
    case kFontFamily: copyFields(s, from, &CS::fontFamily); break;
    // The four font properties share one word, so each copies its own bits and leaves the other
    // three as they are.
    case kFontSize: copyBits(fontSpec, from.fontSpec, kFontSizeBits); break;
    case kFontWeight: copyBits(fontSpec, from.fontSpec, kFontWeightBits); break;
    case kFontStyle: copyBits(fontSpec, from.fontSpec, kFontStyleBits); break;
    case kFontStretch: copyBits(fontSpec, from.fontSpec, kFontStretchBits); break;
    case kFontFeatureSettings: copyFields(s, from, &CS::fontFeatures, &CS::fontFeatureCount); break;
    case kTextAlign: copyFields(s, from, &CS::textAlign); break;
    case kLetterSpacing: copyFields(s, from, &CS::letterSpacing, &CS::letterSpacingExplicit); break;
    case kWordSpacing: copyFields(s, from, &CS::wordSpacing, &CS::wordSpacingExplicit); break;
    case kLineHeight: copyFields(s, from, &CS::lineHeight, &CS::lineHeightExplicit); break;
    case kTextTransform: copyFields(s, from, &CS::textTransform, &CS::textTransformExplicit); break;
    case kTextShadow:
        copyFields(s, from, &CS::textShadows, &CS::textShadowCount, &CS::textShadowExplicit);
        break;
    // The two longhands never get here, as percentLengthField has already handled them one at a
    // time.
    case kBackgroundPosition:
        copyFields(s, from, &CS::backgroundPositionX, &CS::backgroundPositionXPercent, &CS::backgroundPositionY,
                   &CS::backgroundPositionYPercent);
        break;
    case kTextDecorationLine: copyBits(textDecoration, from.textDecoration, kTextDecorationLineBits); break;
    case kTextDecorationStyle: copyBits(textDecoration, from.textDecoration, kTextDecorationStyleBits); break;
    case kTextDecorationThickness: copyFields(s, from, &CS::textDecorationThickness); break;
    case kOpacity: copyFields(s, from, &CS::opacity); break;
    // Either property copies all three fields, because codepoint, attribute and flag are only
    // valid as a set.
    case kContent:
    case kContentAttr: copyFields(s, from, &CS::contentCodepoint, &CS::contentAttr, &CS::hasContent); break;
    // Takes the translation, scale and skew along with the rotation, so resetting the transform
    // clears every part of it.
    case kTransform:
        copyFields(s, from, &CS::transformRotate, &CS::translateX, &CS::translateY, &CS::translateXPercent,
                   &CS::translateYPercent, &CS::scaleX, &CS::scaleY, &CS::skewX, &CS::skewY);
        break;
    case kFilterFunctions: copyFields(s, from, &CS::filterFunctions, &CS::filterFunctionCount); break;
    case kFilterDropShadow: copyFields(s, from, &CS::dropShadows, &CS::dropShadowCount); break;
    case kBackdropFilter: copyFields(s, from, &CS::backdropBlur); break;
    case kWillChange: copyFields(s, from, &CS::willChange); break;
    // The preferred size goes along because applying a width writes both.
    case kWidth: copyFields(s, from, &CS::width, &CS::widthPercent, &CS::prefWidth); break;
    case kHeight: copyFields(s, from, &CS::height, &CS::heightPercent, &CS::prefHeight); break;
    case kZIndex: copyFields(s, from, &CS::zIndex); break;
    case kBoxShadow: copyFields(s, from, &CS::boxShadows, &CS::boxShadowCount); break;
    case kBorderImage: copyFields(s, from, &CS::borderImage); break;
    default: // "all", transitions and animations: the cascade handles them
        break;
    }
}

} // namespace zr::css

namespace zr::css {

// Compares field by field and stops at the first difference. Unlike contentEquals it sees only
// what is listed, so a new field that affects layout has to be added by hand. The gap flags are
// listed because "normal" and an explicit 0 hold the same number.
bool ComputedStyle::layoutAffectingDiffers(const ComputedStyle& o) const {
    return paddingLeft != o.paddingLeft || paddingTop != o.paddingTop || paddingRight != o.paddingRight ||
           paddingBottom != o.paddingBottom || marginLeft != o.marginLeft || marginTop != o.marginTop ||
           marginRight != o.marginRight || marginBottom != o.marginBottom || minWidth != o.minWidth ||
           minHeight != o.minHeight || maxWidth != o.maxWidth || maxHeight != o.maxHeight ||
           boxSizing != o.boxSizing || borderTopWidth != o.borderTopWidth ||
           borderRightWidth != o.borderRightWidth || borderBottomWidth != o.borderBottomWidth ||
           borderLeftWidth != o.borderLeftWidth || prefWidth != o.prefWidth || prefHeight != o.prefHeight ||
           rowGap != o.rowGap || columnGap != o.columnGap || rowGapSet != o.rowGapSet ||
           columnGapSet != o.columnGapSet || fontFeatures != o.fontFeatures ||
           fontFeatureCount != o.fontFeatureCount || letterSpacing != o.letterSpacing ||
           wordSpacing != o.wordSpacing || lineHeight != o.lineHeight || textIndent != o.textIndent ||
           textTransform != o.textTransform || textAlign != o.textAlign;
}

TextAlign textAlignOf(const ComputedStyle& s) {
    switch (s.textAlign) {
    case kKwLeft: return TextAlign::Left;
    case kKwCenter: return TextAlign::Center;
    case kKwRight: return TextAlign::Right;
    // Any other stored keyword ends up here, so callers have to be ready for Undefined.
    default: return TextAlign::Undefined;
    }
}

} // namespace zr::css
