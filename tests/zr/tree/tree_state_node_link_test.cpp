/*
 * Checks that a tree view's built rows and its tree state's nodes point at each other, then checks
 * a row's partial reveal and the tree builder's expandTo, which open items through those rows or
 * nodes. Most tests run a table of cases on one shared view, so their loops undo each case before
 * the next one starts. Changes reach the built rows at the next build, run by frames() or
 * validateList(), and several cases look at the state between a change and that build on purpose.
 * Nodes are compared by handle, and a handle may be reused once its node is freed.
 */
#include "tree_fixture.h"
#include "tree_state_link_check.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// 40 top-level rows with three children each; the viewport shows 10 rows.
class TreeStateNodeLinks : public TreeViewFixture {
protected:
    // The data must be filled and bound before frames() runs, so that the first rows are already
    // built when a test body asks for them.
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(40, 3);
        bind();
        frames();
    }
    // Gives null while the item has no built row, for example after it is scrolled out.
    ZRVirtualTreeRow* rowOf(std::initializer_list<int> path) { return view->getRowWidget(source.at(path)); }
    ListviewTreeState& state() { return view->getTreeState(); }
    // Looks the node up afresh on each call, because collapsing or removing items frees nodes. The
    // result is none for an item without a node.
    ListviewTreeState::Node nodeOf(std::initializer_list<int> path) { return state().findNode(source.at(path)); }
    // Expands by index and then builds, so the row is linked on return. Cases that test the moment
    // before the build call setIndexExpanded themselves.
    void expand(std::initializer_list<int> path) {
        view->setIndexExpanded(source.at(path), true);
        frames();
    }
    // Tests the link from both sides. The node's data is read last, once the row is known to be
    // linked to the same handle, so an unlinked row never leads to a lookup on a none node.
    bool linkedTo(const ZRVirtualTreeRow* row, ListviewTreeState::Node node) {
        return row->isLinkedToStateNode() && row->getStateNode().getHandle() == node.getHandle() &&
               state().data(node).widget.get() == row;
    }
};

