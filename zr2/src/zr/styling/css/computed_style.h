#pragma once

#include "qk/math/color.h"
#include "zr/styling/css/css_value.h"
#include "zr/styling/css/css_vocabulary.h"
#include "zr/widget/widget_enums.h"

#include <cstddef>
#include <cstdint>

namespace zr::css {

class StyleSheet;
struct AnimationSpec;
struct BackgroundLayer;
struct BorderImageSpec;
struct FilterSpec;
struct FontFeatureSpec;
struct GradientStop;
struct ShadowSpec;
struct TransitionSpec;

// The resolved style of one node in one widget state. Lengths are pixels at
// the style context's resolution, before the widget's UI scale; a length
// whose percent flag is 1 holds a percentage for the consumer to resolve.
// Keyword fields hold CSSKeyword numbers. List pointers point into the
// declaring sheet (or a merged buffer of the context when the matching
// "owned" flag is set).
//
// Everything before refCount is content: it is compared and copied as raw
// bytes, so the layout has no hidden padding (fontFamilyPad fills the only
// gap) and every byte of it is written by the member initialisers.
struct ComputedStyle {
    // Values of boxSizing under the names the widget code uses.
    enum BoxSizing : uint32_t { ContentBox = kKwContentBox, BorderBox = kKwBorderBox };

    float paddingLeft = 0, paddingTop = 0, paddingRight = 0, paddingBottom = 0;
    float marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    float minWidth = -1, minHeight = -1, maxWidth = -1, maxHeight = -1;
    uint32_t boxSizing = kKwContentBox;
    // The border widths are also readable under their short names, which
    // the widget geometry code still uses.
    union {
        float borderTopWidth = 0;
        float borderTop;
    };
    union {
        float borderRightWidth = 0;
        float borderRight;
    };
    union {
        float borderBottomWidth = 0;
        float borderBottom;
    };
    union {
        float borderLeftWidth = 0;
        float borderLeft;
    };
    qk::Color borderTopColor, borderRightColor, borderBottomColor, borderLeftColor;
    uint8_t borderTopStyle = kKwNone, borderRightStyle = kKwNone, borderBottomStyle = kKwNone,
            borderLeftStyle = kKwNone;
    float borderTopLeftRadius = 0, borderTopRightRadius = 0, borderBottomRightRadius = 0, borderBottomLeftRadius = 0;
    uint8_t borderTopLeftRadiusPercent = 0, borderTopRightRadiusPercent = 0, borderBottomRightRadiusPercent = 0,
            borderBottomLeftRadiusPercent = 0;
    float outlineWidth = 0;
    qk::Color outlineColor;
    uint32_t outlineStyle = kKwNone;
    float outlineOffset = 0;
    qk::Color backgroundColor;
    uint32_t backgroundImage = 0;
    uint32_t backgroundRepeat = kKwRepeat;
    const GradientStop* backgroundGradientStops = nullptr;
    float backgroundGradientAngle = 0;
    float backgroundGradientCenterX = 50, backgroundGradientCenterY = 50;
    float backgroundGradientExtentX = 100, backgroundGradientExtentY = 100;
    uint8_t backgroundGradientKind = 0;
    uint8_t hasBackgroundGradient = 0;
    uint8_t backgroundGradientEllipse = 1;
    uint8_t backgroundGradientRepeating = 0;
    float backgroundPositionX = 0, backgroundPositionY = 0;
    uint32_t backgroundOrigin = kKwPaddingBox;
    uint32_t backgroundClip = kKwBorderBox;
    // 1 given sizes (or auto), kKwCover or kKwContain.
    uint32_t backgroundSizeMode = 1;
    float backgroundSizeX = -1, backgroundSizeY = -1;
    qk::Color color{0xFF000000u};
    qk::Color caretColor;
    // Weight class in bits 0-4, style in 5-6, stretch in 7-10, size in
    // quarter pixels in 11-26.
    uint32_t fontSpec = 0;
    uint16_t fontFamily = 0xFFFF;
    uint16_t fontFamilyPad = 0;
    // Line in bits 0-3 (1 none, 2 underline, 4 overline, 8 line-through),
    // style in bits 4-6.
    uint32_t textDecoration = 0;
    qk::Color textDecorationColor;
    float textDecorationThickness = 0;
    float textIndent = 0;
    float letterSpacing = 0;
    float wordSpacing = 0;
    // Multiple of the font size; 0 is "normal".
    float lineHeight = 0;
    float opacity = 1;
    float rowGap = 0, columnGap = 0;
    float columnRuleWidth = 0;
    qk::Color columnRuleColor;
    uint32_t columnRuleStyle = kKwNone;
    float rowRuleWidth = 0;
    qk::Color rowRuleColor;
    uint32_t rowRuleStyle = kKwNone;
    uint32_t contentCodepoint = 0;
    uint32_t contentAttr = 0;
    float transformRotate = 0;
    float prefWidth = -1, prefHeight = -1;
    qk::Color iconColor;
    qk::Color placeholderColor;
    float scrollFadeSize = -1;
    qk::Color scrollFadeColor;
    float translateX = 0, translateY = 0;
    float scaleX = 1, scaleY = 1;
    float transformOriginX = 50, transformOriginY = 50;
    float skewX = 0, skewY = 0;
    float filterBlur = 0;
    // One blend mode per layer, four bits each.
    uint32_t backgroundBlendMode = 0;
    const FilterSpec* filterFunctions = nullptr;
    const FontFeatureSpec* fontFeatures = nullptr;
    const ShadowSpec* dropShadows = nullptr;
    const BackgroundLayer* backgroundLayers = nullptr;
    uint32_t position = kKwStatic;
    uint32_t overflow = kKwVisible;
    float top = 0, left = 0, right = 0, bottom = 0;
    uint8_t topPercent = 0, leftPercent = 0, rightPercent = 0, bottomPercent = 0;
    uint8_t topSet = 0, leftSet = 0, rightSet = 0, bottomSet = 0;
    float width = -1, height = -1;
    const TransitionSpec* transitions = nullptr;
    const ShadowSpec* boxShadows = nullptr;
    const ShadowSpec* textShadows = nullptr;
    const BorderImageSpec* borderImage = nullptr;
    const AnimationSpec* animations = nullptr;
    const StyleSheet* animationSheet = nullptr;
    uint8_t backgroundGradientStopCount = 0;
    uint8_t filterFunctionCount = 0;
    uint8_t fontFeatureCount = 0;
    uint8_t dropShadowCount = 0;
    uint8_t backgroundLayerCount = 0;
    uint8_t transitionCount = 0;
    uint8_t textShadowCount = 0;
    uint8_t boxShadowCount = 0;
    uint8_t animationCount = 0;
    int8_t zIndex = 0;
    uint8_t textAlign = 0;
    uint8_t textTransform = 0;
    uint8_t colorExplicit = 0;
    // The colour came from this node's own rules, so it is a source of the
    // current colour for others.
    uint8_t hasOwnColor = 0;
    // Quarter pixels.
    uint16_t backdropBlur = 0;
    uint8_t willChange = 0;
    uint8_t iconColorExplicit = 0;
    uint8_t scrollFadeColorSet = 0;
    uint8_t letterSpacingExplicit = 0, wordSpacingExplicit = 0, lineHeightExplicit = 0, textTransformExplicit = 0,
            textShadowExplicit = 0;
    uint8_t rowGapSet = 0, columnGapSet = 0;
    uint8_t setsContentPaint = 0;
    uint8_t hasContent = 0;
    uint8_t backgroundPositionXPercent = 0, backgroundPositionYPercent = 0;
    uint8_t backgroundSizeXPercent = 0, backgroundSizeYPercent = 0;
    uint8_t translateXPercent = 0, translateYPercent = 0;
    uint8_t transformOriginXPercent = 1, transformOriginYPercent = 1;
    uint8_t widthPercent = 0, heightPercent = 0;
    uint8_t animationsOwned = 0, transitionsOwned = 0;

