#include "tree_fixture.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/tree/tree_scroll_range.h"

#include <functional>
#include <gtest/gtest.h>

namespace zr::test {
namespace {

using treescroll::RangeInput;

TEST(TreeScrollEstimate, MovesTowardTheMeasuredPitch) {
    struct Case {
        const char* what;
        double old, pitch;
        bool snap;
        double want;
        bool converging;
    };
    const Case cases[] = {
        {"a first measurement is taken as it is", 0, 24, false, 24, false},
        {"a jump takes the new pitch at once", 20, 30, true, 30, false},
        {"a small scroll moves 35 % of the way", 20, 30, false, 23.5, true},
        {"downward as well", 30, 20, false, 26.5, true},
        {"within a thousandth it settles on the pitch", 29.9995, 30, false, 30, false},
        {"an unchanged pitch changes nothing", 30, 30, false, 30, false},
    };
    for (const Case& c : cases) {
        const treescroll::Estimate e = treescroll::smoothEstimate(c.old, c.pitch, c.snap);
        EXPECT_DOUBLE_EQ(e.value, c.want) << c.what;
        EXPECT_EQ(e.converging, c.converging) << c.what;
    }
}

// 1000 rows estimated at 20 pixels in a viewport of 200, rows 500 to 510 in view.
RangeInput middle() {
    RangeInput in;
    in.estimate = 20;
    in.totalRows = 1000;
    in.viewportHeight = 200;
    in.position = 10000;
    in.first = {500, -5, 20};
    in.last = {510, 195, 20};
    in.firstInViewIsFirstCached = in.lastInViewIsLastCached = true;
    in.cachedTop = -5;
    in.cachedBottom = in.lastCachedBottom = 215;
    in.lastCachedRowsBefore = 510;
    return in;
}

TEST(TreeScrollRangeTable, RowsInViewGiveTheRangeAndPosition) {
    struct Case {
        const char* what;
        std::function<void(RangeInput&)> edit;
        treescroll::Range want;
    };
    const Case cases[] = {
        {"the middle: the rows above the viewport at the estimate",
         [](RangeInput&) {},
         {20000, 19800, 10005, false}},
        {"band clips shorten the content",
         [](RangeInput& in) { in.clippedPx = 300; },
         {19700, 19800, 10005, false}},
        {"content shorter than the viewport has no range",
         [](RangeInput& in) {
             in.totalRows = 8;
             in.first = {0, 0, 20};
             in.last = {7, 140, 20};
             in.firstIsFirst = in.lastIsLast = true;
             in.cachedTop = 0;
             in.cachedBottom = in.lastCachedBottom = 160;
         },
         {160, 0, 0, true}},
        {"all rows built within the cache extent: the real height, the first row's offset",
         [](RangeInput& in) {
             in.totalRows = 12;
             in.minCacheExtent = 100;
             in.first = {1, -18, 22};
             in.last = {10, 180, 22};
             in.firstIsFirst = in.lastIsLast = true;
             in.firstInViewIsFirstCached = in.lastInViewIsLastCached = false;
             in.cachedTop = -40;
             in.cachedBottom = in.lastCachedBottom = 224;
         },
         {264, 64, 40, true}},
        {"the first item at the top: position 0 whatever the estimate",
         [](RangeInput& in) {
             in.estimate = 37.5;
             in.first = {0, 0, 20};
             in.last = {10, 195, 20};
             in.lastCachedRowsBefore = 10;
             in.firstIsFirst = true;
             in.cachedTop = 0;
         },
         {37500, 37116, 0, false}},
        {"the last item at the bottom: the end of the range",
         [](RangeInput& in) {
             in.first = {990, 0, 20};
             in.last = {999, 180, 20};
             in.lastIsLast = true;
             in.cachedTop = 0;
             in.cachedBottom = in.lastCachedBottom = 200;
             in.lastCachedRowsBefore = 999;
         },
         {20000, 19800, 19800, false}},
        {"rows measured past the estimated end stay reachable",
         [](RangeInput& in) {
             in.first = {995, -10, 20};
             in.last = {998, 180, 60};
             in.cachedTop = -10;
             in.cachedBottom = in.lastCachedBottom = 240;
             in.lastCachedRowsBefore = 998;
         },
         {20000, 19970, 19910, false}},
        {"while animations run the position stays",
         [](RangeInput& in) {
             in.animating = true;
             in.position = 777;
         },
         {20000, 19800, 777, false}},
        {"while animations run with the end built, the end sets the maximum",
         [](RangeInput& in) {
             in.animating = true;
             in.lastIsLast = true;
             in.endBottom = 230;
         },
         {20000, 10030, 10000, false}},
        {"while bands move and the end shows above the bottom, the end pulls the position",
         [](RangeInput& in) {
             in.animating = in.expanding = true;
             in.lastIsLast = true;
             in.endBottom = 150;
         },
         {20000, 9950, 9950, false}},
        {"while bands move a built pin keeps its position past the end",
         [](RangeInput& in) {
             in.animating = in.expanding = in.pinBuilt = true;
             in.lastIsLast = true;
             in.endBottom = 150;
         },
         {20000, 10000, 10000, false}},
        {"under row animations a translated scroll keeps room to go on",
         [](RangeInput& in) {
             in.animating = in.scrolledByTranslation = true;
             in.position = 19800;
         },
         {20000, 19801, 19800, false}},
        {"under row animations the thumb follows the rows counted above the viewport",
         [](RangeInput& in) {
             in.animating = true;
             in.position = 777;
             in.rowAnimRowsAbove = 300.26;
         },
         {20000, 19800, 6005, false}},
        {"under row animations a translated scroll holds the thumb",
         [](RangeInput& in) {
             in.animating = in.scrolledByTranslation = true;
             in.position = 777;
             in.rowAnimRowsAbove = 300.26;
         },
         {20000, 19800, 777, false}},
        {"under row animations the first item at the top holds the thumb",
         [](RangeInput& in) {
             in.animating = in.firstIsFirst = true;
             in.first = {0, 0, 20};
             in.position = 0;
             in.rowAnimRowsAbove = 0.5;
         },
         {20000, 19800, 0, false}},
        {"while bands move the rows counted above the viewport do not move the thumb",
         [](RangeInput& in) {
             in.animating = in.expanding = true;
             in.position = 777;
             in.rowAnimRowsAbove = 300.26;
         },
         {20000, 19800, 777, false}},
        {"while bands move a translated scroll gets no extra room",
         [](RangeInput& in) {
             in.animating = in.expanding = in.scrolledByTranslation = true;
             in.position = 19800;
         },
         {20000, 19800, 19800, false}},
    };
    for (const Case& c : cases) {
        RangeInput in = middle();
        c.edit(in);
        const treescroll::Range r = treescroll::deriveRange(in);
        EXPECT_EQ(r.contentHeight, c.want.contentHeight) << c.what;
        EXPECT_EQ(r.max, c.want.max) << c.what;
        EXPECT_EQ(r.position, c.want.position) << c.what;
        EXPECT_EQ(r.exact, c.want.exact) << c.what;
    }
}

// Rows whose height hangs on the item: `heightOf(row)` pixels.
class MixedCells : public FixedCellBuilder {
public:
    ZRWidget* createItemWidget(ItemSource*, const ItemIndex& index, int column, ZRWidget* reuse,
                               ItemSourceViewer*, int& span) override {
        span = 1;
        if (column != 0) return nullptr;
        const int h = heightOf(index);
        // Every cell handed back is one of ours; one of another height is replaced.
        if (reuse != nullptr && static_cast<FixedCell*>(reuse)->height == h) return reuse;
        return new FixedCell(h);
    }
    std::function<int(const ItemIndex&)> heightOf = [](const ItemIndex&) { return 20; };
};

class TreeScrollRange : public TreeViewFixture {
protected:
    void bindMixed() { view->setSource(&source, ItemIndex::kInvalidIndex, &mixed); }
    // Frames until the estimate settles; false when it never does.
    bool settle() {
        for (int i = 0; i < 100; ++i) {
            frames(1);
            if (!view->getTreeBuilder().scrollInfoDirty) return true;
        }
        return false;
    }
    ZRVirtualTreeRow* firstInView() {
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows())
            if (topInViewport(*view, *r) + r->getRect().h > 0) return r;
        return nullptr;
    }
    ZRVirtualTreeRow* lastBuilt() { return view->getTreeBuilder().getBuiltRows().back(); }
    // Top-level rows of 20 pixels with children of 30, one of them open and
    // no sticky rows; false when the estimate never settles.
    bool openTallChildren(int rows, int children, int open) {
        fill(rows, children);
        mixed.heightOf = [](const ItemIndex& i) { return i.source->getIndexParent(i).isRoot() ? 20 : 30; };
        bindMixed();
        view->setEnableStickyScroll(false);
        view->setIndexExpanded(source.at({open}), true);
        return settle();
    }
    // 30 top-level rows of 4 children, one child with 3 children of its own.
    void addGrandchildren(int parent, int child) {
        fill(30, 4);
        for (int g = 0; g < 3; ++g)
            source.add(source.find(source.at({parent, child}).id), 50000 + g);
    }
    // Opens that child and its parent, no sticky rows; false when the
    // estimate never settles.
    bool openToGrandchildren(int parent, int child) {
        bindMixed();
        view->setEnableStickyScroll(false);
        view->setIndexExpanded(source.at({parent}), true);
        view->setIndexExpanded(source.at({parent, child}), true);
        return settle();
    }
    // The built rows reach from the viewport's top to its bottom.
    bool covered() {
        ZRVirtualTreeRow* first = firstInView();
        return first != nullptr && topInViewport(*view, *first) <= 0 &&
               topInViewport(*view, *lastBuilt()) + lastBuilt()->getRect().h >= view->getViewportHeight();
    }
    MixedCells mixed;
};

// Two regions of different heights: a jump to the far end takes that
// region's pitch at once and shows the last row on the viewport's bottom
// edge; back at the top the first row sits at 0 again.
TEST_F(TreeScrollRange, AJumpToTheEndAndBackLandsOnTheRightRows) {
    fill(2000);
    bindMixed();
    for (const auto& [head, tail] : {std::pair{16, 30}, std::pair{30, 16}}) {
        const std::string what = std::to_string(head) + " then " + std::to_string(tail) + " pixels, round ";
        mixed.heightOf = [head, tail](const ItemIndex& i) { return i.row < 1000 ? head : tail; };
        view->getTreeBuilder().queueFullReset();
        view->invalidateLayout(1);
        ASSERT_TRUE(settle());
        EXPECT_DOUBLE_EQ(view->getRowHeightEstimate(), head);
        for (int round = 0; round < 2; ++round) {
            const std::string at = what + std::to_string(round);
            scrollTo(view->getScrollInfo().y.max);
            EXPECT_DOUBLE_EQ(view->getRowHeightEstimate(), tail) << at;
            EXPECT_TRUE(covered()) << at;
            ASSERT_TRUE(settle());
            scrollTo(view->getScrollInfo().y.max);
            ASSERT_TRUE(settle());
            EXPECT_EQ(lastBuilt()->getItemIndex().id, idOf({1999})) << at;
            EXPECT_EQ(topInViewport(*view, *lastBuilt()) + lastBuilt()->getRect().h,
                      view->getViewportHeight())
                << at;
            EXPECT_EQ(view->getScrollPosition(), view->getScrollInfo().y.max) << at;

            scrollTo(0);
            EXPECT_TRUE(covered()) << at;
            ASSERT_TRUE(settle());
            EXPECT_DOUBLE_EQ(view->getRowHeightEstimate(), head) << at;
            EXPECT_EQ(firstInView()->getItemIndex().id, idOf({0})) << at;
            EXPECT_EQ(topInViewport(*view, *firstInView()), 0) << at;
            EXPECT_EQ(view->getScrollPosition(), 0) << at;
        }
    }
}

// Rows of one height give exactly that height as the estimate wherever the
// viewport cuts them: a last-bit error would move the band's edge by a row
// between two builds of one frame, and a row dropped by the first would
// come back with another widget in the second.
TEST_F(TreeScrollRange, RowsOfOneHeightGiveTheirExactHeightWhereverTheViewportCutsThem) {
    fill(200);
    bindMixed();
    for (const int h : {20, 17, 24}) {
        mixed.heightOf = [h](const ItemIndex&) { return h; };
        view->getTreeBuilder().queueFullReset();
        view->invalidateLayout(1);
        ASSERT_TRUE(settle());
        for (int64_t p = 0; p <= 4 * h; ++p) {
            scrollTo(p);
            ASSERT_TRUE(settle());
            EXPECT_EQ(view->getRowHeightEstimate(), double(h)) << h << " pixels at " << p;
        }
    }
}

// Small scrolls over rows of many heights move the rows by the scroll and
// the thumb only forward: the range follows the slowly moving estimate,
// so the thumb's share of the track never steps back.
TEST_F(TreeScrollRange, TranslatedScrollsKeepTheThumbSteadyOverMixedHeights) {
    fill(5000);
    mixed.heightOf = [](const ItemIndex& i) { return 14 + (i.row * 7) % 23; };
    bindMixed();
    ASSERT_TRUE(settle());
    scrollTo(40000);
    ASSERT_TRUE(settle());
    double share = double(view->getScrollPosition()) / double(view->getScrollInfo().y.max);
    for (int step = 0; step < 200; ++step) {
        // The last row in view stays built while the rows move up.
        ZRVirtualTreeRow* row = lastBuilt();
        const int was = topInViewport(*view, *row);
        scrollTo(view->getScrollPosition() + 15);
        ASSERT_EQ(topInViewport(*view, *row), was - 15) << "step " << step;
        const double now = double(view->getScrollPosition()) / double(view->getScrollInfo().y.max);
        EXPECT_GE(now, share - 1e-9) << "step " << step;
        share = now;
    }
}

// A band whose partly shown row is built clips it by that row's own
// height, not by the estimate: the rows after the band start where the
// band's clip ends.
TEST_F(TreeScrollRange, BandClipsOfBuiltRowsUseTheirRealHeight) {
    ASSERT_TRUE(openTallChildren(40, 4, 1));
    struct Case {
        ExpandRevealMode mode;
        double revealed;
        int bandHeight;
    };
    const Case cases[] = {{ExpandRevealMode::TopFirst, 1.5, 45},
                          {ExpandRevealMode::Drawer, 1.5, 45},
                          {ExpandRevealMode::TopFirst, 2.25, 68},
                          {ExpandRevealMode::Drawer, 0.5, 15}};
    for (const Case& c : cases) {
        const std::string at = "revealed " + std::to_string(c.revealed);
        view->setExpandRevealMode(c.mode);
        view->setIndexReveal(source.at({1}), c.revealed);
        frames();
        ZRTreeViewContainer* band = view->getRowWidget(source.at({1}))->getChildContainer();
        ASSERT_NE(band, nullptr) << at;
        EXPECT_EQ(band->getRect().h, c.bandHeight) << at;
        ZRVirtualTreeRow* next = view->getRowWidget(source.at({2}));
        ASSERT_NE(next, nullptr) << at;
        EXPECT_EQ(topInViewport(*view, *next), topInViewport(*view, *band) + band->getRect().h) << at;
    }
}

// The same where the partly shown row is a parent above the band, built
// to hold its shown children: after a jump there the rows after the band
// still meet its clip.
TEST_F(TreeScrollRange, ADrawersPartlyShownParentAboveTheViewportClipsByItsHeight) {
    addGrandchildren(1, 0);
    const uint64_t tall = source.at({1, 0}).id;
    mixed.heightOf = [tall](const ItemIndex& i) { return i.id == tall ? 30 : 20; };
    ASSERT_TRUE(openToGrandchildren(1, 0));
    view->setExpandRevealMode(ExpandRevealMode::Drawer);
    for (const double revealed : {6.5, 6.25, 6.75}) {
        for (const int64_t pos : {0, 20, 50, 60, 75}) {
            const std::string at = "revealed " + std::to_string(revealed) + " at " + std::to_string(pos);
            view->setIndexReveal(source.at({1}), revealed);
            scrollTo(300);
            scrollTo(pos);
            ZRVirtualTreeRow* owner = view->getRowWidget(source.at({1}));
            ZRVirtualTreeRow* next = view->getRowWidget(source.at({2}));
            ASSERT_NE(owner, nullptr) << at;
            ASSERT_NE(next, nullptr) << at;
            // The parent itself still sits where the estimate puts it, which
            // rounds to a pixel off its real place; the clip must add no more.
            EXPECT_NEAR(topInViewport(*view, *next), topInViewport(*view, *owner) + owner->getRect().h, 1)
                << at;
        }
    }
}

// A top-first band whose first rows went above the viewport and were
// trimmed still ends where its reveal ends: its partly shown row is cut by
// the shown part of its own height, and the row after the band meets the
// cut, whether the band was reached by small scrolls or by a jump.
TEST_F(TreeScrollRange, ATopFirstBandTrimmedAtItsTopStillCutsItsPartlyShownRow) {
    ASSERT_TRUE(openTallChildren(10, 40, 1));
    view->setExpandRevealMode(ExpandRevealMode::TopFirst);
    struct Case {
        double revealed;
        int partlyShown; // the child the reveal cuts
        int shownPx;     // of its 30 pixels
        bool jump;
    };
    const Case cases[] = {{30.5, 30, 15, false}, {30.25, 30, 8, false}, {22.75, 22, 23, false},
                          {30.5, 30, 15, true},  {22.75, 22, 23, true}};
    for (const Case& c : cases) {
        const std::string at = "revealed " + std::to_string(c.revealed) + (c.jump ? " by a jump" : " by small scrolls");
        scrollTo(0);
        view->setIndexReveal(source.at({1}), c.revealed);
        frames();
        // The cut row's top lies 40 + 30 x child in content; bring it to
        // the middle of the viewport, the band's head far above.
        const int64_t target = 40 + 30 * c.partlyShown - 100;
        if (c.jump) {
            scrollTo(target);
        } else {
            for (int64_t p = 0; p < target; p += 25)
                scrollTo(p);
            scrollTo(target);
        }
        frames();
        ZRVirtualTreeRow* cut = view->getRowWidget(source.at({1, c.partlyShown}));
        ZRVirtualTreeRow* next = view->getRowWidget(source.at({2}));
        ASSERT_NE(cut, nullptr) << at;
        ASSERT_NE(next, nullptr) << at;
        ASSERT_EQ(view->getRowWidget(source.at({1, 0})), nullptr) << at << ": the band's head was not trimmed";
        EXPECT_EQ(topInViewport(*view, *next), topInViewport(*view, *cut) + c.shownPx) << at;
        const ZRTreeViewContainer* band = cut->parentContainer();
        EXPECT_EQ(topInViewport(*view, *band) + band->getRect().h, topInViewport(*view, *next)) << at;
    }
}

// A scroll that brings a band's partly shown grandchild from the bottom
// edge to the top: its parent's header leaves the view while the band's
// first child is still built, until the trim. Once that child is gone the
// grandchild stays at the top, the band ends where its reveal cuts it, and
// the row after the band meets the cut.
TEST_F(TreeScrollRange, ATopFirstBandTrimmedAboveAHiddenHeaderStillCutsItsPartlyShownRow) {
    addGrandchildren(10, 1);
    ASSERT_TRUE(openToGrandchildren(10, 1));
    view->setExpandRevealMode(ExpandRevealMode::TopFirst);
    // Rows of 20 pixels: the band's first child at 220, the grandchild at 260.
    const int grandchildTop = 260;
    struct Case {
        double revealed;
        int shownPx; // of the grandchild's 20
    };
    for (const Case& c : {Case{2.25, 5}, Case{2.5, 10}, Case{2.75, 15}}) {
        const std::string at = "revealed " + std::to_string(c.revealed);
        scrollTo(0);
        view->setIndexReveal(source.at({10}), c.revealed);
        frames();
        // The grandchild is the last row in view, its top 4 pixels above the bottom.
        scrollTo(grandchildTop - view->getViewportHeight() + 4);
        frames();
        scrollTo(grandchildTop);
        ZRVirtualTreeRow* cut = view->getRowWidget(source.at({10, 1, 0}));
        ZRVirtualTreeRow* next = view->getRowWidget(source.at({11}));
        ASSERT_NE(cut, nullptr) << at;
        ASSERT_NE(next, nullptr) << at;
        ASSERT_EQ(view->getRowWidget(source.at({10, 0})), nullptr) << at << ": the band's first child was not trimmed";
        EXPECT_EQ(topInViewport(*view, *cut), 0) << at << ": the scroll brought the grandchild to the top";
        const ZRTreeViewContainer* band = view->getRowWidget(source.at({10}))->getChildContainer();
        ASSERT_NE(band, nullptr) << at;
        EXPECT_EQ(topInViewport(*view, *band) + band->getRect().h, topInViewport(*view, *cut) + c.shownPx) << at;
        EXPECT_EQ(topInViewport(*view, *next), topInViewport(*view, *band) + band->getRect().h) << at;
    }
}

// A band at the end of the tree, its rows taller than the estimate: once
// scrolled to the end, the band ends on the viewport's bottom edge, with
// neither a gap below it nor a part out of reach.
TEST_F(TreeScrollRange, ARevealingBandAtTheEndEndsOnTheViewportsBottom) {
    ASSERT_TRUE(openTallChildren(40, 4, 39));
    for (const ExpandRevealMode mode : {ExpandRevealMode::TopFirst, ExpandRevealMode::Drawer}) {
        for (const double revealed : {0.5, 1.5, 2.25, 3.75}) {
            const std::string at = std::string(mode == ExpandRevealMode::Drawer ? "drawer" : "top-first") +
                                   " revealed " + std::to_string(revealed);
            view->setExpandRevealMode(mode);
            view->setIndexReveal(source.at({39}), revealed);
            frames();
            scrollTo(view->getScrollInfo().y.max);
            frames();
            scrollTo(view->getScrollInfo().y.max);
            frames();
            ZRVirtualTreeRow* owner = view->getRowWidget(source.at({39}));
            ASSERT_NE(owner, nullptr) << at;
            EXPECT_EQ(topInViewport(*view, *owner) + owner->getRect().h, view->getViewportHeight()) << at;
        }
    }
}

// An elastic overscroll past either end survives the update: the position
// stays beyond the range and the rows follow it.
TEST_F(TreeScrollRange, AnOverscrollKeepsItsDistanceThroughTheUpdate) {
    fill(100);
    bindMixed();
    ASSERT_TRUE(settle());
    const int64_t max = view->getScrollInfo().y.max;
    ASSERT_EQ(max, 2000 - 200);
    struct Case {
        int64_t at;
        uint64_t row;
        int top;
    };
    for (const Case& c : {Case{-30, idOf({0}), 30}, Case{max + 25, idOf({99}), 200 - 25 - 20}}) {
        scrollTo(c.at > 0 ? max - 40 : 40);
        view->scrollTo({0, c.at}, false);
        frames(1);
        EXPECT_EQ(view->getScrollPosition(), c.at);
        EXPECT_EQ(view->getScrollInfo().y.max, max);
        ZRVirtualTreeRow* row = view->getRowWidget(source.at({c.at > 0 ? 99 : 0}));
        ASSERT_NE(row, nullptr) << c.at;
        EXPECT_EQ(row->getItemIndex().id, c.row);
        EXPECT_EQ(topInViewport(*view, *row), c.top) << c.at;
    }
}

// Storing an axis takes it as it is, a position beyond the range included,
// without a scroll that would ask for a build; an equal axis changes nothing.
TEST_F(TreeScrollRange, StoringTheAxisTakesItWithoutAScroll) {
    fill(100);
    bind();
    ASSERT_TRUE(settle());
    TreeBuilder& builder = view->getTreeBuilder();
    const ScrollInfo::Axis now = view->getScrollInfo().y;
    builder.setScrollInfo(now, 0);
    EXPECT_FALSE(builder.windowDirty);
    const ScrollInfo::Axis beyond{0, 500, 530};
    builder.setScrollInfo(beyond, 10);
    EXPECT_EQ(view->getScrollInfo().y.max, 500);
    EXPECT_EQ(view->getScrollInfo().y.position, 530);
    EXPECT_FALSE(builder.windowDirty);
}

// The first item's row never starts above the content's top where the
// view shows the top, or while a band moves; scrolled down without bands
// the rows keep their places.
TEST_F(TreeScrollRange, TheFirstItemIsNotCutAtTheTop) {
    fill(30, 2);
    bind();
    ASSERT_TRUE(settle());
    view->setEnableExpandAnim(true);
    view->setExpandAnimDuration(10);
    struct Case {
        const char* what;
        int64_t at;
        bool band;
        int shift;
        int want;
    };
    const Case cases[] = {
        {"at the top a row above the start comes down to it", 0, false, -7, 0},
        {"at the top a row below the start stays", 0, false, 5, 5},
        {"scrolled down without bands the rows stay", 15, false, -7, -22},
        {"while a band moves the rows come down to the start", 15, true, -7, -15},
    };
    TreeBuilder& builder = view->getTreeBuilder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scrollTo(c.at);
        if (c.band) {
            ASSERT_TRUE(view->startExpandAnim(source.at({12}), true));
            frames(1);
        }
        ZRVirtualTreeRow* first = view->getRowWidget(source.at({0}));
        ASSERT_NE(first, nullptr);
        const int64_t pos = view->getScrollPosition();
        ASSERT_EQ(builder.builtTop(*first) - pos, -c.at);
        ASSERT_EQ(topInViewport(*view, *first), -c.at);
        // The rows as a build would have left them, moved by the shift.
        ZRTreeViewContainer& root = view->getRootContainer();
        root.setChildTranslation(root.getChildTranslation1D() + c.shift);
        const bool pinned = builder.pinValid();
        const int pinY = builder.getPinY();
        builder.clampContentTopOverflow();
        EXPECT_EQ(topInViewport(*view, *first), c.want);
        if (pinned) {
            EXPECT_EQ(builder.getPinY() - pinY, c.want - (c.shift - c.at));
        }
        view->settleExpandAnims();
        view->setIndexExpanded(source.at({12}), false);
        // Placed anew: the next case starts from rows where they belong.
        builder.queueFullReset();
        frames();
    }
}

