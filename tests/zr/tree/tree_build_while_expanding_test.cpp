#include "tree_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

// 60 top-level rows, row 2 with 10 children; 20 pixel rows, a 200 pixel
// viewport scrolled to 20, so row 2 shows 20 pixels below its top. Row 2
// opens with an animation of 0.25 s and is pinned, as an opening row is.
class TreeBuildWhileExpanding : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(60);
        for (int k = 0; k < 10; ++k) source.add(source.find(idOf({2})), 900 + k, "c");
        bind();
        frames();
        savedDuration = ZRSystem::getOptions().treeViewExpandAnimDuration;
        ZRSystem::getOptions().treeViewExpandAnimDuration = 0.25;
        view->setEnableExpandAnim(true);
        view->setExpandAnimEasing(qk::Easing::Linear);
        scrollTo(20);
        start = context->renderTime;
    }
    void TearDown() override {
        ZRSystem::getOptions().treeViewExpandAnimDuration = savedDuration;
        TreeViewFixture::TearDown();
    }
    void at(double t) {
        context->renderTime = start + t;
        AnimationManager::current().update();
        frames(1);
    }
    ZRVirtualTreeRow* rowOf(std::initializer_list<int> path) { return view->getRowWidget(source.at(path)); }
    TreeBuilder& builder() { return view->getTreeBuilder(); }
    void openRowTwoPinned() {
        view->setIndexExpanded(source.at({2}), true);
        at(0.05);
        ASSERT_FALSE(view->getExpandAnims().empty());
        builder().setPin(rowOf({2}));
    }

    double savedDuration = 0;
    double start = 0;
};

// Only a built row outside any animating band takes the pin, and the pin
// remembers where the row shows.
TEST_F(TreeBuildWhileExpanding, ASettledRowTakesThePinAndABandRowDoesNot) {
    openRowTwoPinned();
    ASSERT_TRUE(builder().pinValid());
    EXPECT_EQ(builder().getPinIndex(), source.at({2}));
    EXPECT_EQ(builder().getPinY(), 20);
    ZRVirtualTreeRow* inBand = rowOf({2, 9});
    ASSERT_NE(inBand, nullptr);
    builder().setPin(inBand);
    EXPECT_EQ(builder().getPinIndex(), source.at({2})) << "a row in the opening band keeps no place";
    builder().setPin(nullptr);
    EXPECT_EQ(builder().getPinIndex(), source.at({2}));
}

// While the band opens the pinned row stays where it was seen even when a
// row above it grows: the rows at the top give way.
TEST_F(TreeBuildWhileExpanding, ThePinnedRowHoldsItsPlaceWhileTheBandOpens) {
    openRowTwoPinned();
    ASSERT_EQ(topInViewport(*view, *rowOf({2})), 20);
    // Row 1, at the top, grows by 10 pixels.
    // Its one cell is the inner row's child beside the expander.
    ZRVirtualTreeRow* one = rowOf({1});
    FixedCell* cell = nullptr;
    for (ZRWidget* w = one->getInnerRow().getFirstChild(); w != nullptr && cell == nullptr; w = w->getNextSibling())
        if (w != &one->getExpander()) cell = static_cast<FixedCell*>(w);
    ASSERT_NE(cell, nullptr);
    cell->height = 30;
    cell->invalidateLayout(3);
    builder().layoutDirty = true;
    at(0.1);
    ASSERT_FALSE(view->getExpandAnims().empty());
    ASSERT_NE(rowOf({2}), nullptr);
    EXPECT_EQ(topInViewport(*view, *rowOf({2})), 20);
}

// A short scroll moves the pinned row along with the content; a jump
// longer than the kept rows and the viewport drops the pin.
TEST_F(TreeBuildWhileExpanding, ThePinFollowsShortScrollsAndGivesWayToJumps) {
    openRowTwoPinned();
    scrollTo(50);
    ASSERT_TRUE(builder().pinValid());
    EXPECT_EQ(builder().getPinY(), -10);
    EXPECT_EQ(topInViewport(*view, *rowOf({2})), -10);
    scrollTo(1000);
    EXPECT_FALSE(builder().pinValid());
    EXPECT_FALSE(builder().getPinIndex().isValid());
}

// At the very top the content starts at the top, not where the pin was.
TEST_F(TreeBuildWhileExpanding, AtTheTopTheFirstRowIsAtTheTop) {
    openRowTwoPinned();
    scrollTo(0);
    EXPECT_EQ(topInViewport(*view, *rowOf({0})), 0);
}

// While the band opens, a scroll to a row that is not built waits until
// the animation has ended, and then happens. (Every frame here goes
// through the animation clock.)
TEST_F(TreeBuildWhileExpanding, AScrollToARowNotBuiltWaitsForTheBands) {
    openRowTwoPinned();
    view->scrollToIndex(source.at({40}), 0);
    at(0.06);
    ASSERT_FALSE(view->getExpandAnims().empty());
    EXPECT_EQ(view->getScrollPosition(), 20) << "deferred";
    EXPECT_EQ(rowOf({40}), nullptr);
    at(0.3);
    ASSERT_TRUE(view->getExpandAnims().empty());
    ASSERT_NE(rowOf({40}), nullptr);
    const int top = topInViewport(*view, *rowOf({40}));
    EXPECT_GE(top, 0);
    EXPECT_LE(top + 20, view->getViewportHeight());
}

} // namespace
} // namespace zr::test
