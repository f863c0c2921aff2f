#include "tree_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using TreeTrimExtents = TreeViewFixture;

// 1000 rows of 20 pixels, a 200 pixel viewport, fill extent 20 and trim
// extent 100: the rows kept on the side scrolled away from grow by the
// distance scrolled, up to 100, and each extent settles to what the rows
// reach (never below 20).
TEST_F(TreeTrimExtents, KeptRowsGrowOnTheSideScrolledAwayFrom) {
    fill(1000);
    bind();
    view->setCacheExtentMin(20);
    view->setCacheExtentMax(100);
    frames();
    struct Step {
        int64_t scroll;
        int firstRow, lastRow;
        int above, below;
    };
    const Step steps[] = {
        {0, 0, 10, 20, 20},
        {50, 0, 13, 50, 20},     // nothing above 0; below no more than asked
        {120, 1, 16, 100, 20},   // 50 + 70 asked above, capped at 100
        {100, 1, 16, 80, 40},    // back up: the rows below 300 stay, 20 + 20
        {60, 1, 16, 40, 80},     // the side below grows by 40, above is what is left
        {2000, 99, 110, 20, 20}, // a jump rebuilds the fill band only
    };
    for (const Step& s : steps) {
        scrollTo(s.scroll);
        const std::string at = "scroll " + std::to_string(s.scroll);
        ASSERT_FALSE(placed().empty()) << at;
        EXPECT_EQ(placed().front().id, idOf({s.firstRow})) << at;
        EXPECT_EQ(placed().back().id, idOf({s.lastRow})) << at;
        EXPECT_EQ(view->getTreeBuilder().extentAbove, s.above) << at;
        EXPECT_EQ(view->getTreeBuilder().extentBelow, s.below) << at;
    }
}

} // namespace
} // namespace zr::test
