#pragma once

#include "qk/container/small_vector.h"
#include "qk/string/immutable_string.h"
#include "zr/styling/css/css_parse_info.h"
#include "zr/styling/css/css_tokenizer.h"
#include "zr/styling/css/css_value.h"
#include "zr/styling/css/style_sheet.h"

#include <cstdint>
#include <string_view>

namespace zr::css {

class StyleContext;
struct GradientColorHint;
struct RelChannels;

// Compiles CSS text into a StyleSheet. Never stops early: each problem is
// stored in the sheet with its byte offset and parsing goes on from the next
// safe point. The grammar is spread over files by concern: this driver and
// the values (css_parser.cpp), selectors, at-rules and media, declarations,
// the shorthand families, colours, calc(), gradients, shadows, transitions.
// One parse runs on one thread and touches only its sheet, context and info.
class CSSParser {
public:
    // True when no error was recorded.
    static bool parse(std::string_view text, StyleSheet& sheet, StyleContext* context,
                      ImportResolver resolver, void* userData, bool deferImages, CSSParseInfo* info);
    // Parses one declaration value as the value of the named property into
    // the sheet (for tools and fuzzing); true when the declaration was taken.
    static bool parseDeclarationText(std::string_view property, std::string_view value, StyleSheet& sheet);

    CSSParser(std::string_view text, StyleSheet& sheet, StyleContext* context, ImportResolver resolver,
              void* userData, uint32_t importDepth);
    void parseStylesheet();

    static PropertyID lookupProperty(std::string_view name) { return lookupPropertyName(name); }

    // Values.
    CSSValue parseValue();
    CSSValue parseFunctionValue(std::string_view name);
    CSSValue resolveVarEager(CSSValue value);
    CSSValue parseColor(std::string_view hexDigits);

    bool hadError() const { return hadError_; }

private:
    using MediaBranches = qk::SmallVector<uint16_t, 4>;
    using PendingList = qk::SmallVector<Declaration, 12>;
    using UrlList = qk::SmallVector<qk::ImmutableString, 8>;

    // Error reporting and token helpers.
    void error(std::string_view message);
    const Token& peek() { return tok_.peek(); }
    Token next() { return tok_.next(); }
    bool peekIs(TokenType kind) { return tok_.peek().kind == kind; }
    void skipFunctionBody(); // through the ")" closing an open function, nesting counted
    void skipToCloseParen(); // through the next ")", nesting not counted

    // Driver and rules.
    void parseRuleList(bool nested);
    void parseRule();
    void recoverRule();
    void parseDeclarationBlock(uint16_t& first, uint16_t& count);
    bool parseDeclaration();
    bool finishDeclaration();
    bool consumeInherit();
    bool dropDeclaration();
    void skipToSemicolonOrBrace();
    void addDecl(PropertyID id, CSSValue value) { pending_.push_back({id, 0, value}); }
    void registerUrl(std::string_view url);
    void runImagePass(bool deferImages);
    uint16_t currentMedia() const;

    // Selectors.
    bool parseSelector(uint16_t& index);
    bool parseSelectorSegment();
    bool parseNotArgument();
    bool parsePseudoClass(uint32_t& bit);
    void attachPseudoToSegment(uint32_t bits, bool& hasPart);
    void parseNthArgument(uint32_t bit, bool& hasPart);
    void parsePseudoElement(bool& hasPart);
    bool appendPart(uint32_t word, uint32_t payload, bool& hasPart);

    // At-rules and media.
    void parseAtRule();
    bool parseMediaAtRule();
    void parseImportAtRule();
    bool parseKeyframesAtRule();
    void parseDefineColorAtRule();
    void parseMediaQueryList(MediaBranches& branches);
    uint8_t parseMediaCondition();
    bool pushMediaCondition(const MediaBranches& branches);
    void skipToEndOfBlock();
    bool extractStopEasing(uint16_t first, uint16_t count, KeyframeStop& easing);

    // Declarations.
    bool parseDeclarationBody();
    bool parseGenericValue(PropertyID id);
    bool parseCustomProperty(std::string_view name);
    bool parseShorthand(std::string_view name);
    bool parseDispatched(PropertyID id, std::string_view name);
    void drainValue();
    // Drains the value and stores unset in every listed longhand.
    bool deferDeclaration(std::span<const PropertyID> ids);
    bool deferDeclaration(std::initializer_list<PropertyID> ids) {
        return deferDeclaration({ids.begin(), ids.size()});
    }

    // Box, background and border-image.
    int parseBoxShorthandValues(CSSValue (&values)[4], int& count, int max, bool slash);
    bool parseBoxShorthand(const PropertyID (&ids)[4], bool slash);
    bool parseGap();
    bool parseBackgroundImage();
    bool tryParseBackgroundGradient(bool& stored);
    void clearBackgroundExtraLayers();
    bool parseBackgroundBlendMode();
    bool parseBackgroundPositionAxis(PropertyID id);
    bool parseBackgroundShorthand();
    bool parseBorderImage();