    // Not content: bookkeeping of the context's pool.
    uint32_t refCount = 0;
    uint16_t poolHandle = 0xFFFF;

    void setInitialValues();
    bool contentEquals(const ComputedStyle& other) const;
    bool contentIsInitial() const;
    // Copies one property's fields with their flags; kInitialStyle as the
    // source resets the property.
    void inheritProperty(PropertyID property, const ComputedStyle& from);
    // Only for the properties that carry an explicit flag.
    void setInheritedExplicit(PropertyID property, bool on);
    // The value must be resolved already: no var() or calc(), lengths in
    // pixels.
    void applyDeclaration(PropertyID property, CSSValue value);
    // Any field that moves the box or its content differs.
    bool layoutAffectingDiffers(const ComputedStyle& other) const;
};

inline constexpr size_t kComputedStyleContentSize = offsetof(ComputedStyle, refCount);

// The colour field a property writes, null for properties that hold no
// single colour.
qk::Color* colorFieldOf(ComputedStyle& style, PropertyID property);

inline constexpr ComputedStyle kInitialStyle{};

// Whether the box is taken out of the flow (absolute or fixed).
inline bool isOutOfFlow(const ComputedStyle& s) {
    return s.position == kKwAbsolute || s.position == kKwFixed;
}
// The width a ::before box with content takes in the flow ahead of the
// content: its fixed preferred width, 0 when out of flow or unsized.
inline float inFlowWidth(const ComputedStyle& s) {
    return s.hasContent && s.prefWidth >= 0 && !s.widthPercent && !isOutOfFlow(s) ? s.prefWidth : 0;
}

// The alignment a computed "text-align" keyword names; Undefined when the
// style sets none of left, center or right.
TextAlign textAlignOf(const ComputedStyle& s);

// Which fontSpec bits each font property owns.
inline constexpr uint32_t kFontWeightBits = 0x1Fu;
inline constexpr uint32_t kFontStyleBits = 0x3u << 5;
inline constexpr uint32_t kFontStretchBits = 0xFu << 7;
inline constexpr uint32_t kFontSizeBits = 0xFFFFu << 11;
inline constexpr uint32_t kTextDecorationLineBits = 0xFu;
inline constexpr uint32_t kTextDecorationStyleBits = 0x7u << 4;

} // namespace zr::css
