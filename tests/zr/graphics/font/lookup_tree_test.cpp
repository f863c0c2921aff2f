/*
 * Builds small glyph trees by hand or from GSUB rules, merges them, and checks the keys, results
 * and links that come out. Trees and entries refer to each other by index into one pool: a tree
 * maps glyphs and glyph ranges to entries, and an entry may hold a result and lead on to a forward
 * or backtrack tree. The rule tests walk that chain glyph by glyph until they reach the entry with
 * the result. The last tests flatten a merged tree and search a text with it, then join integer
 * ranges.
 */
#include "zr/graphics/font/flat_ligature_graph.h"
#include "zr/graphics/font/lookup_tree.h"
#include "zr/graphics/font/lookup_tree_builder.h"

#include <gtest/gtest.h>

namespace zr::font {
namespace {

using gsub::CoverageRange;
using gsub::CoverageTable;

// Ranges are half-open: {1, 5} covers glyphs 1 to 4.
struct Key {
    uint16_t first, end; // end 0 for a single glyph
    bool operator==(const Key&) const = default;
};

class LookupTreeTest : public ::testing::Test {
protected:
    // Makes an entry that carries a result but is given no further tree, and returns its index in
    // the pool. The fixed input length of 1 lets a test mark one result by changing it.
    uint32_t entryWith(int32_t subtable, int32_t rule = 0) {
        const uint32_t e = pool.newEntry();
        LookupResult r;
        r.subtableIndex = subtable;
        r.ruleIndex = rule;
        r.inputLength = 1;
        pool.entries[e].result = r;
        return e;
    }
    // Lists single glyphs first and ranges after them, each in stored order, so the expected lists
    // below also fix the order in which a merge leaves its ranges.
    std::vector<Key> keys(uint32_t tree) {
        std::vector<Key> out;
        for (const auto& [g, e] : pool.trees[tree].individual)
            out.push_back({g, 0});
        for (const auto& r : pool.trees[tree].ranges)
            out.push_back({r.first, r.end});
        return out;
    }
    // Looks among the single glyphs before the ranges. The entry found must hold a result, since
    // the optional is dereferenced unchecked. A missing key fails the test but still returns a
    // reference to a static empty result, so the caller can go on.
    const LookupResult& resultAt(uint32_t tree, uint16_t g) {
        if (auto e = pool.trees[tree].find(g)) return *pool.entries[*e].result;
        for (const auto& r : pool.trees[tree].ranges)
            if (g >= r.first && g < r.end) return *pool.entries[r.entry].result;
        static const LookupResult none{};
        ADD_FAILURE() << "no key for " << g;
        return none;
    }
    // Same search as resultAt, but returns the entry's index, with kNoTree and no failure when
    // nothing covers the glyph.
    uint32_t entryOf(uint32_t tree, uint16_t g) {
        if (auto e = pool.trees[tree].find(g)) return *e;
        for (const auto& r : pool.trees[tree].ranges)
            if (g >= r.first && g < r.end) return r.entry;
        return kNoTree;
    }

