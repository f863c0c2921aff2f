#pragma once

#include "qk/container/block_config.h"
#include "qk/container/stable_dynamic_array.h"

#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace zr::font {

inline constexpr uint32_t kNoTree = 0xFFFFFFFF;
inline constexpr uint32_t kPoolLimit = 0x100000; // entries + trees
inline constexpr int32_t kDepthLimit = 512;

// One glyph, or the glyphs [first, end) of a range of at least two.
struct GlyphSetElement {
    uint16_t first = 0;
    uint16_t end = 0;
    bool isRange = false;

    static GlyphSetElement glyph(uint16_t g) { return {g, 0, false}; }
    // Nothing for an empty range; a glyph for a range of one.
    static std::optional<GlyphSetElement> range(uint32_t first, uint32_t end);
    bool contains(uint16_t g) const { return isRange ? g >= first && g < end : g == first; }
    bool operator==(const GlyphSetElement&) const = default;
};

// What a rule does where it matches.
struct LookupResult {
    std::vector<std::optional<uint16_t>> substitutions; // per input position
    int32_t inputLength = 0;
    int32_t subtableIndex = 0;
    int32_t ruleIndex = 0;
    int32_t rangeStart = 0; // the rule's context, relative to the first input position
    int32_t rangeEnd = 0;

    // Lower subtable index first, then lower rule index.
    bool winsOver(const LookupResult& other) const {
        return subtableIndex < other.subtableIndex ||
               (subtableIndex == other.subtableIndex && ruleIndex < other.ruleIndex);
    }
};

struct LookupTreeEntry {
    std::optional<LookupResult> result;
    uint32_t forward = kNoTree;
    uint32_t backtrack = kNoTree;
};

struct LookupTree {
    struct RangeEntry {
        uint16_t first = 0;
        uint16_t end = 0; // half-open
        uint32_t entry = 0;
    };

    std::vector<std::pair<uint16_t, uint32_t>> individual; // sorted by glyph, each glyph once
    std::vector<RangeEntry> ranges;                        // insertion order

    std::optional<uint32_t> find(uint16_t glyph) const;
    // Maps a glyph, replacing an earlier mapping.
    void map(uint16_t glyph, uint32_t entry);
    // A glyph is mapped, a range appended.
    void add(const GlyphSetElement& element, uint32_t entry);
};

// Trees and entries by index; elements never move while the pool grows.
struct LookupTreePool {
    int32_t depth = 0;
    qk::StableDynamicArray<LookupTreeEntry, qk::BlockConfig{512, 32}> entries;
    qk::StableDynamicArray<LookupTree, qk::BlockConfig{256, 32}> trees;

    uint32_t newEntry();
    uint32_t newTree();
    bool full() const { return entries.size() + trees.size() >= kPoolLimit; }
};

// The three parts of two glyph sets.
struct Overlap {
    std::vector<GlyphSetElement> firstOnly;
    std::vector<GlyphSetElement> secondOnly;
    std::optional<GlyphSetElement> common;
};
Overlap getOverlap(const GlyphSetElement& a, const GlyphSetElement& b);

// Merges the trees, in order, into a new tree: overlapping glyph ranges are
// split, and where results meet the one of higher priority stays.
uint32_t mergeTrees(std::span<const uint32_t> trees, LookupTreePool& pool);

} // namespace zr::font
