#include "tree_fixture.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using TreeLayoutFromBottom = TreeViewFixture;

// With "layout-from-bottom", a row in view that grows pushes the rows
// above it up: the last row starting in the viewport keeps its distance
// from the bottom. Laid out from the top, the top row stays instead, to
// the pixel (placing the rows anew must not move it).
TEST_F(TreeLayoutFromBottom, ARelayoutKeepsTheBottomRowInPlace) {
    for (bool fromBottom : {true, false}) {
        SCOPED_TRACE(fromBottom ? "from the bottom" : "from the top");
        view->setSource(nullptr, ItemIndex::kInvalidIndex, nullptr);
        frames(1);
        source.reset(0);
        fill(50);
        view->setLayoutFromBottom(fromBottom);
        bind();
        frames();
        // Rows 15..25 show: 15 from -10, 25 from 190.
        scrollTo(310);
        ZRVirtualTreeRow* last = view->getRowWidget(indexAt({25}));
        ZRVirtualTreeRow* first = view->getRowWidget(indexAt({16}));
        ASSERT_NE(last, nullptr);
        ASSERT_NE(first, nullptr);
        ASSERT_EQ(topInViewport(*view, *last), 190);
        ASSERT_EQ(topInViewport(*view, *first), 10);
        // Row 20 grows by 10 pixels.
        ZRVirtualTreeRow* grows = view->getRowWidget(indexAt({20}));
        FixedCell* cell = nullptr;
        for (ZRWidget* w = grows->getInnerRow().getFirstChild(); w != nullptr && cell == nullptr; w = w->getNextSibling())
            if (w != &grows->getExpander()) cell = static_cast<FixedCell*>(w);
        ASSERT_NE(cell, nullptr);
        cell->height = 30;
        cell->invalidateLayout(3);
        view->getTreeBuilder().layoutDirty = true;
        frames(1);
        ASSERT_EQ(view->getRowWidget(indexAt({16})), first);
        if (fromBottom) {
            ASSERT_EQ(view->getRowWidget(indexAt({25})), last);
            EXPECT_EQ(topInViewport(*view, *last), 190);
            EXPECT_EQ(topInViewport(*view, *first), 0);
        } else {
            EXPECT_EQ(topInViewport(*view, *first), 10);
            EXPECT_EQ(topInViewport(*view, *view->getRowWidget(indexAt({24}))), 180);
        }
    }
}

// A new view laid out from the bottom, and one whose source was reset,
// starts at its end; one laid out from the top at its start.
TEST_F(TreeLayoutFromBottom, ANewViewStartsAtItsEnd) {
    fill(50);
    struct Case {
        const char* what;
        bool fromBottom;
        bool reset;
        int64_t position;
    };
    const Case cases[] = {
        {"from the bottom", true, false, 50 * 20 - 200},
        {"from the top", false, false, 0},
        {"from the bottom after a reset at the top", true, true, 50 * 20 - 200},
    };
    for (const Case& c : cases) {
        view->setSource(nullptr, ItemIndex::kInvalidIndex, nullptr);
        frames(1);
        view->setLayoutFromBottom(c.fromBottom);
        bind();
        frames();
        if (c.reset) {
            scrollTo(0);
            view->getTreeBuilder().queueFullReset();
            frames();
        }
        EXPECT_EQ(view->getScrollPosition(), c.position) << c.what;
        const ZRVirtualTreeRow* last = view->getTreeBuilder().getBuiltRows().back();
        if (c.fromBottom) {
            EXPECT_EQ(last->getItemIndex(), indexAt({49})) << c.what;
            EXPECT_EQ(topInViewport(*view, *last), 180) << c.what;
        }
    }
}

} // namespace
} // namespace zr::test