    LookupTreePool pool;
};

TEST_F(LookupTreeTest, AGlyphMergedIntoARangeSplitsItAndTakesTheWinningResult) {
    const uint32_t ranged = pool.newTree();
    pool.trees[ranged].add(*GlyphSetElement::range(1, 10), entryWith(2));
    const uint32_t single = pool.newTree();
    pool.trees[single].map(5, entryWith(1));
    const uint32_t merged = mergeTrees(std::vector<uint32_t>{ranged, single}, pool);
    // Glyph 5 cuts [1, 10) into [1, 5) and [6, 10). It takes subtable 1 although that tree was
    // merged second, because the lower subtable wins over 2.
    EXPECT_EQ(keys(merged), (std::vector<Key>{{5, 0}, {1, 5}, {6, 10}}));
    EXPECT_EQ(resultAt(merged, 5).subtableIndex, 1);
    EXPECT_EQ(resultAt(merged, 2).subtableIndex, 2);
    EXPECT_NE(entryOf(merged, 2), entryOf(merged, 7)); // each part has its own clone
}

TEST_F(LookupTreeTest, ARangeMergedOverAGlyphKeepsTheGlyphAndAddsTheRest) {
    const uint32_t single = pool.newTree();
    pool.trees[single].map(5, entryWith(3));
    const uint32_t ranged = pool.newTree();
    pool.trees[ranged].add(*GlyphSetElement::range(3, 8), entryWith(1));
    const uint32_t merged = mergeTrees(std::vector<uint32_t>{single, ranged}, pool);
    // The same split with the merge order reversed: glyph 5 stays a single key and [3, 8)
    // contributes only [3, 5) and [6, 8). Glyph 5 now changes from subtable 3 to the range's 1.
    EXPECT_EQ(keys(merged), (std::vector<Key>{{5, 0}, {3, 5}, {6, 8}}));
    EXPECT_EQ(resultAt(merged, 5).subtableIndex, 1);
    EXPECT_EQ(resultAt(merged, 3).subtableIndex, 1);
}

TEST_F(LookupTreeTest, OverlappingRangesSplitIntoThreeParts) {
    const uint32_t a = pool.newTree();
    pool.trees[a].add(*GlyphSetElement::range(0, 8), entryWith(2));
    const uint32_t b = pool.newTree();
    pool.trees[b].add(*GlyphSetElement::range(4, 12), entryWith(1));
    const uint32_t merged = mergeTrees(std::vector<uint32_t>{a, b}, pool);
    // The overlap [4, 8) comes first, then what is left of the old range, then the tail of the new
    // one. Only the overlap has two candidates, and subtable 1 wins there.
    EXPECT_EQ(keys(merged), (std::vector<Key>{{4, 8}, {0, 4}, {8, 12}}));
    EXPECT_EQ(resultAt(merged, 1).subtableIndex, 2);
    EXPECT_EQ(resultAt(merged, 5).subtableIndex, 1);
    EXPECT_EQ(resultAt(merged, 9).subtableIndex, 1);
}

// In the first case subtable 1 wins with rule 5 over subtable 2 with rule 0, so rules are compared
// only when the subtables are equal. The last case shows the same with the winner merged first.
TEST_F(LookupTreeTest, ResultsOnOnePathKeepTheLowerSubtableThenRuleThenTheFirst) {
    const struct {
        int32_t firstSubtable, firstRule, secondSubtable, secondRule;
        int32_t wantSubtable, wantRule;
    } cases[] = {{2, 0, 1, 5, 1, 5}, {1, 3, 1, 2, 1, 2}, {1, 2, 1, 2, 1, 2}, {0, 9, 4, 0, 0, 9}};
    for (const auto& c : cases) {
        const uint32_t t1 = pool.newTree();
        const uint32_t e1 = entryWith(c.firstSubtable, c.firstRule);
        pool.entries[e1].result->inputLength = 11; // marks the first tree's result
        pool.trees[t1].map(7, e1);
        const uint32_t t2 = pool.newTree();
        pool.trees[t2].map(7, entryWith(c.secondSubtable, c.secondRule));
        const uint32_t merged = mergeTrees(std::vector<uint32_t>{t1, t2}, pool);
        const LookupResult& r = resultAt(merged, 7);
        EXPECT_EQ(r.subtableIndex, c.wantSubtable);
        EXPECT_EQ(r.ruleIndex, c.wantRule);
        // On a full tie both results have the same subtable and rule, so only the input length, 11
        // against entryWith's 1, tells that the first was kept.
        if (c.firstSubtable == c.secondSubtable && c.firstRule == c.secondRule) {
            EXPECT_EQ(r.inputLength, 11);
        }
    }
}

// Following forward links without remembering the pairs already merged would never finish here.
// Besides ending, the merge must still hold glyph 1.
TEST_F(LookupTreeTest, MergingATreeIntoItselfThroughACycleEnds) {
    const uint32_t tree = pool.newTree();
    const uint32_t entry = entryWith(0);
    pool.trees[tree].map(1, entry);
    pool.trees[tree].add(*GlyphSetElement::range(3, 9), entry);
    pool.entries[entry].forward = tree; // the entry leads back to its own tree
    const uint32_t merged = mergeTrees(std::vector<uint32_t>{tree, tree}, pool);
    EXPECT_TRUE(pool.trees[merged].find(1).has_value());
}

// ---- Trees from GSUB rules ---------------------------------------------------------------

CoverageTable glyphs(std::vector<uint16_t> ids) {
    // The coverage index of a glyph is its position in this list.
    CoverageTable c;
    c.format = 1;
    c.glyphs = std::move(ids);
    return c;
}

// Each record is first glyph, last glyph (inclusive, unlike the tree's ranges) and the coverage
// index of the first: {10, 12, 4} gives glyphs 10, 11 and 12 the indices 4, 5 and 6.
CoverageTable ranges(std::vector<CoverageRange> r) {
    CoverageTable c;
    c.format = 2;
    c.ranges = std::move(r);
    return c;
}

TEST_F(LookupTreeTest, Format1RulesShareTheirFirstGlyphAndSelectSetsByCoverageIndex) {
    gsub::ChainingContextFormat1 f1;
    f1.coverage = ranges({{10, 12, 4}});
    // Seven slots reach index 6, the one for glyph 12. Slot 5 stays empty, which is why glyph 11
    // is no key of the root.
    f1.ruleSets.resize(7);
    gsub::ChainSubRule ab, ac;
    // A rule's input leaves out the first glyph, which comes from the coverage. One listed glyph
    // therefore gives an input length of 2.
    ab.input = {20};
    ac.input = {30};
    f1.ruleSets[4] = std::vector<gsub::ChainSubRule>{ab, ac};
    f1.ruleSets[6] = std::vector<gsub::ChainSubRule>{ab};
    const uint32_t root = buildTreeGsubType6Format1(f1, {}, 0, pool);
    EXPECT_EQ(keys(root), (std::vector<Key>{{10, 0}, {12, 0}}));
    const uint32_t forward = pool.entries[*pool.trees[root].find(10)].forward;
    ASSERT_NE(forward, kNoTree);
    EXPECT_EQ(keys(forward), (std::vector<Key>{{20, 0}, {30, 0}}));
    EXPECT_EQ(resultAt(forward, 20).ruleIndex, 0);
    EXPECT_EQ(resultAt(forward, 30).ruleIndex, 1);
    EXPECT_EQ(resultAt(forward, 30).inputLength, 2);
}

TEST_F(LookupTreeTest, Format3RulesBuildTheirPathAndSplitRangesWhereSubstitutesChange) {
    std::vector<gsub::Lookup> lookups(2);
    gsub::SubstitutionTable single;
    single.format = 2;
    single.coverage = ranges({{20, 25, 0}, {150, 150, 6}});
    // Substitutes are picked by coverage index: glyphs 20 to 25 become 500 to 505, and glyph 150,
    // with index 6, becomes 900.
    single.substitutes = {500, 501, 502, 503, 504, 505, 900};
    lookups[1].type = 1;
    lookups[1].singles.push_back(single);

    gsub::ChainingContextFormat3 f3;
    f3.backtrack = {glyphs({7})};
    f3.input = {glyphs({1}), glyphs({2})};
    f3.lookahead = {glyphs({9})};
    // Each record pairs an input position with a lookup index, so this one applies lookups[1] to
    // the second input glyph.
    f3.records = {{1, 1}};
    const uint32_t root = buildTreeGsubType6Format3(f3, lookups, 3, pool);
    // The path runs through the input and then the lookahead by forward links, and turns to the
    // backtrack tree only from the last lookahead glyph. The result sits at the end, on glyph 7.
    const uint32_t b = pool.entries[*pool.trees[root].find(1)].forward;
    const uint32_t y = pool.entries[*pool.trees[b].find(2)].forward;
    const uint32_t x = pool.entries[*pool.trees[y].find(9)].backtrack;
    const LookupResult& r = resultAt(x, 7);
    EXPECT_EQ(r.inputLength, 2);
    // The range is counted from the first input glyph with an exclusive end: one backtrack glyph
    // gives -1, and two input glyphs plus one lookahead glyph give 3.
    EXPECT_EQ(r.rangeStart, -1);
    EXPECT_EQ(r.rangeEnd, 3);
    EXPECT_EQ(r.subtableIndex, 3);

    gsub::ChainingContextFormat3 split;
    split.input = {ranges({{100, 199, 0}}), ranges({{20, 25, 0}})};
    split.records = {{0, 1}, {1, 1}};
    const uint32_t splitRoot = buildTreeGsubType6Format3(split, lookups, 0, pool);
    // Of glyphs 100 to 199 only 150 has a substitute, so it needs its own path and the rest falls
    // into two ranges. The inclusive 199 becomes the exclusive end 200.
    EXPECT_EQ(keys(splitRoot), (std::vector<Key>{{150, 0}, {100, 150}, {151, 200}}));
    const uint32_t second = pool.entries[*pool.trees[splitRoot].find(150)].forward;
    // Glyph 23 has coverage index 3 and so becomes 503. The 900 was chosen one step earlier, for
    // glyph 150, and is carried along the path to the final result.
    const LookupResult& sub = resultAt(second, 23);
    ASSERT_EQ(sub.substitutions.size(), 2u);
    EXPECT_EQ(sub.substitutions[0], std::optional<uint16_t>(900));
    EXPECT_EQ(sub.substitutions[1], std::optional<uint16_t>(503));
}

TEST_F(LookupTreeTest, ReverseChainingResultsCoverTheirContext) {
    gsub::ReverseChainSingleSubst reverse;
    reverse.coverage = glyphs({4, 5});
    reverse.backtrack = {glyphs({1})};
    reverse.lookahead = {glyphs({2}), glyphs({3})};
    reverse.substitutes = {40};
    const uint32_t root = buildTreeGsubType8Format1(reverse, 0, pool);
    // Both lookahead glyphs are followed before the backtrack glyph. With one input glyph the
    // range then ends at 1 + 2 = 3.
    const uint32_t t2 = pool.entries[*pool.trees[root].find(4)].forward;
    const uint32_t t3 = pool.entries[*pool.trees[t2].find(2)].forward;
    const uint32_t t1 = pool.entries[*pool.trees[t3].find(3)].backtrack;
    const LookupResult& r = resultAt(t1, 1);
    EXPECT_EQ(r.inputLength, 1);
    EXPECT_EQ(r.rangeStart, -1);
    EXPECT_EQ(r.rangeEnd, 3);
    EXPECT_EQ(r.substitutions[0], std::optional<uint16_t>(40));
    // Glyph 5 has coverage index 1 and no substitute.
    const uint32_t other = pool.entries[*pool.trees[root].find(5)].forward;
    const uint32_t o3 = pool.entries[*pool.trees[other].find(2)].forward;
    const uint32_t o1 = pool.entries[*pool.trees[o3].find(3)].backtrack;
    EXPECT_FALSE(resultAt(o1, 1).substitutions[0].has_value());
}

TEST_F(LookupTreeTest, CoverageListsAndClassSetsFollowTheirRecords) {
    // An exclusive end of 0x10000 does not fit in 16 bits, so the last glyph is listed on its own.
    // It is the sixteenth of the record, hence index 2 + 15.
    const auto listed = listGlyphsByIndex(ranges({{0xFFF0, 0xFFFF, 2}}), false);
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].element, *GlyphSetElement::range(0xFFF0, 0xFFFF));
    EXPECT_EQ(listed[1].element, GlyphSetElement::glyph(0xFFFF));
    EXPECT_EQ(listed[1].index, 2 + 15);

