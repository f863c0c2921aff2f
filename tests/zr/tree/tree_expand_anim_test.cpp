#include "tree_expand_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// Rows 0..2 with 10 children each, then row 3 with 2 and row 4 with 40;
// the view is 200 pixels high, rows 20: ten rows fit.
class TreeExpandAnimation : public TreeExpandFixture {
protected:
    void SetUp() override {
        TreeExpandFixture::SetUp();
        fill(3, 10);
        TreeSource::Node* two = source.add(&source.root, 3, "r3");
        for (int k = 0; k < 2; ++k) source.add(two, 300 + k, "c3");
        TreeSource::Node* many = source.add(&source.root, 4, "r4");
        for (int k = 0; k < 40; ++k) source.add(many, 400 + k, "c4");
        startAnimating();
    }
};

// A step of a scenario: at a time, an optional action, then the reveal
// and expanded state read back.
struct Step {
    double t;
    std::function<void()> act;
    double reveal; // -1: settled
    bool expanded;
};

TEST_F(TreeExpandAnimation, RevealAgainstTime) {
    struct Scenario {
        const char* what;
        std::function<void()> setup;
        int row;
        std::vector<Step> steps;
    };
    auto expand = [&](int r) { return [this, r] { view->setIndexExpanded(source.at({r}), true); }; };
    auto collapse = [&](int r) { return [this, r] { view->setIndexExpanded(source.at({r}), false); }; };
    const int r0 = 0, r3 = 3, r4 = 4;
    const std::vector<Scenario> scenarios = {
        // The option's 0.25 s for a subtree that fills the viewport.
        {"ten rows open over the whole duration", [] {}, r0,
         {{0, expand(r0), 0, true}, {0.125, nullptr, 5, true}, {0.2, nullptr, 8, true}, {0.25, nullptr, -1, true}}},
        // Two rows take half of it.
        {"two rows open in half the time", [] {}, r3,
         {{0, expand(r3), 0, true}, {0.0625, nullptr, 1, true}, {0.125, nullptr, -1, true}}},
        {"a collapse hides its rows and then closes",
         [&] {
             view->setEnableExpandAnim(false);
             view->setIndexExpanded(source.at({0}), true);
             view->setEnableExpandAnim(true);
         },
         r0,
         {{0, collapse(r0), 10, false}, {0.05, nullptr, 8, false}, {0.25, nullptr, -1, false}}},
        // Reversed at 4 rows: back from there, in 0.4 of the time.
        {"a reversal continues from the current reveal", [] {}, r0,
         {{0, expand(r0), 0, true},
          {0.1, collapse(r0), 4, false},
          {0.15, nullptr, 2, false},
          {0.2, nullptr, -1, false}}},
        // Half a viewport: five rows animate, the other 35 come at the end.
        {"a tall subtree animates up to the cap", [&] { view->setExpandAnimMaxHeight(0.5f); }, r4,
         {{0, expand(r4), 0, true}, {0.125, nullptr, 2.5, true}, {0.25, nullptr, -1, true}}},
        {"the view's own duration wins", [&] { view->setExpandAnimDuration(1.0); }, r0,
         {{0, expand(r0), 0, true}, {0.5, nullptr, 5, true}, {1.01, nullptr, -1, true}}},
        {"no duration anywhere: no animation", [] { ZRSystem::getOptions().treeViewExpandAnimDuration = 0; }, r0,
         {{0, expand(r0), -1, true}}},
    };
    for (const Scenario& s : scenarios) {
        TearDown();
        source.reset(0);
        SetUp();
        const ItemIndex item = source.at({s.row});
        s.setup();
        frames(1);
        start = context->renderTime;
        for (const Step& step : s.steps) {
            at(step.t);
            if (step.act) step.act();
            EXPECT_NEAR(revealOf(item), step.reveal, 1e-3) << s.what << " at " << step.t;
            EXPECT_EQ(view->isIndexExpanded(item), step.expanded) << s.what << " at " << step.t;
        }
        EXPECT_TRUE(view->getExpandAnims().empty()) << s.what;
    }
}

TEST_F(TreeExpandAnimation, RevealModesAreStoredOnTheNode) {
    for (ExpandRevealMode mode : {ExpandRevealMode::TopFirst, ExpandRevealMode::Drawer}) {
        const ItemIndex i = source.at({mode == ExpandRevealMode::TopFirst ? 0 : 1});
        view->setExpandRevealMode(mode);
        start = context->renderTime;
        view->setIndexExpanded(i, true);
        at(0.1);
        const ListviewTreeState::Node node = view->getTreeState().findNode(i);
        EXPECT_EQ(view->getTreeState().data(node).revealMode, uint8_t(mode));
        at(1);
    }
}

