#include "../../support/fake_backend.h"
#include "tree_expand_fixture.h"
#include "zr/runtime/process_env.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// Row 0 says it may have children but has none yet, as an item of a
// source that loads them in the background; rows 1..3 have 3 children
// each. ZRSystem::getTime() reads a clock the test moves.
class TreeLateChildren : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        savedBackend = ProcessEnv::ms_processEnv.backend.exchange(&clock);
        fill(4, 3);
        TreeSource::Node* loading = source.find(idOf({0}));
        loading->children.clear();
        loading->flags = ChildrenUnknown;
        startAnimating();
    }
    void TearDown() override {
        ProcessEnv::ms_processEnv.backend = savedBackend;
        TreeExpandFixture::TearDown();
    }
    FakeBackend clock;
    BackendI* savedBackend = nullptr;
};

// Children that arrive within the window after the expand slide in from
// nothing; later ones, or ones after the row closed, simply appear.
TEST_F(TreeLateChildren, ArrivalsInsideTheWindowAnimate) {
    struct Case {
        const char* what;
        double window;
        double delay;
        bool otherArrivalFirst; // rows reach another parent before
        bool collapseFirst;
        bool animates;
    };
    const std::vector<Case> cases = {
        {"0.2 s after the expand", 0.3, 0.2, false, false, true},
        {"0.4 s after the expand", 0.3, 0.4, false, false, false},
        {"another parent's rows come first", 0.3, 0.2, true, false, true},
        {"the row closed again first", 0.3, 0.2, false, true, false},
        {"no window", 0, 0.1, false, false, false},
    };
    for (const Case& c : cases) {
        TearDown();
        source.reset(0);
        SetUp();
        view->setExpandAnimPendingWindow(c.window);
        const ItemIndex item = source.at({0});
        view->setIndexExpanded(item, true);
        view->validateList();
        EXPECT_TRUE(view->getExpandAnims().empty()) << c.what;
        EXPECT_EQ(view->getExpandQueue().pendingExpand.isValid(), c.window > 0) << c.what;
        if (c.collapseFirst) {
            view->setIndexExpanded(item, false);
            EXPECT_FALSE(view->getExpandQueue().pendingExpand.isValid()) << c.what;
            view->setIndexExpanded(item, true);
            view->setIndexExpanded(item, false);
        }
        clock.time += c.delay;
        if (c.otherArrivalFirst) source.insert(source.at({2}), 0, 1);
        source.insert(item, 0, 3);
        EXPECT_EQ(view->findExpandAnim(item) != nullptr, c.animates) << c.what;
        if (c.animates) {
            EXPECT_EQ(revealOf(item), 0) << c.what;
        }
        EXPECT_FALSE(view->getExpandQueue().pendingExpand.isValid()) << c.what;
        EXPECT_EQ(view->getExpandQueue().pendingDeadline, 0) << c.what;
        at(1);
        view->validateList();
        EXPECT_TRUE(view->getExpandAnims().empty()) << c.what;
        EXPECT_EQ(view->isIndexExpanded(item), !c.collapseFirst) << c.what;
        EXPECT_EQ(source.getNumChildren(item), 3) << c.what;
    }
}

// Another parent's rows after the window has closed end the wait.
TEST_F(TreeLateChildren, ALateArrivalElsewhereEndsTheWait) {
    const ItemIndex item = source.at({0});
    view->setIndexExpanded(item, true);
    clock.time += 0.1;
    source.insert(source.at({2}), 0, 1);
    EXPECT_TRUE(view->getExpandQueue().pendingExpand.isValid());
    clock.time += 0.3;
    source.insert(source.at({2}), 0, 1);
    EXPECT_FALSE(view->getExpandQueue().pendingExpand.isValid());
}

