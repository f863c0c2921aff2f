/*
 * Checks the viewport manager's own bookkeeping: stacking order, lookup by screen point,
 * ownership, destruction and window focus. Viewports are allocated straight from the manager and
 * placed by writing their fields, so no native window is involved. Changes made through the
 * manager show at once, while platform events and scheduled destruction take effect when frame()
 * runs.
 */
#include "input_fixture.h"

using namespace zr;

namespace {

// Adds viewports to the fixture's main one, vp, which already exists and counts towards
// getViewportCount().
class ViewportMgrTest : public zr::test::InputFixture {
protected:
    // Gives the viewport as many pixels as points, so a test that needs a scale changes
    // framebufferSize afterwards.
    Viewport* window(qk::RectT<int> screen, Viewport* owner = nullptr, uint32_t flags = 0) {
        Viewport* v = mgr->alloc();
        v->pos = screen.getPosition();
        v->size = v->framebufferSize = screen.getSize();
        v->root->setRect(0, 0, screen.w, screen.h);
        v->flags = flags;
        if (owner) mgr->setOwnerViewport(owner, v);
        return v;
    }
    std::vector<uint16_t> order(bool treeOrder = false) {
        uint16_t out[ViewportMgr::kHandles];
        const int n = mgr->getOrderedViewportList(out, treeOrder);
        // The two pointers form a range, so only the n handles written by the manager are copied.
        return {out, out + n};
    }
};

} // namespace

TEST_F(ViewportMgrTest, StackingFollowsActivationAndStaysOnTop) {
    vp->pos = {0, 0};
    Viewport* a = window({0, 0, 100, 100});
    Viewport* b = window({0, 0, 100, 100});
    Viewport* top = window({0, 0, 100, 100}, nullptr, viewport_flag::kTopMost);
    // Never activated: tree order for the normal ones, the top one last.
    EXPECT_EQ(order(), (std::vector<uint16_t>{vp->handle, a->handle, b->handle, top->handle}));
    mgr->markLastActive(a);
    // Activation moves a behind no normal window but still below the topmost one.
    EXPECT_EQ(order(), (std::vector<uint16_t>{vp->handle, b->handle, a->handle, top->handle}));
    // An owned window raises its owner first.
    Viewport* popup = window({0, 0, 10, 10}, b);
    mgr->markLastActive(popup);
    // Activating the popup lifts b over a, and the popup itself lands directly above b.
    EXPECT_EQ(order(), (std::vector<uint16_t>{vp->handle, a->handle, b->handle, popup->handle, top->handle}));
    EXPECT_TRUE(mgr->isOwnerAncestorOf(b->handle, popup->handle));
}

// Each lookup changes one condition. The windows a (x 500 to 600) and b (x 520 to 620) overlap at
// 550, while 510 lies in a alone.
TEST_F(ViewportMgrTest, PointLookupPrefersOwnedThenLastActivated) {
    io().platformFeatures |= 4;
    vp->pos = {0, 0};
    Viewport* popup = window({50, 50, 100, 100}, vp);
    EXPECT_EQ(mgr->findViewportAtPointGeometric({60, 60}), popup);
    EXPECT_EQ(mgr->findViewportAtPointGeometric({10, 10}), vp);
    Viewport* a = window({500, 0, 100, 100});
    Viewport* b = window({520, 0, 100, 100});
    mgr->markLastActive(b);
    mgr->markLastActive(a);
    EXPECT_EQ(mgr->findViewportAtPointGeometric({550, 50}), a);
    // What lies beneath a window passed over; nothing beneath it alone.
    EXPECT_EQ(mgr->findViewportAtPointGeometric({550, 50}, a), b);
    EXPECT_EQ(mgr->findViewportAtPointGeometric({510, 50}, a), nullptr);
    // Staying on top outranks activation: a was activated last, yet b is found.
    b->flags |= viewport_flag::kTopMost;
    EXPECT_EQ(mgr->findViewportAtPointGeometric({550, 50}), b);
    // A window being moved is passed over, even a topmost one.
    b->moving = true;
    EXPECT_EQ(mgr->findViewportAtPointGeometric({550, 50}), a);
    // Pixels and points differ on a scaled window.
    Viewport* hi = window({1000, 0, 100, 100});
    hi->framebufferSize = {200, 200};
    hi->root->setRect(0, 0, 200, 200);
    // The point is inside the 100 x 100 points of the window; its 200 x 200 pixels do not widen
    // the area.
    EXPECT_EQ(mgr->findViewportAtPointGeometric({1099, 99}), hi);
    // Without a viewports interface no lookup happens.
    EXPECT_EQ(mgr->findViewportAtPoint({60, 60}), nullptr);
}

