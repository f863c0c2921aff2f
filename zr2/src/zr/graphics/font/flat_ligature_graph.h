/*
 * Data layout for ligature search trees kept as plain arrays linked by index. Building turns
 * pooled trees and a glyph-to-roots map into these arrays. A search then looks a glyph up in the
 * dense table to find its roots, walks a root's run of edges and gets back a result, which tells
 * which substitutes to write and which range to report.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <utility>
#include <vector>

namespace zr::font {

struct LookupTreePool;

struct FlatNode {
    int32_t result = -1;
    uint32_t forwardStart = 0;
    uint32_t backtrackStart = 0;
    uint16_t forwardCount = 0;
    uint16_t backtrackCount = 0;
};

struct FlatEdge {
    uint16_t glyph = 0;
    uint32_t node = 0;
};

struct FlatResult {
    int32_t inputLength = 0;
    int32_t subtableIndex = 0;
    int32_t ruleIndex = 0;
    // Both range ends are offsets from the position where the match began; applyResult adds that
    // position before merging.
    int32_t rangeStart = 0;
    int32_t rangeEnd = 0;
    uint32_t substitutionStart = 0;
    uint32_t substitutionCount = 0;
};

struct FlatRoot {
    uint32_t edgeStart = 0;
    uint16_t edgeCount = 0;
    bool forward = true;
};

struct DenseGidEntry {
    uint16_t count = 0;
    uint32_t start = 0;
};

// Lookup trees flattened into plain arrays for the text search.
struct FlatLigatureGraph {
    std::vector<FlatNode> nodes;
    std::vector<FlatEdge> edges;
    std::vector<FlatResult> results;
    std::vector<uint16_t> substitutions;
    std::vector<FlatRoot> roots;
    std::vector<int32_t> rootLists;
    // Indexed by glyph minus denseFirst: with denseFirst 40, glyph 42 reads dense[2], whose start
    // and count select a run of rootLists.
    std::vector<DenseGidEntry> dense;
    uint16_t denseFirst = 0;

    void build(const std::vector<std::pair<uint32_t, bool>>& roots, LookupTreePool& pool,
               const std::unordered_map<uint16_t, std::vector<int32_t>>& glyphRoots);
};

const FlatResult* walkTreeFlat(const FlatLigatureGraph& graph, uint32_t edgeStart, uint32_t edgeCount,
                               std::span<const uint16_t> glyphs, int start, int position);
namespace detail_ligatures {
const FlatResult* walkReverseFlat(const FlatLigatureGraph& graph, uint32_t edgeStart, uint32_t edgeCount,
                                  std::span<const uint16_t> glyphs, int start);
}
void mergeRange(std::vector<std::pair<int32_t, int32_t>>& ranges, int32_t start, int32_t end);

} // namespace zr::font