// Rows 0..3; rows 1 and 2 have children 1.0..1.3 and 2.0..2.3, and each of
// those has 2 children. Items show expanded on first sight.
class TreeAutoExpand : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        fill(4, 0);
        for (int r : {1, 2})
            for (int k = 0; k < 4; ++k) {
                TreeSource::Node* child = source.add(source.find(idOf({r})), r * 100 + k);
                for (int g = 0; g < 2; ++g)
                    source.add(child, r * 1000 + k * 10 + g);
            }
        startAnimating();
        view->setAutoExpand(true);
        view->setExpandAnimDuration(1.0);
    }
    std::vector<uint64_t> queuedIds() {
        std::vector<uint64_t> out;
        for (const SafeItemIndex& i : view->getExpandQueue().autoExpands)
            out.push_back(i.get().id);
        return out;
    }
};

// Rows first built inside an opening band wait in a queue, in the order
// they were built, and the next frame expands them: with their own runs
// inside a top-first band, at once inside a drawer, which then grows by
// their rows so what it shows stays.
TEST_F(TreeAutoExpand, RowsBuiltInsideAnOpeningBandExpandAtTheNextFrame) {
    for (ExpandRevealMode mode : {ExpandRevealMode::TopFirst, ExpandRevealMode::Drawer}) {
        const char* name = mode == ExpandRevealMode::Drawer ? "drawer" : "top-first";
        TearDown();
        source.reset(0);
        SetUp();
        view->setExpandRevealMode(mode);
        const ItemIndex band = source.at({1});
        // Opened from the row's expander, the band is the user's choice.
        view->setIndexExpanded(band, true);
        builtAt(0.25);
        const std::vector<uint64_t> queued = queuedIds();
        ASSERT_GE(queued.size(), 1u) << name;
        // The rows the band shows so far, in pre-order.
        std::vector<uint64_t> shownChildren;
        for (ZRVirtualTreeRow* r : view->getTreeBuilder().getBuiltRows())
            if (r->getLevel() == 1 && source.isAncestor(band, r->getItemIndex()))
                shownChildren.push_back(r->getItemIndex().id);
        // A drawer opens the row at its top edge within the build itself.
        if (mode == ExpandRevealMode::Drawer && !shownChildren.empty()) {
            const ItemIndex edge = source.indexOf(source.find(shownChildren.front()));
            EXPECT_TRUE(view->getTreeState().isExpanded(edge)) << name;
            shownChildren.erase(shownChildren.begin());
        }
        EXPECT_EQ(queued, shownChildren) << name;
        for (uint64_t id : queued)
            EXPECT_FALSE(view->isIndexExpanded(source.indexOf(source.find(id)))) << name;
        const double before = revealOf(band);
        builtAt(0.26);
        const std::vector<uint64_t> after = queuedIds();
        for (uint64_t id : queued)
            EXPECT_EQ(std::count(after.begin(), after.end(), id), 0) << name;
        for (uint64_t id : queued) {
            const ItemIndex i = source.indexOf(source.find(id));
            EXPECT_TRUE(view->getTreeState().isExpanded(i)) << name;
            EXPECT_EQ(view->findExpandAnim(i) != nullptr, mode == ExpandRevealMode::TopFirst) << name;
        }
        if (mode == ExpandRevealMode::Drawer) {
            EXPECT_GE(revealOf(band), before + 2 * double(queued.size()) - 1e-3) << name;
        }
        // Rows revealed later queue in turn; within a few frames all settle.
        for (int k = 3; k < 8 && !view->getExpandAnims().empty(); ++k)
            builtAt(k);
        EXPECT_TRUE(view->getExpandAnims().empty()) << name;
        EXPECT_TRUE(queuedIds().empty()) << name;
    }
}

