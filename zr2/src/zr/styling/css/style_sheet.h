/*
 * Keeps a parsed stylesheet as plain records in flat vectors that refer to each other by 16-bit
 * positions. A rule names a selector and a run of declarations, a selector names a run of
 * segments, and a segment names a run of parts. Lists of varying length go through ListTable,
 * which returns an index for the record that uses the list. The add methods fill the arrays first;
 * sortRules then derives the Summary, after which the sheet is just read. The find methods look up
 * rules by type, class or id token.
 */
#pragma once

#include "qk/string/immutable_string.h"
#include "zr/styling/css/css_parse_error.h"
#include "zr/styling/css/css_value.h"
#include "zr/styling/css/css_variables.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace zr::css {

// ListTable returns this in place of an index when a list is empty or does not fit. It stores at
// most 65535 lists, so the highest real index is 65534 and cannot be confused with it.
constexpr uint16_t kNoIndex = 0xFFFF;

// Selector part word layout: pseudo-class bits, the part kind and negation.
enum PartKind : uint32_t { kPartNone = 0, kPartType = 1, kPartClass = 2, kPartId = 3, kPartAttribute = 4 };
constexpr uint32_t kPartPseudoMask = 0xFFFFF;
// The kind takes bits 20 to 23, between the pseudo-class bits 0 to 19 and the negation bit 24. A
// negated class part without pseudo-classes is 0x01200000.
constexpr uint32_t kPartKindShift = 20;
constexpr uint32_t kPartNegated = 1u << 24;

enum Combinator : uint16_t { kCombNone = 0, kCombDescendant, kCombChild, kCombAdjacent, kCombGeneral };

// Segments run from left to right, so the subject compound is the one at firstSegment +
// segmentCount - 1. The three pseudo masks are split by where the state is read: on the node
// itself, on its ancestors or on its siblings. One pseudo-class can be set in more than one of
// them.
struct Selector {
    uint64_t ancestorBloom = 0;
    uint32_t specificity = 0;
    uint16_t segmentCount = 0;
    uint16_t firstSegment = 0;
    uint32_t subjectPseudos = 0;
    uint32_t ancestorPseudos = 0;
    uint32_t siblingPseudos = 0;
    uint8_t pseudoElement = 0;
    // Tested by bit, not as a truth value: forEachComplexRule skips a selector when bit 0 is set.
    uint8_t unsupported = 0;
};

struct SelectorSegment {
    // Tells how this compound is reached from the one on its left. In ".a .b > .c" the segment of
    // .c holds kCombChild and that of .b holds kCombDescendant.
    uint16_t combinator = kCombNone;
    uint16_t firstPart = 0;
    uint16_t partCount = 0;
};

struct SelectorPart {
    uint32_t word = 0;
    // For a type, class or id part this is the token's id, whose low six bits choose its bit in
    // the 64-bit filters.
    uint32_t payload = 0;

    // The 0xF mask is needed because the negation bit sits directly above the kind; without it a
    // negated class would read as kind 18 instead of 2.
    uint32_t kind() const { return (word >> kPartKindShift) & 0xF; }
    bool negated() const { return (word & kPartNegated) != 0; }
    uint32_t pseudos() const { return word & kPartPseudoMask; }
    // Relies on type, class and id being consecutive in PartKind. Negation is not looked at, so a
    // negated class counts as a key token too, while attribute parts and parts with pseudo-classes
    // alone do not.
    bool isKeyToken() const { return kind() >= kPartType && kind() <= kPartId; }
};

struct AttrMatcher {
    uint32_t name = 0;
    uint32_t value = 0;
    uint32_t hasValue = 0;
};

struct Declaration {
    uint16_t property = 0;
    uint16_t important = 0;
    CSSValue value;
};

struct CSSRule {
    // A position in selectors(). Readers check it against the array size before use, as
    // forEachComplexRule does.
    uint16_t selector = 0;
    uint16_t firstDeclaration = 0;
    uint16_t declarationCount = 0;
    uint16_t sourceOrder = 0;
    // 0 always; bit 15: media-or list index; else two condition bytes.
    uint16_t media = 0;
};

