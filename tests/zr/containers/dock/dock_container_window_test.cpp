/*
 * Tests docking onto floating windows. Such a dock wraps both windows in an automatically created
 * container window, and docking that window elsewhere moves its panes over and lets it vanish. The
 * docking tests share one rhythm: build windows, dock them with animations blocked, call settle(),
 * then read the result as text through tree() for the main dock or holderText() for the floating
 * container. Others check region rectangles, fades, edge buttons and the passing on of activation,
 * with animate() advancing time where an animation matters.
 */
#include "dock_drag_fixture.h"
#include "zr/containers/dock/dock_widget_registrations.h"
#include "zr/containers/dock/zr_dock_region_indicator.h"
#include "zr/containers/window_settings.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_animation.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;

TEST(DockRegionGeometry, SlotsCoverHalvesOfAWindowAndQuartersOfAContainer) {
    // Far halves start where the near ones end, so odd sizes lose nothing: width 101 splits into
    // 50 at x 10 and 51 at x 60. For a container the far strip starts at three quarters and is one
    // quarter long, each rounded down: width 10 gives x 7 and width 2, height 42 gives y 5 + 31 =
    // 36 and height 10. The slot values 3 and 0 match no region and give an empty rectangle.
    struct Case {
        Rect target;
        DockSlot slot;
        bool container;
        Rect region;
    } cases[] = {
        {{10, 20, 101, 51}, DockSlot::Left, false, {10, 20, 50, 51}},
        {{10, 20, 101, 51}, DockSlot::Right, false, {60, 20, 51, 51}},
        {{10, 20, 101, 51}, DockSlot::Top, false, {10, 20, 101, 25}},
        {{10, 20, 101, 51}, DockSlot::Bottom, false, {10, 45, 101, 26}},
        {{10, 20, 101, 51}, DockSlot::Center, false, {10, 20, 101, 51}},
        {{0, 0, 10, 8}, DockSlot::Right, true, {7, 0, 2, 8}},
        {{5, 5, 100, 40}, DockSlot::Left, true, {5, 5, 25, 40}},
        {{5, 5, 100, 40}, DockSlot::Top, true, {5, 5, 100, 10}},
        {{5, 5, 100, 42}, DockSlot::Bottom, true, {5, 36, 100, 10}},
        {{5, 5, 100, 40}, DockSlot::Center, true, {5, 5, 100, 40}},
        {{5, 5, 100, 40}, DockSlot(3), true, {0, 0, 0, 0}},
        {{5, 5, 100, 40}, DockSlot(0), false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.slot) << (c.container ? " container" : " window"));
        EXPECT_EQ(ZRDockRegionIndicator::regionRect(c.target, c.slot, c.container), c.region);
    }
}

// Docking onto floating windows and dissolving automatically made container
// windows, driven through the operations.
class DockContainerWindowTest : public DockDragFixture {
protected:
    // The content of the floating container window that took c's place.
    std::string holderText() {
        // "-" stands for no container window, so a mismatch shows up in the compared text instead
        // of as a null access.
        auto* holder = typedCast<ZRDockContainerWindow>(getFirstWidget());
        if (holder == nullptr) return "-";
        return dockTreeText(&holder->getContentLayout(), *dock);
    }
};

TEST_F(DockContainerWindowTest, DockingOntoAFloatingWindowWrapsItInAContainerWindow) {
    // b moves and c is the target, so Left and Top put b first, Right and Bottom put it second,
    // and Center appends it to a group behind c.
    struct Case {
        DockSlot slot;
        const char* content;
    } cases[] = {
        {DockSlot::Center, "x[{c b}]"}, {DockSlot::Left, "x[b c]"}, {DockSlot::Right, "x[c b]"},
        {DockSlot::Top, "y[b c]"},      {DockSlot::Bottom, "y[c b]"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.slot));
        TearDown();
        SetUp();
        ZRDockWindow* b = makeWindow('b', {550, 40, 200, 150});
        ZRDockWindow* c = makeWindow('c', {520, 300, 220, 160});
        {
            AnimationBlocker blocker(true);
            EXPECT_TRUE(b->dockTo(c, k.slot));
        }
        settle();
        EXPECT_EQ(holderText(), k.content);
        auto* holder = typedCast<ZRDockContainerWindow>(getFirstWidget());
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(holder->isAutoCreated());
        EXPECT_EQ(holder->getRect(), (Rect{520, 300, 220, 160})) << "in the floating window's place";
        EXPECT_TRUE(b->isDocked());
        EXPECT_TRUE(c->isDocked());
        // The restore rectangle is b's own from before the dock, not the one it shares now.
        EXPECT_EQ(b->getRestoreRect(), (Rect{550, 40, 200, 150}));
    }
}