// The first build inside an opening drawer opens the row the drawer is
// sliding out from under its parent at once, without a run of its own, and
// the drawer grows by that row's children so what it shows stays; rows it
// has already slid out wait for the next frame. Inside a top-first band
// every row waits.
TEST_F(TreeAutoExpand, RowsUnderTheDrawersEdgeOpenInTheBuild) {
    struct Case {
        const char* what;
        ExpandRevealMode mode;
        double at, reveal;
        std::vector<std::vector<int>> atOnce, waiting;
    };
    const Case cases[] = {
        {"drawer, 0.8 rows out", ExpandRevealMode::Drawer, 0.1, 0.8, {{1, 3}}, {}},
        {"drawer, 1.5 rows out", ExpandRevealMode::Drawer, 0.1875, 1.5, {{1, 2}}, {{1, 3}}},
        {"drawer, 2.5 rows out", ExpandRevealMode::Drawer, 0.3125, 2.5, {{1, 1}}, {{1, 2}, {1, 3}}},
        {"top-first, 2.5 rows out", ExpandRevealMode::TopFirst, 0.3125, 2.5, {}, {{1, 0}, {1, 1}, {1, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        source.reset(0);
        SetUp();
        view->setExpandRevealMode(c.mode);
        const ItemIndex band = source.at({1});
        view->setIndexExpanded(band, true);
        at(c.at);
        ASSERT_NEAR(revealOf(band), c.reveal, 1e-6);
        view->validateList();
        for (const std::vector<int>& p : c.atOnce) {
            EXPECT_TRUE(view->getTreeState().isExpanded(indexAt(p))) << p.back();
            EXPECT_EQ(view->findExpandAnim(indexAt(p)), nullptr) << p.back();
        }
        std::vector<uint64_t> waiting;
        for (const std::vector<int>& p : c.waiting) {
            EXPECT_FALSE(view->isIndexExpanded(indexAt(p))) << p.back();
            waiting.push_back(indexAt(p).id);
        }
        EXPECT_EQ(queuedIds(), waiting);
        EXPECT_NEAR(revealOf(band), c.reveal + 2.0 * double(c.atOnce.size()), 1e-6);
    }
}

// Scrolling to an item under two closed parents opens both at once, even
// with animations on, so the item can be shown now.
TEST_F(TreeAutoExpand, ScrollingToAnItemOpensItsParentsAtOnce) {
    view->setAutoExpand(false);
    const ItemIndex target = source.at({2, 3, 1});
    const int32_t generation = view->getStructureGeneration();
    view->scrollToIndex(target);
    EXPECT_TRUE(view->getExpandAnims().empty());
    EXPECT_TRUE(view->getTreeState().isExpanded(source.at({2})));
    EXPECT_TRUE(view->getTreeState().isExpanded(source.at({2, 3})));
    EXPECT_GE(view->getStructureGeneration(), generation + 2);
    EXPECT_NE(view->getRowWidget(target), nullptr);
}

// Item 1 has 3 children; the rows after it are 2..5.
class TreeCollapsingSubtree : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        fill(6, 0);
        for (int k = 0; k < 3; ++k)
            source.add(source.find(idOf({1})), 100 + k);
        bind();
        view->setIndexExpanded(source.at({1}), true);
        startAnimating();
        view->setExpandAnimDuration(10);
    }
};

TEST_F(TreeCollapsingSubtree, NavigationTreatsItAsClosedAlready) {
    const ItemIndex one = source.at({1});
    view->setIndexExpanded(one, false);
    ASSERT_NE(view->findExpandAnim(one), nullptr);
    EXPECT_TRUE(view->getTreeState().isExpanded(one));
    EXPECT_FALSE(view->isIndexExpandedSlow(one));
    EXPECT_EQ(view->collapsingSubtreeRootOf(source.at({1, 2})), one);
    EXPECT_FALSE(view->collapsingSubtreeRootOf(one).isValid());
    EXPECT_FALSE(view->collapsingSubtreeRootOf(source.at({2})).isValid());
    EXPECT_EQ(view->skipCollapsingSubtrees(source.at({1, 0}), true), source.at({2}));
    EXPECT_EQ(view->skipCollapsingSubtrees(source.at({1, 2}), false), one);
    // The Down key from the collapsing row goes straight to the row after
    // its subtree, Up from there back to it.
    ZRWidget::setFocusedWidget(view, FocusReason(0));
    view->selectFromKeyPress(one, 0);
    ZRWidget::invokeKey(root, Key::Down, false, 0, true, 0, 0, Key::Down);
    EXPECT_EQ(view->getFocusedIndex(), source.at({2}));
    ZRWidget::invokeKey(root, Key::Up, false, 0, true, 0, 0, Key::Up);
    EXPECT_EQ(view->getFocusedIndex(), one);
    ZRWidget::setFocusedWidget(nullptr, FocusReason(0));
}

// The rows of a collapsing subtree take no clicks; reversed into an
// expansion, they do again.
TEST_F(TreeCollapsingSubtree, ACollapsingBandTakesNoInput) {
    const ItemIndex one = source.at({1});
    ZRVirtualTreeRow* child = view->getRowWidget(source.at({1, 1}));
    ASSERT_NE(child, nullptr);
    auto hitsChild = [&] {
        const int y = topInViewport(*view, *child) + 5;
        for (ZRWidget* w = view->getWidgetAt({20, y}, true, nullptr); w != nullptr; w = w->getParent())
            if (w == child) return true;
        return false;
    };
    EXPECT_TRUE(hitsChild());
    view->setIndexExpanded(one, false);
    builtAt(0.1);
    ASSERT_EQ(view->getRowWidget(source.at({1, 1})), child);
    EXPECT_FALSE(hitsChild());
    view->setIndexExpanded(one, true);
    builtAt(0.2);
    EXPECT_TRUE(hitsChild());
}

// An unanimated toggle during a run ends the run and changes at once, and
// a re-expansion is not undone by the collapse it dropped.
TEST_F(TreeCollapsingSubtree, UnanimatedTogglesDropTheRun) {
    const ItemIndex one = source.at({1});
    view->setIndexExpanded(one, false);
    builtAt(1);
    view->setEnableExpandAnim(false);
    view->setIndexExpanded(one, true);
    EXPECT_TRUE(view->getExpandAnims().empty());
    EXPECT_EQ(revealOf(one), -1);
    frames(2);
    EXPECT_TRUE(view->isIndexExpanded(one));
    EXPECT_EQ(view->getTreeState().numVisibleDescendants(one), 3);
    ZRVirtualTreeRow* row = view->getRowWidget(one);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isExpanded());
    view->setEnableExpandAnim(true);
    view->setIndexExpanded(one, false);
    view->setEnableExpandAnim(false);
    view->setIndexExpanded(one, true);
    view->setIndexExpanded(one, false);
    EXPECT_TRUE(view->getExpandAnims().empty());
    EXPECT_FALSE(view->getTreeState().isExpanded(one));
}