// What happens to the links as rows are built, kept, dropped and taken
// over; after each case the whole view's links are consistent again.
TEST_F(TreeStateNodeLinks, RowsAndNodesStayLinkedOneToOne) {
    struct Case {
        const char* name;
        std::function<void()> run;
    };
    // The cases share one view and one source and run in this order. Two of them remove a
    // top-level item for good, so later ones work on 39 and then 38 rows, and a path names the row
    // number at that moment.
    const Case cases[] = {
        {"a collapsed item without a node leaves its row unlinked",
         [&] {
             ZRVirtualTreeRow* row = rowOf({2});
             ASSERT_NE(row, nullptr);
             EXPECT_TRUE(state().isNone(nodeOf({2})));
             EXPECT_FALSE(row->isLinkedToStateNode());
         }},
        {"a kept row keeps its link across scrolls",
         [&] {
             expand({1});
             ZRVirtualTreeRow* row = rowOf({1});
             ASSERT_NE(row, nullptr);
             EXPECT_TRUE(linkedTo(row, nodeOf({1})));
             // Rows are 20 pixels high, so row 1 moves exactly to the top edge of the viewport and
             // stays visible.
             scrollTo(20);
             frames();
             EXPECT_EQ(rowOf({1}), row);
             EXPECT_TRUE(linkedTo(row, nodeOf({1})));
         }},
        {"a row scrolled out lets its node go",
         [&] {
             expand({1});
             // A safe pointer is needed because the row may be deleted once it leaves the build; a
             // raw pointer could dangle at the check below.
             WidgetSafePtrT<ZRVirtualTreeRow> row(rowOf({1}));
             // Item 1 and its three children end at y 100, so the whole subtree is far above the
             // viewport and no part of it keeps the row built. The item stays expanded, so its
             // node is still there to be read.
             scrollTo(600);
             frames();
             EXPECT_EQ(rowOf({1}), nullptr);
             EXPECT_EQ(state().data(nodeOf({1})).widget.get(), nullptr);
             // Pooled, or deleted: either way it holds no link.
             EXPECT_TRUE(row.get() == nullptr || !row->isLinkedToStateNode());
             scrollTo(0);
             frames();
             ASSERT_NE(rowOf({1}), nullptr);
             EXPECT_TRUE(linkedTo(rowOf({1}), nodeOf({1})));
         }},
        {"a second row linked to a node takes it from the first",
         [&] {
             expand({1});
             ZRVirtualTreeRow* first = rowOf({1});
             ZRVirtualTreeRow* second = rowOf({3});
             ASSERT_NE(first, nullptr);
             ASSERT_NE(second, nullptr);
             second->linkStateNode(nodeOf({1}));
             EXPECT_FALSE(first->isLinkedToStateNode());
             EXPECT_TRUE(linkedTo(second, nodeOf({1})));
             // The next build gives the node back to its own item's row.
             view->getTreeBuilder().layoutDirty = true;
             view->validateList();
             EXPECT_TRUE(linkedTo(rowOf({1}), nodeOf({1})));
             // Item 3 is collapsed and has no node of its own, so its row must end up unlinked.
             EXPECT_FALSE(rowOf({3})->isLinkedToStateNode());
         }},
        {"expanding through the row links it at once",
         [&] {
             ZRVirtualTreeRow* row = rowOf({4});
             ASSERT_NE(row, nullptr);
             // No build runs between this call and the checks: expanding through the row has to
             // set the link itself, unlike expanding by index in the next case.
             row->setExpandedInternal(true, false);
             EXPECT_TRUE(linkedTo(row, nodeOf({4})));
             EXPECT_TRUE(row->getTreeStatePosition().node.getHandle() == nodeOf({4}).getHandle());
         }},
        {"a node made by index is taken over at the next build",
         [&] {
             ZRVirtualTreeRow* row = rowOf({5});
             view->setIndexExpanded(source.at({5}), true);
             EXPECT_FALSE(row->isLinkedToStateNode());
             // Read through the tree state meanwhile.
             EXPECT_EQ(row->getTreeStatePosition().node.getHandle(), nodeOf({5}).getHandle());
             frames();
             EXPECT_EQ(rowOf({5}), row);
             EXPECT_TRUE(linkedTo(row, nodeOf({5})));
         }},
        {"removing the item frees its node and no row keeps the handle",
         [&] {
             expand({1});
             WidgetSafePtrT<ZRVirtualTreeRow> row(rowOf({1}));
             // The first and last rows are both inclusive, so this removes item 1 alone, with its
             // children. The items after it move up: {2} below is the item that was at row 3.
             source.remove(source.getRootIndex(), 1, 1);
             frames();
             EXPECT_TRUE(row.get() == nullptr || !row->isLinkedToStateNode());
             // A new node may reuse the handle; it belongs to its own row.
             expand({2});
             EXPECT_TRUE(linkedTo(rowOf({2}), nodeOf({2})));
         }},
        {"a row whose item goes forgets the node before the next build",
         [&] {
             expand({1});
             WidgetSafePtrT<ZRVirtualTreeRow> row(rowOf({1}));
             ASSERT_NE(row.get(), nullptr);
             // No frames() follows here, so the old row widget is still alive while its item is
             // already gone. It must not reach a new node through a reused handle.
             source.remove(source.getRootIndex(), 1, 1);
             // The freed handle may go to the next node made.
             view->setIndexExpanded(source.at({3}), true);
             ASSERT_NE(row.get(), nullptr);
             EXPECT_FALSE(row->isLinkedToStateNode());
             EXPECT_TRUE(view->getTreeState().isNone(row->getTreeStatePosition().node));
             frames();
         }},
        {"a source reset drops every link",
         [&] {
             expand({1});
             ZRVirtualTreeRow* row = rowOf({1});
             ASSERT_NE(row, nullptr);
             // The row pointer taken above is not used after this, since the reset may delete the
             // row.
             view->setSource(nullptr, ItemIndex::kInvalidIndex, nullptr);
             frames();
             bind();
             frames();
             expand({0});
             EXPECT_TRUE(linkedTo(rowOf({0}), nodeOf({0})));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // An ASSERT that fails inside a case returns only from its lambda, so the checks and the
        // cleanup below still run.
        c.run();
        EXPECT_EQ(checkStateNodeLinks(*view), "");
        // Collapsing frees the nodes the case left, and the second link check shows that no row
        // still holds one. Scrolling back to 0 and building also gives the next case its
        // low-numbered rows.
        view->collapseAllRecursive();
        scrollTo(0);
        view->validateList();
        EXPECT_EQ(checkStateNodeLinks(*view), "");
    }
}

// A reveal set straight on a row: a fraction of the item's visible
// descendants, clamped to the whole, or a count of rows for a node. The
// child container shows that many rows' height.
TEST_F(TreeStateNodeLinks, RevealSetDirectlyOnARow) {
    expand({1});
    ZRVirtualTreeRow* row = rowOf({1});
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(state().numVisibleDescendants(source.at({1})), 3);
    struct Case {
        const char* name;
        // Only values below -10 select the count, so the -1 case still goes through setExpansion
        // and tests the clamp.
        double fraction; // < -10: a count through setExpansionCount
        double count;
        double want;
    };
    // The item has 3 visible descendants, so a fraction of 0.5 gives 1.5 rows, 2.5 would give 7.5
    // and is cut to 3, and -1 is raised to 0.
    const Case cases[] = {
        {"half", 0.5, 0, 1.5},
        {"a third", 1.0 / 3.0, 0, 1},
        {"more than all", 2.5, 0, 3},
        {"less than none", -1, 0, 0},
        {"two rows", -100, 2, 2},
        {"a row and a half", -100, 1.5, 1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.fraction < -10) row->setExpansionCount(row->getStateNode(), row->getChildContainer(), c.count);
        else row->setExpansion(c.fraction);
        EXPECT_DOUBLE_EQ(state().data(nodeOf({1})).reveal, c.want);
        frames();
        // No row shows at all: no container is left to show them.
        const ZRTreeViewContainer* container = row->getChildContainer();
        // Adding 0.5 rounds to the nearest pixel: 1.5 rows give 30 pixels, and 1 row gives 20 even
        // if the third is slightly inexact.
        EXPECT_EQ(container != nullptr ? container->getRect().h : 0, int(c.want * 20 + 0.5));
        // Takes the partial reveal off and builds again, so that no case starts from the amount or
        // the missing container of the one before.
        view->setIndexReveal(source.at({1}), -1);
        frames();
    }
    // Without a node there is nothing to reveal.
    ZRVirtualTreeRow* closed = rowOf({2});
    ASSERT_NE(closed, nullptr);
    closed->setExpansion(0.5);
    EXPECT_TRUE(state().isNone(nodeOf({2})));
    EXPECT_TRUE(view->getRevealingIndexes().empty());
}

// A source of three levels: 40 top-level rows, each with two children,
// each of those with two grandchildren.
class TreeExpandTo : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        // Each level has its own number range, so no two items share a number: the item at {2, 1,
        // 0} gets 100000 + 200 + 10 + 0 = 100210.
        for (int i = 0; i < 40; ++i) {
            TreeSource::Node* p = source.add(&source.root, i);
            for (int k = 0; k < 2; ++k) {
                TreeSource::Node* c = source.add(p, 1000 + i * 10 + k);
                for (int g = 0; g < 2; ++g) source.add(c, 100000 + i * 100 + k * 10 + g);
            }
        }
        bind();
        frames();
    }
    bool expanded(std::initializer_list<int> path) { return view->getTreeState().isExpanded(source.at(path)); }
};

