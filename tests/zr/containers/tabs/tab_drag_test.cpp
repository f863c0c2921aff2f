/*
 * Drives tab dragging in a tab container with simulated presses, moves and releases, and checks
 * the page order, the bar order, the drag state and the hook calls that follow. Every test starts
 * from the same four laid-out tabs, so pointer positions are computed from where the tabs stood
 * before the drag. Each input helper runs a frame after its event, which lets a test inspect the
 * state between two steps. Most drags need at least one move past the threshold before a release
 * counts as a drop.
 */
#include "tabs_fixture.h"

#include "zr/runtime/zr_system.h"
#include "zr/widget/process_props.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

// Counts the drag hooks and takes detached pages when told to.
class HookedTabs : public ZRTabContainer {
public:
    bool onTabDetach(ZRWidget* page, qk::Vec2T<int>) override {
        ++detachCalls;
        // Returning true takes the page over, so the test that sets takeDetached has to delete it.
        if (takeDetached) detached = page;
        return takeDetached;
    }
    void onTabsReordered() override { ++reordered; }
    void onTabDragEnded() override { ++ended; }
    void onPageRemove(ZRWidget* page) override {
        ++removeHooks;
        ZRTabContainer::onPageRemove(page);
    }
    int detachCalls = 0, reordered = 0, ended = 0, removeHooks = 0;
    bool takeDetached = false;
    ZRWidget* detached = nullptr;
};

// Four tabs of 80 pixels along the top of a 400 x 300 container, dragged
// with real pointer input through the viewport.
class TabDragTest : public test::TabsFixture {
protected:
    ZRTabContainer* make() override { return hooked = new HookedTabs(); }
    void SetUp() override {
        TabsFixture::SetUp();
        // Gives the render clock a known start, from which the collapse test steps forward.
        context->renderTime = 1.0;
        {
            // The tabs arrive at full size.
            AnimationBlocker blocker(true);
            for (const char* n : {"a", "b", "c", "d"}) addPage(n);
        }
        tc->setTabDistribution(LayoutDistribution::Preferred);
        tc->setMovableTabs(true);
        for (int i = 0; i < 4; ++i) {
            LayoutParams p;
            p.setWidth(80);
            p.setHeight(24);
            tc->getTabButtonAtIndex(i)->setLayoutParams(p);
        }
        tc->getTabButtonLayout()->setSpacing(0);
        layout();
        // Read once after layout, so at() keeps naming the original slots even after tabs have
        // moved.
        x0 = tabX(0);
    }
    void press(qk::Vec2T<int> p) {
        io().invokeMouseButton(vp, p, MouseButton::Left, true, 0);
        frame();
    }
    void moveTo(qk::Vec2T<int> p) {
        io().invokeMouseMove(vp, p, 0);
        frame();
    }
    void release(qk::Vec2T<int> p) {
        io().invokeMouseButton(vp, p, MouseButton::Left, false, 0);
        frame();
        // A release the tab missed ends the drag in the next pass.
        tc->onProcess({});
    }
    int tabX(int i) { return tc->getTabButtonAtIndex(i)->getRectInAncestor(tc, false).x; }
    // The centre of tab i before the drag, in viewport coordinates, moved by dx.
    qk::Vec2T<int> at(int i, int dx = 0, int y = 10) { return {x0 + 80 * i + 40 + dx, y}; }
    int x0 = 0;

    HookedTabs* hooked = nullptr;
};

TEST_F(TabDragTest, TheBarLaysTheTabsOutInPageOrder) {
    for (int i = 0; i < 4; ++i) EXPECT_EQ(tabX(i), x0 + 80 * i) << i;
}