// A scroll-into-view asked for while a band moves waits until it stops.
TEST_F(TreeCollapsingSubtree, ScrollingIntoViewWaitsForTheBands) {
    for (int k = 0; k < 30; ++k)
        source.insert(source.getRootIndex(), 6, 1);
    frames();
    start = context->renderTime;
    const ItemIndex far = source.at({30});
    view->setIndexExpanded(source.at({1}), false);
    view->scrollToIndex(far);
    builtAt(1);
    EXPECT_EQ(view->getScrollPosition(), 0);
    at(20);
    view->validateList();
    EXPECT_TRUE(view->getExpandAnims().empty());
    EXPECT_GT(view->getScrollPosition(), 0);
    EXPECT_NE(view->getRowWidget(far), nullptr);
}

// Row 5 of 40 has 30 children; scrolled into them, row 5 sticks at the top.
class TreeStickyCollapse : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        fill(40, 0);
        for (int k = 0; k < 30; ++k)
            source.add(source.find(idOf({5})), 500 + k);
        bind();
        view->setIndexExpanded(source.at({5}), true);
        startAnimating();
        scrollTo(300);
        start = context->renderTime;
    }
};

// Collapsing the sticky row animates, and when it ends the row shows at
// the top of the view rather than above it with its rows gone.
TEST_F(TreeStickyCollapse, TheRowIsInViewWhenItsCollapseEnds) {
    const ItemIndex five = source.at({5});
    ASSERT_FALSE(view->getStickyRows().empty());
    ASSERT_EQ(view->getStickyRows().front().row->getItemIndex(), five);
    view->setIndexExpanded(five, false);
    ASSERT_NE(view->findExpandAnim(five), nullptr);
    builtAt(0.1);
    builtAt(1);
    EXPECT_TRUE(view->getExpandAnims().empty());
    view->validateList();
    ZRVirtualTreeRow* row = view->getRowWidget(five);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(topInViewport(*view, *row), 0);
}

} // namespace
} // namespace zr::test
