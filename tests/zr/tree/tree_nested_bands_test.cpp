#include "tree_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// Item 1 has 4 children; 1.0 and 1.3 have 3 children each, and 1.1 has 2.
class TreeNestedBands : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(6, 4);
        for (int k : {0, 3})
            for (int g = 0; g < 3; ++g) source.add(source.find(idOf({1, k})), 600000 + k * 10 + g);
        for (int g = 0; g < 2; ++g) source.add(source.find(idOf({1, 1})), 610000 + g);
        bind();
        frames();
        view->setIndexExpanded(source.at({1}), true);
        frames();
    }
    double revealOf(std::initializer_list<int> path) {
        ListviewTreeState& state = view->getTreeState();
        return state.data(state.findNode(source.at(path))).reveal;
    }
};

struct NestedChange {
    const char* what;
    ExpandRevealMode mode;
    double reveal;
    std::vector<int> expand; // expanded at once, or
    RowInsertion insert;     // rows inserted under item 1
    double want;
};

class TreeNestedBandChanges : public TreeNestedBands, public testing::WithParamInterface<NestedChange> {};

// Rows appearing inside the part of a band that already shows raise the
// band's reveal by their count, so the rows it shows stay; rows appearing
// in its hidden part leave it alone.
TEST_P(TreeNestedBandChanges, KeepWhatTheBandShows) {
    const NestedChange& c = GetParam();
    view->setExpandRevealMode(c.mode);
    view->setIndexReveal(source.at({1}), c.reveal);
    frames();
    if (!c.expand.empty()) view->setIndexExpanded(indexAt(c.expand), true);
    else source.insert(source.at({1}), c.insert);
    frames();
    EXPECT_DOUBLE_EQ(revealOf({1}), c.want) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, TreeNestedBandChanges,
    testing::Values(NestedChange{"top-first, expand a shown row", ExpandRevealMode::TopFirst, 3, {1, 0}, {}, 6},
                    NestedChange{"top-first, expand a hidden row", ExpandRevealMode::TopFirst, 3, {1, 3}, {}, 3},
                    NestedChange{"drawer, expand a shown row", ExpandRevealMode::Drawer, 2, {1, 3}, {}, 5},
                    NestedChange{"drawer, expand a partly shown row", ExpandRevealMode::Drawer, 1.5, {1, 3}, {}, 4.5},
                    NestedChange{"drawer, expand a hidden row", ExpandRevealMode::Drawer, 2, {1, 0}, {}, 2},
                    NestedChange{"drawer, expand its first shown row", ExpandRevealMode::Drawer, 1, {1, 3}, {}, 4},
                    NestedChange{"top-first, insert at the top", ExpandRevealMode::TopFirst, 3, {}, {{0, 2}}, 5},
                    NestedChange{"top-first, insert at the end", ExpandRevealMode::TopFirst, 3, {}, {{4, 2}}, 3},
                    NestedChange{"drawer, insert at the end", ExpandRevealMode::Drawer, 2, {}, {{4, 2}}, 4},
                    NestedChange{"drawer, insert at the top", ExpandRevealMode::Drawer, 2, {}, {{0, 2}}, 2},
                    // Each range is placed by its own first row: both lie in the shown part.
                    NestedChange{"top-first, insert two ranges", ExpandRevealMode::TopFirst, 4, {}, {{0, 1}, {2, 1}}, 6},
                    NestedChange{"top-first, insert two ranges, one below", ExpandRevealMode::TopFirst, 3, {}, {{0, 1}, {2, 1}}, 4}));

// A band inside a band: moving the inner reveal moves the outer one by as
// many rows when the inner band lies in the part the outer one shows.
TEST_F(TreeNestedBands, AnInnerRevealMovesTheOuterOne) {
    view->setIndexExpanded(source.at({1, 1}), true);
    view->setExpandRevealMode(ExpandRevealMode::TopFirst);
    view->setIndexReveal(source.at({1}), 4);
    view->setIndexReveal(source.at({1, 1}), 1);
    frames();
    view->setIndexReveal(source.at({1, 1}), 2);
    EXPECT_DOUBLE_EQ(revealOf({1}), 5);
    view->setIndexReveal(source.at({1, 1}), 0.5);
    EXPECT_DOUBLE_EQ(revealOf({1}), 3.5);
    // Outside the shown part: no change.
    view->setIndexReveal(source.at({1}), 1);
    view->setIndexReveal(source.at({1, 1}), 2);
    EXPECT_DOUBLE_EQ(revealOf({1}), 1);
}

} // namespace
} // namespace zr::test
