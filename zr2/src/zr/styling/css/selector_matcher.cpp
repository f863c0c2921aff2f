#include "zr/styling/css/selector_matcher.h"

#include "zr/styling/css/css_node_links.h"

namespace zr::css {

namespace {

// Part nodes sit inside their widget: position among siblings means nothing
// for them.
bool isPartNode(const CSSNode& node) {
    return node.widget != nullptr && node.parent != nullptr && node.parent->widget == node.widget;
}

bool nthMatches(int position, uint32_t payload) {
    const int a = int16_t(payload >> 16);
    const int b = int16_t(payload & 0xFFFF);
    if (a == 0) return position == b;
    const int diff = position - b;
    return diff % a == 0 && diff / a >= 0;
}

bool kindMatches(const CSSNode& node, const SelectorPart& part, const AttrMatcher* attrMatchers) {
    switch (part.kind()) {
    case kPartType:
        return part.payload == node.typeHash;
    case kPartClass:
        return part.payload != 0 && node.hasClass(part.payload);
    case kPartId:
        return part.payload == node.idHash;
    case kPartAttribute: {
        if (attrMatchers == nullptr) return false;
        const AttrMatcher& m = attrMatchers[part.payload];
        if (m.hasValue == 0) return node.hasAttr(m.name);
        const uint32_t v = node.getAttrValueHash(m.name);
        return v != 0 && v == m.value;
    }
    default:
        return true;
    }
}

bool structuralMatches(const CSSNode& node, const SelectorPart& part) {
    const uint32_t bits = part.pseudos();
    if ((bits & kStructuralPseudoMask) == 0) return true;
    constexpr uint32_t kPositional = kPseudoFirstChild | kPseudoLastChild | kPseudoOnlyChild |
                                     kPseudoNthChild | kPseudoNthLastChild | kPseudoRoot;
    if ((bits & kPositional) && isPartNode(node)) return false;
    const CSSNode* parent = node.parent;
    if ((bits & kPseudoFirstChild) && parent && parent->firstChild != &node) return false;
    if ((bits & kPseudoLastChild) && (!parent || parent->lastChild != &node)) return false;
    if ((bits & kPseudoOnlyChild) && (!parent || parent->childCount != 1)) return false;
    if ((bits & kPseudoEmpty) && node.childCount != 0) return false;
    if ((bits & kPseudoNthChild) && !nthMatches(childIndexOf(node) + 1, part.payload)) return false;
    if (bits & kPseudoNthLastChild) {
        const int position = parent ? int(parent->childCount) - int(childIndexOf(node)) : 1;
        if (!nthMatches(position, part.payload)) return false;
    }
    if ((bits & kPseudoRoot) && !nodeIsStyleRoot(node)) return false;
    return true;
}

bool matchSegment(const CSSNode& node, const SelectorPart* parts, uint16_t firstPart, uint16_t partCount,
                  const AttrMatcher* attrMatchers) {
    for (uint32_t i = firstPart; i < uint32_t(firstPart) + partCount; ++i) {
        const SelectorPart& part = parts[i];
        const bool passed = kindMatches(node, part, attrMatchers) && structuralMatches(node, part);
        if (passed == part.negated()) return false;
    }
    return true;
}

bool matchAncestors(const CSSNode* node, int segIndex, int firstSegment, const SelectorSegment* segments,
                    const SelectorPart* parts, const AttrMatcher* attrMatchers) {
    for (int i = segIndex; i >= firstSegment; --i) {
        const SelectorSegment& seg = segments[i];
        auto matches = [&](const CSSNode* n) {
            return matchSegment(*n, parts, seg.firstPart, seg.partCount, attrMatchers);
        };
        switch (segments[i + 1].combinator) {
        case kCombChild:
            node = node->parent;
            if (node == nullptr || !matches(node)) return false;
            break;
        case kCombAdjacent:
            node = node->prevSibling;
            if (node == nullptr || !matches(node)) return false;
            break;
        case kCombGeneral:
            for (const CSSNode* s = node->prevSibling; s; s = s->prevSibling) {
                if (!matches(s)) continue;
                if (matchAncestors(s, i - 1, firstSegment, segments, parts, attrMatchers)) return true;
                if (seg.combinator != kCombAdjacent) return false;
            }
            return false;
        default:
            for (const CSSNode* a = node->parent; a; a = a->parent) {
                if (!matches(a)) continue;
                if (matchAncestors(a, i - 1, firstSegment, segments, parts, attrMatchers)) return true;
                if (seg.combinator == kCombDescendant) return false;
            }
            return false;
        }
    }
    return true;
}

} // namespace

uint64_t ancestorTokenBloom(const CSSNode& node) {
    uint64_t bits = 0;
    for (const CSSNode* a = node.parent; a; a = a->parent) {
        bits |= tokenBit(a->typeHash) | tokenBit(a->idHash);
        a->forEachClass([&](uint32_t c) { bits |= tokenBit(c); });
    }
    return bits;
}

uint32_t segmentStatePseudos(const SelectorPart* parts, uint16_t firstPart, uint16_t partCount) {
    uint32_t bits = 0;
    for (uint32_t i = firstPart; i < uint32_t(firstPart) + partCount; ++i)
        bits |= parts[i].word & kStatePseudoMask;
    return bits;
}

bool matchSelector(const CSSNode& node, const Selector& sel, const SelectorSegment* segments,
                   const SelectorPart* parts, const AttrMatcher* attrMatchers, AncestorBloomCache* cache) {
    if (sel.unsupported & 1) return false;
    if (sel.segmentCount == 0) return false;
    const int subject = sel.firstSegment + sel.segmentCount - 1;
    const SelectorSegment& last = segments[subject];
    if (!matchSegment(node, parts, last.firstPart, last.partCount, attrMatchers)) return false;
    if (sel.segmentCount == 1) return true;
    if (sel.ancestorBloom != 0) {
        uint64_t bloom;
        if (cache != nullptr) {
            if (!cache->valid) {
                cache->bits = ancestorTokenBloom(node);
                cache->valid = 1;
            }
            bloom = cache->bits;
        } else {
            bloom = ancestorTokenBloom(node);
        }
        if (sel.ancestorBloom & ~bloom) return false;
    }
    return matchAncestors(&node, subject - 1, sel.firstSegment, segments, parts, attrMatchers);
}

} // namespace zr::css
