#include "tree_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using TreeReusedRowExpander = TreeViewFixture;

// A reused row's expander follows whether its item has children now: a
// leaf that gains a child shows one, a parent that loses its last child
// hides it, and the rows keep their widgets.
TEST_F(TreeReusedRowExpander, FollowsTheChildrenOfTheItem) {
    fill(10);
    source.add(source.find(idOf({4})), 400, "c");
    bind();
    frames();
    ZRVirtualTreeRow* leaf = view->getRowWidget(indexAt({2}));
    ZRVirtualTreeRow* parent = view->getRowWidget(indexAt({4}));
    ASSERT_EQ(leaf->getExpander().getVisibility(), Visibility::Invisible);
    ASSERT_EQ(parent->getExpander().getVisibility(), Visibility::Visible);
    source.insert(indexAt({2}), 0, 1);
    source.remove(indexAt({4}), 0, 0);
    frames();
    ASSERT_EQ(view->getRowWidget(indexAt({2})), leaf);
    ASSERT_EQ(view->getRowWidget(indexAt({4})), parent);
    EXPECT_EQ(leaf->getExpander().getVisibility(), Visibility::Visible);
    EXPECT_EQ(parent->getExpander().getVisibility(), Visibility::Invisible);
}

} // namespace
} // namespace zr::test
