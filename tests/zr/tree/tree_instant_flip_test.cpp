#include "tree_expand_fixture.h"

#include <gtest/gtest.h>
#include <ostream>
#include <vector>

namespace zr::test {
namespace {

// Rows 0..3; item 1 has six children 1.0..1.5 and 1.2 has three. Item 1
// is open, so 1.0 is the second visible row; runs are started by hand and
// their reveals set directly, with the clock standing still.
class TreeInstantFlip : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        fill(4, 0);
        for (int k = 0; k < 6; ++k)
            source.add(source.find(idOf({1})), 100 + k);
        for (int g = 0; g < 3; ++g)
            source.add(source.find(idOf({1, 2})), 1000 + g);
        bind();
        frames();
        view->setIndexExpanded(source.at({1}), true);
        frames();
    }
};

// A run on one item: how it reveals, with what cap. A reveal below 0
// leaves the run out.
struct Band {
    ExpandRevealMode mode = ExpandRevealMode::Drawer;
    double reveal = -1;
    double rowCap = 0;
};

struct FlipCase {
    const char* what;
    bool innerOpen;          // 1.2 shows its three children
    Band inner;              // on 1.2
    std::vector<Band> outer; // on 1, in the order recorded
    std::vector<int> item;
    bool want;
};

void PrintTo(const FlipCase& c, std::ostream* os) {
    *os << c.what;
}

class TreeInstantFlipCases : public TreeInstantFlip, public testing::WithParamInterface<FlipCase> {};

// The rows a drawer still covers, up to the one it is sliding out, open at
// once; rows it has slid out, rows of other modes and rows outside every
// drawer do not. Visible rows: item 1 is row 1, 1.k is row 2 + k when 1.2
// is closed; with 1.2 open, 1.2.g is row 5 + g and 1.3..1.5 rows 8..10.
TEST_P(TreeInstantFlipCases, FlipsWhereTheDrawerStillHidesTheRow) {
    const FlipCase& c = GetParam();
    if (c.innerOpen) {
        view->setIndexExpanded(source.at({1, 2}), true);
        frames();
    }
    view->setEnableExpandAnim(true);
    if (c.inner.reveal >= 0) {
        view->setExpandRevealMode(c.inner.mode);
        ASSERT_TRUE(view->startExpandAnim(source.at({1, 2}), true));
        view->setIndexReveal(source.at({1, 2}), c.inner.reveal);
    }
    const ItemIndex outer = source.at({1});
    for (const Band& r : c.outer) {
        view->setExpandRevealMode(r.mode);
        ASSERT_TRUE(view->startExpandAnim(outer, true));
        view->getExpandAnims().back()->rowCap = r.rowCap;
        view->setIndexReveal(outer, r.reveal);
    }
    const ItemIndex item = indexAt(c.item);
    ASSERT_TRUE(item.isValid());
    EXPECT_EQ(view->autoExpandWantsInstantFlip(item), c.want) << c.what;
}

Band drawer(double reveal, double rowCap = 0) {
    return {ExpandRevealMode::Drawer, reveal, rowCap};
}
Band topFirst(double reveal) {
    return {ExpandRevealMode::TopFirst, reveal, 0};
}

INSTANTIATE_TEST_SUITE_P(
    Table, TreeInstantFlipCases,
    testing::Values(
        FlipCase{"no run", false, {}, {}, {1, 0}, false},
        // 3.5 of 6 rows hidden: rows 2..4 wholly, row 5 in part.
        FlipCase{"deep under the parent", false, {}, {drawer(2.5)}, {1, 0}, true},
        FlipCase{"the row sliding out", false, {}, {drawer(2.5)}, {1, 3}, true},
        FlipCase{"the first row wholly out", false, {}, {drawer(2.5)}, {1, 4}, false},
        // Four rows hidden exactly: the next one, wholly out, still counts.
        FlipCase{"whole rows hidden", false, {}, {drawer(2)}, {1, 4}, true},
        FlipCase{"whole rows hidden, one further", false, {}, {drawer(2)}, {1, 5}, false},
        FlipCase{"top-first", false, {}, {topFirst(2.5)}, {1, 0}, false},
        FlipCase{"the band's own row", false, {}, {drawer(0.5)}, {1}, false},
        FlipCase{"a row after the band", false, {}, {drawer(0.5)}, {2}, false},
        // A cap of 2 rows: the drawer slides out only its last two.
        FlipCase{"capped, under the parent", false, {}, {drawer(1, 2)}, {1, 1}, true},
        FlipCase{"capped, out", false, {}, {drawer(1, 2)}, {1, 2}, false},
        // Two runs on item 1: only the first recorded one is read.
        FlipCase{"first run capped", false, {}, {drawer(1, 2), drawer(1)}, {1, 2}, false},
        FlipCase{"first run uncapped", false, {}, {drawer(1), drawer(1, 2)}, {1, 2}, true},
        // A grandchild: the drawer two levels up counts too (9 rows, 6
        // hidden), whatever the band around it in between does.
        FlipCase{"grandchild, outer drawer", true, {}, {drawer(3)}, {1, 2, 2}, true},
        FlipCase{"grandchild, outer drawer past it", true, {}, {drawer(6)}, {1, 2, 2}, false},
        FlipCase{"grandchild, inner top-first", true, topFirst(3), {drawer(3)}, {1, 2, 2}, true},
        FlipCase{"grandchild, inner drawer open", true, drawer(3), {drawer(3)}, {1, 2, 2}, true},
        FlipCase{"grandchild, both out", true, drawer(3), {drawer(6)}, {1, 2, 2}, false},
        // The outer drawer shows all it has (6 rows and half of 1.2's
        // three); the inner one still covers 1.2.0 and part of 1.2.1.
        FlipCase{"grandchild, inner drawer hides it", true, drawer(1.5), {drawer(7.5)}, {1, 2, 1}, true},
        FlipCase{"grandchild, inner drawer shows it", true, drawer(1.5), {drawer(7.5)}, {1, 2, 2}, false}));

} // namespace
} // namespace zr::test