TEST_F(TabDragTest, DraggingPastANeighboursCentreReordersTabsAndPages) {
    tc->setMovableTabsAnimation(false);
    press(at(1));
    EXPECT_EQ(tc->getCurrentPage(), 1) << "selected on press";
    moveTo(at(1, 30, 12));
    EXPECT_TRUE(tc->getDragState().active);
    EXPECT_FLOAT_EQ(tc->getDragState().tab->getOpacity(), 0.5f);
    // The pointer is now at x0 + 120 + 95 = x0 + 215, past the centre of c at x0 + 200 but short
    // of the centre of d at x0 + 280. The target counts slots in the finished order, where b comes
    // third, hence 2.
    moveTo(at(1, 95, 12));
    EXPECT_EQ(tc->getDragState().targetIndex, 2);
    release(at(1, 95, 12));
    EXPECT_FALSE(tc->getDragState().active);
    // Pages stand left of the bar and tab titles right of it; both halves have to change together.
    EXPECT_EQ(order(), "acbd|acbd");
    EXPECT_EQ(hooked->reordered, 1);
    EXPECT_EQ(hooked->ended, 1);
    EXPECT_EQ(nameOf(tc->getCurrentPageWidget()), "b");
    EXPECT_EQ(buttonValues(), "0010");
    EXPECT_FLOAT_EQ(tc->getTabButtonAtIndex(2)->getOpacity(), 1.0f);
    // Nothing of the drag is left in the bar.
    int children = 0;
    // Counts every direct child of the bar, so a leftover placeholder would show up as a fifth.
    for (ZRWidget* c = tc->getTabButtonLayout()->getFirstChild(); c != nullptr; c = c->getNextSibling()) ++children;
    EXPECT_EQ(children, 4);
}

TEST_F(TabDragTest, APressWithoutTravelSelectsAndMovesNothing) {
    press(at(2));
    moveTo(at(2, 2, 11));
    EXPECT_FALSE(tc->getDragState().active) << "within the drag threshold";
    release(at(2, 2, 11));
    EXPECT_EQ(order(), "abcd|abcd");
    EXPECT_EQ(tc->getCurrentPage(), 2);
    EXPECT_EQ(hooked->reordered, 0);
    EXPECT_FALSE(tc->getDragState().suppressNextClick);
}

TEST_F(TabDragTest, DroppingWhereItCameFromMovesNoPage) {
    tc->setMovableTabsAnimation(false);
    press(at(1));
    moveTo(at(1, 40, 12));
    // The first move starts the drag at the edge of the next slot, the second returns to 5 pixels
    // from the press. The drop therefore ends a real drag, which fires onTabDragEnded, but not
    // onTabsReordered.
    moveTo(at(1, 5, 12));
    release(at(1, 5, 12));
    EXPECT_EQ(order(), "abcd|abcd");
    EXPECT_EQ(hooked->reordered, 0);
    EXPECT_EQ(hooked->ended, 1);
}

TEST_F(TabDragTest, TheSourceSlotCollapsesOnTheRenderClock) {
    press(at(1));
    moveTo(at(1, 30, 12));
    ZRWidget* placeholder = tc->getDragState().placeholder.get();
    ASSERT_NE(placeholder, nullptr);
    bool contracting = false;
    double progress = 1;
    EXPECT_TRUE(tc->getTabButtonLayout()->isChildAnimating(placeholder, contracting, progress));
    EXPECT_TRUE(contracting);
    // The placeholder can be destroyed inside the loop, so it is watched through a safe pointer
    // and the raw one is not used after this.
    WidgetSafePtr watch(placeholder);
    for (double t = 1.0; t <= 1.3 && watch; t += 0.02) {
        // Each step sets the clock before the animations read it, then lays out the bar with the
        // new progress, and last deletes widgets queued for removal. Deleting is what can clear
        // the watch and end the loop early.
        context->renderTime = t;
        AnimationManager::current().update();
        tc->getTabButtonLayout()->validateLayout();
        if (WidgetContextState* state = WidgetContextState::current()) state->deletePendingWidgets();
    }
    EXPECT_TRUE(watch.get() == nullptr || watch->getParent() == nullptr) << "gone once its slot has shrunk";
    release(at(1, 30, 12));
    EXPECT_EQ(order(), "abcd|abcd");
}