// With no row left nothing is measured: no estimate, no range, no built range.
TEST_F(TreeScrollRange, AnEmptyTreeHasNoRange) {
    fill(40);
    bind();
    ASSERT_TRUE(settle());
    scrollTo(300);
    source.remove(source.getRootIndex(), 0, 39);
    frames();
    EXPECT_EQ(view->getRowHeightEstimate(), 0);
    EXPECT_EQ(view->getContentHeight(), 0);
    EXPECT_EQ(view->getScrollInfo().y.max, 0);
    EXPECT_EQ(view->getScrollPosition(), 0);
    EXPECT_EQ(view->getRootContainer().firstBuiltRow, -1);
    EXPECT_EQ(view->getRootContainer().lastBuiltRow, -1);
}

// A row kept in place where all the rows fit the viewport: the content
// starts at the top, whatever place the row asked for, and lies there
// already, built once from the first row.
TEST_F(TreeScrollRange, AnAnchorWhereEverythingFitsKeepsTheContentAtTheTop) {
    fill(6);
    bind();
    ASSERT_TRUE(settle());
    for (const int y : {120, -30}) {
        view->getTreeBuilder().updateAnchorTop(source.at({3}), y);
        ZRVirtualTreeRow* first = view->getRowWidget(source.at({0}));
        ASSERT_NE(first, nullptr) << y;
        EXPECT_EQ(topInViewport(*view, *first), 0) << y;
        EXPECT_EQ(topInViewport(*view, *view->getRowWidget(source.at({3}))), 60) << y;
        EXPECT_EQ(view->getScrollPosition(), 0) << y;
        EXPECT_EQ(view->getScrollInfo().y.max, 0) << y;
    }
}