    // Border, outline, rules, scroll-fade, text-decoration.
    bool parseLineShorthand(std::string_view name);
    bool parseScrollFade();
    bool parseTextDecoration();
    // One value of a shorthand with references resolved. Skip: nothing usable
    // and nothing consumed. Done: the declaration was deferred (unset in
    // deferIds) or dropped, and result is what the grammar returns.
    enum class SlotRead { Value, Skip, Done };
    SlotRead readShorthandSlot(CSSValue& value, std::span<const PropertyID> deferIds, bool& result);

    // Font, content, transform, filter.
    bool parseFontFamily();
    bool parseFontWeight();
    bool parseFontStretch();
    bool parseFontFeatures(std::string_view writtenName);
    bool parseFontShorthand();
    bool parseContent();
    bool parseTransform();
    void parseMatrix(CSSValue (&slots)[7]);
    bool parseTransformOrigin();
    bool parseFilter();
    bool parseBackdropFilter();
    bool parseWillChange();
    uint16_t resolveFamilyToken(const Token& token);

    // Colours, relative colours and mixing.
    int parseColorComponents(float* values, bool* percent, int maxCount, bool* slash);
    CSSValue parseColorRGB();
    CSSValue parseColorHSL();
    CSSValue parseColorHWB();
    CSSValue parseColorOklab();
    CSSValue parseColorOklch();
    CSSValue parseColorFunction();
    CSSValue parseColorMix();
    CSSValue parseColorMixLegacy();
    CSSValue parseColorShade(float factor);
    CSSValue parseColorAlphaOp();
    int parseColorArgument(uint32_t& color);
    CSSValue parseRelativeColor(int space);
    float parseRelativeChannel(const RelChannels& ch, float defaultValue, bool* percentage);
    float parseRelativeExpr(const RelChannels& ch, bool allowDivide, bool* percentage);
    float parseRelativeTerm(const RelChannels& ch, bool allowDivide, bool* percentage);
    float parseRelativeFactor(const RelChannels& ch, bool* percentage);
    CSSValue finishColorOperation(int argumentResult);

    // calc().
    CSSValue parseCalcFunction(std::string_view name);
    bool parseCalcExpr(qk::SmallVector<CalcNode, 16>& out);
    bool parseCalcTerm(qk::SmallVector<CalcNode, 16>& out);
    bool parseCalcFactor(qk::SmallVector<CalcNode, 16>& out);
    bool parseCalcArguments(std::string_view name, qk::SmallVector<CalcNode, 16>& out, bool topLevel);

    // Gradients.
    bool parseLinearGradient(bool repeating);
    bool parseRadialGradient(bool repeating);
    bool parseConicGradient(bool repeating);
    bool parseGradientStopList(qk::SmallVector<GradientStop, 8>& stops,
                               qk::SmallVector<GradientColorHint, 4>& hints, bool conic);
    void finishGradientStops(qk::SmallVector<GradientStop, 8>& stops,
                             qk::SmallVector<GradientColorHint, 4>& hints);
    bool storeGradient(GradientSpec spec, bool conic);
    float parsePositionCoordinate(bool horizontal);

    // Shadows, background position and size.
    bool parseShadowList(bool box);
    bool parseBackgroundPosition();
    bool parseBackgroundSize();

    // Transitions and animations.
    bool parseTransitionShorthand();
    bool parseTransitionLonghand(PropertyID id);
    bool parseAnimationShorthand();
    bool parseAnimationLonghand(PropertyID id);
    bool storeTransitions(std::span<const TransitionSpec> list, std::initializer_list<PropertyID> ids);
    bool storeAnimations(std::span<const AnimationSpec> list, std::initializer_list<PropertyID> ids);

    CSSTokenizer tok_;
    StyleSheet& sheet_;
    PendingList pending_;
    StyleContext* context_;
    CSSParseInfo* info_ = nullptr;
    ImportResolver resolver_;
    void* userData_;
    uint32_t importDepth_;
    UrlList ownImportedUrls_;
    UrlList* importedUrls_;
    uint16_t ruleOrder_ = 0;
    bool hadError_ = false;
    uint8_t mediaCondition1_ = 0;
    uint8_t mediaCondition2_ = 0;
    uint16_t mediaOrList_ = 0;
    uint16_t selectorFirstSegment_ = 0;
    uint16_t segmentFirstPart_ = 0;
    uint8_t selectorPseudoElement_ = 0;
    bool selectorAborted_ = false;
    int calcDepth_ = 0;
    int mixDepth_ = 0;
    int relativeDepth_ = 0;
    bool unresolvedVar_ = false;
    bool lineWidthKeywords_ = false;
    // Nesting of function values and of blocks, bounded so that no input can
    // exhaust the stack.
    int valueDepth_ = 0;
    int blockDepth_ = 0;
};

// Helpers the grammars share.
// The angle of a number or dimension token in degrees.
float angleToDegrees(const Token& token);
bool isVarFunction(const Token& token);
// Weight words that the value parser does not know.
bool fontWeightAlias(std::string_view name, int& weight);
// Consumes tokens up to a value end, which stays.
void drainDeclarationValue(CSSTokenizer& tokenizer);
// Absolute lengths in reference pixels; false for relative units.
bool absoluteLengthToReferencePx(const Token& token, float& out);

} // namespace zr::css