TEST_F(TabDragTest, DetachingHandsThePageToTheHookWithoutItsRemoveHook) {
    tc->setMovableTabsAnimation(false);
    tc->setDetachableTabs(true);
    hooked->takeDetached = true;
    press(at(1));
    // Starts the drag close to the bar; the next move, down to y 200, takes it outside.
    moveTo(at(1, 5, 30));
    moveTo(at(1, 10, 200));
    EXPECT_TRUE(tc->getDragState().outside);
    EXPECT_EQ(tc->getDragState().tab->getVisibility(), Visibility::Invisible);
    ZRWidget* overlay = tc->getDragOverlay();
    ASSERT_NE(overlay, nullptr) << "a window shows the tab outside the bar";
    const qk::RectT<int> tabRect = tc->getDragState().tab->getRectInRoot();
    // The window keeps the pointer's offset from the press: 10 to the right, and 200 - 10 = 190
    // down.
    EXPECT_EQ(overlay->getRect().x, tabRect.x + 10);
    EXPECT_EQ(overlay->getRect().y, tabRect.y + 190);
    EXPECT_EQ(overlay->getRect().w, 80);
    moveTo(at(1, 30, 210));
    EXPECT_EQ(tc->getDragOverlay(), overlay) << "one window follows the pointer";
    EXPECT_EQ(overlay->getRect().x, tabRect.x + 30);
    moveTo(at(1, 10, 20));
    EXPECT_FALSE(tc->getDragState().outside) << "back within a bar's thickness";
    EXPECT_EQ(tc->getDragState().tab->getVisibility(), Visibility::Visible);
    EXPECT_EQ(tc->getDragOverlay(), nullptr) << "coming back closes the window";
    moveTo(at(1, 10, 200));
    EXPECT_NE(tc->getDragOverlay(), nullptr);
    release(at(1, 10, 200));
    EXPECT_EQ(tc->getDragOverlay(), nullptr) << "the drop closes it";
    EXPECT_EQ(hooked->detachCalls, 1);
    ASSERT_NE(hooked->detached, nullptr);
    EXPECT_EQ(nameOf(hooked->detached), "b");
    // A detached page is handed over alive, so the hook for removed pages must stay silent.
    EXPECT_EQ(hooked->removeHooks, 0);
    EXPECT_EQ(order(), "acd|acd");
    EXPECT_EQ(nameOf(tc->getCurrentPageWidget()), "c") << "the page now at the same index";
    EXPECT_EQ(buttonValues(), "010");
    delete hooked->detached;
}

TEST_F(TabDragTest, ARefusedDetachDropsAsAReorder) {
    tc->setMovableTabsAnimation(false);
    tc->setDetachableTabs(true);
    press(at(1));
    // takeDetached is still false, so the hook is asked once and refuses. The drop then uses the
    // horizontal position alone: x0 + 300 lies past the centre of d at x0 + 280, which puts b
    // last.
    moveTo(at(3, 20, 30));
    moveTo(at(3, 20, 200));
    release(at(3, 20, 200));
    EXPECT_EQ(hooked->detachCalls, 1);
    EXPECT_EQ(order(), "acdb|acdb");
    EXPECT_EQ(hooked->reordered, 1);
}

TEST_F(TabDragTest, SwitchingMovableTabsOffCancelsTheDrag) {
    tc->setMovableTabsAnimation(false);
    press(at(1));
    moveTo(at(1, 95, 12));
    // The pointer is where a release would have moved b behind c, so an unchanged order proves
    // that the pending move was dropped.
    tc->setMovableTabs(false);
    EXPECT_FALSE(tc->getDragState().active);
    EXPECT_EQ(order(), "abcd|abcd");
    EXPECT_EQ(hooked->reordered, 0);
    release(at(1, 95, 12));
}

TEST_F(TabDragTest, TheMarkerSitsOnTheSlotEdge) {
    ZRTabButtonLayout* bar = tc->getTabButtonLayout();
    EXPECT_EQ(ZRTabButtonLayout::markerThickness(1.0f), 3);
    EXPECT_EQ(ZRTabButtonLayout::markerThickness(2.0f), 6);
    const int left = tc->getTabButtonAtIndex(0)->getRect().x;
    const qk::RectT<int> first = bar->markerRect(0, nullptr);
    // The marker is centred on the edge: half of 3 in whole pixels is 1, so it starts one pixel
    // before the tab.
    EXPECT_EQ(first.x, left - 1);
    EXPECT_EQ(first.w, 3);
    EXPECT_EQ(first.h, 24);
    // With four tabs the insert positions run from 0 to 4, and 4 * 80 = 320 is the end of the row.
    // An index of -1 gives an empty rectangle.
    const qk::RectT<int> end = bar->markerRect(4, nullptr);
    EXPECT_EQ(end.x, left + 320 - 1) << "past the last tab: its trailing edge";
    EXPECT_EQ(bar->markerRect(-1, nullptr).w, 0);
    // An insert index grows by one for each tab centre passed: x0 + 125 is past the centre of b at
    // x0 + 120, giving 2, while x0 + 10 is before the centre of a, giving 0.
    tc->setExternalDragInsertIndex(tc->computeExternalDragInsertIndex(at(1, 5)));
    EXPECT_EQ(tc->getExternalDragInsertIndex(), 2);
    EXPECT_EQ(tc->computeExternalDragInsertIndex(at(3, 30)), 4);
    EXPECT_EQ(tc->computeExternalDragInsertIndex(at(0, -30)), 0);
}

} // namespace
} // namespace zr
