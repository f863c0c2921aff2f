#include "tree_fixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zr::test {
namespace {

// The build strategies on the containers: where they put the rows, that
// the viewport ends show no gap, and that translated scrolls reuse rows.
class TreeBuildStrategies : public TreeViewFixture {
protected:
    static constexpr int kExtent = 40;
    static constexpr int kRow = 20;
    static constexpr int kHeight = 200;

    void SetUp() override {
        TreeViewFixture::SetUp();
        view->setCacheExtent(kExtent);
    }
    // `n` top-level rows of 5 children, row 2 expanded: 5 more rows after it.
    void makeTree(int n) {
        fill(n, 5);
        bind();
        frames();
        if (n > 2) view->setIndexExpanded(indexAt({2}), true);
        frames();
        builder().targetExtentAbove = builder().targetExtentBelow = kExtent;
    }
    TreeBuilder& builder() { return view->getTreeBuilder(); }
    int translation() { return view->getRootContainer().getChildTranslation1D(); }

    // Screen tops of the shown rows by pre-order, and a check that they
    // are the naive pre-order's rows, 20 pixels apart, covering the band.
    std::string checkShown(int& firstTop, int& lastBottom) {
        int firstAt = 0, lastAt = 0;
        return checkShown(firstTop, lastBottom, firstAt, lastAt);
    }
    // The same with the pre-order positions of the first and last shown rows.
    std::string checkShown(int& firstTop, int& lastBottom, int& firstAt, int& lastAt) {
        std::vector<uint64_t> order;
        naivePreOrder(source.getRootIndex(), order);
        builder().collectBuiltRows();
        std::ostringstream err;
        int expectAt = -1, prevTop = 0;
        firstTop = lastBottom = 0;
        bool any = false;
        for (ZRVirtualTreeRow* r : builder().getBuiltRows()) {
            if (r->isOutsideCache()) continue;
            const int top = topInViewport(*view, *r);
            const int at = int(std::find(order.begin(), order.end(), r->getItemIndex().id) - order.begin());
            if (any && (at != expectAt || top != prevTop + kRow))
                err << "row " << r->getItemIndex().id << " at " << top << " is pre-order " << at << ", want " << expectAt
                    << " at " << prevTop + kRow << "\n";
            if (!any) {
                firstTop = top;
                firstAt = at;
            }
            any = true;
            lastAt = at;
            expectAt = at + 1;
            prevTop = top;
            lastBottom = top + kRow;
        }
        return err.str();
    }
};

TEST_F(TreeBuildStrategies, BuildFromIndexPlacesTheRowByItsAlignmentWithoutGapsAtTheEnds) {
    makeTree(40);
    using A = TreeBuilder::RowAlign;
    struct Case {
        std::vector<int> item;
        A align;
        int offset;
        int wantTop; // where the item lands after the ends are fixed
    };
    const Case cases[] = {
        {{10}, A::Top, 0, 0},
        {{10}, A::Top, 50, 50},
        {{2, 3}, A::Top, 30, 30},    // a child: the parent's container moves
        {{10}, A::Bottom, 0, kHeight - kRow},
        {{10}, A::Bottom, -10, kHeight - kRow - 10},
        {{10}, A::Center, 0, (kHeight - kRow) / 2},
        {{1}, A::Bottom, 0, kRow},     // near the start: the first row goes to the top
        {{39}, A::Top, 0, kHeight - kRow}, // the last row: the end goes to the bottom
    };
    for (const Case& c : cases) {
        TreeBuilder::BParams params(*view);
        ASSERT_TRUE(builder().buildFromIndex(params, indexAt(c.item), c.align, c.offset));
        int first = 0, last = 0, firstAt = 0, lastAt = 0;
        EXPECT_EQ(checkShown(first, last, firstAt, lastAt), "");
        ZRVirtualTreeRow* row = view->getRowWidget(indexAt(c.item));
        ASSERT_NE(row, nullptr);
        const int at = int(&c - cases);
        EXPECT_EQ(topInViewport(*view, *row), c.wantTop) << "case " << at;
        // The fill band is covered, except where the content ends.
        if (firstAt > 0) {
            EXPECT_LE(first, -kExtent + kRow) << "case " << at;
        } else {
            EXPECT_EQ(first, 0) << "case " << at;
        }
        if (lastAt < 44) {
            EXPECT_GE(last, kHeight + kExtent - kRow) << "case " << at;
        } else {
            EXPECT_EQ(last, kHeight) << "case " << at;
        }
    }
}

// Content shorter than the viewport sits at the top whatever the start.
TEST_F(TreeBuildStrategies, ShortContentSitsAtTheTop) {
    makeTree(4); // 4 + 5 rows
    for (const std::vector<int>& item : std::vector<std::vector<int>>{{0}, {3}, {2, 4}}) {
        TreeBuilder::BParams params(*view);
        ASSERT_TRUE(builder().buildFromIndex(params, indexAt(item), TreeBuilder::RowAlign::Bottom, 0));
        int first = 0, last = 0;
        EXPECT_EQ(checkShown(first, last), "");
        EXPECT_EQ(first, 0);
        EXPECT_EQ(last, 9 * kRow);
        EXPECT_EQ(builder().computePaddingShift(builder().lastRevealedInSubtree()), 9 * kRow - kHeight);
    }
}

// A scroll by less than the band moves the content by translation: the
// rows that stay keep their widget and move by the scrolled distance.
TEST_F(TreeBuildStrategies, TranslatedScrollsMoveTheRowsAndFillOnlyTheUncoveredEdge) {
    makeTree(40);
    TreeBuilder::BParams params(*view);
    ASSERT_TRUE(builder().buildFromIndex(params, indexAt({10}), TreeBuilder::RowAlign::Top, 0));
    for (const int delta : {30, 55, -70, -15, 100}) {
        builder().collectBuiltRows();
        std::vector<std::pair<ZRVirtualTreeRow*, int>> before;
        for (ZRVirtualTreeRow* r : builder().getBuiltRows())
            if (!r->isOutsideCache()) before.push_back({r, topInViewport(*view, *r)});
        builder().rowsCreatedLastBuild = 0;
        builder().layoutDirty = false;
        builder().buildTranslateFillEdge(params, delta);
        int first = 0, last = 0;
        EXPECT_EQ(checkShown(first, last), "") << "delta " << delta;
        EXPECT_LE(first, 0) << "delta " << delta;
        EXPECT_GE(last, kHeight) << "delta " << delta;
        const std::vector<ZRVirtualTreeRow*>& now = builder().getBuiltRows();
        for (const auto& [row, top] : before) {
            const int moved = top - delta;
            if (moved + kRow <= 0 || moved >= kHeight) continue;
            ASSERT_NE(std::find(now.begin(), now.end(), row), now.end()) << "delta " << delta;
            EXPECT_EQ(topInViewport(*view, *row), moved) << "delta " << delta;
        }
        // Only rows of the uncovered edge are new: at most that many rows.
        EXPECT_LE(builder().rowsCreatedLastBuild, (std::abs(delta) + kRow - 1) / kRow + 1) << "delta " << delta;
    }
}

// A jump maps the scroll position to a row through the estimate; beyond
// the content the end shows at the bottom.
TEST_F(TreeBuildStrategies, BuildFromScrollPosStartsAtTheEstimatedRow) {
    makeTree(40); // 45 rows of 20 pixels
    view->setRowHeightEstimate(kRow);
    struct Case {
        int64_t position;
        bool topDown;
    };
    const Case cases[] = {
        {0, true},
        {105, true},   // between rows: the row at the top shows 5 pixels less
        {400, false},  // from the bottom
        {700, true},   // the end: the last row at the bottom
        {700, false},
    };
    for (const Case& c : cases) {
        view->setScrollPosition(c.position);
        TreeBuilder::BParams params(*view);
        builder().buildFromScrollPos(params, c.topDown);
        int first = 0, last = 0;
        EXPECT_EQ(checkShown(first, last), "") << "position " << c.position;
        const int64_t pos = view->getScrollPosition();
        // The row at pre-order r shows at r * 20 - position.
        std::vector<uint64_t> order;
        naivePreOrder(source.getRootIndex(), order);
        for (ZRVirtualTreeRow* r : builder().getBuiltRows()) {
            if (r->isOutsideCache()) continue;
            const int at = int(std::find(order.begin(), order.end(), r->getItemIndex().id) - order.begin());
            EXPECT_EQ(topInViewport(*view, *r), at * kRow - pos) << "position " << c.position << " row " << at;
        }
        EXPECT_LE(first, 0) << "position " << c.position;
        EXPECT_GE(last, kHeight) << "position " << c.position;
    }
}

// The pin holds a row where it was seen while the scroll moves by less
// than the band; a longer move gives it up.
TEST_F(TreeBuildStrategies, ThePinHoldsItsRowUnlessTheScrollWentTooFar) {
    makeTree(40);
    struct Case {
        int64_t move;
        bool kept;
    };
    const Case cases[] = {{30, true}, {-25, true}, {kHeight + 2 * kExtent + 1, false}};
    for (const Case& c : cases) {
        // Each case from a fresh build: the direct call leaves the rows
        // placed for a position no update recorded.
        view->invalidateList();
        frames();
        view->setScrollPosition(300);
        frames();
        ZRVirtualTreeRow* row = view->getRowWidget(indexAt({20}));
        ASSERT_NE(row, nullptr);
        builder().targetExtentAbove = builder().targetExtentBelow = kExtent;
        builder().setPin(row);
        const int seen = topInViewport(*view, *row);
        ASSERT_EQ(builder().getPinY(), seen);
        view->setScrollPosition(300 + c.move);
        TreeBuilder::BParams params(*view);
        EXPECT_EQ(builder().buildFromPin(params), c.kept) << "move " << c.move;
        EXPECT_EQ(builder().getPinIndex().isValid(), c.kept) << "move " << c.move;
        if (c.kept) {
            // It moved with the scroll, and the rows around it were built.
            EXPECT_EQ(topInViewport(*view, *row), seen - int(c.move)) << "move " << c.move;
            int first = 0, last = 0;
            EXPECT_EQ(checkShown(first, last), "") << "move " << c.move;
        }
    }
}

// Laid out from the bottom with nothing measured yet, a build from the
// scroll position assumes 20 pixels a row and shows the end; a position
// past the content shows the end too.
TEST_F(TreeBuildStrategies, BuildsFromTheBottomShowTheEnd) {
    makeTree(40);
    struct Case {
        double estimate;
        int64_t position;
        bool topDown;
    };
    const Case cases[] = {{0, 0, false}, {kRow, 100000, true}, {kRow, 100000, false}};
    for (const Case& c : cases) {
        view->setRowHeightEstimate(c.estimate);
        view->setVerticalRange(100000);
        view->setScrollPosition(c.position);
        TreeBuilder::BParams params(*view);
        builder().buildFromScrollPos(params, c.topDown);
        int first = 0, last = 0, firstAt = 0, lastAt = 0;
        EXPECT_EQ(checkShown(first, last, firstAt, lastAt), "") << "case " << int(&c - cases);
        EXPECT_EQ(lastAt, 44) << "case " << int(&c - cases);
        EXPECT_EQ(last, kHeight) << "case " << int(&c - cases);
    }
}

} // namespace
} // namespace zr::test
