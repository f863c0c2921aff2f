#include "tree_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class TreeLimboScope : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(30);
        bind();
        frames();
    }
    TreeBuilder& builder() { return view->getTreeBuilder(); }
    // Takes a built row away from the builder as a walk would.
    ZRVirtualTreeRow* removeRow(int row) {
        ZRVirtualTreeRow* r = view->getRowWidget(indexAt({row}));
        builder().releaseRow(r);
        view->removeRowWidget(r);
        return r;
    }
};

// A removed row waits in the limbo while the outermost scope is open, can
// be taken back for its item, and goes to the pool when that scope closes;
// an inner scope closes nothing.
TEST_F(TreeLimboScope, TheOutermostScopeKeepsRemovedRowsUntilItCloses) {
    ItemIndex second;
    ZRVirtualTreeRow* secondRow = nullptr;
    {
        const TreeBuilder::LimboScope outer(builder());
        ZRVirtualTreeRow* first = removeRow(1);
        {
            const TreeBuilder::LimboScope inner(builder());
            second = indexAt({2});
            secondRow = removeRow(2);
        }
        EXPECT_TRUE(builder().isLimboOpen());
        EXPECT_EQ(secondRow->getItemIndex(), second);
        EXPECT_EQ(builder().takeLimboRow(indexAt({1})), first);
        EXPECT_EQ(builder().takeLimboRow(indexAt({1})), nullptr);
        // Back in a container, as a walk would put it.
        view->getRootContainer().addChildRelative(first, WidgetZRel::Before, nullptr);
    }
    EXPECT_FALSE(builder().isLimboOpen());
    EXPECT_EQ(builder().takeLimboRow(second), nullptr);
    // Finalized: reset for the pool.
    EXPECT_FALSE(secondRow->getItemIndex().isValid());
}

// With a full reset queued nothing is kept: every row goes to the pool.
TEST_F(TreeLimboScope, AQueuedFullResetOpensNoLimbo) {
    builder().queueFullReset();
    const TreeBuilder::LimboScope scope(builder());
    EXPECT_FALSE(builder().isLimboOpen());
    removeRow(1);
    EXPECT_EQ(builder().takeLimboRow(indexAt({1})), nullptr);
}

} // namespace
} // namespace zr::test
