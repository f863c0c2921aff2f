/*
 * Flattens pooled lookup trees into arrays linked by index, then walks them over a glyph string to
 * find the substitution rule that wins. A node owns up to two blocks of edges, one for the glyphs
 * that follow and one for those before the start. Edge search relies on each block being sorted by
 * glyph, which the builder ensures. A separate helper collects the byte or glyph ranges found into
 * an ordered list.
 */
#include "zr/graphics/font/flat_ligature_graph.h"

#include "zr/graphics/font/lookup_tree.h"

#include <algorithm>

namespace zr::font {

namespace {

constexpr size_t kEdgeLimit = 0x100000;

// Turns trees of the pool into the graph's arrays, each entry once.
class FlatBuilder {
public:
    FlatBuilder(FlatLigatureGraph& g, LookupTreePool& p) : graph(g), pool(p) {}

    // Returns the start and count of the tree's edges. Child trees append theirs while this tree's
    // pairs are still held locally, so each tree ends up as one contiguous block.
    std::pair<uint32_t, uint16_t> convertTree(uint32_t tree) {
        std::vector<std::pair<uint16_t, uint32_t>> pairs;
        pairs.reserve(64);
        const LookupTree source = pool.trees[tree];
        for (const auto& [glyph, entry] : source.individual)
            pairs.push_back({glyph, convertEntry(entry)});
        for (const LookupTree::RangeEntry& r : source.ranges) {
            const uint32_t node = convertEntry(r.entry);
            // One edge per glyph: [10, 13) gives 10, 11 and 12, all leading to the same node. Wide
            // ranges multiply quickly, so the limit is checked for each glyph.
            for (uint32_t g = r.first; g < r.end; ++g) {
                if (graph.edges.size() + pairs.size() >= kEdgeLimit) {
                    overflow = true;
                    break;
                }
                pairs.push_back({uint16_t(g), node});
            }
            if (overflow) break;
        }
        // The sort must be stable, since the collapse below keeps the last of equal glyphs in
        // insertion order. With glyph 5 to node 1 as an individual entry and [4, 7) to node 2 as a
        // range, glyph 5 ends at node 2.
        std::stable_sort(pairs.begin(), pairs.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        // Equal glyphs collapse to the last pair.
        std::vector<std::pair<uint16_t, uint32_t>> unique;
        for (const auto& p : pairs) {
            if (!unique.empty() && unique.back().first == p.first)
                unique.back() = p;
            else
                unique.push_back(p);
        }
        // Taken after the children are converted, because they have added edges of their own.
        const auto start = uint32_t(graph.edges.size());
        // The count is stored in 16 bits.
        const size_t count = std::min<size_t>(unique.size(), 0xFFFF);
        for (size_t i = 0; i < count; ++i)
            graph.edges.push_back({unique[i].first, unique[i].second});
        return {start, uint16_t(count)};
    }

    uint32_t convertEntry(uint32_t entry) {
        if (const auto it = memo.find(entry); it != memo.end()) return it->second;
        const auto node = uint32_t(graph.nodes.size());
        graph.nodes.push_back({});
        // Recorded before descending, so an entry that is reached again, even from within itself,
        // gets this node instead of endless recursion. The node is addressed by index further down
        // because the recursion may move the array.
        memo[entry] = node;
        // At the depth limit the node stays without result or edges, and a walk ends there.
        if (depth >= kDepthLimit) return node;
        ++depth;
        const LookupTreeEntry& e = pool.entries[entry];
        if (e.result) {
            // A result refers to its substitutions by start and count in one shared array; a
            // position without a substitution is stored as 0xFFFF.
            const auto substitutionStart = uint32_t(graph.substitutions.size());
            for (const auto& s : e.result->substitutions)
                graph.substitutions.push_back(s.value_or(0xFFFF));
            graph.results.push_back({e.result->inputLength, e.result->subtableIndex, e.result->ruleIndex,
                                     e.result->rangeStart, e.result->rangeEnd, substitutionStart,
                                     uint32_t(e.result->substitutions.size())});
            graph.nodes[node].result = int32_t(graph.results.size() - 1);
        }
        const uint32_t forward = e.forward, backtrack = e.backtrack;
        if (forward != kNoTree) {
            const auto [start, count] = convertTree(forward);
            graph.nodes[node].forwardStart = start;
            graph.nodes[node].forwardCount = count;
        }
        if (backtrack != kNoTree) {
            const auto [start, count] = convertTree(backtrack);
            graph.nodes[node].backtrackStart = start;
            graph.nodes[node].backtrackCount = count;
        }
        --depth;
        return node;
    }

private:
    FlatLigatureGraph& graph;
    LookupTreePool& pool;
    std::unordered_map<uint32_t, uint32_t> memo;
    int depth = 0;
    bool overflow = false;
};

// Finds the edge for glyph in a block sorted by glyph, or null. Short blocks are scanned and
// longer ones searched by halves.
const FlatEdge* findEdge(const FlatLigatureGraph& graph, uint32_t start, uint32_t count, uint16_t glyph) {
    // Start is tested first, so that the subtraction cannot wrap below zero.
    if (start > graph.edges.size() || count > graph.edges.size() - start) return nullptr;
    const FlatEdge* first = graph.edges.data() + start;
    const FlatEdge* last = first + count;
    if (count <= 8) {
        for (const FlatEdge* e = first; e != last; ++e) {
            if (e->glyph == glyph) return e;
            if (e->glyph > glyph) return nullptr;
        }
        return nullptr;
    }
    const FlatEdge* e =
        std::lower_bound(first, last, glyph, [](const FlatEdge& a, uint16_t g) { return a.glyph < g; });
    return e != last && e->glyph == glyph ? e : nullptr;
}

} // namespace

void FlatLigatureGraph::build(const std::vector<std::pair<uint32_t, bool>>& treeRoots, LookupTreePool& pool,
                              const std::unordered_map<uint16_t, std::vector<int32_t>>& glyphRoots) {
    // One builder serves all roots, so entries shared between trees are converted once.
    FlatBuilder builder(*this, pool);
    for (const auto& [tree, forward] : treeRoots) {
        const auto [start, count] = builder.convertTree(tree);
        roots.push_back({start, count, forward});
    }
    if (glyphRoots.empty()) return;
    std::vector<uint16_t> keys;
    keys.reserve(glyphRoots.size());
    for (const auto& [glyph, list] : glyphRoots)
        keys.push_back(glyph);
    std::sort(keys.begin(), keys.end());
    // The table spans the smallest to the largest key. Keys 40 and 42 with lists of 2 and 1 roots
    // give three slots: slot 0 holds count 2 at 0, slot 1 stays empty, slot 2 holds count 1 at 2.
    denseFirst = keys.front();
    dense.assign(size_t(keys.back() - keys.front()) + 1, {});
    for (uint16_t key : keys) {
        const std::vector<int32_t>& list = glyphRoots.at(key);
        const size_t count = std::min<size_t>(list.size(), 0xFFFF);
        dense[key - denseFirst] = {uint16_t(count), uint32_t(rootLists.size())};
        rootLists.insert(rootLists.end(), list.begin(), list.begin() + long(count));
    }
}

// Matches glyphs from position onwards and returns the best result on the path, or null. The value
// of start stays fixed through the recursion, as backtracking begins just before it. Each step
// moves one glyph on, so the depth is bounded by the string.
const FlatResult* walkTreeFlat(const FlatLigatureGraph& graph, uint32_t edgeStart, uint32_t edgeCount,
                               std::span<const uint16_t> glyphs, int start, int position) {
    if (position < 0 || size_t(position) >= glyphs.size()) return nullptr;
    const FlatEdge* edge = findEdge(graph, edgeStart, edgeCount, glyphs[size_t(position)]);
    if (edge == nullptr) return nullptr;
    const FlatNode& node = graph.nodes[edge->node];
    const FlatResult* candidate = node.result >= 0 ? &graph.results[size_t(node.result)] : nullptr;
    // The lower subtable wins, then the lower rule; length does not count. A short match of rule 3
    // loses to a longer one of rule 1 in the same subtable but beats one of rule 5. On a full tie
    // the earlier candidate stays.
    auto wins = [](const FlatResult* a, const FlatResult* b) {
        return a->subtableIndex < b->subtableIndex ||
               (a->subtableIndex == b->subtableIndex && a->ruleIndex < b->ruleIndex);
    };
    if (node.backtrackCount > 0) {
        const FlatResult* back =
            detail_ligatures::walkReverseFlat(graph, node.backtrackStart, node.backtrackCount, glyphs, start);
        if (back != nullptr && (candidate == nullptr || wins(back, candidate))) candidate = back;
    }
    if (size_t(position) + 1 < glyphs.size() && node.forwardCount > 0) {
        const FlatResult* deeper =
            walkTreeFlat(graph, node.forwardStart, node.forwardCount, glyphs, start, position + 1);
        if (deeper != nullptr && (candidate == nullptr || wins(deeper, candidate))) candidate = deeper;
    }
    return candidate;
}

const FlatResult* detail_ligatures::walkReverseFlat(const FlatLigatureGraph& graph, uint32_t edgeStart,
                                                    uint32_t edgeCount, std::span<const uint16_t> glyphs,
                                                    int start) {
    // At start 0 there is no glyph to look back at.
    if (start <= 0 || size_t(start) > glyphs.size()) return nullptr;
    int position = start - 1;
    const FlatEdge* edge = findEdge(graph, edgeStart, edgeCount, glyphs[size_t(position)]);
    if (edge == nullptr) return nullptr;
    const FlatResult* candidate = nullptr;
    for (;;) {
        const FlatNode& node = graph.nodes[edge->node];
        if (node.result >= 0) {
            const FlatResult* r = &graph.results[size_t(node.result)];
            // Subtables alone are compared here, so among equals the result nearest to start
            // stays.
            if (candidate == nullptr || r->subtableIndex < candidate->subtableIndex) candidate = r;
        }
        if (position == 0 || node.backtrackCount == 0) break;
        edge = findEdge(graph, node.backtrackStart, node.backtrackCount, glyphs[size_t(position - 1)]);
        if (edge == nullptr) break;
        --position;
    }
    return candidate;
}

// Adds [start, end) to a list that must be sorted and free of overlaps, and keeps it so. The cases
// at the end of the list come first, as they need no search.
void mergeRange(std::vector<std::pair<int32_t, int32_t>>& ranges, int32_t start, int32_t end) {
    if (ranges.empty()) {
        ranges.push_back({start, end});
        return;
    }
    auto& last = ranges.back();
    // A range that begins where the last one ends extends it: [2, 5) and [5, 8) give [2, 8).
    if (start == last.second) {
        last.second = std::max(start, end);
        return;
    }
    if (start > last.second) {
        ranges.push_back({start, end});
        return;
    }
    if (start >= last.first && end <= last.second) return;
    for (size_t i = 0; i < ranges.size(); ++i) {
        auto& r = ranges[i];
        // Touching on this side does not join: [1, 4) goes in front of [4, 6) as a range of its
        // own.
        if (end <= r.first) {
            ranges.insert(ranges.begin() + long(i), {start, end});
            return;
        }
        if (end <= r.second) {
            r.first = std::min(r.first, start);
            return;
        }
        // The new range starts in or before r and runs past its end, so it swallows the ranges it
        // covers. Adding [5, 9) to [0, 2), [4, 6), [8, 10) erases [8, 10), takes over its end and
        // leaves [0, 2), [4, 10).
        if (start < r.second) {
            r.first = std::min(r.first, start);
            while (i + 1 < ranges.size()) {
                const auto q = ranges[i + 1];
                if (end <= q.first) {
                    ranges[i].second = end;
                    return;
                }
                ranges.erase(ranges.begin() + long(i + 1));
                if (end <= q.second) {
                    ranges[i].second = q.second;
                    return;
                }
            }
            // Reached when the new range runs past the last one in the list.
            ranges[i].second = end;
            return;
        }
    }
    ranges.push_back({start, end});
}

} // namespace zr::font