struct TransitionSpec {
    uint8_t property = kAll;
    uint8_t easingPreset = 2;
    uint8_t easingKind = 1;
    uint8_t stepsPosition = 1;
    int32_t durationMs = 0;
    // CSS allows a negative delay, which starts the transition part-way through, so the sign has
    // to be kept.
    int32_t delayMs = 0;
    uint16_t stepCount = 0;
    // These control points are the CSS "ease" curve, the initial timing function of a transition.
    float x1 = 0.25f, y1 = 0.1f, x2 = 0.25f, y2 = 1.0f;
};

struct ShadowSpec {
    int16_t offsetX = 0;
    int16_t offsetY = 0;
    int16_t blur = 0;
    int16_t spread = 0;
    uint32_t color = 0xFF000000u;
    uint8_t inset = 0;
    // 1: drawn in the colour of the text it shadows, whatever color holds
    // there (text shadows only).
    uint8_t currentColor = 0;
};

enum FilterFunction : uint8_t {
    kFilterBrightness = 0,
    kFilterContrast,
    kFilterGrayscale,
    kFilterInvert,
    kFilterOpacity,
    kFilterSaturate,
    kFilterSepia,
    kFilterHueRotate,
};

struct FilterSpec {
    uint8_t function = 0;
    float amount = 0;
};

struct FontFeatureSpec {
    // The tag "kern" is stored as 0x6B65726E.
    uint32_t tag = 0; // first character in bits 24-31
    uint32_t value = 0;
};

struct BackgroundLayer {
    uint32_t image = 0;
    uint32_t reserved = 0;
};

struct BorderImageSpec {
    uint32_t image = 0;
    float slice[4] = {};
    float width[4] = {};
    float outset[4] = {};
    uint8_t slicePercentMask = 0;
    uint8_t fill = 0;
    uint8_t repeat = kKwStretch;
    uint8_t hasWidth = 0;
    // Two bits per side from top: 0 length, 1 number, 2 percentage.
    uint8_t widthKinds = 0;
};

enum GradientKind : uint8_t { kGradientLinear = 0, kGradientRadial = 1, kGradientConic = 2 };

struct GradientSpec {
    uint16_t firstStop = 0;
    // Eight bits wide, so one gradient can name at most 255 stops.
    uint8_t stopCount = 0;
    uint8_t kind = kGradientLinear;
    float angle = 0;
    float centerX = 50, centerY = 50;
    float extentX = 100, extentY = 100;
    uint8_t ellipse = 1;
    uint8_t repeating = 0;
};

struct GradientStop {
    uint32_t color = 0;
    float position = 0; // percent
};

struct AnimationSpec {
    uint32_t name = 0;
    int32_t durationMs = 0;
    int32_t delayMs = 0;
    // Fixed point with eight fraction bits: the default 256 is one run and 2.5 runs are 640. The
    // infinite value has to be tested for before dividing, or it would read as a very large finite
    // count.
    uint32_t iterationCount = 256; // count x 256; 0xFFFFFFFF infinite
    uint8_t direction = 0;
    uint8_t fillMode = 0;
    uint8_t playState = 0;
    uint8_t easingPreset = 2;
    uint8_t easingKind = 1;
    uint8_t stepsPosition = 1;
    uint16_t stepCount = 0;
    float x1 = 0.25f, y1 = 0.1f, x2 = 0.25f, y2 = 1.0f;
};
constexpr uint32_t kInfiniteIterations = 0xFFFFFFFFu;

struct KeyframeRule {
    uint32_t name = 0;
    uint16_t firstStop = 0;
    uint16_t stopCount = 0;
};

