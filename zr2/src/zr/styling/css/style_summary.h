#pragma once

#include "zr/styling/css/style_sheet.h"

#include <cstdint>
#include <vector>

namespace zr::css {

// One simple selector of an ancestor compound, as the ancestor models test
// it against a node.
struct AncestorMarkerPart {
    uint32_t value = 0;
    // 1 type, 2 class, 3 id; other kinds always pass.
    uint32_t kind = 0;
    uint8_t negated = 0;
};

struct CSSNode;
// The exact test of one part against a node's tokens; a negated part passes
// when the test fails, a part of another kind always passes.
bool markerPartMatches(const CSSNode& node, const AncestorMarkerPart& part);

// A distinct ancestor compound with state pseudo-classes.
struct AncestorStateCompound {
    uint16_t firstPart = 0;
    uint16_t partCount = 0;
    uint32_t pseudos = 0;
};

// Per node: which of its tokens make it sensitive to which changes.
struct NodeBloomBits {
    // Sibling or child changes may restyle it.
    bool structural = false;
    // Ancestor or sibling changes may restyle it.
    bool descendantSubject = false;
    // Its state changes may restyle descendants.
    bool ancestorState = false;
    // Its token changes may restyle any descendant.
    bool universalSubjectAncestor = false;
};

// The rule summaries of all sheets of a context folded into one. A filter
// bit is a possibility, never a certainty.
struct ContextSummary {
    TokenBits affectsDescendants, inStructuralRule, isDescendantSubject, isUniversalSubjectAncestor,
        siblingSubject, subjectToken, ancestorStateKey, siblingStateKey, inheritToken;
    // Exact lists by token kind (1 type, 2 class, 3 id - 1): hash and the
    // state pseudo-classes its compounds carry.
    std::vector<TokenStateKey> ancestorStateTokens[3];
    std::vector<TokenStateKey> siblingStateTokens[3];
    std::vector<AncestorStateCompound> ancestorStateCompounds;
    std::vector<AncestorMarkerPart> compoundParts;
    uint32_t universalAncestorStatePseudos = 0;
    std::vector<uint32_t> generalSiblingSources;
    uint64_t generalSiblingSourceFilter = 0;
    bool generalSiblingSourcesListed = true;
    uint64_t generalSiblingSourceTokens = 0;
    bool usesNthChild = false, usesNthLastChild = false, usesRoot = false;
    bool hasSiblingSubjectRules = false, hasGeneralSiblingSubject = false, hasAdjacentSiblingSubject = false;
    uint8_t maxSiblingRun = 0;
    bool hasInheritRules = false, inheritUniversal = false;

    void clear() { *this = ContextSummary{}; }
};

// Calls f(sheet, selector, its segments) for every rule of the sheets that
// has declarations and a selector of more than one compound that can match.
template <class Providers, class F> void forEachComplexRule(const Providers& providers, F&& f) {
    for (const auto& provider : providers) {
        const StyleSheet* sheet = provider.sheet;
        if (sheet == nullptr) continue;
        for (const CSSRule& rule : sheet->rules()) {
            if (rule.declarationCount == 0 || rule.selector >= sheet->selectors().size()) continue;
            const Selector& sel = sheet->selectors()[rule.selector];
            if ((sel.unsupported & 1) || sel.segmentCount < 2) continue;
            f(*sheet, sel, sheet->segments().data() + sel.firstSegment);
        }
    }
}

inline bool filterHas(const TokenBits& bits, uint32_t kind, uint32_t hash) {
    const uint64_t word = kind == kPartType ? bits.types : kind == kPartClass ? bits.classes : bits.ids;
    return (word >> (hash & 63)) & 1;
}

} // namespace zr::css
