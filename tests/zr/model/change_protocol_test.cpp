/*
 * Checks the calls a source makes to its viewers around a change, and the records that describe
 * the changed rows. Two viewers write to one shared log, so the order of its entries is the order
 * of the calls. A change is announced from the oldest viewer to the newest, applied, and then
 * reported in reverse, with a stack of pending operations that must be empty again at the end. The
 * record tests need no viewers and check how row ranges are merged, sorted and queried.
 */
#include "recording_viewer.h"
#include "tree_source.h"

#include <gtest/gtest.h>

#include <memory>

namespace zr {
namespace {

using test::RecordingViewer;
using test::TreeSource;
using Log = std::vector<std::string>;

class ChangeProtocol : public ::testing::Test {
protected:
    // Five top-level rows, with A attached before B, which makes A the oldest viewer. Attaching is
    // logged too, so the log is cleared last.
    void SetUp() override {
        for (int i = 0; i < 5; ++i) src.add(&src.root, i);
        a.setSource(src);
        b.setSource(src);
        log.clear();
    }
    // Members are destroyed in reverse order, so both viewers go before the log they point to and
    // the source they show. Keep them declared last.
    TreeSource src;
    Log log;
    RecordingViewer a{"A", &log};
    RecordingViewer b{"B", &log};
};

TEST_F(ChangeProtocol, BeforeCallsRunOldestFirstThenTheIndexMapAndAfterCallsTheReverse) {
    // A safe index on row 3 taken in a before-call must already move with
    // the insertion; one read in an after-call must already have moved.
    SafeItemIndex takenBefore;
    ItemIndex seenAfterByB;
    // An action gets the bare call name, while the log entry carries the viewer's prefix.
    b.action = [&](const std::string& call) {
        if (call == "beforeInsert") takenBefore = src.at({3});
    };
    SafeItemIndex tracked(src.at({3}));
    // A's after-call is the last of the four, and the index must read the new row by then.
    a.action = [&](const std::string& call) {
        if (call == "afterInsert") seenAfterByB = tracked.get();
    };
    // Two rows go in before row 0, so row 3 becomes row 5 for both safe indexes.
    src.insert(src.getRootIndex(), 0, 2);
    EXPECT_EQ(log, (Log{"A:beforeInsert", "B:beforeInsert", "B:afterInsert", "A:afterInsert"}));
    EXPECT_EQ(takenBefore.get().row, 5);
    EXPECT_EQ(seenAfterByB.row, 5);
    EXPECT_EQ(src.getPendingOperationCount(), 0u);
}

TEST_F(ChangeProtocol, EveryKindOfChangeIsBracketedInTheSameOrder) {
    struct Case {
        const char* name;
        std::function<void(TreeSource&)> change;
        Log expected;
    };
    // The cases run in order on one source, so a change starts from what the previous one left,
    // and row 1 must still exist after the reset. A data change has no before-call, and an empty
    // record causes no calls at all.
    const Case cases[] = {
        {"remove", [](TreeSource& s) { s.remove(s.getRootIndex(), 1, 2); },
         {"A:beforeRemove", "B:beforeRemove", "B:afterRemove", "A:afterRemove"}},
        {"sort", [](TreeSource& s) { s.sortChildren(ItemIndex::kInvalidIndex, true); },
         {"A:beforeSort", "B:beforeSort", "B:afterSort", "A:afterSort"}},
        {"reset", [](TreeSource& s) { s.reset(2); },
         {"A:beforeReset", "B:beforeReset", "B:afterReset", "A:afterReset"}},
        {"data", [](TreeSource& s) { s.invokeAfterItemDataChanged(s.at({1})); }, {"B:data", "A:data"}},
        {"empty insertion", [](TreeSource& s) { s.insert(s.getRootIndex(), RowInsertion{}); }, {}},
        {"empty removal", [](TreeSource& s) { s.remove(s.getRootIndex(), RowRemoval{}); }, {}},
    };
    for (const Case& c : cases) {
        log.clear();
        c.change(src);
        EXPECT_EQ(log, c.expected) << c.name;
        EXPECT_EQ(src.getPendingOperationCount(), 0u) << c.name;
    }
    // One changed item arrives as its parent and a range with both ends included, so row 1 is {1,
    // 1}.
    src.invokeAfterItemDataChanged(src.at({1}));
    EXPECT_EQ(a.lastParent, src.getRootIndex());
    EXPECT_EQ(a.lastData.ranges.size(), 1u);
    EXPECT_EQ(a.lastData.ranges[0], (RowRange{1, 1}));
}

TEST_F(ChangeProtocol, ViewersThatDetachOrDieInsideACallbackAreSkippedSafely) {
    auto c = std::make_unique<RecordingViewer>("C", &log);
    c->setSource(src);
    log.clear();
    // Oldest first: A, B, C. A detaches itself; B deletes C before C's turn.
    a.action = [&](const std::string& call) {
        // Detaching with these arguments adds no beforeChange or afterChange to the expected log,
        // unlike the plain setSource(nullptr) tested further down.
        if (call == "beforeRemove") a.setSource(nullptr, nullptr, false);
    };
    b.action = [&](const std::string& call) {
        // This deletes a viewer while the source is still going through its viewers, so the source
        // must not touch C afterwards. B alone is left for the after-call.
        if (call == "beforeRemove") c.reset();
    };
    src.remove(src.getRootIndex(), 0, 0);
    EXPECT_EQ(log, (Log{"A:beforeRemove", "B:beforeRemove", "B:afterRemove"}));
    EXPECT_EQ(a.getSource(), nullptr);
}

TEST_F(ChangeProtocol, NestedChangesEndInReverseOrderWithTheirOwnData) {
    ItemIndex parentSeen;
    int nested = 0;
    b.action = [&](const std::string& call) {
        // The counter lets the nested change run once. It only announces a removal and takes no
        // row out, so row 9 need not exist.
        if (call == "beforeInsert" && nested++ == 0) {
            // A second change begun and ended inside the first one.
            src.invokeBeforeItemsRemove(src.getRootIndex(), RowRemoval{{9, 9}});
            src.invokeAfterItemsRemoved();
        }
        // The operation is still on the stack during its after-calls. Since the nested removal has
        // been popped, the top is the insertion again, with its own parent.
        if (call == "afterInsert") parentSeen = src.getTopOperation()->parent;
    };
    src.insert(src.at({0}), 0, 1);
    EXPECT_EQ(parentSeen, src.at({0}));
    EXPECT_EQ(src.getPendingOperationCount(), 0u);
}

TEST_F(ChangeProtocol, DestroyingTheSourceDetachesEveryViewerNewestFirst) {
    auto doomed = std::make_unique<TreeSource>();
    RecordingViewer c("C", &log);
    RecordingViewer d("D", &log);
    c.setSource(*doomed);
    d.setSource(*doomed);
    // The row is added first so that the safe index starts out valid, and its later invalid state
    // can come only from the source's end.
    SafeItemIndex kept(doomed->add(&doomed->root, 1) ? doomed->at({0}) : ItemIndex::kInvalidIndex);
    log.clear();
    doomed.reset();
    EXPECT_EQ(log, (Log{"D:beforeDelete", "D:beforeChange", "D:afterChange", "C:beforeDelete", "C:beforeChange",
                        "C:afterChange"}));
    EXPECT_EQ(c.getSource(), nullptr);
    EXPECT_EQ(d.getSource(), nullptr);
    EXPECT_FALSE(kept.get().isValid()) << "a safe index outliving its source reads invalid";
}

TEST_F(ChangeProtocol, SetSourceNotifiesOnlyForRealChanges) {
    a.setSource(src);
    EXPECT_TRUE(log.empty());
    // A leaves and B stays attached, hence the count of one.
    a.setSource(nullptr);
    EXPECT_EQ(log, (Log{"A:beforeChange", "A:afterChange"}));
    EXPECT_EQ(src.getViewerList().getCount(), 1);
}

TEST(RowChangeRecords, SetsMergeAndSortAsDocumented) {
    struct Case {
        std::vector<RowRange> added;
        std::vector<RowRange> afterAdd;
        bool needsSort;
        std::vector<RowRange> normal;
    };
    // A new range is joined with the one added last, not with earlier ones: {3, 4} extends {1, 2}
    // to {1, 4} but leaves {5, 6} apart until the sort gives {1, 6}. A range that starts before
    // the last one sets needsSort, even if both become one, as {4, 6} and {2, 5} do.
    const Case cases[] = {
        {{{3, 4}, {5, 6}}, {{3, 6}}, false, {{3, 6}}},
        {{{5, 6}, {1, 2}}, {{5, 6}, {1, 2}}, true, {{1, 2}, {5, 6}}},
        {{{5, 6}, {1, 2}, {3, 4}}, {{5, 6}, {1, 4}}, true, {{1, 6}}},
        {{{5, 6}, {1, 2}, {3, 3}}, {{5, 6}, {1, 3}}, true, {{1, 3}, {5, 6}}},
        {{{2, 4}, {3, 8}}, {{2, 8}}, false, {{2, 8}}},
        {{{4, 6}, {2, 5}}, {{2, 6}}, true, {{2, 6}}},
    };
    for (const Case& c : cases) {
        RowSet s;
        for (const RowRange& r : c.added) s.add(r);
        EXPECT_EQ(std::vector<RowRange>(s.ranges.begin(), s.ranges.end()), c.afterAdd);
        EXPECT_EQ(s.needsSort, c.needsSort);
        s.sortAndMerge();
        EXPECT_EQ(std::vector<RowRange>(s.ranges.begin(), s.ranges.end()), c.normal);
        EXPECT_TRUE(s.verifySorted());
    }
    // Set directly rather than added, the worked cases of the sort.
    for (auto [ranges, normal] : {std::pair{RowSet{{5, 6}, {1, 2}, {3, 4}}, RowSet{{1, 6}}},
                                  std::pair{RowSet{{5, 6}, {1, 2}, {3, 3}}, RowSet{{1, 3}, {5, 6}}},
                                  std::pair{RowSet{{-1, 0}, {2, 2}}, RowSet{{2, 2}}}}) {
        // These ranges came through the constructor and not through add, so the flag is set by
        // hand. In the last pair {-1, 0} is dropped whole, row 0 included, because it starts below
        // zero.
        ranges.needsSort = true;
        ranges.sortAndMerge();
        EXPECT_EQ(std::vector<RowRange>(ranges.ranges.begin(), ranges.ranges.end()),
                  std::vector<RowRange>(normal.ranges.begin(), normal.ranges.end()));
    }
    // Ranges that touch without being merged still count as sorted.
    RowSet touching{{0, 1}, {2, 3}};
    EXPECT_TRUE(touching.verifySorted());
    EXPECT_TRUE(touching.containsRow(3));
    EXPECT_FALSE(touching.containsRow(4));
    EXPECT_EQ(touching.rowCount(), 4);

    // Entries are a row and a count. The two for row 5 add up to 1 + 3 = 4, and the one with count
    // 0 disappears.
    RowInsertion ins{{5, 1}, {2, 2}, {5, 3}, {7, 0}};
    ins.needsSort = true;
    ins.sort();
    EXPECT_EQ(std::vector<RowAndCount>(ins.entries.begin(), ins.entries.end()), (std::vector<RowAndCount>{{2, 2}, {5, 4}}));
    EXPECT_TRUE(ins.verifySorted());
    const RowInsertion offsets{{2, 2}, {4, 1}, {6, 3}};
    // Entries at or before the row count: for row 4 that is 2 + 1 = 3, and the entry at row 6 is
    // left out.
    EXPECT_EQ(offsets.calculateOffsetAfterInsert(4), 3);
    EXPECT_EQ(offsets.calculateOffsetAfterInsert(1), 0);
}

TEST(RowChangeRecords, RemovalContainsDescendantsOfRemovedRows) {
    TreeSource src;
    auto* a = src.add(&src.root, 1);
    src.add(&src.root, 2);
    auto* a0 = src.add(a, 3);
    src.add(a0, 4);
    const RowRemoval removal{{0, 0}};
    EXPECT_TRUE(removal.containsIndex(src.getRootIndex(), src.at({0, 0, 0})));
    EXPECT_FALSE(removal.containsIndex(src.getRootIndex(), src.at({1})));
    // Here the index is the parent itself and the third argument picks its row 0, which is in the
    // removed range.
    EXPECT_TRUE(removal.containsIndex(src.getRootIndex(), src.getRootIndex(), 0));
    // The range names row 0, but under a different parent, so a row below the root's row 0 is not
    // affected.
    EXPECT_FALSE(removal.containsIndex(src.at({1}), src.at({0, 0})));
}

} // namespace
} // namespace zr