struct KeyframeStop {
    float offset = 0;
    // The run lies in the sheet's common declarations array, next to the declarations of ordinary
    // rules.
    uint16_t firstDeclaration = 0;
    uint16_t declarationCount = 0;
    uint8_t easingKind = 0;
    uint8_t stepsPosition = 1;
    uint16_t stepCount = 0;
    uint8_t easingPreset = 0;
    uint8_t hasEasing = 0;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

enum CalcOp : uint8_t {
    kCalcValue = 0,
    kCalcAdd,
    kCalcSubtract,
    kCalcMultiply,
    kCalcDivide,
    kCalcMin,
    kCalcMax,
    kCalcClamp,
};
enum CalcOperand : uint8_t { kCalcInteger = 0, kCalcNumber = 1, kCalcPercentage = 2, kCalcVarRef = 3 };

// One step of a postfix calc() program.
struct CalcNode {
    // Operands come before the operator that uses them, so calc(100% - 8px) is the percentage,
    // then the length, then kCalcSubtract.
    uint8_t op = kCalcValue;
    uint8_t unit = 0;
    uint8_t operandKind = 0;
    uint8_t argCount = 0;
    uint32_t fallback = 0;
    uint32_t value = 0;
};

// Three 64-bit filters over the key tokens of rules: bit (id & 63).
struct TokenBits {
    // Ids that agree in their low six bits share a bit, as 5 and 69 do. A set bit therefore means
    // that the token may be present, and a clear bit that it is certainly absent.
    uint64_t classes = 0;
    uint64_t ids = 0;
    uint64_t types = 0;
    // Makes each later test of these filters answer "maybe", which costs extra work but cannot
    // miss a token.
    void setAll() { classes = ids = types = ~uint64_t(0); }
};

// A token and the state pseudo-classes that rules ask of it.
struct TokenStateKey {
    uint32_t id = 0;
    uint32_t pseudos = 0;
};

class StyleSheet;

// Told by the destructor of every sheet that has keyframes, so that running
// animations holding pointers into it can end first. Installed by the
// animation code when it starts an animation; null for none.
using StyleSheetGoneHook = void (*)(const StyleSheet* sheet);
void setStyleSheetGoneHook(StyleSheetGoneHook hook);

// Plain records in flat arrays addressed by u16 indexes, so a sheet can be
// cached and shared. Built by one parse on one thread; read-only after
// sortRules.
class StyleSheet {
public:
    // Pairs a token id with the position of a rule. The same id can occur in several entries, one
    // for each rule it leads to.
    struct RuleIndexEntry {
        uint32_t id = 0;
        uint16_t rule = 0;
    };

    // What sortRules derives for the cascade.
    struct Summary {
        TokenBits ancestor, structuralSubject, complexSubject, keylessSubjectAncestor, siblingSubject,
            subject, inheritSubject, state, siblingState;
        std::vector<TokenStateKey> stateClassKeys, stateIdKeys, stateTypeKeys;
        std::vector<TokenStateKey> siblingStateClassKeys, siblingStateIdKeys, siblingStateTypeKeys;
        uint64_t generalSiblingStateBits = 0;
        uint32_t keylessStatePseudos = 0;
        uint8_t hasInheritRules = 0, hasKeylessInheritRules = 0;
        uint8_t usesNthChild = 0, usesNthLastChild = 0, usesRoot = 0;
        uint8_t hasSiblingSubjects = 0, hasGeneralSiblingSubjects = 0, hasAdjacentSiblingSubjects = 0;
        uint8_t maxSiblingChain = 0, usesChildCombinator = 0, hasPseudoElementRules = 0;
        uint8_t generalSiblingIndexable = 1;
        std::vector<uint32_t> generalSiblingSourceKeys;
    };

    StyleSheet() = default;
    // Handles to the sheet's font-feature lists go stale with it.
    ~StyleSheet();
    // Deleting the copy operations also keeps the compiler from adding moves, so a sheet stays at
    // one address for its whole life. Animations that hold pointers into it depend on that.
    StyleSheet(const StyleSheet&) = delete;
    StyleSheet& operator=(const StyleSheet&) = delete;