TEST_F(ViewportMgrTest, FreeingAnOwnerHandsItsWindowsToItsOwnOwner) {
    Viewport* mid = window({0, 0, 10, 10}, vp);
    Viewport* leaf = window({0, 0, 10, 10}, mid);
    // Saved before the free, so the lookup afterwards shows that the owned viewport kept both its
    // handle and its record.
    const ViewportHandle leafHandle = leaf->handle;
    mgr->free(mid);
    ASSERT_EQ(mgr->getViewport(leafHandle), leaf);
    EXPECT_EQ(mgr->getOwnerViewport(leaf), vp);
    EXPECT_GT(leaf->activationSerial, -1);
}

// Destroying the main viewport only raises closeRequested. Scheduling a secondary one marks the
// windows it owns at once, but the records go in the next frame.
TEST_F(ViewportMgrTest, TheMainViewportIsOnlyEverAskedToClose) {
    mgr->destroyViewport(vp);
    EXPECT_TRUE(context->closeRequested);
    EXPECT_EQ(mgr->getMainViewport(), vp);
    Viewport* popup = window({0, 0, 10, 10}, vp);
    Viewport* child = window({0, 0, 10, 10}, popup);
    mgr->scheduleDestruction(popup);
    EXPECT_TRUE(child->destroyScheduled);
    frame();
    EXPECT_EQ(mgr->getViewportCount(), 1);
}

TEST_F(ViewportMgrTest, AllocationStopsAtSixtyFourViewports) {
    // The main viewport takes one of the 64 places.
    while (mgr->getViewportCount() < 64)
        ASSERT_NE(mgr->alloc(), nullptr);
    EXPECT_EQ(mgr->alloc(), nullptr);
    EXPECT_EQ(mgr->getViewport(0), nullptr);
    EXPECT_EQ(mgr->getViewport(kNoViewport), nullptr);
}

// The widget has to be focusable and focused before the window loses focus, since that is the
// focus the window gives back when it is activated again.
TEST_F(ViewportMgrTest, WindowFocusActivatesAndRestoresTheRefocusWidget) {
    auto* w = add("w", {0, 0, 20, 20});
    w->setIsFocusable(true);
    io().invokePlatformWindowFocusChanged(vp, true);
    frame();
    EXPECT_EQ(mgr->getActiveViewport(), vp);
    ZRWidget::setFocusedWidget(w, 2);
    io().invokePlatformWindowFocusChanged(vp, false);
    frame();
    EXPECT_EQ(mgr->getActiveViewport(), nullptr);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), nullptr);
    io().invokePlatformWindowFocusChanged(vp, true);
    frame();
    EXPECT_EQ(ZRWidget::getFocusedWidget(), w);
    // Gaining focus while already active clears and restores the focus.
    io().invokePlatformWindowFocusChanged(vp, true);
    frame();
    EXPECT_EQ(ZRWidget::getFocusedWidget(), w);
    // With this option the loss of focus is ignored and the viewport stays active.
    input->options.ignorePlatformFocusChange = true;
    io().invokePlatformWindowFocusChanged(vp, false);
    frame();
    EXPECT_EQ(mgr->getActiveViewport(), vp);
}

TEST_F(ViewportMgrTest, TheContextFramesTheManagersViewports) {
    EXPECT_EQ(context->getMainViewport(), vp);
    Viewport* popup = window({0, 0, 50, 40}, vp);
    EXPECT_EQ(mgr->getViewportCount(), 2u);
    popup->framebufferSize = {100, 80};
    // Insets are in pixels and index 1 is the top: of 80 rows, 70 remain, starting at 10.
    popup->insets[1] = 10;
    frame();
    EXPECT_EQ(popup->root->getRect(), (qk::RectT<int>{0, 10, 100, 70})) << "the root fills the window less its insets";
    mgr->free(popup);
    EXPECT_EQ(mgr->getViewportCount(), 1u);
}

// Unlike scheduleDestruction, which takes owned windows along, a platform close hands them to the
// closed window's owner.
TEST_F(ViewportMgrTest, APlatformCloseOfASecondaryWindowDestroysItsViewport) {
    Viewport* popup = window({0, 0, 50, 40}, vp);
    Viewport* child = window({0, 0, 10, 10}, popup);
    // Kept because the popup's record is gone by the time it is looked up.
    const ViewportHandle handle = popup->handle;
    io().invokePlatformWindowClose(popup);
    frame();
    frame();
    EXPECT_EQ(mgr->getViewport(handle), nullptr);
    EXPECT_EQ(mgr->getOwnerViewport(child), vp) << "its own window stays, now owned by the main one";
    EXPECT_FALSE(context->closeRequested);
}
