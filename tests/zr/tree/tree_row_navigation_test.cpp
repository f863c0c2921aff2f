/*
 * Tests how built rows and their containers find one another: pre-order walks, child and sibling
 * lookups, and lookup by row number. The fixture opens two levels, and the tests then alter
 * visibility, expansion flags or the source directly on that tree. Some lookups are checked before
 * a frame runs, because the state between a change and the next build is what they are about.
 */
#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <set>

namespace zr::test {
namespace {

// Six top-level rows of three children; row 1 and its child 1.1 (with two
// grandchildren) expanded; all eleven visible rows built.
class TreeRowNavigation : public TreeViewFixture {
protected:
    // Six top-level rows, three children of row 1 and two grandchildren make 11 rows. At 20 pixels
    // each they need 220, so the height of 400 leaves room for every one to be built.
    void SetUp() override {
        TreeViewFixture::SetUp();
        view->setRect(0, 0, 300, 400);
        fill(6, 3);
        for (int g = 0; g < 2; ++g) source.add(source.find(idOf({1, 1})), 7000 + g);
        bind();
        frames();
        view->setIndexExpanded(source.at({1}), true);
        view->setIndexExpanded(source.at({1, 1}), true);
        frames();
        ASSERT_EQ(view->getTreeBuilder().getBuiltRows().size(), 11u);
    }
    // Resolves the path against the source on each call, so after an insertion the same path can
    // name a different item.
    ZRVirtualTreeRow* row(std::initializer_list<int> path) { return view->getRowWidget(source.at(path)); }
    std::vector<uint64_t> ids(const std::vector<ZRVirtualTreeRow*>& rows) {
        std::vector<uint64_t> out;
        for (ZRVirtualTreeRow* r : rows) out.push_back(r->getItemIndex().id);
        return out;
    }
};

// Walking forward and backward in pre-order meets the built rows in the
// visible order; asking for shown rows only leaves out gone rows and
// everything below them.
TEST_F(TreeRowNavigation, PreOrderWalksFollowTheVisibleOrder) {
    struct Case {
        const char* what;
        std::vector<std::vector<int>> gone;
    };
    const std::vector<Case> cases = {
        {"nothing gone", {}},
        {"a plain top-level row gone", {{4}}},
        {"the last child of an expanded row gone", {{1, 2}}},
        {"an expanded child gone with its children", {{1, 1}}},
        {"the first row gone", {{0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Rows keep the visibility the previous case gave them, so each case starts by showing
        // them again.
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows()) r->setVisibility(Visibility::Visible);
        std::set<uint64_t> goneIds;
        for (const std::vector<int>& p : c.gone) {
            ZRVirtualTreeRow* r = view->getRowWidget(indexAt(p));
            r->setVisibility(Visibility::Gone);
            goneIds.insert(r->getItemIndex().id);
        }
        // The expected order comes from the source's items, independent of the row links that the
        // walks follow.
        std::vector<uint64_t> all;
        naivePreOrder(source.getRootIndex(), all);
        std::vector<uint64_t> expected;
        for (uint64_t id : all) {
            ItemIndex i = source.indexOf(source.find(id));
            bool underGone = false;
            // Climbs from the item itself to the root, so one gone ancestor is enough to drop it.
            // With 1.1 gone, its two children go as well and 8 of the 11 ids remain.
            for (ItemIndex p = i; p.isValid() && !p.isRoot(); p = source.getIndexParent(p))
                underGone = underGone || goneIds.count(p.id) != 0;
            if (!underGone) expected.push_back(id);
        }
        for (bool shown : {false, true}) {
            const std::vector<uint64_t>& want = shown ? expected : all;
            ZRVirtualTreeRow* first = view->getTreeBuilder().getBuiltRows().front();
            // The walk includes its starting row without testing it, so a gone first row has to be
            // stepped over here; with row 0 gone it starts at row 1.
            if (shown && first->getVisibility() == Visibility::Gone) first = first->nextRowPreOrder(true);
            std::vector<ZRVirtualTreeRow*> forward;
            for (ZRVirtualTreeRow* r = first; r != nullptr; r = r->nextRowPreOrder(shown)) forward.push_back(r);
            EXPECT_EQ(ids(forward), want) << (shown ? "shown" : "all");
            std::vector<ZRVirtualTreeRow*> backward;
            // Starts where the forward walk ended and inserts at the front, so both lists compare
            // with the same expected order. With 1.2 gone, the step back from row 2 must land on
            // 1.1.1, two levels deeper.
            for (ZRVirtualTreeRow* r = forward.back(); r != nullptr; r = r->prevRowPreOrder(shown))
                backward.insert(backward.begin(), r);
            EXPECT_EQ(ids(backward), want) << (shown ? "shown" : "all");
        }
    }
}

// Child and last-descendant lookups go only into open rows.
TEST_F(TreeRowNavigation, ChildLookupsGoOnlyIntoOpenRows) {
    EXPECT_EQ(row({1})->firstChildRow(false), row({1, 0}));
    EXPECT_EQ(row({1})->lastChildRow(false), row({1, 2}));
    // Row 1.2 is the last child and is closed, so the descent ends there and never enters its open
    // sibling 1.1.
    EXPECT_EQ(row({1})->lastRowPreOrder(false), row({1, 2}));
    EXPECT_EQ(row({1, 1})->lastRowPreOrder(false), row({1, 1, 1}));
    EXPECT_EQ(row({0})->firstChildRow(false), nullptr);
    // A closed row has no last descendant; the answer is null, not the row itself.
    EXPECT_EQ(row({0})->lastRowPreOrder(false), nullptr);
    row({1, 2})->setVisibility(Visibility::Gone);
    EXPECT_EQ(row({1})->lastChildRow(true), row({1, 1}));
    // With 1.2 gone, 1.1 becomes the last shown child, and since it is open the lookup continues
    // to its last child.
    EXPECT_EQ(row({1})->lastRowPreOrder(true), row({1, 1, 1}));
    EXPECT_EQ(view->getRootContainer().lastRowPreOrder(false), row({5}));
    // Not expanded and not animating: its rows do not count as children.
    row({1})->setExpandedFlag(false);
    EXPECT_EQ(row({1})->firstChildRow(false), nullptr);
    // An animating container still counts as open even though the expanded flag is off.
    row({1})->getChildContainer()->animating = true;
    EXPECT_EQ(row({1})->firstChildRow(false), row({1, 0}));
    row({1})->getChildContainer()->animating = false;
    row({1})->setExpandedFlag(true);
    // These lookups stay among siblings: row 1 is open, yet its next is row 2, not 1.0.
    EXPECT_EQ(row({1})->nextVisibleRow(), row({2}));
    EXPECT_EQ(row({2})->prevVisibleRow(), row({1}));
    // Zero opacity is enough to be skipped, although the row's visibility is unchanged.
    row({2})->setOpacity(0);
    EXPECT_EQ(row({1})->nextVisibleRow(), row({3}));
}

// Containers find rows by row number inside their built range; a sparse
// container (a gap left by an insertion) finds the rows after the gap.
TEST_F(TreeRowNavigation, ContainersFindRowsInTheirRange) {
    ZRTreeViewContainer& top = view->getRootContainer();
    EXPECT_EQ(top.parentIndex(), view->getRootIndex());
    EXPECT_EQ(row({1})->getChildContainer()->parentIndex(), source.at({1}));
    // Runs past both ends of the valid range 0 to 5. Without a gap the two lookups agree, and out
    // of range both give null.
    for (int r = -1; r <= 7; ++r) {
        ZRVirtualTreeRow* want = r >= 0 && r < 6 ? row({r}) : nullptr;
        EXPECT_EQ(top.getRowWidget(r), want) << r;
        EXPECT_EQ(top.getRowWidgetOrNext(r), want) << r;
    }
    ItemIndex other = source.at({2});
    // An index that differs only in extra must not match the row.
    other.extra = 3;
    EXPECT_EQ(top.getRowWidget(other), nullptr);
    EXPECT_EQ(top.getRowWidget(source.at({2})), row({2}));

    // Held by pointer because the insertion moves this row from number 3 to 5.
    ZRVirtualTreeRow* third = row({3});
    source.insert(source.getRootIndex(), 3, 2);
    // Applies the insertion to the rows already built without building the new ones, which leaves
    // numbers 3 and 4 empty until the next frame.
    view->getTreeBuilder().applySubtreeMutations();
    ASSERT_TRUE(top.sparse);
    EXPECT_EQ(top.getRowWidget(5), third);
    EXPECT_EQ(top.getRowWidget(3), nullptr);
    EXPECT_EQ(top.getRowWidgetOrNext(3), third);
    // Eight items now span 0 to 7, so nothing follows 8.
    EXPECT_EQ(top.getRowWidgetOrNext(8), nullptr);
    EXPECT_EQ(top.firstRowIdx(), 0);
    frames();
    EXPECT_FALSE(top.sparse);

    // The frame filled the gap, so hiding rows 0 and 7 leaves 1 and 6 as the outermost shown rows.
    row({0})->setVisibility(Visibility::Gone);
    row({7})->setVisibility(Visibility::Gone);
    EXPECT_EQ(top.firstNonHiddenRow(), row({1}));
    EXPECT_EQ(top.lastNonHiddenRow(), row({6}));
}

// Showing a row collapsed takes its child rows out of the build without
// telling the tree state; the next build, which still sees the item
// expanded, shows the children again.
TEST_F(TreeRowNavigation, WidgetsCollapsedHidesChildrenUntilTheNextBuild) {
    ZRVirtualTreeRow* r = row({1});
    ZRTreeViewContainer* c = r->getChildContainer();
    r->setWidgetsCollapsed();
    EXPECT_FALSE(r->isExpanded());
    EXPECT_EQ(r->getExpander().getValue(), 0);
    // The container outlives the collapse, hidden and emptied, with -1 at both ends of its built
    // range.
    EXPECT_EQ(c->getVisibility(), Visibility::Gone);
    EXPECT_EQ(c->getFirstChild(), nullptr);
    EXPECT_EQ(c->firstBuiltRow, -1);
    EXPECT_EQ(c->lastBuiltRow, -1);
    // The three children and two grandchildren leave the list: 11 - 5 = 6.
    EXPECT_EQ(view->getTreeBuilder().getBuiltRows().size(), 6u);
    EXPECT_TRUE(view->isIndexExpanded(source.at({1})));
    // The tree state did not change, so the test marks the layout dirty itself to get a new build.
    view->getTreeBuilder().layoutDirty = true;
    frames();
    ASSERT_EQ(view->getTreeBuilder().getBuiltRows().size(), 11u);
    ASSERT_NE(row({1})->getChildContainer(), nullptr);
    EXPECT_EQ(row({1})->getChildContainer()->getVisibility(), Visibility::Visible);
    // Rows 0 and 1 lie above the first child, 20 pixels each.
    EXPECT_EQ(topInViewport(*view, *row({1, 0})), 40);
}

} // namespace
} // namespace zr::test
