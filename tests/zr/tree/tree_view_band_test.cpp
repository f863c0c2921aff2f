#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace zr::test {
namespace {

class TreeViewBand : public TreeViewFixture {};

// Only the rows that touch the viewport are built, whatever the source's
// size, and each sits at its row's slot.
TEST_F(TreeViewBand, LargeFlatSourceBuildsOnlyTheViewportRows) {
    fill(100000);
    bind();
    frames();
    EXPECT_EQ(view->getRowHeightEstimate(), 20.0);
    EXPECT_EQ(view->getContentHeight(), 2000000);
    EXPECT_EQ(view->getScrollInfo().y.max, 2000000 - 200);
    const std::vector<Placed> top = placed();
    ASSERT_EQ(top.size(), 11u);
    for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(top[i], (Placed{idOf({int(i)}), int(i) * 20}));
    EXPECT_LE(cells.cellsCreated, 11);
}

} // namespace
} // namespace zr::test
