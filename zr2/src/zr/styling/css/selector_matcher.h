#pragma once

#include "zr/styling/css/css_node.h"
#include "zr/styling/css/style_sheet.h"

#include <cstdint>

namespace zr::css {

// The ancestor token filter of one node, computed at most once per node and
// rule-matching pass.
struct AncestorBloomCache {
    uint64_t bits = 0;
    uint8_t valid = 0;
};

// Whether a compiled selector matches a node: types, classes, ids, data
// attributes, structural pseudo-classes and :not() through every
// combinator. State pseudo-classes are not tested here; they travel with the
// matched rule. attrMatchers and cache may be null.
bool matchSelector(const CSSNode& node, const Selector& sel, const SelectorSegment* segments,
                   const SelectorPart* parts, const AttrMatcher* attrMatchers, AncestorBloomCache* cache);

// Bit (token & 63) of the type, id and every class of each proper ancestor.
uint64_t ancestorTokenBloom(const CSSNode& node);

// The state pseudo-classes of one compound.
uint32_t segmentStatePseudos(const SelectorPart* parts, uint16_t firstPart, uint16_t partCount);

inline uint64_t tokenBit(uint32_t hash) {
    return uint64_t(1) << (hash & 63);
}

} // namespace zr::css