    gsub::ChainingContextFormat2 f2;
    f2.coverage = glyphs({5});
    f2.inputClasses.format = 2;
    // Glyph 5 has class 1, which selects classSets[1] below.
    f2.inputClasses.ranges = {{5, 5, 1}};
    f2.lookaheadClasses.format = 2;
    f2.lookaheadClasses.ranges = {{8, 9, 2}};
    gsub::ChainSubRule rule;
    rule.lookahead = {0}; // class 0 is listed nowhere: the position gets no keys
    f2.classSets.resize(2);
    f2.classSets[1] = std::vector<gsub::ChainSubRule>{rule};
    const uint32_t root = buildTreeGsubType6Format2(f2, {}, 0, pool);
    const uint32_t forward = pool.entries[*pool.trees[root].find(5)].forward;
    ASSERT_NE(forward, kNoTree);
    EXPECT_TRUE(keys(forward).empty());
}

TEST_F(LookupTreeTest, FlatSearchFindsARuleWithItsContext) {
    gsub::ChainingContextFormat3 f3;
    f3.backtrack = {glyphs({7})};
    f3.input = {glyphs({1}), glyphs({2})};
    f3.lookahead = {glyphs({9})};
    const uint32_t tree = mergeTrees(std::vector<uint32_t>{buildTreeGsubType6Format3(f3, {}, 0, pool)}, pool);
    FlatLigatureGraph graph;
    graph.build({{tree, true}}, pool, {{1, {0}}});
    // The search starts at index 5, on glyph 1. The match with its context covers indices 4 to 7,
    // so the exclusive end is 8.
    const std::vector<uint16_t> text = {0, 0, 0, 0, 7, 1, 2, 9, 0};
    const FlatResult* r = walkTreeFlat(graph, graph.roots[0].edgeStart, graph.roots[0].edgeCount, text, 5, 5);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(5 + r->rangeStart, 4);
    EXPECT_EQ(5 + r->rangeEnd, 8);
    std::vector<uint16_t> noContext = text;
    // Replaces the backtrack glyph 7; the input and lookahead still fit, but the rule must no
    // longer match.
    noContext[4] = 3;
    EXPECT_EQ(walkTreeFlat(graph, graph.roots[0].edgeStart, graph.roots[0].edgeCount, noContext, 5, 5),
              nullptr);
}

TEST(LigatureRanges, MergeJoinsOnlyAtTheEndOfTheList) {
    std::vector<std::pair<int32_t, int32_t>> r;
    mergeRange(r, 2, 4);
    mergeRange(r, 4, 6);
    EXPECT_EQ(r, (std::vector<std::pair<int32_t, int32_t>>{{2, 6}}));
    // {0, 2} touches {2, 6} just as {4, 6} touched {2, 4}, yet it stays separate because it is
    // inserted before an existing range instead of extending the last one.
    mergeRange(r, 0, 2);
    EXPECT_EQ(r, (std::vector<std::pair<int32_t, int32_t>>{{0, 2}, {2, 6}}));
    mergeRange(r, 10, 12);
    mergeRange(r, 1, 11); // absorbs the middle range and reaches into the last
    EXPECT_EQ(r, (std::vector<std::pair<int32_t, int32_t>>{{0, 12}}));
}

} // namespace
} // namespace zr::font
