/*
 * Stores a style sheet as flat tables that refer to one another by index, then prepares them for
 * matching. Selectors and declarations must be added before the rule that names them. addRule only
 * marks the sheet as unsorted; sortRules then orders the rules, rebuilds the summary of which
 * tokens matter and files each usable rule under one subject token. The rule indexes and the
 * summary are therefore out of date between addRule and sortRules.
 */
#include "zr/styling/css/style_sheet.h"

#include "zr/styling/css/font_feature_handles.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

namespace zr::css {

namespace {

// Folds an id into 64 bits, so ids 5 and 69 share bit 5. A set bit means the token may be present;
// only a clear bit is certain.
inline uint64_t bitOf(uint32_t id) {
    return uint64_t(1) << (id & 63);
}

void setKeyBit(TokenBits& bits, const SelectorPart& part) {
    switch (part.kind()) {
    case kPartType:
        bits.types |= bitOf(part.payload);
        break;
    case kPartClass:
        bits.classes |= bitOf(part.payload);
        break;
    case kPartId:
        bits.ids |= bitOf(part.payload);
        break;
    default:
        break;
    }
}

void orInto(TokenBits& into, const TokenBits& from) {
    into.classes |= from.classes;
    into.ids |= from.ids;
    into.types |= from.types;
}

// The key tokens a subject is best known by: its non-negated ids, else its
// classes, else its types. False when it has none of them.
bool chooseSubjectKeys(std::span<const SelectorPart> parts, TokenBits& out) {
    // Stops at the first kind found: div.a.b yields the bits of a and b and leaves out div. When
    // nothing is found, out is left as it was.
    for (uint32_t kind : {uint32_t(kPartId), uint32_t(kPartClass), uint32_t(kPartType)}) {
        TokenBits bits;
        bool any = false;
        for (const SelectorPart& p : parts) {
            if (p.negated() || p.kind() != kind) continue;
            setKeyBit(bits, p);
            any = true;
        }
        if (any) {
            out = bits;
            return true;
        }
    }
    return false;
}

// Adds a token's state bits to its entry of a key table (first occurrence
// appends). positions remembers where each (table, id) went, so large sheets
// do not search the tables.
void addStateKey(std::vector<TokenStateKey>& keys, uint32_t table, uint32_t id, uint32_t pseudos,
                 std::unordered_map<uint64_t, uint32_t>& positions) {
    const uint64_t key = uint64_t(table) << 32 | id;
    auto [it, added] = positions.try_emplace(key, uint32_t(keys.size()));
    if (added)
        keys.push_back({id, pseudos});
    else
        keys[it->second].pseudos |= pseudos;
}

uint32_t segmentStateBits(std::span<const SelectorPart> parts) {
    uint32_t bits = 0;
    for (const SelectorPart& p : parts)
        bits |= p.word;
    return bits & kStatePseudoMask;
}

} // namespace

uint16_t StyleSheet::addSelector(const Selector& selector) {
    if (selectors_.size() >= 65535) return kNoIndex;
    selectors_.push_back(selector);
    return uint16_t(selectors_.size() - 1);
}

void StyleSheet::addSegment(const SelectorSegment& segment) {
    if (segments_.size() >= 65535) {
        overflow_ = 1;
        return;
    }
    segments_.push_back(segment);
}

bool StyleSheet::addPart(const SelectorPart& part) {
    if (parts_.size() >= 65535) {
        overflow_ = 1;
        return false;
    }
    parts_.push_back(part);
    return true;
}

uint32_t StyleSheet::addAttrMatcher(const AttrMatcher& matcher) {
    attrMatchers_.push_back(matcher);
    return uint32_t(attrMatchers_.size() - 1);
}

uint16_t StyleSheet::addDeclaration(const Declaration& declaration) {
    if (declarations_.size() >= 65535) return kNoIndex;
    declarations_.push_back(declaration);
    return uint16_t(declarations_.size() - 1);
}

// The selector must exist already, since sortRules reads it unchecked. A declaration range past
// the end is cut: with 10 declarations, first 8 and count 5 keeps 2, and first 12 keeps 0.
void StyleSheet::addRule(const CSSRule& rule) {
    if (rules_.size() >= 65535 || rule.selector >= selectors_.size()) {
        overflow_ = 1;
        return;
    }
    CSSRule stored = rule;
    size_t end = size_t(rule.firstDeclaration) + rule.declarationCount;
    if (end > declarations_.size())
        stored.declarationCount = uint16_t(
            rule.firstDeclaration < declarations_.size() ? declarations_.size() - rule.firstDeclaration : 0);
    rules_.push_back(stored);
    needsSort_ = 1;
}

void StyleSheet::addError(uint64_t offset, qk::ImmutableString message) {
    errors_.push_back({offset, std::move(message)});
}

// Each list is its length followed by its branches: adding {4, 9} to an empty table stores 2, 4, 9
// and returns 0, and the next list starts at 3.
uint16_t StyleSheet::addMediaOrList(std::span<const uint16_t> branches) {
    if (branches.empty() || branches.size() > 65535 || mediaOrLists_.size() + branches.size() > 32766)
        return kNoIndex;
    uint16_t index = uint16_t(mediaOrLists_.size());
    mediaOrLists_.push_back(uint16_t(branches.size()));
    mediaOrLists_.insert(mediaOrLists_.end(), branches.begin(), branches.end());
    return index;
}

// The index must be the start of a list, as addMediaOrList returned it; at another position a
// branch would be read as a length.
std::span<const uint16_t> StyleSheet::getMediaOrList(uint16_t index) const {
    if (index >= mediaOrLists_.size()) return {};
    size_t length = mediaOrLists_[index];
    if (size_t(index) + 1 + length > mediaOrLists_.size()) return {};
    return {mediaOrLists_.data() + index + 1, length};
}

uint16_t StyleSheet::addBorderImage(const BorderImageSpec& spec) {
    if (borderImages_.size() >= 65535) return kNoIndex;
    borderImages_.push_back(spec);
    return uint16_t(borderImages_.size() - 1);
}

const BorderImageSpec* StyleSheet::getBorderImage(uint16_t index) const {
    return index < borderImages_.size() ? &borderImages_[index] : nullptr;
}

// Stops beyond 255 are dropped because the count is kept in eight bits, and the shared stop table
// is held below 65536 so that firstStop fits in sixteen.
uint16_t StyleSheet::addGradient(GradientSpec spec, std::span<const GradientStop> stops) {
    size_t count = std::min<size_t>(stops.size(), 255);
    if (gradients_.size() >= 65535 || gradientStops_.size() + count >= 65536) return kNoIndex;
    spec.firstStop = uint16_t(gradientStops_.size());
    spec.stopCount = uint8_t(count);
    gradientStops_.insert(gradientStops_.end(), stops.begin(), stops.begin() + long(count));
    gradients_.push_back(spec);
    return uint16_t(gradients_.size() - 1);
}

const GradientSpec* StyleSheet::getGradient(uint16_t index) const {
    return index < gradients_.size() ? &gradients_[index] : nullptr;
}

std::span<const GradientStop> StyleSheet::getGradientStops(uint32_t first, uint32_t count) const {
    if (count == 0 || size_t(first) + count > gradientStops_.size()) return {};
    return {gradientStops_.data() + first, count};
}

uint16_t StyleSheet::addKeyframeRule(uint32_t name, std::span<const KeyframeStop> stops) {
    if (keyframeRules_.size() >= 65535 || keyframeStops_.size() + stops.size() >= 65536) return kNoIndex;
    keyframeRules_.push_back({name, uint16_t(keyframeStops_.size()), uint16_t(stops.size())});
    keyframeStops_.insert(keyframeStops_.end(), stops.begin(), stops.end());
    return uint16_t(keyframeRules_.size() - 1);
}

// Searches from the end so that the last rule of a repeated name wins.
const KeyframeRule* StyleSheet::getKeyframesByName(uint32_t name) const {
    for (size_t i = keyframeRules_.size(); i-- > 0;)
        if (keyframeRules_[i].name == name) return &keyframeRules_[i];
    return nullptr;
}

std::span<const KeyframeStop> StyleSheet::getKeyframeStops(uint16_t index) const {
    if (index >= keyframeRules_.size()) return {};
    const KeyframeRule& rule = keyframeRules_[index];
    if (size_t(rule.firstStop) + rule.stopCount > keyframeStops_.size()) return {};
    return {keyframeStops_.data() + rule.firstStop, rule.stopCount};
}

// Returns the position counted from one, leaving 0 to mean that the table is full; readers
// subtract one before calling getVarFallback.
uint16_t StyleSheet::addVarFallback(CSSValue value) {
    if (varFallbacks_.size() >= 65534) return 0;
    varFallbacks_.push_back(value);
    return uint16_t(varFallbacks_.size());
}

CSSValue StyleSheet::getVarFallback(uint16_t index) const {
    return index < varFallbacks_.size() ? varFallbacks_[index] : CSSValue::invalid();
}

std::span<const SelectorPart> StyleSheet::subjectParts(const CSSRule& rule) const {
    if (rule.selector >= selectors_.size()) return {};
    const Selector& sel = selectors_[rule.selector];
    if (sel.segmentCount == 0) return {};
    size_t last = size_t(sel.firstSegment) + sel.segmentCount - 1;
    if (last >= segments_.size()) return {};
    const SelectorSegment& seg = segments_[last];
    if (size_t(seg.firstPart) + seg.partCount > parts_.size()) return {};
    return {parts_.data() + seg.firstPart, seg.partCount};
}

// Needs the index sorted by id, as sortRules leaves it. In ids 3, 5, 5, 9 a search for 5 gives lo
// 1 and hi 3, so a span of two in rule order; an unknown id gives an empty span.
std::span<const StyleSheet::RuleIndexEntry> StyleSheet::findIn(const std::vector<RuleIndexEntry>& index,
                                                               uint32_t id) {
    auto lo = std::lower_bound(index.begin(), index.end(), id,
                               [](const RuleIndexEntry& e, uint32_t v) { return e.id < v; });
    auto hi =
        std::upper_bound(lo, index.end(), id, [](uint32_t v, const RuleIndexEntry& e) { return v < e.id; });
    return {index.data() + (lo - index.begin()), size_t(hi - lo)};
}

void StyleSheet::sortRules() {
    if (!needsSort_) return;
    needsSort_ = 0;
    // Ascending specificity, then source order, puts the stronger rule at the higher index, so
    // rule numbers double as cascade order within the sheet.
    std::stable_sort(rules_.begin(), rules_.end(), [this](const CSSRule& a, const CSSRule& b) {
        uint32_t sa = selectors_[a.selector].specificity, sb = selectors_[b.selector].specificity;
        if (sa != sb) return sa < sb;
        return a.sourceOrder < b.sourceOrder;
    });
    summary_ = Summary{};
    stateKeyPositions_.clear();
    // summarizeRule only ORs into ancestorBloom, so without this, bits from an earlier sort would
    // stay.
    for (Selector& s : selectors_)
        s.ancestorBloom = 0;
    typeIndex_.clear();
    classIndex_.clear();
    idIndex_.clear();
    unkeyedRules_.clear();
    for (size_t r = 0; r < rules_.size(); ++r) {
        const CSSRule& rule = rules_[r];
        if (rule.declarationCount == 0 || selectors_[rule.selector].unsupported) continue;
        summarizeRule(uint16_t(r));
        indexRule(uint16_t(r));
    }
    // The rule number breaks ties so that entries for one id come out in cascade order;
    // unkeyedRules_ is filled in that order already.
    auto byIdThenRule = [](const RuleIndexEntry& a, const RuleIndexEntry& b) {
        return a.id != b.id ? a.id < b.id : a.rule < b.rule;
    };
    std::sort(typeIndex_.begin(), typeIndex_.end(), byIdThenRule);
    std::sort(classIndex_.begin(), classIndex_.end(), byIdThenRule);
    std::sort(idIndex_.begin(), idIndex_.end(), byIdThenRule);
}

// Records which tokens can affect matching through this rule. For .a:hover > .b, a goes into
// ancestor, the selector's bloom and the state class keys with its hover bit, while b goes into
// subject and complexSubject. Where no token can stand for the subject, a set may be filled
// entirely so that it rules out no element.
void StyleSheet::summarizeRule(uint16_t ruleIndex) {
    const CSSRule& rule = rules_[ruleIndex];
    Selector& sel = selectors_[rule.selector];
    Summary& s = summary_;
    const size_t n = sel.segmentCount;
    if (n == 0 || size_t(sel.firstSegment) + n > segments_.size()) return;
    auto partsOf = [this](const SelectorSegment& seg) -> std::span<const SelectorPart> {
        if (size_t(seg.firstPart) + seg.partCount > parts_.size()) return {};
        return {parts_.data() + seg.firstPart, seg.partCount};
    };
    const SelectorSegment* segs = segments_.data() + sel.firstSegment;
    const uint16_t subjectComb = segs[n - 1].combinator;
    const bool siblingSubject = subjectComb == kCombAdjacent || subjectComb == kCombGeneral;
    if (sel.pseudoElement) s.hasPseudoElementRules = 1;

    for (size_t i = 0; i + 1 < n; ++i) {
        auto parts = partsOf(segs[i]);
        const uint16_t nextComb = segs[i + 1].combinator;
        const uint32_t stateBits = segmentStateBits(parts);
        // Only the segment directly left of a sibling-joined subject counts, such as .a:hover in
        // .a:hover ~ .b; state further left goes to the ordinary tables.
        const bool siblingSource = siblingSubject && i + 2 == n;
        bool hasKey = false;
        for (const SelectorPart& p : parts) {
            if (!p.isKeyToken()) continue;
            setKeyBit(s.ancestor, p);
            // A negated token is noted in ancestor but cannot serve as a key, because the elements
            // that match are those without it.
            if (p.negated()) continue;
            hasKey = true;
            // Only segments followed by a descendant or child combinator are true ancestors of the
            // subject. In .x .a + .b, x enters the bloom and a does not, being a sibling.
            if ((nextComb == kCombDescendant || nextComb == kCombChild) && p.payload != 0)
                sel.ancestorBloom |= bitOf(p.payload);
            if (stateBits == 0) continue;
            TokenBits& bits = siblingSource ? s.siblingState : s.state;
            setKeyBit(bits, p);
            auto& keys = p.kind() == kPartClass ? (siblingSource ? s.siblingStateClassKeys : s.stateClassKeys)
                         : p.kind() == kPartId  ? (siblingSource ? s.siblingStateIdKeys : s.stateIdKeys)
                                                : (siblingSource ? s.siblingStateTypeKeys : s.stateTypeKeys);
            const uint32_t table = p.kind() + (siblingSource ? 4u : 0u);
            addStateKey(keys, table, p.payload, stateBits, stateKeyPositions_);
            if (siblingSource && subjectComb == kCombGeneral) s.generalSiblingStateBits |= bitOf(p.payload);
        }
        if (nextComb == kCombChild) s.usesChildCombinator = 1;
        // A state with no token beside it, as in :hover .b, cannot be looked up by key, so its
        // bits are kept on their own.
        if (stateBits != 0 && !hasKey && !siblingSource) s.keylessStatePseudos |= stateBits;
    }

    auto subject = partsOf(segs[n - 1]);
    uint32_t subjectPseudos = 0;
    for (const SelectorPart& p : subject) {
        subjectPseudos |= p.pseudos();
        if (p.isKeyToken()) setKeyBit(s.subject, p);
    }
    TokenBits chosen;
    const bool keyed = chooseSubjectKeys(subject, chosen);
    if (subjectPseudos & kChildPositionPseudoMask) {
        if (keyed)
            orInto(s.structuralSubject, chosen);
        else
            s.structuralSubject.setAll();
    }
    if (n > 1) {
        if (keyed) {
            orInto(s.complexSubject, chosen);
        } else {
            // The subject alone says nothing here, so the tokens to its left are kept instead: .a
            // > * records a. With none there either, as in * > *, all bits of complexSubject are
            // set.
            TokenBits others;
            bool any = false;
            for (size_t i = 0; i + 1 < n; ++i)
                for (const SelectorPart& p : partsOf(segs[i]))
                    if (p.isKeyToken() && !p.negated()) {
                        setKeyBit(others, p);
                        any = true;
                    }
            if (any)
                orInto(s.keylessSubjectAncestor, others);
            else
                s.complexSubject.setAll();
        }
    }
    if (siblingSubject) {
        if (keyed)
            orInto(s.siblingSubject, chosen);
        else
            s.siblingSubject.setAll();
        s.hasSiblingSubjects = 1;
        if (subjectComb == kCombGeneral)
            s.hasGeneralSiblingSubjects = 1;
        else
            s.hasAdjacentSiblingSubjects = 1;
    }
    // Counts the unbroken run of sibling combinators ending at the subject: .a .b + .c ~ .d gives
    // 2, as the descendant step before .b ends the count.
    size_t chain = 0;
    for (size_t i = n; i-- > 1;) {
        if (segs[i].combinator != kCombAdjacent && segs[i].combinator != kCombGeneral) break;
        ++chain;
    }
    s.maxSiblingChain = uint8_t(std::max<size_t>(s.maxSiblingChain, std::min<size_t>(chain, 255)));
    if (subjectPseudos & kPseudoNthChild) s.usesNthChild = 1;
    if (subjectPseudos & kPseudoNthLastChild) s.usesNthLastChild = 1;
    if (subjectPseudos & kPseudoRoot) s.usesRoot = 1;

    // Rules whose general-sibling source can be found by one token.
    int siblingCombinators = 0;
    for (size_t i = 1; i < n; ++i) {
        uint16_t c = segs[i].combinator;
        if (c == kCombAdjacent || c == kCombGeneral) ++siblingCombinators;
        if (c == kCombGeneral && i + 1 != n) s.generalSiblingIndexable = 0;
    }
    // The source must come down to exactly one token, with no negation, attribute or structural
    // test, and ~ must be the selector's only sibling combinator. So .a ~ .b records a, while .a.c
    // ~ .b has two keys and clears the flag for the whole sheet.
    if (subjectComb == kCombGeneral && n >= 2) {
        auto source = partsOf(segs[n - 2]);
        int keys = 0;
        uint32_t keyId = 0;
        bool ok = siblingCombinators == 1;
        for (const SelectorPart& p : source) {
            if (p.negated() || p.kind() == kPartAttribute || (p.pseudos() & kStructuralPseudoMask))
                ok = false;
            if (p.isKeyToken() && !p.negated()) {
                ++keys;
                keyId = p.payload;
            }
        }
        if (!ok || keys != 1) {
            s.generalSiblingIndexable = 0;
        } else if (std::find(s.generalSiblingSourceKeys.begin(), s.generalSiblingSourceKeys.end(), keyId) ==
                   s.generalSiblingSourceKeys.end()) {
            // At most 64 distinct source keys are kept; a 65th clears the flag, as the list would
            // no longer be complete.
            if (s.generalSiblingSourceKeys.size() >= 64)
                s.generalSiblingIndexable = 0;
            else
                s.generalSiblingSourceKeys.push_back(keyId);
        }
    }

    bool inherits = false;
    for (size_t d = rule.firstDeclaration; d < size_t(rule.firstDeclaration) + rule.declarationCount; ++d)
        if (declarations_[d].value.kind == ValueKind::Inherit) inherits = true;
    if (inherits) {
        s.hasInheritRules = 1;
        bool any = false;
        for (const SelectorPart& p : subject)
            if (p.isKeyToken() && !p.negated()) {
                setKeyBit(s.inheritSubject, p);
                any = true;
            }
        if (!any) s.hasKeylessInheritRules = 1;
    }
}

// Files the rule once, under an id if the subject has one, else its first class, else its type.
// Since div.a.b sits under a alone, a lookup has to try each class of the element and add
// unkeyedRules_.
void StyleSheet::indexRule(uint16_t ruleIndex) {
    const SelectorPart* idPart = nullptr;
    const SelectorPart* classPart = nullptr;
    const SelectorPart* typePart = nullptr;
    for (const SelectorPart& p : subjectParts(rules_[ruleIndex])) {
        if (p.negated()) continue;
        if (p.kind() == kPartId) idPart = &p;
        if (p.kind() == kPartClass && classPart == nullptr) classPart = &p;
        if (p.kind() == kPartType) typePart = &p;
    }
    if (idPart)
        idIndex_.push_back({idPart->payload, ruleIndex});
    else if (classPart)
        classIndex_.push_back({classPart->payload, ruleIndex});
    else if (typePart)
        typeIndex_.push_back({typePart->payload, ruleIndex});
    else
        unkeyedRules_.push_back(ruleIndex);
}

// Estimates table sizes from the source length: 4000 reserves 101 declarations, 23 rules and 41
// parts. A low guess only costs regrowth, and the caps match the limits of the add methods.
void StyleSheet::reserveForSource(size_t length) {
    declarations_.reserve(std::min<size_t>(length / 40 + 1, 65535));
    rules_.reserve(std::min<size_t>(length / 180 + 1, 65535));
    selectors_.reserve(std::min<size_t>(length / 180 + 1, 65535));
    segments_.reserve(std::min<size_t>(length / 140 + 1, 65535));
    parts_.reserve(std::min<size_t>(length / 100 + 1, 65535));
}

namespace {

std::atomic<StyleSheetGoneHook> s_sheetGone{nullptr};

} // namespace

void setStyleSheetGoneHook(StyleSheetGoneHook hook) {
    // Release here pairs with acquire in the destructor, so a thread destroying a sheet sees
    // whatever was written before the hook was set.
    s_sheetGone.store(hook, std::memory_order_release);
}

StyleSheet::~StyleSheet() {
    // The hook runs only for sheets with keyframes, and before any member is destroyed, so the
    // tables are still readable during the call.
    if (!keyframeRules().empty())
        if (StyleSheetGoneHook gone = s_sheetGone.load(std::memory_order_acquire)) gone(this);
    // The address range is handed over while the array still exists; once it is freed, another
    // allocation could reuse those addresses.
    const FontFeatureSpec* features = fontFeatures_.elements.data();
    forgetFontFeatures(features, features + fontFeatures_.elements.size());
}

// Rebuilds the object in place, so the gone hook and forgetFontFeatures run as for a real
// destruction. The sheet's address stays the same, but spans and pointers taken from the old
// tables become invalid.
void StyleSheet::clear() {
    this->~StyleSheet();
    new (this) StyleSheet();
}

} // namespace zr::css
