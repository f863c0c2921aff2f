/*
 * Merges the summaries of all sheets into one ContextSummary and answers from it which tokens of a
 * node, meaning its type, id and class hashes, matter to rules about descendants, siblings, states
 * or inheritance. rebuildBloomAggregates has to run before the queries and prefillTypeBloomCache,
 * which read its result. Filter tests can say yes by collision; the state masks narrow this with
 * exact token lists, and ancestor states also with whole compounds. Typography sets are interned
 * here too, independent of the summary.
 */
#include "zr/styling/css/selector_matcher.h"
#include "zr/styling/css/state_mapping.h"
#include "zr/styling/css/style_context.h"

#include <algorithm>

namespace zr::css {

namespace {

void orInto(TokenBits& to, const TokenBits& from) {
    to.classes |= from.classes;
    to.ids |= from.ids;
    to.types |= from.types;
}

// An id met again adds its pseudo bits to the entry it has, so each id is listed once and
// listedPseudos can stop at the first hit.
void appendUniqueWithPseudos(std::vector<TokenStateKey>& to, const std::vector<TokenStateKey>& from) {
    for (const TokenStateKey& key : from) {
        auto it = std::find_if(to.begin(), to.end(), [&](const TokenStateKey& k) { return k.id == key.id; });
        if (it != to.end())
            it->pseudos |= key.pseudos;
        else
            to.push_back(key);
    }
}

uint32_t listedPseudos(const std::vector<TokenStateKey>& list, uint32_t hash) {
    for (const TokenStateKey& key : list)
        if (key.id == hash) return key.pseudos;
    return 0;
}

// Calls f(kind, hash) for the node's type, id and each class (both groups).
template <class F> void forEachToken(const CSSNode& node, F&& f) {
    if (node.typeHash != 0) f(uint32_t(kPartType), node.typeHash);
    if (node.idHash != 0) f(uint32_t(kPartId), node.idHash);
    node.forEachClass([&](uint32_t c) { f(uint32_t(kPartClass), c); });
}

// Whether a token of one kind has listed state pseudo-classes.
uint32_t statePseudosOf(const std::vector<TokenStateKey>* lists, uint32_t kind, uint32_t hash) {
    // The lists hold types at 0, classes at 1 and ids at 2, so the part kinds must count from 1 in
    // that order.
    return listedPseudos(lists[kind - 1], hash);
}

} // namespace

// A part of another kind passes and so rules no node out; negated, it fails.
bool markerPartMatches(const CSSNode& node, const AncestorMarkerPart& part) {
    bool passed = true;
    switch (part.kind) {
    case kPartType:
        passed = node.typeHash == part.value;
        break;
    case kPartClass:
        passed = node.hasClass(part.value);
        break;
    case kPartId:
        passed = node.idHash == part.value;
        break;
    default:
        break;
    }
    return part.negated ? !passed : passed;
}

void StyleContext::rebuildBloomAggregates() {
    ContextSummary& s = summary;
    s.clear();
    for (const StyleProvider& provider : providers) {
        if (provider.sheet == nullptr) continue;
        const StyleSheet::Summary& from = provider.sheet->summary();
        orInto(s.affectsDescendants, from.ancestor);
        orInto(s.inStructuralRule, from.structuralSubject);
        orInto(s.isDescendantSubject, from.complexSubject);
        orInto(s.isUniversalSubjectAncestor, from.keylessSubjectAncestor);
        orInto(s.siblingSubject, from.siblingSubject);
        orInto(s.subjectToken, from.subject);
        orInto(s.ancestorStateKey, from.state);
        orInto(s.siblingStateKey, from.siblingState);
        orInto(s.inheritToken, from.inheritSubject);
        appendUniqueWithPseudos(s.ancestorStateTokens[0], from.stateTypeKeys);
        appendUniqueWithPseudos(s.ancestorStateTokens[1], from.stateClassKeys);
        appendUniqueWithPseudos(s.ancestorStateTokens[2], from.stateIdKeys);
        appendUniqueWithPseudos(s.siblingStateTokens[0], from.siblingStateTypeKeys);
        appendUniqueWithPseudos(s.siblingStateTokens[1], from.siblingStateClassKeys);
        appendUniqueWithPseudos(s.siblingStateTokens[2], from.siblingStateIdKeys);
        s.universalAncestorStatePseudos |= from.keylessStatePseudos;
        s.generalSiblingSourceTokens |= from.generalSiblingStateBits;
        s.usesNthChild |= from.usesNthChild != 0;
        s.usesNthLastChild |= from.usesNthLastChild != 0;
        s.usesRoot |= from.usesRoot != 0;
        s.hasSiblingSubjectRules |= from.hasSiblingSubjects != 0;
        s.hasGeneralSiblingSubject |= from.hasGeneralSiblingSubjects != 0;
        s.hasAdjacentSiblingSubject |= from.hasAdjacentSiblingSubjects != 0;
        s.hasInheritRules |= from.hasInheritRules != 0;
        s.inheritUniversal |= from.hasKeylessInheritRules != 0;
        s.maxSiblingRun = std::max(s.maxSiblingRun, from.maxSiblingChain);
        // One sheet whose sources cannot be indexed turns the list off for the whole context, and
        // no later sheet turns it on again.
        if (!from.generalSiblingIndexable) s.generalSiblingSourcesListed = false;
        for (uint32_t source : from.generalSiblingSourceKeys) {
            if (!s.generalSiblingSourcesListed) break;
            if (std::find(s.generalSiblingSources.begin(), s.generalSiblingSources.end(), source) !=
                s.generalSiblingSources.end())
                continue;
            // A source's place in the list is its bit in the 64-bit mask of
            // generalSiblingSourceBits, so a 65th distinct source turns the list off instead.
            if (s.generalSiblingSources.size() >= 64) {
                s.generalSiblingSourcesListed = false;
                break;
            }
            s.generalSiblingSources.push_back(source);
            s.generalSiblingSourceFilter |= tokenBit(source);
        }
    }
    rebuildAncestorStateCompounds();
    rebuildAncestorStateMachine();
}

// Records, for ancestor segments with state pseudo-classes, the tokens a node must carry together
// before those states matter. In .card.open:hover .title the first segment gives the compound of
// card and open with the hover bit.
void StyleContext::rebuildAncestorStateCompounds() {
    ContextSummary& s = summary;
    s.ancestorStateCompounds.clear();
    s.compoundParts.clear();
    forEachComplexRule(providers, [&](const StyleSheet& sheet, const Selector& sel,
                                      const SelectorSegment* segs) {
        const SelectorPart* parts = sheet.parts().data();
        const uint16_t subjectComb = segs[sel.segmentCount - 1].combinator;
        for (int i = 0; i + 1 < sel.segmentCount; ++i) {
            const uint32_t pseudos = segmentStatePseudos(parts, segs[i].firstPart, segs[i].partCount);
            if (pseudos == 0) continue;
            // A segment joined to the subject by + or ~ is its sibling, not an ancestor. The
            // combinator sits on the right-hand segment, so the subject's is tested: in .a:hover
            // .b:focus + .c, .a is recorded and .b is not.
            if (i + 2 == sel.segmentCount && (subjectComb == kCombAdjacent || subjectComb == kCombGeneral))
                continue;
            qk::SmallVector<AncestorMarkerPart, 8> compound;
            // Negated parts and parts that are not key tokens are left out, which only loosens the
            // test: a node may pass it and still fail the full selector.
            for (uint32_t p = segs[i].firstPart; p < uint32_t(segs[i].firstPart) + segs[i].partCount; ++p)
                if (parts[p].isKeyToken() && !parts[p].negated() && parts[p].payload != 0)
                    compound.push_back({parts[p].payload, parts[p].kind(), 0});
            if (!compound.empty()) addAncestorStateCompound(compound, pseudos);
        }
    });
}

// Equal compounds are merged by joining their pseudo bits. Parts are compared in order, so the
// same tokens in another order make a second entry.
void StyleContext::addAncestorStateCompound(const qk::SmallVector<AncestorMarkerPart, 8>& parts,
                                            uint32_t pseudos) {
    ContextSummary& s = summary;
    for (AncestorStateCompound& c : s.ancestorStateCompounds) {
        if (c.partCount != parts.size()) continue;
        bool same = true;
        for (size_t i = 0; i < parts.size() && same; ++i) {
            const AncestorMarkerPart& a = s.compoundParts[c.firstPart + i];
            same = a.value == parts[i].value && a.kind == parts[i].kind && a.negated == parts[i].negated;
        }
        if (same) {
            c.pseudos |= pseudos;
            return;
        }
    }
    if (s.compoundParts.size() + parts.size() > 0xFFFF) return;
    s.ancestorStateCompounds.push_back({uint16_t(s.compoundParts.size()), uint16_t(parts.size()), pseudos});
    s.compoundParts.insert(s.compoundParts.end(), parts.begin(), parts.end());
}

// This and the queries below read filters joined with OR, which no longer tell which token set a
// bit, so a true may come from another hash.
bool StyleContext::classAffectsDescendants(uint32_t h) const {
    return filterHas(summary.affectsDescendants, kPartClass, h);
}
bool StyleContext::idAffectsDescendants(uint32_t h) const {
    return filterHas(summary.affectsDescendants, kPartId, h);
}
bool StyleContext::typeAffectsDescendants(uint32_t h) const {
    return filterHas(summary.affectsDescendants, kPartType, h);
}
bool StyleContext::classInStructuralRule(uint32_t h) const {
    return filterHas(summary.inStructuralRule, kPartClass, h);
}
bool StyleContext::idInStructuralRule(uint32_t h) const {
    return filterHas(summary.inStructuralRule, kPartId, h);
}
bool StyleContext::typeInStructuralRule(uint32_t h) const {
    return filterHas(summary.inStructuralRule, kPartType, h);
}
bool StyleContext::classIsDescendantSubject(uint32_t h) const {
    return filterHas(summary.isDescendantSubject, kPartClass, h);
}
bool StyleContext::idIsDescendantSubject(uint32_t h) const {
    return filterHas(summary.isDescendantSubject, kPartId, h);
}
bool StyleContext::typeIsDescendantSubject(uint32_t h) const {
    return filterHas(summary.isDescendantSubject, kPartType, h);
}
bool StyleContext::classIsUniversalSubjectAncestor(uint32_t h) const {
    return filterHas(summary.isUniversalSubjectAncestor, kPartClass, h);
}
bool StyleContext::idIsUniversalSubjectAncestor(uint32_t h) const {
    return filterHas(summary.isUniversalSubjectAncestor, kPartId, h);
}
bool StyleContext::typeIsUniversalSubjectAncestor(uint32_t h) const {
    return filterHas(summary.isUniversalSubjectAncestor, kPartType, h);
}

namespace {

// Node bits one token contributes.
uint8_t tokenBloomBits(const ContextSummary& s, uint32_t kind, uint32_t hash) {
    // For ancestor states the exact list follows the filter and removes its collisions. The bit
    // values must agree with packNodeBloomBits and unpackNodeBloomBits.
    uint8_t bits = 0;
    if (filterHas(s.inStructuralRule, kind, hash)) bits |= 1;
    if (filterHas(s.isDescendantSubject, kind, hash)) bits |= 2;
    if (filterHas(s.ancestorStateKey, kind, hash) && statePseudosOf(s.ancestorStateTokens, kind, hash) != 0)
        bits |= 4;
    if (filterHas(s.isUniversalSubjectAncestor, kind, hash)) bits |= 8;
    return bits;
}

} // namespace

uint8_t StyleContext::typeBloomBitsFor(uint32_t typeHash) const {
    return tokenBloomBits(summary, kPartType, typeHash);
}

// Fills the cache with the types that selectors name; computeNodeBloomBits adds others as nodes
// bring them. Run before rebuildBloomAggregates, it would cache bits of the old summary.
void StyleContext::prefillTypeBloomCache() {
    typeBloomCache.clear();
    typeCacheVersion = version;
    for (const StyleProvider& provider : providers) {
        if (provider.sheet == nullptr) continue;
        for (const SelectorPart& part : provider.sheet->parts())
            if (part.kind() == kPartType && part.payload != 0 && !typeBloomCache.find(part.payload))
                typeBloomCache.insert(part.payload, typeBloomBitsFor(part.payload));
    }
}

NodeBloomBits StyleContext::computeNodeBloomBits(const CSSNode& node) const {
    uint8_t bits = 0;
    if (node.typeHash != 0) {
        auto hit = typeBloomCache.find(node.typeHash);
        // 0xFF can stand for a miss because real values use the low four bits and reach 0x0F at
        // most.
        const uint8_t cached = hit ? typeBloomCache.valueAt(*hit) : 0xFF;
        if (cached != 0xFF) {
            bits = cached;
        } else {
            bits = typeBloomBitsFor(node.typeHash);
            typeBloomCache.insert(node.typeHash, bits);
        }
    }
    // Set for any node once such states exist, and only after the cache access, so that the cached
    // value stays that of the type alone.
    if (summary.universalAncestorStatePseudos != 0) bits |= 4;
    if (node.idHash != 0) bits |= tokenBloomBits(summary, kPartId, node.idHash);
    node.forEachClass([&](uint32_t c) { bits |= tokenBloomBits(summary, kPartClass, c); });
    return unpackNodeBloomBits(bits);
}

// The fields take bits 0 to 3 in this order: structural and ancestorState together give 1 + 4 = 5.
uint8_t StyleContext::packNodeBloomBits(const NodeBloomBits& b) {
    return uint8_t(b.structural | b.descendantSubject << 1 | b.ancestorState << 2 |
                   b.universalSubjectAncestor << 3);
}

NodeBloomBits StyleContext::unpackNodeBloomBits(uint8_t packed) {
    return {(packed & 1) != 0, (packed & 2) != 0, (packed & 4) != 0, (packed & 8) != 0};
}

// Single tokens only nominate states, and a compound must then hold for the node. With
// .card.open:hover .title as the only rule, a node that has just card gets hover as a candidate
// and loses it again. Universal states are added after this check.
uint32_t StyleContext::computeAncestorFlowMask(const CSSNode& node) const {
    uint32_t candidates = 0;
    forEachToken(node, [&](uint32_t kind, uint32_t hash) {
        if (filterHas(summary.ancestorStateKey, kind, hash))
            candidates |= statePseudosOf(summary.ancestorStateTokens, kind, hash);
    });
    if (candidates != 0) candidates = verifiedAncestorStatePseudos(node, candidates);
    return selfStateOf(candidates | summary.universalAncestorStatePseudos);
}

uint32_t StyleContext::verifiedAncestorStatePseudos(const CSSNode& node, uint32_t candidates) const {
    uint32_t verified = 0;
    for (const AncestorStateCompound& c : summary.ancestorStateCompounds) {
        if ((c.pseudos & candidates) == 0) continue;
        bool holds = true;
        for (uint32_t i = 0; i < c.partCount && holds; ++i)
            holds = markerPartMatches(node, summary.compoundParts[c.firstPart + i]);
        if (holds) verified |= c.pseudos & candidates;
    }
    return verified;
}

// No compound check follows here, so the mask can name states from a selector of which the node
// carries only one token. generalSource may be null.
uint32_t StyleContext::computeSiblingFlowMask(const CSSNode& node, bool* generalSource) const {
    uint32_t pseudos = 0;
    bool general = false;
    forEachToken(node, [&](uint32_t kind, uint32_t hash) {
        if (!filterHas(summary.siblingStateKey, kind, hash)) return;
        const uint32_t p = statePseudosOf(summary.siblingStateTokens, kind, hash);
        pseudos |= p;
        // Sources are kept as one bit per hash modulo 64, so hash 70 shares bit 6 with hash 6 and
        // general can be true by collision.
        if (p != 0 && ((summary.generalSiblingSourceTokens >> (hash & 63)) & 1)) general = true;
    });
    if (generalSource != nullptr) *generalSource = general;
    return selfStateOf(pseudos);
}

// Bit i stands for entry i of generalSiblingSources, so masks can be compared only if no rebuild
// came between them. While generalSiblingSourcesListed is off, the list may be incomplete and a
// zero proves nothing.
uint64_t StyleContext::generalSiblingSourceBits(const CSSNode& node) const {
    const auto& sources = summary.generalSiblingSources;
    uint64_t bits = 0;
    forEachToken(node, [&](uint32_t, uint32_t hash) {
        if ((summary.generalSiblingSourceFilter & tokenBit(hash)) == 0) return;
        for (size_t i = 0; i < sources.size(); ++i)
            if (sources[i] == hash) bits |= uint64_t(1) << i;
    });
    return bits;
}

bool StyleContext::nodeHasUnmodelledAncestorPredicate(const CSSNode& node) const {
    if (ancestors.unmodelledAll) return true;
    bool hit = false;
    forEachToken(node, [&](uint32_t kind, uint32_t hash) {
        hit |= filterHas(ancestors.unmodelledSubject, kind, hash);
    });
    return hit;
}

// A true can be a filter collision, so it says that an inherit rule may match, not that one does.
bool StyleContext::nodeMayMatchInheritRule(const CSSNode& node) const {
    if (summary.inheritUniversal) return true;
    bool hit = false;
    forEachToken(node,
                 [&](uint32_t kind, uint32_t hash) { hit |= filterHas(summary.inheritToken, kind, hash); });
    return hit;
}

// Index 0 is the default set, so it is answered without a search and the search starts at 1. Equal
// sets share an index. At 65535 entries the table takes no more, and a new set gets 0, the
// default.
uint16_t StyleContext::internTypography(float letterSpacing, float wordSpacing, float lineHeight,
                                        uint8_t textTransform) {
    const Typography t{letterSpacing, wordSpacing, lineHeight, textTransform};
    if (t == Typography{}) return 0;
    for (size_t i = 1; i < typographies.size(); ++i)
        if (typographies[i] == t) return uint16_t(i);
    if (typographies.size() >= 65535) return 0;
    typographies.push_back(t);
    return uint16_t(typographies.size() - 1);
}

// An index out of range falls back to entry 0, so the table must not be empty.
StyleContext::Typography StyleContext::typography(uint16_t index) const {
    return index < typographies.size() ? typographies[index] : typographies[0];
}

} // namespace zr::css
