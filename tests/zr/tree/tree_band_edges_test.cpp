#include "tree_expand_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// What the builder reads of animating bands: the last row the tree shows
// while a band opens, and the children of a parent a bound cuts through.
class TreeBandEdges : public TreeExpandFixture {
protected:
    // 5 top-level rows of 6 children; row 1 expanded, its child 2 expanded
    // too (it has 3 grandchildren); child 1.4 has 2 children but is closed.
    void makeTree() {
        fill(5, 6);
        for (int g = 0; g < 3; ++g) source.add(source.find(idOf({1, 2})), 800000 + g, "g" + std::to_string(g));
        for (int g = 0; g < 2; ++g) source.add(source.find(idOf({1, 4})), 810000 + g, "h" + std::to_string(g));
        startAnimating();
        for (const std::vector<int>& p : std::vector<std::vector<int>>{{1}, {1, 2}})
            view->getTreeState().setExpanded(indexAt(p), true);
        frames();
    }
    TreeBuilder& builder() { return view->getTreeBuilder(); }
};

// With no band the last row is the tree's; a band opening at the end
// names its parent while it shows nothing, then the row its reveal
// reaches; a drawer shows its last rows first, which ends the tree.
TEST_F(TreeBandEdges, TheLastRevealedRowFollowsABandOpeningAtTheEnd) {
    makeTree();
    EXPECT_EQ(builder().lastRevealedInSubtree(), indexAt({4}));
    struct Case {
        ExpandRevealMode mode;
        double reveal;
        std::vector<int> want;
    };
    const Case cases[] = {
        {ExpandRevealMode::TopFirst, 0, {4}},
        {ExpandRevealMode::TopFirst, 2.5, {4, 2}},  // three rows reached
        {ExpandRevealMode::TopFirst, 0.2, {4, 0}},  // a sliver of the first
        {ExpandRevealMode::Drawer, 0, {4, 5}},
        {ExpandRevealMode::Drawer, 2.5, {4, 5}},
    };
    for (const Case& c : cases) {
        view->setExpandRevealMode(c.mode);
        view->setIndexExpanded(indexAt({4}), true);
        TreeExpandAnim* anim = view->findExpandAnim(indexAt({4}));
        ASSERT_NE(anim, nullptr);
        anim->reveal = c.reveal;
        view->applyExpandAnimReveal(*anim);
        EXPECT_EQ(builder().lastRevealedInSubtree(), indexAt(c.want)) << "case " << int(&c - cases);
        view->settleExpandAnims();
        view->getTreeState().setExpanded(indexAt({4}), false);
        frames();
    }
}

// The first child whose subtree reaches a visible row and the last child
// that starts at or before one, through an expanded child's rows.
TEST_F(TreeBandEdges, DirectChildrenAroundABound) {
    makeTree();
    // Visible rows: 0, 1, its children 1.0 (2), 1.1 (3), 1.2 (4) with
    // grandchildren (5..7), 1.3 (8), 1.4 (9, its children hidden), 1.5
    // (10), then 2 (11).
    const ItemIndex parent = indexAt({1});
    struct Case {
        int bound;
        int first; // child row, -1 for none
        int last;
    };
    const Case cases[] = {
        {2, 0, 0}, {4, 2, 2}, {6, 2, 2}, {7, 2, 2}, {8, 3, 3}, {10, 5, 5}, {11, -1, 5}, {1, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(builder().firstRevealedDirectChild(parent, c.bound).row, c.first) << "bound " << c.bound;
        EXPECT_EQ(builder().lastRevealedDirectChild(parent, c.bound).row, c.last) << "bound " << c.bound;
    }
    EXPECT_FALSE(builder().firstRevealedDirectChild(indexAt({1, 0}), 0).isValid()) << "a parent without children";
    EXPECT_FALSE(builder().lastRevealedDirectChild(indexAt({1, 0}), 20).isValid()) << "a parent without children";
}

} // namespace
} // namespace zr::test