TEST_F(DockContainerWindowTest, AContainerWindowWithTwoPanesDocksBesideInsteadOfJoiningAGroup) {
    ZRDockWindow* a = makeWindow('a', {550, 300, 200, 150});
    ZRDockWindow* b = makeWindow('b', {550, 40, 200, 150});
    ZRDockWindow* c = makeWindow('c', {520, 200, 220, 160});
    {
        AnimationBlocker blocker(true);
        dock->dockWindowToSide(a, DockSlot::Left);
        b->dockTo(c, DockSlot::Bottom);
    }
    settle();
    auto* holder = typedCast<ZRDockContainerWindow>(getFirstWidget());
    ASSERT_NE(holder, nullptr);
    EXPECT_FALSE(holder->canReceiveDock(DockSlot::Center)) << "a container window with panes takes none";
    {
        AnimationBlocker blocker(true);
        // Asked for the centre, the window still cannot become a single page, so its content lands
        // beside a as one nested layout and keeps its column axis.
        EXPECT_TRUE(holder->dockTo(a, DockSlot::Center));
    }
    settle();
    EXPECT_EQ(tree(), "x[x13[a y[c b]] root]") << "the two panes keep their own axis in one new layout";
    EXPECT_EQ(getFirstWidget(), nullptr) << "the container window is gone";
}

TEST_F(DockContainerWindowTest, AContainerWindowWithAGroupJoinsTheTargetsGroup) {
    ZRDockWindow* a = makeWindow('a', {550, 300, 200, 150});
    ZRDockWindow* b = makeWindow('b', {550, 40, 200, 150});
    ZRDockWindow* c = makeWindow('c', {520, 200, 220, 160});
    {
        AnimationBlocker blocker(true);
        dock->dockWindowToSide(a, DockSlot::Left);
        // This makes the group {c b}; docked onto a below, its pages follow a in the same order.
        b->dockTo(c, DockSlot::Center);
    }
    settle();
    auto* holder = typedCast<ZRDockContainerWindow>(getFirstWidget());
    ASSERT_NE(holder, nullptr);
    {
        AnimationBlocker blocker(true);
        EXPECT_TRUE(holder->dockTo(a, DockSlot::Center));
    }
    settle();
    EXPECT_EQ(tree(), "x[x13[{a c b}] root]");
    EXPECT_EQ(getFirstWidget(), nullptr);
}

// Onto a floating window the group's pages come along too, rather than the
// container window going with its group still inside.
TEST_F(DockContainerWindowTest, AContainerWindowWithAGroupJoinsAFloatingWindowWithAllItsPages) {
    ZRDockWindow* b = makeWindow('b', {550, 40, 200, 150});
    ZRDockWindow* c = makeWindow('c', {520, 200, 220, 160});
    {
        AnimationBlocker blocker(true);
        b->dockTo(c, DockSlot::Center);
    }
    settle();
    auto* holder = typedCast<ZRDockContainerWindow>(getFirstWidget());
    ASSERT_NE(holder, nullptr);
    ZRDockWindow* d = makeWindow('d', {100, 100, 200, 150});
    // Safe pointers tell whether the pages were deleted along with their old container window; b
    // and c themselves would dangle then.
    WidgetSafePtr bAlive(b), cAlive(c);
    {
        AnimationBlocker blocker(true);
        EXPECT_TRUE(holder->dockTo(d, DockSlot::Center));
    }
    settle();
    ASSERT_TRUE(bAlive && cAlive) << "the pages outlive their old container window";
    EXPECT_EQ(holderText(), "x[{d c b}]");
    EXPECT_EQ(ZRDockTabContainer::getFromWindow(d), ZRDockTabContainer::getFromWindow(b));
}

