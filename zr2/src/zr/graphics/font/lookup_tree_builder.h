#pragma once

#include "zr/graphics/font/gsub_parser.h"
#include "zr/graphics/font/lookup_tree.h"

#include <cstdint>
#include <vector>

namespace zr::font {

// Lookup trees from the subtables of one contextual GSUB lookup: each rule
// becomes a path keyed by its first input glyph, then its further input
// and lookahead glyphs (forward) and its backtrack glyphs (backward); the
// path's last entry holds the rule's result. Substitutes come from the
// single-substitution lookups the rule calls. Each returns the tree index.
uint32_t buildTreeGsubType6Format1(const gsub::ChainingContextFormat1& subtable,
                                   const std::vector<gsub::Lookup>& lookups, int32_t subtableIndex,
                                   LookupTreePool& pool);
uint32_t buildTreeGsubType6Format2(const gsub::ChainingContextFormat2& subtable,
                                   const std::vector<gsub::Lookup>& lookups, int32_t subtableIndex,
                                   LookupTreePool& pool);
uint32_t buildTreeGsubType6Format3(const gsub::ChainingContextFormat3& subtable,
                                   const std::vector<gsub::Lookup>& lookups, int32_t subtableIndex,
                                   LookupTreePool& pool);
uint32_t buildTreeGsubType8Format1(const gsub::ReverseChainSingleSubst& subtable, int32_t subtableIndex,
                                   LookupTreePool& pool);

// A coverage as glyph-set elements with their coverage indices; perGlyph
// takes range records of several glyphs glyph by glyph.
struct GlyphByIndex {
    GlyphSetElement element;
    uint16_t index = 0;
};
std::vector<GlyphByIndex> listGlyphsByIndex(const gsub::CoverageTable& coverage, bool perGlyph);

} // namespace zr::font