// A row kept in place right after rows above it went, before any frame
// built the change: the rows shown are those of the tree as it is now.
TEST_F(TreeScrollRange, AnAnchorRightAfterAChangeShowsTheTreeAsItIsNow) {
    fill(40);
    bind();
    ASSERT_TRUE(settle());
    scrollTo(200);
    frames();
    const uint64_t gone = idOf({11});
    source.remove(source.getRootIndex(), 11, 11);
    const ItemIndex kept = source.at({12});
    view->getTreeBuilder().updateAnchorTop(kept, 40);
    ZRVirtualTreeRow* row = view->getRowWidget(kept);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(topInViewport(*view, *row), 40);
    int expected = -1;
    for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows()) {
        EXPECT_NE(r->getItemIndex().id, gone);
        if (expected >= 0) {
            EXPECT_EQ(r->getItemIndex().row, expected);
        }
        expected = r->getItemIndex().row + 1;
    }
}

// A band closing under a pinned row near the end: the range keeps
// reaching the position the pin holds while the band moves, and comes
// back to the content's end once it has closed.
TEST_F(TreeScrollRange, APinnedRowHoldsItsPlaceWhileTheContentBelowShrinks) {
    // A 400 pixel viewport: ten rows close in half of the 1 s duration.
    view->setRect(0, 0, 300, 400);
    fill(60);
    for (int k = 0; k < 10; ++k) source.add(source.find(idOf({56})), 900 + k, "c");
    bind();
    view->setIndexExpanded(source.at({56}), true);
    ASSERT_TRUE(settle());
    const double saved = ZRSystem::getOptions().treeViewExpandAnimDuration;
    ZRSystem::getOptions().treeViewExpandAnimDuration = 1;
    view->setEnableExpandAnim(true);
    view->setExpandAnimEasing(qk::Easing::Linear);
    scrollTo(view->getScrollInfo().y.max);
    ASSERT_EQ(view->getScrollPosition(), 70 * 20 - 400);
    const double start = context->renderTime;
    // Each frame also moves the clock on by its own step.
    auto at = [&](double t) {
        context->renderTime = start + t;
        AnimationManager::current().update();
        frames(1);
    };
    view->setIndexExpanded(source.at({56}), false);
    at(0);
    ASSERT_FALSE(view->getExpandAnims().empty());
    view->getTreeBuilder().setPin(view->getRowWidget(source.at({55})));
    ASSERT_TRUE(view->getTreeBuilder().pinValid());
    const int pinned = topInViewport(*view, *view->getRowWidget(source.at({55})));
    for (const double t : {0.05, 0.15, 0.25}) {
        at(t);
        ASSERT_FALSE(view->getExpandAnims().empty()) << t;
        ZRVirtualTreeRow* row = view->getRowWidget(source.at({55}));
        ASSERT_NE(row, nullptr) << t;
        EXPECT_EQ(topInViewport(*view, *row), pinned) << t;
        EXPECT_GE(view->getScrollInfo().y.max, view->getScrollPosition()) << t;
    }
    at(1);
    frames();
    EXPECT_TRUE(view->getExpandAnims().empty());
    EXPECT_EQ(view->getScrollInfo().y.max, 60 * 20 - 400);
    EXPECT_LE(view->getScrollPosition(), view->getScrollInfo().y.max);
    ZRSystem::getOptions().treeViewExpandAnimDuration = saved;
}

} // namespace
} // namespace zr::test
