#pragma once

#include <cstdint>
#include <string_view>

// The names of the CSS engine: properties, pseudo-classes, value keywords
// and units, each a small enumeration with its text both ways.

namespace zr::css {

// 120 stored properties; kPropertyCount is what a failed lookup returns.
enum PropertyID : uint8_t {
    kPaddingTop = 0,
    kPaddingRight,
    kPaddingBottom,
    kPaddingLeft,
    kMarginTop,
    kMarginRight,
    kMarginBottom,
    kMarginLeft,
    kMinWidth,
    kMinHeight,
    kMaxWidth,
    kMaxHeight,
    kRowGap,
    kColumnGap,
    kBorderTopWidth,
    kBorderRightWidth,
    kBorderBottomWidth,
    kBorderLeftWidth,
    kBorderTopColor,
    kBorderRightColor,
    kBorderBottomColor,
    kBorderLeftColor,
    kBorderTopStyle,
    kBorderRightStyle,
    kBorderBottomStyle,
    kBorderLeftStyle,
    kBorderTopLeftRadius,
    kBorderTopRightRadius,
    kBorderBottomRightRadius,
    kBorderBottomLeftRadius,
    kOutlineWidth,
    kOutlineColor,
    kOutlineStyle,
    kOutlineOffset,
    kColumnRuleWidth,
    kColumnRuleColor,
    kColumnRuleStyle,
    kRowRuleWidth,
    kRowRuleColor,
    kRowRuleStyle,
    kBackgroundColor,
    kBackgroundImage,
    kBackgroundRepeat,
    kBackgroundSize,
    kBackgroundSizeY,
    kBackgroundClip,
    kBackgroundOrigin,
    kBackgroundExtraLayers,
    kBackgroundBlendMode,
    kBackgroundGradient,
    kColor,
    kFontFamily,
    kFontSize,
    kFontWeight,
    kFontStyle,
    kFontStretch,
    kFontFeatureSettings,
    kTextAlign,
    kTextIndent,
    kLetterSpacing,
    kWordSpacing,
    kLineHeight,
    kTextTransform,
    kTextShadow,
    kBackgroundPosition,
    kBackgroundPositionX,
    kBackgroundPositionY,
    kTextDecorationLine,
    kTextDecorationStyle,
    kTextDecorationColor,
    kTextDecorationThickness,
    kOpacity,
    kContent,
    kContentAttr,
    kTransform,
    kPrefWidth,
    kPrefHeight,
    kIconColor,
    kPlaceholderColor,
    kCaretColor,
    kScrollFadeSize,
    kScrollFadeColor,
    kTranslateX,
    kTranslateY,
    kScaleX,
    kScaleY,
    kTransformOriginX,
    kTransformOriginY,
    kSkewX,
    kSkewY,
    kFilter,
    kFilterFunctions,
    kFilterDropShadow,
    kBackdropFilter,
    kWillChange,
    kPosition,
    kTop,
    kLeft,
    kRight,
    kBottom,
    kWidth,
    kHeight,
    kOverflow,
    kZIndex,
    kAll,
    kBoxSizing,
    kTransitionProperty,
    kTransitionDuration,
    kTransitionTimingFunction,
    kTransitionDelay,
    kBoxShadow,
    kBorderImage,
    kAnimationName,
    kAnimationDuration,
    kAnimationTimingFunction,
    kAnimationDelay,
    kAnimationIterationCount,
    kAnimationDirection,
    kAnimationFillMode,
    kAnimationPlayState,
    kPropertyCount
};
static_assert(kPropertyCount == 120);

// One bit per pseudo-class.
enum PseudoClass : uint32_t {
    kPseudoHover = 0x1,
    kPseudoActive = 0x2,
    kPseudoFocus = 0x4,
    kPseudoFocusVisible = 0x8,
    kPseudoFocusWithin = 0x10,
    kPseudoDisabled = 0x20,
    kPseudoChecked = 0x40,
    kPseudoSelected = 0x80,
    kPseudoFirstChild = 0x100,
    kPseudoLastChild = 0x200,
    kPseudoOnlyChild = 0x400,
    kPseudoEmpty = 0x800,
    kPseudoNthChild = 0x1000,
    kPseudoNthLastChild = 0x2000,
    kPseudoDropActive = 0x4000,
    kPseudoIndeterminate = 0x8000,
    kPseudoLink = 0x10000,
    kPseudoVisited = 0x20000,
    kPseudoRoot = 0x40000,
};
// Bits that follow widget state, and the tree-position bits allowed in :not().
constexpr uint32_t kStatePseudoMask = 0xBC0FF;
constexpr uint32_t kStructuralPseudoMask = 0x43F00;
constexpr uint32_t kChildPositionPseudoMask = 0x3F00;

enum CSSKeyword : uint8_t {
    kKwNone = 0,
    kKwAuto,
    kKwSolid,
    kKwDashed,
    kKwDotted,
    kKwLeft,
    kKwCenter,
    kKwRight,
    kKwNormal,
    kKwBold,
    kKwItalic,
    kKwUnderline,
    kKwUnnamed12,
    kKwUnnamed13,
    kKwInherit,
    kKwTransparent,
    kKwWhite,
    kKwBlack,
    kKwOverline,
    kKwLineThrough,
    kKwDouble,
    kKwZigzag,
    kKwStretch,
    kKwRepeat,
    kKwRepeatX,
    kKwRepeatY,
    kKwNoRepeat,
    kKwCurrentColor,
    kKwContentBox,
    kKwBorderBox,
    kKwInitial,
    kKwUnset,
    kKwStatic,
    kKwRelative,
    kKwAbsolute,
    kKwFixed,
    kKwHidden,
    kKwVisible,
    kKwUppercase,
    kKwLowercase,
    kKwCapitalize,
    kKwGroove,
    kKwRidge,
    kKwInset,
    kKwOutset,
    kKwPaddingBox,
    kKwCover,
    kKwContain,
    kKwRound,
    kKwSpace,
    kKeywordCount
};

enum CSSUnit : uint8_t {
    kUnitNone = 0,
    kUnitPx,
    kUnitPt,
    kUnitEm,
    kUnitRem,
    kUnitMm,
    kUnitPercent,
    kUnitEx,
    kUnitCh,
};

// Pixels per unit of the absolute lengths that are stored as px.
constexpr float kPxPerInch = 96.0f;
constexpr float kPxPerCm = 37.795277f;
constexpr float kPxPerPica = 16.0f;
constexpr float kPxPerQuarterMm = 0.9448819f;

struct NameRow {
    const char* name;
    uint8_t length;
    uint8_t id;
};

// Rows of the name lookup and their byte order; the display-only rows name
// ids that are produced by shorthands and never looked up.
extern const NameRow kPropertyTable[107];
extern const NameRow kDisplayOnlyPropertyTable[27];

// Empty view with a null pointer when the id has no name.
std::string_view cssPropertyName(PropertyID id);
// Single bits only.
std::string_view cssPseudoClassName(uint32_t bit);
std::string_view cssKeywordName(CSSKeyword keyword);
// Never a null pointer, so number + suffix can always be written.
std::string_view cssUnitSuffix(CSSUnit unit);

// ASCII case-insensitive, exact length; kPropertyCount when unknown.
PropertyID lookupPropertyName(std::string_view name);
// The pseudo-class bit of a name, 0 when unknown.
uint32_t lookupPseudoClass(std::string_view name);

// What the value parser makes of an identifier.
enum class ValueWordKind : uint8_t { Keyword = 0, Inherit = 1, Transparent = 2, LineWidth = 3 };
struct ValueWord {
    ValueWordKind kind;
    uint16_t argument;
};
// False when the identifier is no value word.
bool lookupValueWord(std::string_view name, ValueWord& out);

// A named colour's word; false for unknown or over-long names.
bool lookupNamedColor(std::string_view name, uint32_t& colorWord);

// ASCII case-insensitive equality with exact length.
bool equalsIgnoreCase(std::string_view a, std::string_view b);
// The run of ASCII letters at the end of a dimension's text.
std::string_view trailingLetters(std::string_view text);

} // namespace zr::css
