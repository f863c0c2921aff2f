/*
 * Runs ItemSelection and ItemSelectionDifference over a two-level tree and compares the resulting
 * row ranges with literal pairs, both ends inclusive. A selection is a list of ranges, each with
 * its own parent, plus a needsSort flag. Tests that write into the list directly have to keep that
 * flag right themselves. Operations may leave ranges unsorted or touching, so most checks call
 * sortAndMerge before they read the spans back.
 */
#include "tree_source.h"
#include "zr/model/zr_item_selection.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

using test::TreeSource;
using Spans = std::vector<std::pair<int, int>>;

class ItemSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The root gets rows 0..19 and its row 3 gets child rows 0..9, so the tests have two
        // parents to mix. Every span used below fits into these counts.
        for (int i = 0; i < 20; ++i) src.add(&src.root, i);
        for (int i = 0; i < 10; ++i) src.add(src.root.children[3].get(), 30 + i);
        root = src.getRootIndex();
        three = src.at({3});
    }
    // Writes the ranges directly and bypasses append, so nothing is merged or checked on the way
    // in. The caller vouches for the order: pass sorted = false when the spans are not ascending.
    ItemSelection of(const ItemIndex& parent, const Spans& spans, bool sorted = true) {
        ItemSelection s;
        for (auto [a, b] : spans) s.ranges.emplace_back(parent, a, b);
        s.needsSort = !sorted;
        return s;
    }
    // Drops the parent of each range, so the result is only telling for a selection that sits
    // under one parent.
    static Spans spansOf(const ItemSelection& s) {
        Spans out;
        for (const ItemIndexRange& r : s.ranges)
            if (r.isValid()) out.push_back({r.first, r.last});
        return out;
    }
    TreeSource src;
    ItemIndex root;
    ItemIndex three;
};

TEST_F(ItemSelectionTest, AppendMergesWithTheLastRangeWherePossible) {
    // The field stored is what append alone leaves behind, normal is the same selection after
    // sortAndMerge.
    struct Case {
        Spans appended;
        Spans stored;
        bool needsSort;
        Spans normal;
    };
    // Append looks at the last range only. Adding 5..5 after 2..4 widens it to 2..5, but adding
    // 5..5 after 2..4 and 6..8 stays a third range until sorting closes the gap to 2..8. Adding
    // 1..5 to 4..6 widens it to 1..6 and still raises needsSort, because the start moved down.
    const Case cases[] = {
        {{{5, 7}, {2, 4}}, {{5, 7}, {2, 4}}, true, {{2, 7}}},
        {{{2, 4}, {6, 8}}, {{2, 4}, {6, 8}}, false, {{2, 4}, {6, 8}}},
        {{{2, 4}, {6, 8}, {5, 5}}, {{2, 4}, {6, 8}, {5, 5}}, true, {{2, 8}}},
        {{{2, 4}, {2, 4}}, {{2, 4}}, false, {{2, 4}}},
        {{{4, 6}, {1, 5}}, {{1, 6}}, true, {{1, 6}}},
        {{{2, 4}, {5, 5}}, {{2, 5}}, false, {{2, 5}}},
    };
    for (const Case& c : cases) {
        ItemSelection s;
        for (auto [a, b] : c.appended) s.append(ItemIndexRange(root, a, b));
        EXPECT_EQ(spansOf(s), c.stored);
        EXPECT_EQ(s.needsSort, c.needsSort);
        // Has to follow the two checks above, because it rewrites the ranges they look at.
        s.sortAndMerge();
        EXPECT_EQ(spansOf(s), c.normal);
    }
    ItemSelection s;
    s.append(ItemIndexRange(ItemIndex::kInvalidIndex, 1, 2));
    EXPECT_TRUE(s.ranges.empty()) << "invalid ranges are ignored";
    EXPECT_EQ(ItemIndexRange(root, 7, 3).first, 3) << "never reversed";
}