TEST_F(TreeExpandAnimation, AnOvershootingEasingShowsMoreThanTheRowsForAWhile) {
    view->setExpandAnimEasing(qk::Easing::EaseOutBack);
    const ItemIndex i = source.at({0});
    view->setIndexExpanded(i, true);
    double most = 0;
    for (int k = 1; k < 25; ++k) {
        at(k * 0.01);
        most = std::max(most, revealOf(i));
    }
    EXPECT_GT(most, 10.0);
    at(0.25);
    EXPECT_EQ(revealOf(i), -1);
}

// A parent whose header sticks at the top collapses while its rows run
// under the header: once the collapse ends, the row sits where its header
// stuck, both in either reveal mode and frame by frame or settled at once.
TEST_F(TreeExpandAnimation, ACollapsingStickyRowEndsWhereItsHeaderStuck) {
    struct Case {
        const char* what;
        ExpandRevealMode mode;
        int64_t scroll;
        bool frames;
    };
    const Case cases[] = {
        {"drawer, frame by frame", ExpandRevealMode::Drawer, 100, true},
        {"top-first, frame by frame", ExpandRevealMode::TopFirst, 150, true},
        {"drawer, settled at once", ExpandRevealMode::Drawer, 120, false},
    };
    for (const Case& c : cases) {
        const ItemIndex two = source.at({2});
        view->setEnableExpandAnim(false);
        view->setIndexExpanded(source.at({0}), false);
        view->setIndexExpanded(two, true);
        view->setIndexExpanded(source.at({4}), true);
        view->setScrollPosition(0);
        frames();
        view->setEnableExpandAnim(true);
        view->setExpandRevealMode(c.mode);
        // Rows 0 and 1, then 2 at 40 with its children below it.
        view->setScrollPosition(c.scroll);
        frames();
        ZRVirtualTreeRow* row = view->getRowWidget(two);
        ASSERT_NE(row, nullptr) << c.what;
        const auto& sticky = view->getStickyRows();
        ASSERT_FALSE(sticky.empty()) << c.what;
        ASSERT_EQ(sticky.front().row.get(), row) << c.what;
        const int offset = sticky.front().offset;
        start = context->renderTime;
        view->setIndexExpanded(two, false);
        if (c.frames) {
            for (int k = 1; k <= 30; ++k) builtAt(k * 0.01);
        } else {
            builtAt(0.05);
            view->settleExpandAnims();
        }
        frames();
        EXPECT_EQ(revealOf(two), -1) << c.what;
        row = view->getRowWidget(two);
        ASSERT_NE(row, nullptr) << c.what;
        EXPECT_FALSE(row->isOutsideCache()) << c.what;
        EXPECT_EQ(topInViewport(*view, *row), offset) << c.what;
        EXPECT_EQ(view->getScrollPosition(), 40 - offset) << c.what;
    }
}

// Twenty rows of one child each.
class TreeExpandAnimationMany : public TreeViewFixture {
protected:
    void SetUp() override {
        TreeViewFixture::SetUp();
        fill(20, 1);
        bind();
        frames();
        view->setEnableExpandAnim(true);
    }
};

TEST_F(TreeExpandAnimationMany, AtMostSixteenRunAndSettlingLeavesEveryRowInPlace) {
    for (int r = 0; r < 20; ++r) view->setIndexExpanded(source.at({r}), true);
    EXPECT_EQ(view->getExpandAnims().size(), 16u);
    // The first ones were settled to make room: open, not animating.
    EXPECT_EQ(view->findExpandAnim(source.at({0})), nullptr);
    EXPECT_TRUE(view->isIndexExpanded(source.at({0})));
    // Invalidating the list settles the rest at their targets.
    view->invalidateList();
    EXPECT_TRUE(view->getExpandAnims().empty());
    for (int r = 0; r < 20; ++r) EXPECT_TRUE(view->isIndexExpanded(source.at({r}))) << r;
    frames(2);
    std::vector<uint64_t> want;
    naivePreOrder(source.getRootIndex(), want);
    std::vector<uint64_t> shown;
    for (const Placed& p : placed()) shown.push_back(p.id);
    ASSERT_FALSE(shown.empty());
    ASSERT_LE(shown.size(), want.size());
    EXPECT_TRUE(std::equal(shown.begin(), shown.end(), want.begin()));
}

} // namespace
} // namespace zr::test
