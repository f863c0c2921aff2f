#include "tree_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using TreeStickToEnd = TreeViewFixture;

// Three rows fit the 200 pixel viewport, so the view is at both ends;
// then 20 rows are added at the end. The end the view sticks to decides
// what shows: the new last rows or still the first ones.
TEST_F(TreeStickToEnd, ContentThatFitsFollowsTheEndItSticksTo) {
    struct Case {
        const char* what;
        bool toBottom, toTop, fromBottom;
        bool followsBottom;
    };
    const Case cases[] = {
        {"stick to the bottom", true, false, false, true},
        {"stick to both ends", true, true, false, false},
        {"both, laid out from the bottom", true, true, true, true},
        {"stick to the top", false, true, false, false},
        {"neither", false, false, false, false},
    };
    for (const Case& c : cases) {
        view->setSource(nullptr, ItemIndex::kInvalidIndex, nullptr);
        frames(1);
        source.reset(0);
        fill(3);
        view->setStickToBottom(c.toBottom);
        view->setStickToTop(c.toTop);
        view->setLayoutFromBottom(c.fromBottom);
        bind();
        frames();
        ASSERT_EQ(view->getScrollPosition(), 0) << c.what;
        source.insert(source.getRootIndex(), 3, 20);
        frames();
        const std::vector<Placed> rows = placed();
        ASSERT_FALSE(rows.empty()) << c.what;
        if (c.followsBottom) {
            EXPECT_EQ(view->getScrollPosition(), 23 * 20 - 200) << c.what;
            EXPECT_EQ(rows.back(), (Placed{idOf({22}), 180})) << c.what;
        } else {
            EXPECT_EQ(view->getScrollPosition(), 0) << c.what;
            EXPECT_EQ(rows.front(), (Placed{idOf({0}), 0})) << c.what;
        }
    }
}

} // namespace
} // namespace zr::test