TEST_F(ItemSelectionTest, RangeAlgebra) {
    struct Case {
        const char* op;
        Spans a, b, expected;
    };
    // In the second subtract case the cut 0..2 takes row 2, and the cut 9..12 takes row 9 from the
    // first range and row 12 from the second, which leaves 3..8 and 13..14.
    const Case cases[] = {
        {"remove", {{2, 7}}, {{4, 4}}, {{2, 3}, {5, 7}}},
        {"remove", {{2, 7}}, {{1, 9}}, {}},
        {"remove", {{2, 4}, {8, 9}}, {{4, 8}}, {{2, 3}, {9, 9}}},
        {"subtract", {{2, 9}}, {{4, 5}}, {{2, 3}, {6, 9}}},
        {"subtract", {{2, 9}, {12, 14}}, {{0, 2}, {9, 12}}, {{3, 8}, {13, 14}}},
        {"subtract", {{2, 4}}, {}, {{2, 4}}},
        {"toggle", {{2, 5}}, {{4, 8}}, {{2, 3}, {6, 8}}},
        {"toggle", {{2, 5}}, {{2, 5}}, {}},
        {"toggle", {{2, 3}}, {{4, 6}}, {{2, 6}}},
        {"toggle", {}, {{4, 6}}, {{4, 6}}},
        {"union", {{2, 3}, {9, 9}}, {{4, 6}, {8, 8}}, {{2, 6}, {8, 9}}},
    };
    for (const Case& c : cases) {
        ItemSelection a = of(root, c.a);
        const ItemSelection b = of(root, c.b);
        ItemSelection out;
        // removeRange and unionWith change a itself, while subtract and toggle write to out. A
        // remove case must have exactly one span in b, since only b.ranges[0] is used.
        if (std::string(c.op) == "remove") {
            a.removeRange(b.ranges[0]);
            a.sortAndMerge();
            out = a;
        } else if (std::string(c.op) == "subtract") {
            ItemSelection::subtract(a, b, out);
        } else if (std::string(c.op) == "toggle") {
            ItemSelection::toggle(a, b, out);
        } else {
            a.unionWith(b);
            out = a;
        }
        // Toggling 4..6 into 2..3 gives touching rows, and the table expects the joined form 2..6.
        out.sortAndMerge();
        EXPECT_EQ(spansOf(out), c.expected) << c.op;
    }
}

TEST_F(ItemSelectionTest, SubtractAndToggleWorkInPlaceAndAcrossParents) {
    ItemSelection a = of(root, {{2, 9}});
    a.ranges.emplace_back(three, 0, 5);
    // The range was added behind the selection's back, so the flag is raised by hand before
    // sorting.
    a.needsSort = true;
    a.sortAndMerge();
    ItemSelection b = of(three, {{2, 3}});
    // The output is also the first operand, so the result must not depend on a staying intact
    // while it is written.
    ItemSelection::subtract(a, b, a);
    ItemSelection expected = of(root, {{2, 9}});
    expected.ranges.emplace_back(three, 0, 1);
    expected.ranges.emplace_back(three, 4, 5);
    expected.needsSort = true;
    // Which parent sorts first is not spelled out here. Sending the expected ranges through the
    // same sort makes the comparison index by index valid.
    expected.sortAndMerge();
    ASSERT_EQ(a.ranges.size(), expected.ranges.size());
    for (size_t i = 0; i < a.ranges.size(); ++i) EXPECT_TRUE(a.ranges[i].sameAs(expected.ranges[i]));
    // Under row 3 the selection now holds 0..1 and 4..5. Toggling 2..3 fills the hole to 0..5, so
    // one range per parent remains.
    ItemSelection::toggle(a, b, a);
    EXPECT_EQ(a.ranges.size(), 2u) << "toggling the cut rows back joins the parent's ranges";
}

TEST_F(ItemSelectionTest, ToggleIndexTwiceRestoresAndSetToRangeReportsChanges) {
    ItemSelection s = of(root, {{2, 7}});
    EXPECT_TRUE(s.toggleIndex(src.at({4})));
    s.sortAndMerge();
    EXPECT_EQ(spansOf(s), (Spans{{2, 3}, {5, 7}}));
    // Row 4 is no longer selected, so this call adds it, and the sort joins 2..3, 4 and 5..7
    // again.
    EXPECT_TRUE(s.toggleIndex(src.at({4})));
    s.sortAndMerge();
    EXPECT_EQ(spansOf(s), (Spans{{2, 7}}));
    EXPECT_FALSE(s.toggleIndex(ItemIndex::kInvalidIndex));

    const ItemIndexRange r(root, 2, 7);
    // The result tells whether the selection changed: setting the same range reports false. An
    // invalid range empties the selection, which counts as a change the first time only.
    EXPECT_FALSE(s.setToRange(r));
    EXPECT_TRUE(s.setToRange(ItemIndexRange(root, 1, 1)));
    EXPECT_TRUE(s.setToRange(ItemIndexRange()));
    EXPECT_FALSE(s.setToRange(ItemIndexRange()));
    EXPECT_TRUE(s.empty());
}