TEST_F(TreeExpandTo, OpensTheParentsAndReturnsTheItemsPosition) {
    struct Case {
        const char* name;
        std::vector<std::vector<int>> openFirst;
        std::vector<int> item;
        std::vector<std::vector<int>> opened;
        // One step for each parent that expandTo itself opens: 2 for {35, 1, 0} with both parents
        // closed, 1 if item 35 is already open.
        int generations; // structure generation steps
        bool builtRowShowsOpen; // the item's parent row shows open at once
    };
    const Case cases[] = {
        {"a top-level item opens nothing", {}, {3}, {}, 0, false},
        {"a child of a built row opens it through the row", {}, {2, 1}, {{2}}, 1, true},
        {"a child under an open built row changes nothing", {{2}}, {2, 0}, {{2}}, 0, true},
        {"a closed built row under an open one opens through the row", {{2}}, {2, 1, 0}, {{2}, {2, 1}}, 1, true},
        {"two closed unbuilt parents open in the tree state", {}, {35, 1, 0}, {{35}, {35, 1}}, 2, false},
        {"one closed parent below an open unbuilt one", {{35}}, {35, 0, 1}, {{35}, {35, 0}}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view->collapseAllRecursive();
        for (const std::vector<int>& p : c.openFirst) view->setIndexExpanded(indexAt(p), true);
        // At scroll 0 item 2 and its children are built while item 35 is not, which decides
        // whether a case opens through a row or in the tree state. It also undoes the scroll at
        // the end of the previous case.
        scrollTo(0);
        view->validateList();
        const ItemIndex item = indexAt(c.item);
        // Read after the build, so that the collapsing and opening done to prepare the case are
        // not counted.
        const int32_t before = view->getStructureGeneration();
        const ListviewTreeState::Position p = view->getTreeBuilder().expandTo(item);
        EXPECT_EQ(p.index, item);
        EXPECT_EQ(view->getStructureGeneration() - before, c.generations);
        for (const std::vector<int>& o : c.opened) EXPECT_TRUE(view->getTreeState().isExpanded(indexAt(o)));
        ListviewTreeState& state = view->getTreeState();
        const ItemIndex parent = source.getIndexParent(item);
        // A fresh lookup is the reference, which also covers an item without a node: the position
        // must then carry none as well.
        EXPECT_EQ(p.node.getHandle(), state.findNode(item).getHandle());
        EXPECT_EQ(p.parentNode.getHandle(), state.findNode(parent).getHandle());
        if (c.builtRowShowsOpen) {
            ZRVirtualTreeRow* row = view->getRowWidget(parent);
            ASSERT_NE(row, nullptr);
            EXPECT_TRUE(row->isExpanded());
        }
        // Scrolling to it finds it reachable and builds its row.
        view->scrollToIndex(item);
        EXPECT_NE(view->getRowWidget(item), nullptr);
    }
}

// Items expandTo cannot show give an empty position and open nothing.
TEST_F(TreeExpandTo, ItemsOutsideTheViewGiveNoPosition) {
    TreeSource other;
    other.add(&other.root, 1);
    const int32_t before = view->getStructureGeneration();
    // The last index names a real item, but one of another source.
    const ItemIndex cases[] = {ItemIndex::kInvalidIndex, source.getRootIndex(), other.getIndexChild(0, other.getRootIndex())};
    for (const ItemIndex& i : cases) {
        const ListviewTreeState::Position p = view->getTreeBuilder().expandTo(i);
        EXPECT_FALSE(p.index.isValid());
    }
    EXPECT_EQ(view->getStructureGeneration(), before);
    // A view rooted at item 5 does not reach into item 6.
    view->setSource(&source, source.at({5}), &cells);
    frames();
    EXPECT_FALSE(view->getTreeBuilder().expandTo(indexAt({6, 0})).index.isValid());
    EXPECT_FALSE(expanded({6}));
    EXPECT_EQ(view->getTreeBuilder().expandTo(indexAt({5, 0, 1})).index, indexAt({5, 0, 1}));
    EXPECT_TRUE(expanded({5, 0}));
}

// A flat list reaches only the root's children and opens nothing.
TEST_F(TreeExpandTo, AFlatListReachesTheRootsChildrenOnly) {
    view->setIsTree(false);
    frames();
    const ListviewTreeState::Position top = view->getTreeBuilder().expandTo(indexAt({7}));
    EXPECT_EQ(top.index, indexAt({7}));
    // The position is found by its index alone; a reachable item in a flat list has no node.
    EXPECT_TRUE(view->getTreeState().isNone(top.node));
    EXPECT_FALSE(view->getTreeBuilder().expandTo(indexAt({7, 1})).index.isValid());
    EXPECT_FALSE(expanded({7}));
}

} // namespace
} // namespace zr::test