TEST_F(DockContainerWindowTest, AnEmptyContainerWindowOnlyClosesWhenDocked) {
    auto* holder = new ZRDockContainerWindow();
    holder->setIsAutoCreated(true);
    adopt('h', holder, {550, 40, 200, 150});
    WidgetSafePtr alive(holder);
    {
        AnimationBlocker blocker(true);
        dock->dockWindowToSide(holder, DockSlot::Left);
    }
    settle();
    animate(0.5);
    // Closed may mean deleted or only dying, as the close need not be complete at this point.
    EXPECT_TRUE(alive.get() == nullptr || alive->isDying());
    EXPECT_EQ(tree(), "root") << "no column stays behind";
}

TEST_F(DockContainerWindowTest, FadesSkipWhatIsAlreadyThereAndAFadedOutContainerIsEmptied) {
    ZRDockWindow* a = makeWindow('a', {550, 300, 200, 150});
    {
        AnimationBlocker blocker(true);
        dock->dockWindowToSide(a, DockSlot::Left);
    }
    settle();
    WidgetAnimationManager* animations = WidgetAnimationManager::current();
    ZRDockSubLayout& column = *ZRDockSubLayout::getFromWindow(a);
    column.fadeInOut(true);
    EXPECT_EQ(animations->getFirstWidgetAnimation(&column), nullptr) << "already fully shown";
    // A fade-out ends at 0.001, not at 0. From 0.0005 the way is so short that the value is set
    // without an animation.
    column.setOpacity(0.0005f);
    column.fadeInOut(false);
    EXPECT_EQ(animations->getFirstWidgetAnimation(&column), nullptr);
    EXPECT_FLOAT_EQ(column.getOpacity(), 0.001f) << "set at once";
    column.setOpacity(1.0f);

    WidgetSafePtr alive(a);
    // The whole container fades now. That takes more than 0.1 and at most 0.4 of the time passed
    // to animate(), and at its end the panes are deleted and the column leaves the tree, so the
    // column reference must not be used afterwards. contentRoot and outerLayout are members of
    // dock and stay.
    dock->outerLayout.fadeInOut(false);
    EXPECT_NE(animations->getFirstWidgetAnimation(&dock->outerLayout), nullptr);
    animate(0.1);
    EXPECT_EQ(tree(), "x[x13[a] root]") << "still fading";
    animate(0.3);
    EXPECT_EQ(tree(), "root");
    EXPECT_EQ(alive.get(), nullptr) << "the panes of a faded-out container are deleted";
    EXPECT_EQ(dock->contentRoot.getParent(), &dock->outerLayout);
    dock->outerLayout.fadeInOut(true);
    animate(0.3);
    EXPECT_FLOAT_EQ(dock->outerLayout.getOpacity(), 1.0f);
}

TEST_F(DockContainerWindowTest, EdgeButtonsComeOnceAndGoWithTheirFade) {
    dock->setRect(100, 50, 400, 300);
    dock->showDockContainerButtons();
    ZRDockContainer::ZRDockSlotButton* top = dock->getEdgeButton(DockSlot::Top);
    ASSERT_NE(top, nullptr);
    dock->showDockContainerButtons();
    EXPECT_EQ(dock->getEdgeButton(DockSlot::Top), top) << "shown buttons are kept";
    animate(0.3);
    // Edge buttons are centred on their edge: the middle of the top is 100 + 400 / 2 = 300, less
    // half of 48 is 276. On the right, x is 500 - 26 = 474 and y is 50 + 150 - 24 = 176.
    EXPECT_EQ(top->getRect(), (Rect{276, 50, 48, 26}));
    EXPECT_EQ(dock->getEdgeButton(DockSlot::Right)->getRect(), (Rect{474, 176, 26, 48}));
    EXPECT_TRUE(dock->getEdgeButton(DockSlot::Right)->containerButton);
    EXPECT_EQ(top->target.get(), dock);
    WidgetSafePtr alive(top);
    dock->hideDockContainerButtons();
    // The dock gives the button up at once, while the widget lives on until its fade ends.
    EXPECT_EQ(dock->getEdgeButton(DockSlot::Top), nullptr);
    ASSERT_NE(alive.get(), nullptr) << "it fades out first";
    animate(0.3);
    EXPECT_EQ(alive.get(), nullptr);
}