    uint16_t addSelector(const Selector& selector);
    void addSegment(const SelectorSegment& segment);
    bool addPart(const SelectorPart& part);
    // Joins pseudo-class bits to the last stored part.
    void orIntoLastPart(uint32_t bits) {
        // The bits join whichever part was stored last, even one of an earlier compound, so a part
        // of the current compound must have been added first. With no part stored at all the bits
        // are dropped.
        if (!parts_.empty()) parts_.back().word |= bits;
    }
    uint32_t addAttrMatcher(const AttrMatcher& matcher);
    uint16_t addDeclaration(const Declaration& declaration);
    void addRule(const CSSRule& rule);
    void addError(uint64_t offset, qk::ImmutableString message);

    // These adders can return kNoIndex, for an empty list as well as for a full table. Passing
    // that value to the matching getter gives an empty span.
    uint16_t addTransitionList(std::span<const TransitionSpec> list) { return transitions_.add(list); }
    uint16_t addShadowList(std::span<const ShadowSpec> list) { return shadows_.add(list); }
    uint16_t addFilterList(std::span<const FilterSpec> list) { return filters_.add(list); }
    uint16_t addFontFeatureList(std::span<const FontFeatureSpec> list) { return fontFeatures_.add(list); }
    uint16_t addBackgroundLayerList(std::span<const BackgroundLayer> list) { return layers_.add(list); }
    uint16_t addAnimationList(std::span<const AnimationSpec> list) { return animations_.add(list); }
    uint16_t addCalcExpr(std::span<const CalcNode> nodes) { return calcs_.add(nodes); }
    // The spans point into the table's vector. A later add to the same table can reallocate it and
    // leave them dangling, so fetch them again after adding.
    std::span<const TransitionSpec> getTransitionList(uint16_t i) const { return transitions_.get(i); }
    std::span<const ShadowSpec> getShadowList(uint16_t i) const { return shadows_.get(i); }
    std::span<const FilterSpec> getFilterList(uint16_t i) const { return filters_.get(i); }
    std::span<const FontFeatureSpec> getFontFeatureList(uint16_t i) const { return fontFeatures_.get(i); }
    std::span<const BackgroundLayer> getBackgroundLayerList(uint16_t i) const { return layers_.get(i); }
    std::span<const AnimationSpec> getAnimationList(uint16_t i) const { return animations_.get(i); }
    std::span<const CalcNode> getCalcExpr(uint16_t i) const { return calcs_.get(i); }

    uint16_t addMediaOrList(std::span<const uint16_t> branches);
    std::span<const uint16_t> getMediaOrList(uint16_t index) const;
    uint16_t addBorderImage(const BorderImageSpec& spec);
    const BorderImageSpec* getBorderImage(uint16_t index) const;
    uint16_t addGradient(GradientSpec spec, std::span<const GradientStop> stops);
    const GradientSpec* getGradient(uint16_t index) const;
    std::span<const GradientStop> getGradientStops(uint32_t first, uint32_t count) const;
    uint16_t addKeyframeRule(uint32_t name, std::span<const KeyframeStop> stops);
    // The result has to point into the array that keyframeRules() returns, not at a copy:
    // keyframesSetFontSize subtracts the start of that array to get the index for
    // getKeyframeStops. Callers take null as "no such name in this sheet".
    const KeyframeRule* getKeyframesByName(uint32_t name) const;
    std::span<const KeyframeStop> getKeyframeStops(uint16_t index) const;
    uint16_t addVarFallback(CSSValue value);
    CSSValue getVarFallback(uint16_t index) const;

    void sortRules();
    std::span<const RuleIndexEntry> findByType(uint32_t id) const { return findIn(typeIndex_, id); }
    std::span<const RuleIndexEntry> findByClass(uint32_t id) const { return findIn(classIndex_, id); }
    std::span<const RuleIndexEntry> findById(uint32_t id) const { return findIn(idIndex_, id); }
    const std::vector<uint16_t>& unkeyedRules() const { return unkeyedRules_; }
    const Summary& summary() const { return summary_; }

    void reserveForSource(size_t length);
    void clear();