TEST_F(ItemSelectionTest, MembershipThroughCursors) {
    ItemSelection s = of(root, {{2, 4}, {8, 9}, {12, 12}});
    s.ranges.emplace_back(three, 1, 2);
    s.needsSort = true;
    s.sortAndMerge();
    ItemSelection::Cursor c;
    std::vector<bool> seen;
    // One cursor serves all rows in ascending order, across the gaps between ranges and past the
    // last one.
    for (int row = 0; row < 14; ++row) seen.push_back(s.containsRow(root, row, c));
    EXPECT_EQ(seen, (std::vector<bool>{0, 0, 1, 1, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0}));
    // Backwards with the same cursor.
    EXPECT_TRUE(s.containsRow(root, 3, c));
    EXPECT_FALSE(s.containsRow(root, 6, c));
    ItemSelection::Cursor other;
    EXPECT_FALSE(s.containsRow(src.at({5}), 0, other));
    EXPECT_EQ(other.rangeIdx, int32_t(s.ranges.size())) << "a parent without ranges is remembered";
    EXPECT_FALSE(s.containsRow(src.at({5}), 0, other));
    // The path {3, 2} is row 2 below root row 3, inside the range 1..2 of that parent; {3, 3} is
    // just past it.
    EXPECT_TRUE(s.containsIndex(src.at({3, 2})));
    EXPECT_FALSE(s.containsIndex(src.at({3, 3})));
    EXPECT_GE(s.getFirstRangeIdxWithParent(three), 0);
    EXPECT_EQ(s.getFirstRangeIdxWithParent(src.at({7})), -1);
    int idx = s.getFirstRangeIdxWithParent(root);
    // This overload starts from a range index instead of a parent. Row 12 is in the root's third
    // range, so the search has to go on beyond idx.
    EXPECT_TRUE(s.containsRow(idx, 12));

    // Unsorted selections answer the same by scanning.
    ItemSelection loose = of(root, {{8, 9}, {2, 4}}, false);
    ItemSelection::Cursor lc;
    EXPECT_TRUE(loose.containsRow(root, 3, lc));
    EXPECT_TRUE(loose.containsRow(ItemIndex::kInvalidIndex, 4, lc));
    EXPECT_FALSE(loose.containsRow(root, 6, lc));
}

TEST_F(ItemSelectionTest, DifferenceAndExpansion) {
    ItemSelectionDifference d;
    // The first selection is the old one, the second the new one. Rows 4..5 are in both and show
    // up in neither list.
    EXPECT_TRUE(ItemSelectionDifference::computeDifference(of(root, {{2, 5}}), of(root, {{4, 8}}), d));
    EXPECT_EQ(spansOf(d.removed), (Spans{{2, 3}}));
    EXPECT_EQ(spansOf(d.added), (Spans{{6, 8}}));
    EXPECT_FALSE(ItemSelectionDifference::computeDifference(of(root, {{2, 5}}), of(root, {{2, 5}}), d));
    // d still comes from the earlier calls, so this also shows that old results are replaced:
    // removed has to end up empty.
    EXPECT_TRUE(ItemSelectionDifference::computeDifference(ItemSelection(), of(root, {{1, 1}}), d));
    EXPECT_EQ(spansOf(d.added), (Spans{{1, 1}}));
    EXPECT_TRUE(d.removed.empty());

    ItemSelection s = of(three, {{8, 9}});
    s.ranges.emplace_back(root, 18, 19);
    s.needsSort = true;
    std::vector<ItemIndex> items;
    s.getIndices(items);
    ASSERT_EQ(items.size(), 4u);
    // Items come out grouped by parent, two and two. Which parent leads is left open.
    EXPECT_EQ(items[0].source->getIndexParent(items[0]), items[1].source->getIndexParent(items[1]));
    EXPECT_EQ(items[2].source->getIndexParent(items[2]), items[3].source->getIndexParent(items[3]));

    ItemSelection rebuilt;
    rebuilt.setFromIndices(items);
    rebuilt.sortAndMerge();
    ASSERT_EQ(rebuilt.ranges.size(), 2u);
    ItemSelectionDifference same;
    EXPECT_FALSE(ItemSelectionDifference::computeDifference(s, rebuilt, same));
    std::vector<SafeItemIndex> safe;
    s.getSafeIndices(safe);
    EXPECT_EQ(safe.size(), 4u);
}

TEST_F(ItemSelectionTest, RangesUnderARemovedParentDropOut) {
    ItemSelection s = of(three, {{0, 3}});
    s.append(ItemIndexRange(root, 0, 1));
    s.sortAndMerge();
    src.remove(root, 3, 3);
    // The selection is not told about the removal, so the flag is set by hand to make the next
    // sort look at the ranges again. Root rows 0..1 lie before the removed row 3 and keep their
    // numbers.
    s.needsSort = true;
    EXPECT_FALSE(s.empty());
    s.sortAndMerge();
    EXPECT_EQ(spansOf(s), (Spans{{0, 1}}));
}

} // namespace
} // namespace zr