TEST_F(DockContainerWindowTest, AnActivePaneLeavingHandsTheActivationToTheNextOrThePrevious) {
    ZRDockWindow* a = makeWindow('a', {550, 300, 200, 150});
    ZRDockWindow* b = makeWindow('b', {550, 40, 200, 150});
    ZRDockWindow* c = makeWindow('c', {520, 200, 220, 160});
    {
        AnimationBlocker blocker(true);
        dock->dockWindowToSide(a, DockSlot::Left);
        b->dockTo(a, DockSlot::Bottom);
        c->dockTo(b, DockSlot::Bottom);
    }
    settle();
    ASSERT_EQ(tree(), "x[y13[a b c] root]");
    for (ZRDockWindow* w : {a, b, c}) w->setWindowSetting(window_setting::kCanActivate, true);
    b->activate(activation::kFocus, 0);
    ASSERT_TRUE(b->isActive());
    {
        AnimationBlocker blocker(true);
        // removeChild only detaches, so the test owns b from here and deletes it after checking
        // that the activation has moved on.
        b->getParent()->removeChild(b);
    }
    EXPECT_TRUE(c->isActive()) << "the next pane";
    EXPECT_FALSE(b->isActive());
    delete b;
    ASSERT_TRUE(c->isActive());
    {
        AnimationBlocker blocker(true);
        // c is the last pane now, with a before it, so the search for a successor has to turn
        // back.
        c->getParent()->removeChild(c);
    }
    EXPECT_TRUE(a->isActive()) << "the previous one when no pane follows";
    delete c;
    settle();
}

TEST_F(DockContainerWindowTest, ContainerWindowsAreMadeByNameAndAcceptOnlyACentreWhileEmpty) {
    // Registration comes first, as the registry makes widgets by name from what was entered there.
    registerDockWidgets();
    const WidgetRegistryEntry* entry = WidgetRegistry::instance().getEntry("ZRDockContainerWindow");
    ASSERT_NE(entry, nullptr);
    auto* holder = typedCast<ZRDockContainerWindow>(entry->factory());
    ASSERT_NE(holder, nullptr);
    adopt('h', holder, {550, 40, 200, 150});
    EXPECT_EQ(holder->getContentRoot(), &holder->getContentLayout());
    // An empty container window has no pane to dock beside, which leaves the centre; once it holds
    // a pane, the centre is refused as well.
    EXPECT_TRUE(holder->canReceiveDock(DockSlot::Center));
    EXPECT_FALSE(holder->canReceiveDock(DockSlot::Left));
    holder->setIsDockTarget(false);
    EXPECT_FALSE(holder->canReceiveDock(DockSlot::Center)) << "unless it is no dock target";
    holder->setIsDockTarget(true);
    ZRDockWindow* a = makeWindow('a', {520, 300, 200, 150});
    {
        AnimationBlocker blocker(true);
        EXPECT_TRUE(a->dockTo(holder, DockSlot::Center));
    }
    EXPECT_EQ(a->getParent(), &holder->getContentLayout()) << "its one pane";
    EXPECT_FALSE(holder->canReceiveDock(DockSlot::Center));
    EXPECT_FALSE(holder->isAutoCreated()) << "made by name, it stays when docked";
}

} // namespace
} // namespace zr::test
