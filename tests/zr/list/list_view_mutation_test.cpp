/*
 * Drives a ZRListView through source changes and checks that its row widgets catch up. A test
 * builds a small tree, attaches it, changes the source, then calls validateList, which applies the
 * changes that have piled up. compareAll then walks the rows next to the source and returns an
 * empty string when they agree. It goes down only into children that have been built, so a row
 * never expanded is compared without its children.
 */
#include "list_view_fixture.h"

#include <random>
#include <unordered_map>

// The rows of a list view against the source after every validation pass,
// through mixed sequences of changes.

namespace zr::test {
namespace {

using ListViewMutationTest = ListViewFixture;

TEST_F(ListViewMutationTest, ChangesWaitForTheValidationPass) {
    build(4);
    attach();
    ASSERT_EQ(compareAll(), "");
    src.insert(src.getRootIndex(), 1, 2);
    src.remove(src.getRootIndex(), 0, 0);
    EXPECT_EQ(view->getRowLayout()->getChildCount(), 4) << "rows are not touched inside the callbacks";
    view->validateList();
    EXPECT_EQ(compareAll(), "");
}

TEST_F(ListViewMutationTest, SurvivingRowsKeepTheirWidgets) {
    build(5);
    attach();
    std::unordered_map<uint64_t, ZRSubtreeLayout*> before;
    // Widgets are remembered by item id, because the insertions and the removal shift the row
    // numbers.
    for (int r = 0; r < 5; ++r) before[src.at({r}).id] = subtree({r});
    src.insert(src.getRootIndex(), RowInsertion{{0, 1}, {3, 2}});
    src.remove(src.getRootIndex(), 1, 1);
    view->validateList();
    ASSERT_EQ(compareAll(), "");
    int kept = 0;
    for (int r = 0; r < src.getNumChildren(src.getRootIndex()); ++r) {
        auto it = before.find(src.at({r}).id);
        if (it == before.end()) continue;
        EXPECT_EQ(subtree({r}), it->second) << "row " << r;
        ++kept;
    }
    // Five rows were there at the start and one was removed. After the insertion the old first row
    // sits at 1, so that is the one to go.
    EXPECT_EQ(kept, 4);
}

TEST_F(ListViewMutationTest, DataChangesRefreshCellsInPlace) {
    build(3);
    attach();
    ZRSubtreeLayout* middle = subtree({1});
    src.find(src.at({1}).id)->text = "changed";
    src.invokeAfterItemDataChanged(src.at({1}));
    view->validateList();
    EXPECT_EQ(subtree({1}), middle);
    EXPECT_EQ(cellText(middle), "changed");
    EXPECT_EQ(compareAll(), "");
}

// The data change names a row that has no widget yet, as its insertion is still waiting for the
// same pass.
TEST_F(ListViewMutationTest, InsertAndDataChangeInOneFrameFillTheNewRowsOnce) {
    build(3);
    attach();
    src.insert(src.getRootIndex(), 1, 1);
    src.find(src.at({1}).id)->text = "fresh";
    src.invokeAfterItemDataChanged(src.at({1}));
    view->validateList();
    EXPECT_EQ(cellText(subtree({1})), "fresh");
    EXPECT_EQ(compareAll(), "");
}

// Rows 0 to 2 start with three children each. Row 1 is collapsed but its children remain built, so
// the removal must still reach them. Row 2 gets its widgets on first expansion, straight from the
// source, hence 3 + 1 = 4 at the end.
TEST_F(ListViewMutationTest, NestedChangesUnderExpandedAndCollapsedParents) {
    build(4, 3, 3);
    attach(true);
    subtree({0})->setExpanded(true, false);
    subtree({1})->setExpanded(true, false);
    subtree({1})->setExpanded(false, false); // built, then collapsed
    src.insert(src.at({0}), 1, 2);
    src.remove(src.at({1}), 0, 1);
    src.insert(src.at({2}), 0, 1); // children never built: nothing to do
    view->validateList();
    EXPECT_EQ(compareAll(), "");
    EXPECT_FALSE(subtree({2})->getChildrenCreated());
    subtree({2})->setExpanded(true, false);
    EXPECT_EQ(compareAll(), "");
    EXPECT_EQ(subtree({2})->getContent()->getChildCount(), 4);
}

TEST_F(ListViewMutationTest, SortRebuildsAndKeepsExpansion) {
    build(4, 4, 2);
    attach(true);
    // The sort can move the expanded row, so its id is kept to find it again. An invalid index as
    // the parent means the top level here.
    const uint64_t openId = src.at({1}).id;
    subtree({1})->setExpanded(true, false);
    src.sortChildren(ItemIndex::kInvalidIndex, true);
    view->validateList();
    ASSERT_EQ(compareAll(), "");
    for (int r = 0; r < 4; ++r)
        EXPECT_EQ(subtree({r})->isExpanded(), src.at({r}).id == openId) << "row " << r;
}

TEST_F(ListViewMutationTest, ResetDropsEveryRow) {
    build(4, 2, 2);
    attach(true);
    subtree({0})->setExpanded(true, false);
    src.reset(6);
    view->validateList();
    EXPECT_EQ(compareAll(), "");
    EXPECT_EQ(view->getRowLayout()->getChildCount(), 6);
}

// Random sequences of every kind of change, several between two passes,
// checked against the source after each pass.
class ListViewRandomMutationTest : public ListViewFixture, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(ListViewRandomMutationTest, MatchesTheSourceAfterEveryPass) {
    {
        build(6, 3, 3);
        attach(true);
        // The seed fixes the generator, so a failing seed can be run again on its own.
        std::mt19937 rng(GetParam());
        // Gives 0 to n - 1. For an empty range it returns 0, which avoids a modulo by zero, so
        // callers check n themselves before using the result as a row.
        auto pick = [&rng](int n) { return n <= 0 ? 0 : int(rng() % uint32_t(n)); };
        for (int pass = 0; pass < 30; ++pass) {
            const int changes = 1 + pick(4);
            for (int c = 0; c < changes; ++c) {
                const int top = src.getNumChildren(src.getRootIndex());
                ItemIndex parent = src.getRootIndex();
                if (top > 0 && pick(2) == 0) parent = src.at({pick(top)});
                // Now and then a level further down.
                if (parent != src.getRootIndex() && src.getNumChildren(parent) > 0 && pick(3) == 0)
                    parent = src.getIndexChild(pick(src.getNumChildren(parent)), parent);
                // Counted anew for each change, since earlier ones in the same pass have already
                // altered the source while the widgets still lag behind.
                const int n = src.getNumChildren(parent);
                switch (pick(10)) {
                case 0: case 1: case 2:
                    // Position n is allowed and appends after the last row; one to three rows go
                    // in.
                    src.insert(parent, pick(n + 1), 1 + pick(3));
                    break;
                case 3: case 4: case 5:
                    if (n > 0) {
                        const int first = pick(n);
                        // Both ends are inclusive. With n = 5 and first = 4 the end is held at 4,
                        // so a single row goes instead of running past the last.
                        src.remove(parent, first, std::min(n - 1, first + pick(2)));
                    }
                    break;
                case 6:
                    // Removes the first and last row as two ranges in one call. With one row both
                    // ranges would name row 0, hence n > 1.
                    if (n > 1) src.remove(parent, RowRemoval{{0, 0}, {n - 1, n - 1}});
                    break;
                case 7:
                    src.sortChildren(parent == src.getRootIndex() ? ItemIndex::kInvalidIndex : parent, pick(2) == 0);
                    break;
                case 8:
                    if (n > 0) {
                        const ItemIndex i = src.getIndexChild(pick(n), parent);
                        src.find(i.id)->text = "t" + std::to_string(pass);
                        src.invokeAfterItemDataChanged(i);
                    }
                    break;
                default:
                    // One in six of these draws resets the source to 3 to 6 rows; the others
                    // toggle a row, if it has a subtree widget to toggle.
                    if (pick(6) == 0) src.reset(3 + pick(4));
                    else if (n > 0)
                        if (ZRSubtreeLayout* s = view->getSubtreeWidget(src.getIndexChild(pick(n), parent), true))
                            s->setExpanded(!s->isExpanded(), false);
                    break;
                }
            }
            view->validateList();
            const std::string problems = compareAll();
            // Stops at the first bad pass, as later passes would start from rows that are already
            // wrong.
            ASSERT_EQ(problems, "") << "after pass " << pass;
        }
    }
}

// The end of the range is excluded, so the seeds are 1 to 24.
INSTANTIATE_TEST_SUITE_P(Seeds, ListViewRandomMutationTest, ::testing::Range(1u, 25u));

} // namespace
} // namespace zr::test
