/*
 * Reads one declaration from the token stream and routes it by name. A name that lookupProperty
 * knows goes to parseDispatched, another name starting with two dashes goes to
 * parseCustomProperty, and the rest are tried as shorthands. Generic values are recorded with
 * addDecl and closed by finishDeclaration, while custom properties go into the sheet's variables.
 * lineWidthKeywords_ is parser state that has to be set before the value is parsed. Errors raised
 * here skip to a semicolon or brace and return false, so parsing can go on after a bad
 * declaration.
 */
#include "zr/styling/css/css_parser.h"

// One declaration: the property name, the colon and the value, dispatched to
// the generic value path or to the grammar of its property or shorthand.

namespace zr::css {

namespace {

// Box sides run top, right, bottom, left, the order in which CSS assigns the values of a box
// shorthand. The radii below run clockwise from the top left for the same reason.
constexpr PropertyID kPadding[4] = {kPaddingTop, kPaddingRight, kPaddingBottom, kPaddingLeft};
constexpr PropertyID kMargin[4] = {kMarginTop, kMarginRight, kMarginBottom, kMarginLeft};
constexpr PropertyID kBorderWidths[4] = {kBorderTopWidth, kBorderRightWidth, kBorderBottomWidth,
                                         kBorderLeftWidth};
constexpr PropertyID kBorderColors[4] = {kBorderTopColor, kBorderRightColor, kBorderBottomColor,
                                         kBorderLeftColor};
constexpr PropertyID kBorderStyles[4] = {kBorderTopStyle, kBorderRightStyle, kBorderBottomStyle,
                                         kBorderLeftStyle};
constexpr PropertyID kBorderRadii[4] = {kBorderTopLeftRadius, kBorderTopRightRadius, kBorderBottomRightRadius,
                                        kBorderBottomLeftRadius};

// Index i is added to kTransitionProperty in parseShorthand, so these names must stay in enum
// order: index 3 gives kTransitionDelay.
constexpr const char* kTransitionLonghands[4] = {"transition-property", "transition-duration",
                                                 "transition-timing-function", "transition-delay"};
// Same rule as above, counted from kAnimationName: index 4 must be kAnimationIterationCount.
constexpr const char* kAnimationLonghands[8] = {
    "animation-name",      "animation-duration",        "animation-timing-function",
    "animation-delay",     "animation-iteration-count", "animation-direction",
    "animation-fill-mode", "animation-play-state"};
constexpr const char* kLineShorthands[9] = {"border",        "border-top",  "border-right",
                                            "border-bottom", "border-left", "outline",
                                            "column-rule",   "row-rule",    "gap-rule"};

// The range test relies on the four border widths being adjacent in PropertyID. kPropertyCount
// yields false, so names that failed the lookup are not taken for widths.
bool isLineWidthProperty(PropertyID id) {
    return (id >= kBorderTopWidth && id <= kBorderLeftWidth) || id == kOutlineWidth ||
           id == kColumnRuleWidth || id == kRowRuleWidth;
}

} // namespace

// Peeks before consuming, so the token that ends the value is left for the caller to handle.
void drainDeclarationValue(CSSTokenizer& tokenizer) {
    while (!tokenizer.peek().isValueEnd())
        tokenizer.next();
}

// Maps the extra weight words to fixed numbers. The relative words are fixed too: "lighter" is 300
// and "bolder" is 700 whatever the parent's weight. On false, weight is left unchanged.
bool fontWeightAlias(std::string_view name, int& weight) {
    static constexpr struct {
        const char* name;
        int weight;
    } kAliases[] = {{"thin", 100},     {"light", 300},  {"lighter", 300},  {"medium", 500},
                    {"semibold", 600}, {"bolder", 700}, {"extrabold", 800}};
    for (const auto& a : kAliases)
        if (equalsIgnoreCase(name, a.name)) {
            weight = a.weight;
            return true;
        }
    return false;
}

// Converts by the unit letters at the end of the token's text, so 12pt gives about 16 and 10mm
// about 37.8. Relative units such as em, percentages and plain numbers, including a bare 0, return
// false and leave out unchanged.
bool absoluteLengthToReferencePx(const Token& token, float& out) {
    if (token.kind != TokenType::Dimension) return false;
    static constexpr struct {
        const char* unit;
        float factor;
    } kUnits[] = {{"px", 1.0f},     {"pt", 1.3333334f}, {"mm", 3.7795277f},    {"in", kPxPerInch},
                  {"cm", kPxPerCm}, {"pc", kPxPerPica}, {"q", kPxPerQuarterMm}};
    std::string_view unit = trailingLetters(token.view());
    for (const auto& u : kUnits)
        if (equalsIgnoreCase(unit, u.unit)) {
            out = token.number * u.factor;
            return true;
        }
    return false;
}

void CSSParser::drainValue() {
    drainDeclarationValue(tok_);
}

// Drops the rest of the value and records unset for each given property, so the declaration still
// occupies its place for those ids. The value must be drained first, because finishDeclaration
// expects to start at its end.
bool CSSParser::deferDeclaration(std::span<const PropertyID> ids) {
    drainValue();
    for (PropertyID id : ids)
        addDecl(id, CSSValue::keyword(kKwUnset));
    return finishDeclaration();
}

bool CSSParser::parseDeclarationBody() {
    const Token name = next();
    // A stray semicolon is an empty declaration: it is consumed without an error.
    if (name.kind == TokenType::Semicolon) return false;
    if (name.kind != TokenType::Ident) {
        error("Expected property name");
        skipToSemicolonOrBrace();
        return false;
    }
    const std::string_view text = name.view();
    // Two dashes alone already count as a custom name.
    const bool custom = text.size() > 1 && text[0] == '-' && text[1] == '-';
    if (!peekIs(TokenType::Colon)) {
        error("Expected ':' after property name");
        skipToSemicolonOrBrace();
        return false;
    }
    next();
    const PropertyID id = lookupProperty(text);
    // Assigned afresh for each declaration, so the setting of the previous one can't leak in.
    // Custom properties get it as well, since their name doesn't tell whether the value will end
    // up as a line width.
    lineWidthKeywords_ = isLineWidthProperty(id) || (id == kPropertyCount && custom);
    if (id != kPropertyCount) return parseDispatched(id, text);
    if (custom) return parseCustomProperty(text);
    return parseShorthand(text);
}

// Only properties whose grammar goes beyond a single value have their own case. The flag of
// parseShadowList tells box-shadow (true) from text-shadow (false).
bool CSSParser::parseDispatched(PropertyID id, std::string_view name) {
    switch (id) {
    case kBackgroundImage:
        return parseBackgroundImage();
    case kBackgroundSize:
        return parseBackgroundSize();
    case kBackgroundBlendMode:
        return parseBackgroundBlendMode();
    case kFontFamily:
        return parseFontFamily();
    case kFontWeight:
        return parseFontWeight();
    case kFontStretch:
        return parseFontStretch();
    case kFontFeatureSettings:
        return parseFontFeatures(name);
    case kTextShadow:
        return parseShadowList(false);
    case kBackgroundPosition:
        return parseBackgroundPosition();
    case kBackgroundPositionX:
    case kBackgroundPositionY:
        return parseBackgroundPositionAxis(id);
    case kContent:
        return parseContent();
    case kTransform:
        return parseTransform();
    case kFilter:
        return parseFilter();
    case kBackdropFilter:
        return parseBackdropFilter();
    case kWillChange:
        return parseWillChange();
    case kBoxShadow:
        return parseShadowList(true);
    default:
        return parseGenericValue(id);
    }
}

bool CSSParser::parseGenericValue(PropertyID id) {
    const CSSValue value = parseValue();
    if (value.valid()) {
        addDecl(id, value);
        if (id == kBackgroundImage) {
            addDecl(kBackgroundGradient, CSSValue::keyword(kKwNone));
            clearBackgroundExtraLayers();
        }
        return finishDeclaration();
    }
    // A deferred value is no syntax error, so it is recorded through deferDeclaration without a
    // message.
    if (value.isDeferred()) return deferDeclaration({id});
    error("Expected value");
    skipToSemicolonOrBrace();
    return false;
}

// Accepts exactly one value and stores it under the current media condition. It returns false even
// on success, because the variable goes to the sheet and no declaration is added to the rule.
bool CSSParser::parseCustomProperty(std::string_view name) {
    const CSSValue value = parseValue();
    if (!peek().isValueEnd()) {
        error("Unsupported: multi-token custom property value");
        skipToSemicolonOrBrace();
        return false;
    }
    sheet_.variables().set(cssId(name), value, currentMedia());
    // A semicolon is consumed here and anything after a bang is skipped, so an important flag has
    // no effect on a variable. Another ending, such as a closing brace, stays for the caller.
    if (peekIs(TokenType::Semicolon))
        next();
    else if (peekIs(TokenType::Bang))
        skipToSemicolonOrBrace();
    return false;
}

bool CSSParser::parseShorthand(std::string_view name) {
    auto is = [name](std::string_view n) { return equalsIgnoreCase(name, n); };
    if (is("gap")) return parseGap();
    if (is("padding")) return parseBoxShorthand(kPadding, false);
    if (is("margin")) return parseBoxShorthand(kMargin, false);
    if (is("border-width")) {
        // The shorthand has no PropertyID of its own, so parseDeclarationBody left the flag off.
        // It must be on before the box values are read.
        lineWidthKeywords_ = true;
        return parseBoxShorthand(kBorderWidths, false);
    }
    if (is("border-color")) return parseBoxShorthand(kBorderColors, false);
    if (is("border-style")) return parseBoxShorthand(kBorderStyles, false);
    if (is("border-radius")) return parseBoxShorthand(kBorderRadii, true);
    if (is("background")) return parseBackgroundShorthand();
    if (is("border-image")) return parseBorderImage();
    // The nine line shorthands share one parser, which gets the name to tell them apart.
    for (const char* line : kLineShorthands)
        if (is(line)) return parseLineShorthand(name);
    if (is("scroll-fade")) return parseScrollFade();
    if (is("text-decoration")) return parseTextDecoration();
    if (is("font")) return parseFontShorthand();
    if (is("transform-origin")) return parseTransformOrigin();
    if (is("transition")) return parseTransitionShorthand();
    for (int i = 0; i < 4; ++i)
        if (is(kTransitionLonghands[i])) return parseTransitionLonghand(PropertyID(kTransitionProperty + i));
    if (is("animation")) return parseAnimationShorthand();
    for (int i = 0; i < 8; ++i)
        if (is(kAnimationLonghands[i])) return parseAnimationLonghand(PropertyID(kAnimationName + i));
    error("Unknown property");
    skipToSemicolonOrBrace();
    return false;
}

} // namespace zr::css
