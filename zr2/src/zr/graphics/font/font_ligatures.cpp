/*
 * Finds the text ranges that a face's contextual substitutions touch. Construction parses the
 * lookups, merges each usable lookup's trees into one root and records which glyphs can start it.
 * A search maps text to glyph ids, notes for each root the window of positions worth trying, and
 * then runs the roots in ascending order. Matches rewrite the glyph buffer in place, which can
 * open windows for later roots. The working state is shared between calls and must be back at its
 * idle values when a search ends.
 */
#include "zr/graphics/font/font_ligatures.h"

#include "qk/string/utf8.h"
#include "zr/graphics/font/gsub_parser.h"
#include "zr/graphics/font/lookup_tree_builder.h"

#include <algorithm>
#include <bitset>
#include <memory>

namespace zr::font {

namespace {

// About a million glyph visits, shared by all lookups of one construction. Once spent, ranges
// register no more glyphs, while individually listed glyphs still do.
constexpr uint32_t kRangeBudget = 0x100000;

// A null flag means the build cannot be cancelled.
bool cancelled(const std::atomic<bool>* cancel) {
    return cancel != nullptr && cancel->load(std::memory_order_acquire);
}

// The trees of one lookup's subtables, in the order their priorities assume.
std::vector<uint32_t> lookupTrees(const gsub::Lookup& lookup, const std::vector<gsub::Lookup>& lookups,
                                  LookupTreePool& pool) {
    std::vector<uint32_t> trees;
    // The constructor passes only types 6 and 8, so the else branch handles type 8. The index
    // given to each builder counts within its own format's list.
    if (lookup.type == 6) {
        for (size_t i = 0; i < lookup.chainFormat1.size(); ++i)
            trees.push_back(buildTreeGsubType6Format1(lookup.chainFormat1[i], lookups, int32_t(i), pool));
        for (size_t i = 0; i < lookup.chainFormat2.size(); ++i)
            trees.push_back(buildTreeGsubType6Format2(lookup.chainFormat2[i], lookups, int32_t(i), pool));
        for (size_t i = 0; i < lookup.chainFormat3.size(); ++i)
            trees.push_back(buildTreeGsubType6Format3(lookup.chainFormat3[i], lookups, int32_t(i), pool));
    } else {
        for (size_t i = 0; i < lookup.reverse.size(); ++i)
            trees.push_back(buildTreeGsubType8Format1(lookup.reverse[i], int32_t(i), pool));
    }
    return trees;
}

} // namespace

FontLigatures::FontLigatures(const uint8_t* data, size_t length, const std::atomic<bool>* cancel) {
    std::vector<gsub::Lookup> lookups;
    std::vector<uint16_t> calt;
    GsubParser::parseCaltLookups(data, length, lookups, calt);
    // Leaving early keeps the graph empty, and a search on an empty graph reports no ranges.
    if (cancelled(cancel)) return;
    auto pool = std::make_unique<LookupTreePool>();
    std::vector<std::pair<uint32_t, bool>> roots;
    std::unordered_map<uint16_t, std::vector<int32_t>> glyphRoots;
    glyphRoots.max_load_factor(1.0f);
    // One bit per possible glyph id, cleared for each lookup. It keeps a root from being listed
    // twice for a glyph that is both listed individually and covered by a range, or covered by two
    // ranges.
    auto seen = std::make_unique<std::bitset<65536>>();
    uint32_t budget = 0;
    for (uint16_t h : calt) {
        if (cancelled(cancel)) return;
        if (h >= lookups.size()) continue;
        const gsub::Lookup& lookup = lookups[h];
        if (lookup.type != 6 && lookup.type != 8) continue;
        const std::vector<uint32_t> trees = lookupTrees(lookup, lookups, *pool);
        const uint32_t merged = mergeTrees(trees, *pool);
        // Taken before the push below, so it is the index this root will get. Skipped lookups use
        // up no index, and each glyph's list stays in ascending order.
        const auto rootIndex = int32_t(roots.size());
        seen->reset();
        const LookupTree& tree = pool->trees[merged];
        for (const auto& [g, entry] : tree.individual) {
            if (seen->test(g)) continue;
            seen->set(g);
            glyphRoots[g].push_back(rootIndex);
        }
        for (const LookupTree::RangeEntry& r : tree.ranges) {
            // Ranges are half open: 10 to 13 covers glyphs 10, 11 and 12, and an empty or inverted
            // one is skipped.
            if (r.first >= r.end) continue;
            if (budget > kRangeBudget) break;
            for (uint32_t g = r.first; g < r.end && budget <= kRangeBudget; ++g) {
                ++budget;
                if (seen->test(g)) continue;
                seen->set(g);
                glyphRoots[uint16_t(g)].push_back(rootIndex);
            }
        }
        // The flag is the scan direction: type 8 roots are tried from the last position to the
        // first.
        roots.push_back({merged, lookup.type != 8});
    }
    graph_.build(roots, *pool, glyphRoots);
    // The pair is a window of positions, first inclusive and second exclusive; -1 marks a root
    // that is not active.
    rootStates.assign(graph_.roots.size(), {-1, -1});
}

void FontLigatures::findLigatureRanges(std::string_view text, GlyphIdFn glyphIdFn, void* context,
                                       RangeList& ranges) const {
    ranges.clear();
    if (graph_.roots.empty()) return;
    if (!asciiCacheReady) {
        // Glyph ids run from 0 to 65535, so -1 can mean not yet asked. Cached ids outlive the
        // call, so later calls must pass a glyphIdFn and context that give the same mapping.
        std::fill(std::begin(asciiCache), std::end(asciiCache), -1);
        asciiCacheReady = true;
    }
    const int length = int(text.size());
    glyphBuffer.clear();
    glyphBuffer.reserve(text.size());
    byteOffsets.clear();
    byteOffsets.reserve(text.size() + 1);
    for (int p = 0; p < length;) {
        byteOffsets.push_back(p);
        const auto byte = uint8_t(text[size_t(p)]);
        if (byte < 0x80) {
            if (asciiCache[byte] < 0) asciiCache[byte] = glyphIdFn(context, byte);
            glyphBuffer.push_back(uint16_t(asciiCache[byte]));
            ++p;
        } else {
            glyphBuffer.push_back(glyphIdFn(context, qk::utf8::decodeNext(text.data(), &p, length)));
        }
    }
    // The extra entry lets a range that ends after the last glyph map to the text's length.
    byteOffsets.push_back(length);
    findInternalTo(glyphBuffer, ranges);
    const auto count = int32_t(glyphBuffer.size());
    // Equal counts mean that each character took one byte, so glyph positions already are byte
    // offsets.
    if (ranges.empty() || count == length) return;
    for (auto& [start, end] : ranges) {
        // If the second of three characters takes two bytes, the offsets are 0, 1, 3, 4 and glyph
        // range 1 to 3 becomes bytes 1 to 4. Clamping covers rule ranges that reach past either
        // end of the text.
        start = byteOffsets[size_t(std::clamp(start, 0, count))];
        end = byteOffsets[size_t(std::clamp(end, 0, count))];
    }
}

void FontLigatures::findInternalTo(std::span<uint16_t> glyphs, RangeList& ranges) const {
    if (graph_.dense.empty()) return;
    activeRoots.clear();
    for (size_t i = 0; i < glyphs.size(); ++i)
        recordGlyph(int(i), glyphs[i], 0);
    // The loop runs by index because applyResult can insert into activeRoots. It inserts only
    // roots above r, which land after k in the sorted list, so none is skipped or run twice.
    for (size_t k = 0; k < activeRoots.size(); ++k) {
        const int32_t r = activeRoots[k];
        const FlatRoot& root = graph_.roots[size_t(r)];
        auto& state = rootStates[size_t(r)];
        if (root.forward) {
            for (int p = state.first; p < state.second;) {
                const FlatResult* result = walkTreeFlat(graph_, root.edgeStart, root.edgeCount, glyphs, p, p);
                if (result == nullptr) {
                    ++p;
                    continue;
                }
                applyResult(*result, p, r, glyphs, ranges);
                // A match extends the window to the position just behind it. With p 2, inputLength
                // 3 and an end of 3, the end becomes 6 and p moves to 5, which is then tried too.
                state.second = std::max(state.second, p + result->inputLength + 1);
                // At least one step is taken, so a result of length 0 cannot stall the loop.
                p += std::max(result->inputLength, 1);
            }
        } else {
            // Here a is the exclusive end and p the position tried. Going backwards means that
            // glyphs to the right already carry their substitutes.
            for (int a = state.second; a > state.first;) {
                const int p = a - 1;
                const FlatResult* result = walkTreeFlat(graph_, root.edgeStart, root.edgeCount, glyphs, p, p);
                if (result == nullptr) {
                    a = p;
                    continue;
                }
                applyResult(*result, p, r, glyphs, ranges);
                a -= std::max(result->inputLength, 1);
            }
        }
    }
    // Only roots that were activated need resetting, which leaves all states idle for the next
    // search.
    for (int32_t r : activeRoots)
        rootStates[size_t(r)] = {-1, -1};
    activeRoots.clear();
}

void FontLigatures::recordGlyph(int position, uint16_t glyph, int minRoot) const {
    // Glyphs outside the dense table start no root.
    if (glyph < graph_.denseFirst || size_t(glyph - graph_.denseFirst) >= graph_.dense.size()) return;
    const DenseGidEntry& entry = graph_.dense[glyph - graph_.denseFirst];
    for (uint32_t i = entry.start; i < entry.start + entry.count; ++i) {
        const int32_t r = graph_.rootLists[i];
        // Substitutes pass the current root plus one here, so they feed later lookups and never
        // the running or an earlier one.
        if (r < minRoot) continue;
        auto& state = rootStates[size_t(r)];
        // A first sighting opens the window and inserts the root once, in sorted place. Sightings
        // at 3 and then 7 give the window 3 to 8.
        if (state.first < 0) {
            state.first = position;
            activeRoots.insert(std::lower_bound(activeRoots.begin(), activeRoots.end(), r), r);
        }
        if (position >= state.second) state.second = position + 1;
    }
}

void FontLigatures::applyResult(const FlatResult& result, int position, int rootIndex,
                                std::span<uint16_t> glyphs, RangeList& ranges) const {
    for (uint32_t k = 0; k < result.substitutionCount; ++k) {
        const uint16_t substitute = graph_.substitutions[result.substitutionStart + k];
        const size_t at = size_t(position) + k;
        // 0xFFFF leaves the glyph at this position unchanged, while k still moves on to the next
        // one.
        if (substitute == 0xFFFF || at >= glyphs.size()) continue;
        glyphs[at] = substitute;
        recordGlyph(int(at), substitute, rootIndex + 1);
    }
    // The range is reported even if no glyph was replaced, and it may reach past the buffer.
    mergeRange(ranges, position + result.rangeStart, position + result.rangeEnd);
}

} // namespace zr::font
