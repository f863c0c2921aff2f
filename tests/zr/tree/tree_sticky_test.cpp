#include "tree_fixture.h"
#include "zr/tree/tree_geometry.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using treegeom::placeStickyHeaders;
using treegeom::StickyCandidate;
using treegeom::StickyPlace;

std::vector<std::pair<int, bool>> places(const std::vector<StickyPlace>& v) {
    std::vector<std::pair<int, bool>> out;
    for (const StickyPlace& p : v) out.emplace_back(p.y, p.pushed);
    return out;
}

// The stacking rule alone: headers stack under each other, the end of a
// subtree pushes its header up and stops the stack, the stack never passes
// half the viewport or the row limit, and nothing sticks at the very top.
TEST(TreeStickyStack, PlacesTheChainOfParents) {
    struct Case {
        const char* what;
        std::vector<StickyCandidate> chain;
        int maxRows;
        int64_t scroll;
        std::vector<std::pair<int, bool>> want;
    };
    const std::vector<Case> cases = {
        {"two scrolled-off parents stack", {{-100, 20, 500}, {-10, 20, 300}}, 7, 100, {{0, false}, {20, false}}},
        {"a child header still below the first stays put", {{-100, 20, 500}, {30, 20, 300}}, 7, 100, {{0, false}}},
        {"the subtree's end pushes the header up", {{-100, 20, 12}, {-10, 20, 300}}, 7, 100, {{-8, true}}},
        {"a header pushed fully out sticks no more", {{-100, 20, 0}}, 7, 100, {}},
        {"the row limit", {{-100, 20, 500}, {-80, 20, 500}, {-60, 20, 500}}, 2, 100, {{0, false}, {20, false}}},
        {"half the viewport", {{-100, 40, 500}, {-80, 40, 500}, {-60, 40, 500}}, 7, 100, {{0, false}, {40, false}}},
        {"at the top nothing sticks", {{0, 20, 500}}, 7, 0, {}},
        {"resting exactly at the stack ends it", {{-100, 20, 500}, {20, 20, 500}, {-5, 20, 500}}, 7, 100,
         {{0, false}, {20, false}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(places(placeStickyHeaders(c.chain, 200, c.maxRows, c.scroll)), c.want) << c.what;
}

class TreeSticky : public TreeViewFixture {};

// Scroll position → sticky stack, in a tree of 10 parents with 10 children
// each, parents 0, 1 and 1.0 (which has children) expanded.
TEST_F(TreeSticky, ScrollPositionsGiveTheirStack) {
    fill(10, 10);
    source.add(source.find(source.at({1, 0}).id), 5, "g0");
    source.add(source.find(source.at({1, 0}).id), 6, "g1");
    bind();
    frames();
    view->setIndexExpanded(source.at({0}), true);
    view->setIndexExpanded(source.at({1}), true);
    view->setIndexExpanded(source.at({1, 0}), true);
    frames();
    // Pre-order: 0 (y 0), 0.0..0.9 (20..200), 1 (220), 1.0 (240), g0, g1 (260, 280), 1.1.. (300..)
    struct Case {
        int64_t scroll;
        std::vector<std::pair<uint64_t, int>> want;
    };
    const uint64_t p0 = idOf({0}), p1 = idOf({1}), p10 = idOf({1, 0});
    const std::vector<Case> cases = {
        {0, {}},
        {10, {{p0, 0}}},
        {190, {{p0, 0}}},
        {205, {{p0, -5}}},            // 0's subtree ends at 220: pushed up
        {220, {{p1, 0}}},             // 1 rests at the top: it sticks and ends the stack
        {230, {{p1, 0}, {p10, 20}}},  // 1.0 passes under 1's header: it sticks
        {245, {{p1, 0}, {p10, 20}}},
        {275, {{p1, 0}, {p10, 5}}},   // 1.0's subtree ends at 300: pushed
        {300, {{p1, 0}}},
    };
    for (const Case& c : cases) {
        scrollTo(c.scroll);
        std::vector<std::pair<uint64_t, int>> got;
        for (const ZRTreeView::StickyRow& s : view->getStickyRows()) got.emplace_back(s.row->getItemIndex().id, s.offset);
        EXPECT_EQ(got, c.want) << "scroll " << c.scroll;
        for (const ZRTreeView::StickyRow& s : view->getStickyRows()) {
            EXPECT_TRUE(s.row->isSticky());
            EXPECT_EQ(topInViewport(*view, s.row->getInnerRow()), s.offset) << "scroll " << c.scroll;
        }
    }
    view->setEnableStickyScroll(false);
    scrollTo(250);
    EXPECT_TRUE(view->getStickyRows().empty());
    EXPECT_EQ(view->getStickyHeaderHeight(), 0);
}

// Far down a long tree the parent row is built only so that it can stick.
TEST_F(TreeSticky, AFarParentIsBuiltToStick) {
    fill(3, 2000);
    bind();
    frames();
    view->setIndexExpanded(source.at({1}), true);
    frames();
    scrollTo(20 * 1000);
    ASSERT_EQ(view->getStickyRows().size(), 1u);
    EXPECT_EQ(view->getStickyRows()[0].row->getItemIndex(), source.at({1}));
    EXPECT_EQ(view->getStickyHeaderHeight(), 20);
    EXPECT_LE(view->getTreeBuilder().getBuiltRows().size(), 12u);
}

// Scroll-into-view: rows above come in below the sticky headers with the
// padding, rows below align their bottom, visible rows do not move.
TEST_F(TreeSticky, ScrollIntoViewTable) {
    fill(10, 10);
    bind();
    frames();
    view->setIndexExpanded(source.at({2}), true);
    frames();
    // Pre-order: 0, 1, 2 (40), 2.0..2.9 (60..240), 3 (260) ... 9 (380); 20 rows, max 200.
    struct Case {
        int64_t from;
        std::vector<int> item;
        int padding;
        int64_t want;
    };
    const std::vector<Case> cases = {
        {0, {3}, 0, 80},       // bottom at 280 → 280 − 200
        {0, {3}, 10, 90},
        {0, {2, 1}, 0, 0},     // visible: stays
        {180, {2, 3}, 0, 100}, // above, under one sticky header: 120 − 20
        {180, {2, 3}, 5, 95},
        {180, {0}, 0, 0},
        {180, {2, 3}, 500, 40}, // padding capped at half the viewport: max(120 − 100, 140 − 100)
        {0, {9}, 0, 200},
    };
    for (const Case& c : cases) {
        scrollTo(c.from);
        view->scrollToIndex(indexAt(c.item), c.padding);
        EXPECT_EQ(view->getScrollPosition(), c.want) << "from " << c.from << " padding " << c.padding;
        ZRVirtualTreeRow* row = view->getRowWidget(indexAt(c.item));
        ASSERT_NE(row, nullptr);
    }
}

} // namespace
} // namespace zr::test