    const std::vector<CSSRule>& rules() const { return rules_; }
    const std::vector<Selector>& selectors() const { return selectors_; }
    const std::vector<Declaration>& declarations() const { return declarations_; }
    const std::vector<SelectorSegment>& segments() const { return segments_; }
    const std::vector<SelectorPart>& parts() const { return parts_; }
    const std::vector<AttrMatcher>& attrMatchers() const { return attrMatchers_; }
    const std::vector<CSSParseError>& errors() const { return errors_; }
    const std::vector<KeyframeRule>& keyframeRules() const { return keyframeRules_; }
    CSSVariables& variables() { return variables_; }
    const CSSVariables& variables() const { return variables_; }
    bool overflow() const { return overflow_ != 0; }
    bool needsSort() const { return needsSort_ != 0; }
    // The parts of a rule's subject (rightmost) compound; empty when the rule
    // or its selector is out of range.
    std::span<const SelectorPart> subjectParts(const CSSRule& rule) const;

private:
    // Lists of variable length: one element array and the start of each list.
    template <class T> struct ListTable {
        // Lists lie back to back and only their starts are kept, so a list ends where the next
        // begins and the last ends with the elements. Adding three elements and then two gives
        // starts {0, 3}: get(0) covers elements 0 to 2 and get(1) covers 3 and 4.
        std::vector<T> elements;
        std::vector<uint16_t> starts;
        uint16_t add(std::span<const T> list) {
            // All limits are checked before anything is stored, so a refused list leaves the table
            // unchanged. The total stays at or below 65535 elements, which lets each start fit in
            // 16 bits.
            if (list.empty() || starts.size() >= 65535 || elements.size() + list.size() >= 65536)
                return kNoIndex;
            starts.push_back(uint16_t(elements.size()));
            elements.insert(elements.end(), list.begin(), list.end());
            return uint16_t(starts.size() - 1);
        }
        std::span<const T> get(uint16_t index) const {
            // starts never grows past 65535 entries, so kNoIndex always ends here.
            if (index >= starts.size()) return {};
            size_t end = index + 1u < starts.size() ? starts[index + 1] : elements.size();
            return {elements.data() + starts[index], end - starts[index]};
        }
    };

    // The result is a single span, so the entries of one id must lie next to each other in the
    // index.
    static std::span<const RuleIndexEntry> findIn(const std::vector<RuleIndexEntry>& index, uint32_t id);
    void summarizeRule(uint16_t ruleIndex);
    void indexRule(uint16_t ruleIndex);

    std::vector<CSSRule> rules_;
    std::vector<Selector> selectors_;
    std::vector<Declaration> declarations_;
    std::vector<SelectorSegment> segments_;
    std::vector<SelectorPart> parts_;
    uint8_t overflow_ = 0;
    uint8_t needsSort_ = 0;
    std::vector<AttrMatcher> attrMatchers_;
    std::vector<CSSParseError> errors_;
    CSSVariables variables_;
    ListTable<TransitionSpec> transitions_;
    ListTable<ShadowSpec> shadows_;
    ListTable<FilterSpec> filters_;
    ListTable<FontFeatureSpec> fontFeatures_;
    ListTable<BackgroundLayer> layers_;
    std::vector<uint16_t> mediaOrLists_;
    std::vector<BorderImageSpec> borderImages_;
    std::vector<GradientSpec> gradients_;
    std::vector<GradientStop> gradientStops_;
    ListTable<AnimationSpec> animations_;
    std::vector<KeyframeRule> keyframeRules_;
    std::vector<KeyframeStop> keyframeStops_;
    ListTable<CalcNode> calcs_;
    std::vector<CSSValue> varFallbacks_;

    Summary summary_;
    // Used while sorting: where each state token went in the summary's tables.
    std::unordered_map<uint64_t, uint32_t> stateKeyPositions_;
    std::vector<RuleIndexEntry> typeIndex_, classIndex_, idIndex_;
    std::vector<uint16_t> unkeyedRules_;
};

} // namespace zr::css
