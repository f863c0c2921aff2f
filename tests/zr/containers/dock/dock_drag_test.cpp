/*
 * Simulates title bar drags of dock windows and checks where they end up. Most tests press on a
 * title bar, move past the drag threshold so that the window finds a target, then release, and
 * compare the container's tree text or the window's parent with what the drop should give. Targets
 * show up as a cross of slot buttons over a pane and as edge buttons on the container. The tests
 * on switching between targets skip the input path and call handleMove at chosen points and clock
 * times, because there the elapsed time decides the result.
 */
#include "dock_drag_fixture.h"
#include "zr/containers/dock/zr_dock_region_indicator.h"
#include "zr/containers/dock/zr_dock_slot_button_container.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;
using DockDragTest = DockDragFixture;

TEST_F(DockDragTest, ReleasingOnAnEdgeButtonDocksThereAfterAQuarterPreview) {
    // The middle of d's title bar is at 550 + 200 / 2 = 650 and 40 + 20 / 2 = 50, so the first
    // move takes the pointer 10 pixels left, and the second takes it to the middle of the 500 x
    // 600 container.
    ZRDockWindow* d = makeWindow('d', {550, 40, 200, 150});
    press(titleOf(d));
    moveTo({640, 50});
    moveTo({250, 300});
    EXPECT_EQ(d->getDragState(), 1) << "past the drag threshold the window looks for targets";
    EXPECT_EQ(d->getDragTarget(), &dock->contentRoot) << "the empty content root takes the window";
    ZRDockSlotButtonContainer* cross = d->getSlotButtonContainer();
    ASSERT_NE(cross, nullptr);
    EXPECT_EQ(cross->button(DockSlot::Center).getVisibility(), Visibility::Visible);
    EXPECT_EQ(cross->button(DockSlot::Left).getVisibility(), Visibility::Invisible);
    animate(0.3);
    ZRDockContainer::ZRDockSlotButton* left = dock->getEdgeButton(DockSlot::Left);
    ASSERT_NE(left, nullptr) << "the container shows its edge buttons";
    EXPECT_EQ(left->getID(), makeZRID("dock_button_side_left"));
    // Each button is centred along its side and lies flush with it: (600 - 48) / 2 = 276 for the
    // left one, (500 - 48) / 2 = 226 and 600 - 26 = 574 for the bottom one.
    EXPECT_EQ(left->getRect(), (Rect{0, 276, 26, 48}));
    EXPECT_EQ(dock->getEdgeButton(DockSlot::Bottom)->getRect(), (Rect{226, 574, 48, 26}));

    // The centre of the left button, 26 / 2 = 13 and 276 + 48 / 2 = 300. The preview then covers
    // 500 / 4 = 125 pixels of the container's width at full height.
    moveTo({13, 300});
    EXPECT_EQ(d->getHoveredSlotButton(), left);
    auto* preview = typedCast<ZRDockRegionIndicator>(d->getDropPreview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->getRect(), (Rect{0, 0, 125, 600})) << "an edge button previews a quarter";
    release({13, 300});
    EXPECT_EQ(tree(), "x[x13[d] root]");
    EXPECT_TRUE(d->isDocked());
    EXPECT_EQ(d->getDragState(), 0);
    EXPECT_EQ(dock->getEdgeButton(DockSlot::Left), nullptr) << "the release takes the targets down";
    EXPECT_EQ(d->getSlotButtonContainer(), nullptr);
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;
using DockDragTest = DockDragFixture;

// Drags d from its title bar over a docked window a, onto one button of the
// cross put up over a, and releases there.
TEST_F(DockDragTest, EachButtonOfTheCrossDocksIntoItsSlot) {
    // The flags describe the preview, not the final layout: which dimension of the target is
    // halved, and whether the preview covers the second half. Center sets none of them, so its
    // preview covers the whole target. In the tree text, Top and Bottom turn the side layout
    // holding a from x13 to y13, while Center groups both windows in braces.
    struct Case {
        DockSlot slot;
        const char* tree;
        bool halfWidth, rightHalf, halfHeight, bottomHalf;
    } cases[] = {
        {DockSlot::Left, "x[x13[d a] root]", true, false, false, false},
        {DockSlot::Right, "x[x13[a d] root]", true, true, false, false},
        {DockSlot::Top, "x[y13[d a] root]", false, false, true, false},
        {DockSlot::Bottom, "x[y13[a d] root]", false, false, true, true},
        {DockSlot::Center, "x[x13[{a d}] root]", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.slot));
        // Every case needs an empty container and new windows, so the fixture is rebuilt here.
        // Tearing down first pairs with the SetUp that ran before the test body, and the last
        // SetUp is left for the framework's own TearDown.
        TearDown();
        SetUp();
        ZRDockWindow* a = makeWindow('a', {550, 300, 200, 150});
        ZRDockWindow* d = makeWindow('d', {550, 40, 200, 150});
        {
            // The block limits the blocker to the docking that prepares the case; the drag itself
            // runs with animations allowed.
            AnimationBlocker blocker(true);
            dock->dockWindowToSide(a, DockSlot::Left);
        }
        settle();
        // Taken before the drag starts, as the rectangle that all preview sizes below are worked
        // out from.
        const Rect target = a->getRectInRoot();
        press(titleOf(d));
        moveTo({640, 50});
        // 30 pixels down is 10 below a title bar of 20, so the pointer is over a's body near its
        // left edge, and not yet aimed at a chosen button.
        moveTo({target.x + 10, target.y + 30});
        ASSERT_EQ(d->getDragTarget(), a);
        ZRDockSlotButtonContainer* cross = d->getSlotButtonContainer();
        ASSERT_NE(cross, nullptr);
        layout();
        const qk::Vec2T<int> mid = centreOf(cross), want = centreOf(a);
        // centreOf halves sizes in whole pixels, so two centred rectangles can differ by one when
        // a size is odd.
        EXPECT_LE(std::abs(mid.x - want.x), 1) << "the cross sits centred on its target";
        EXPECT_LE(std::abs(mid.y - want.y), 1);
        moveTo(centreOf(&cross->button(c.slot)));
        ASSERT_EQ(d->getHoveredSlotButton(), &cross->button(c.slot));
        auto* preview = typedCast<ZRDockRegionIndicator>(d->getDropPreview());
        ASSERT_NE(preview, nullptr);
        const Rect p = preview->getRect();
        // The right or bottom half takes the odd pixel, so the halves meet without a gap. A target
        // 125 wide would give a left preview of 62, and a right one of 63 that starts 62 pixels
        // in.
        EXPECT_EQ(p.w, c.halfWidth ? target.w / 2 + (c.rightHalf ? target.w % 2 : 0) : target.w);
        EXPECT_EQ(p.h, c.halfHeight ? target.h / 2 + (c.bottomHalf ? target.h % 2 : 0) : target.h);
        EXPECT_EQ(p.x, target.x + (c.rightHalf ? target.w / 2 : 0));
        EXPECT_EQ(p.y, target.y + (c.bottomHalf ? target.h / 2 : 0));
        release(centreOf(&cross->button(c.slot)));
        EXPECT_EQ(tree(), c.tree);
        EXPECT_TRUE(d->isDocked());
        EXPECT_EQ(d->getSlotButtonContainer(), nullptr);
        EXPECT_EQ(d->getDropPreview(), nullptr);
    }
}

TEST_F(DockDragTest, ReleasingOnTheCentreOfAnEmptyContainerMakesTheWindowItsOnlyPane) {
    ZRDockWindow* d = makeWindow('d', {550, 40, 200, 150});
    press(titleOf(d));
    moveTo({640, 50});
    moveTo({250, 200});
    ZRDockSlotButtonContainer* cross = d->getSlotButtonContainer();
    ASSERT_NE(cross, nullptr);
    layout();
    moveTo(centreOf(&cross->button(DockSlot::Center)));
    release(centreOf(&cross->button(DockSlot::Center)));
    // The pane goes straight into the content root. A drop on an edge button puts it in a side
    // layout next to the root instead.
    EXPECT_EQ(d->getParent(), &dock->contentRoot);
    EXPECT_TRUE(d->isDocked());
}

TEST_F(DockDragTest, APressAndReleaseLeavesADockedWindowDockedAndADragUndocksItPastTheThreshold) {
    ZRDockWindow* a = makeWindow('a', {550, 300, 200, 150});
    {
        AnimationBlocker blocker(true);
        dock->dockWindowToSide(a, DockSlot::Left);
    }
    settle();
    const qk::Vec2T<int> grip = titleOf(a);
    press(grip);
    release(grip);
    EXPECT_EQ(tree(), "x[x13[a] root]") << "a click on the title bar";
    backend.time += 2; // not a double click
    press(grip);
    // 6 pixels are too few to undock, and the drag state stays 0 as well. The next move, 40 across
    // and 30 down from the grip, passes the threshold and does both at once.
    moveTo({grip.x + 6, grip.y});
    EXPECT_TRUE(a->isDocked()) << "below the undock threshold of 10";
    EXPECT_EQ(a->getDragState(), 0);
    moveTo({grip.x + 40, grip.y + 30});
    EXPECT_FALSE(a->isDocked());
    EXPECT_EQ(a->getDragState(), 1) << "the drag goes on in docking mode";
    EXPECT_EQ(a->getRect().w, 200) << "floating at the size it had before";
    release({grip.x + 40, grip.y + 30});
    settle();
    animate(0.6);
    EXPECT_EQ(tree(), "root");
    // A parent that is also the parent root means the window floats; the release was not on a slot
    // button, so it stays that way.
    EXPECT_EQ(a->getParent(), a->getParentRoot());
}

TEST_F(DockDragTest, AWindowUndockedNarrowerKeepsThePointerAtTheSameFractionOfItsTitle) {
    ZRDockWindow* a = makeWindow('a', {550, 300, 100, 150});
    {
        AnimationBlocker blocker(true);
        dock->dockWindowToSide(a, DockSlot::Left);
    }
    settle();
    const qk::RectT<int> docked = a->getRectInRoot();
    // Makes the case meaningful: the docked window has to be more than twice as wide as the 100
    // pixels it floats at. With a bar 250 wide the grip would be 187 pixels in, beyond the right
    // edge of the floating window if that offset were kept; three quarters of a bar of 100 is 75.
    ASSERT_GT(docked.w, 200);
    // Grabbed at three quarters of the title bar's width.
    const qk::RectT<int> bar = a->getMover().getRectInRoot();
    const qk::Vec2T<int> grip{bar.x + bar.w * 3 / 4, bar.y + bar.h / 2};
    const double fraction = double(grip.x - bar.x) / bar.w;
    press(grip);
    moveTo({grip.x + 20, grip.y + 20});
    moveTo({grip.x + 40, grip.y + 30});
    ASSERT_FALSE(a->isDocked());
    EXPECT_EQ(a->getRect().w, 100) << "the size it floated at";
    const qk::RectT<int> floating = a->getMover().getRectInRoot();
    // The last move left the pointer at grip.x + 40, so that is the position measured against the
    // bar's new rectangle. The tolerance of 0.05 is 5 pixels on a bar of 100.
    EXPECT_NEAR(double(grip.x + 40 - floating.x) / floating.w, fraction, 0.05)
        << "the pointer holds the title where it held it before";
    release({grip.x + 40, grip.y + 30});
}

TEST_F(DockDragTest, APaneDraggedOutLeavesAPlaceholderThatClosesTheGap) {
    ZRDockWindow* a = makeWindow('a', {550, 300, 200, 150});
    ZRDockWindow* b = makeWindow('b', {550, 40, 200, 150});
    {
        AnimationBlocker blocker(true);
        dock->dockWindowToSide(a, DockSlot::Left);
        // Docking b below a turns the side layout into a column, with a as its first child and b
        // as its second.
        b->dockTo(a, DockSlot::Bottom);
    }
    settle();
    ASSERT_EQ(tree(), "x[y13[a b] root]");
    const qk::Vec2T<int> grip = titleOf(a);
    press(grip);
    moveTo({grip.x + 300, grip.y + 5});
    EXPECT_FALSE(a->isDocked());
    ZRDockSubLayout* column = ZRDockSubLayout::getFromWindow(b);
    ASSERT_NE(column, nullptr);
    // a was the first child, so whatever now comes before b holds the place it left.
    ZRWidget* gap = column->getFirstChild();
    ASSERT_NE(gap, b) << "something keeps a's place while it closes";
    EXPECT_EQ(gap->getID(), makeZRID("UndockAnimationPlaceHolder"));
    EXPECT_TRUE(gap->isDying());
    // The placeholder is already dying, so it must not be offered as a drop target while it
    // shrinks. The tree text is read after 0.7 seconds, when the placeholder has gone and b is
    // alone in the column.
    moveTo({200, 60});
    EXPECT_NE(a->getDragTarget(), gap);
    release({200, 60});
    animate(0.7);
    EXPECT_EQ(tree(), "x[y13[b] root]");
}

// b is a page of a group with a: dragging b's title tears the whole group
// out in a container window, which docks back whole at the right edge.
TEST_F(DockDragTest, DraggingAPageTearsItsGroupOutAndTheGroupDocksBack) {
    ZRDockWindow* a = makeWindow('a', {550, 300, 200, 150});
    ZRDockWindow* b = makeWindow('b', {550, 40, 200, 150});
    {
        AnimationBlocker blocker(true);
        dock->dockWindowToSide(a, DockSlot::Left);
        b->dockTo(a, DockSlot::Center);
    }
    settle();
    ASSERT_EQ(tree(), "x[x13[{a b}] root]");
    const qk::Vec2T<int> grip = titleOf(b);
    press(grip);
    moveTo({grip.x + 30, grip.y + 20});
    // The press was on b, but the window that moves from here on is a new one on the root. Drag
    // state and mouse capture both have to pass to it, or later moves would not reach the window
    // that carries the group.
    auto* holder = typedCast<ZRDockContainerWindow>(getFirstWidget());
    ASSERT_NE(holder, nullptr) << "a container window carries the group";
    EXPECT_TRUE(holder->isAutoCreated());
    EXPECT_EQ(holder->getParent(), holder->getParentRoot());
    EXPECT_EQ(holder->getDragState(), 1);
    EXPECT_TRUE(isTitleOf(holder, ZRWidget::getCapturedWidget())) << "the drag goes on with the container window";
    EXPECT_EQ(ZRDockTabContainer::getFromWindow(a), ZRDockTabContainer::getFromWindow(b));
    settle();
    animate(0.6);
    EXPECT_EQ(tree(), "root");
    const Rect before = holder->getRect();
    moveTo({grip.x + 55, grip.y + 30});
    // The last pointer position was 30, 20 from the grip and this one is 55, 30, so the window has
    // to move by 25 and 10.
    EXPECT_EQ(holder->getRect().x, before.x + 25) << "the container window follows the pointer";
    EXPECT_EQ(holder->getRect().y, before.y + 10);

    moveTo({300, 300});
    animate(0.3);
    ZRDockContainer::ZRDockSlotButton* right = dock->getEdgeButton(DockSlot::Right);
    ASSERT_NE(right, nullptr);
    moveTo(centreOf(right));
    EXPECT_EQ(holder->getHoveredSlotButton(), right);
    // Docking the group may delete the container window during the release or the settle after it,
    // so the raw pointer must not be used past this point. The check at the end accepts both a
    // deleted window and one still waiting for deletion.
    WidgetSafePtr holderAlive(holder);
    release(centreOf(right));
    settle();
    EXPECT_EQ(tree(), "x[root x14[{a b}]]") << "the container window dissolves into the tree";
    EXPECT_TRUE(holderAlive.get() == nullptr || holderAlive->isDying());
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// x lies behind y where they overlap; d is dragged over them by its title
// bar, the target search driven directly at given points and times.
class DockSwitchDelayTest : public DockDragFixture {
protected:
    // The dock container shrinks to 50 x 50 to keep it away from the points used here. x spans 100
    // to 300 across and y spans 250 to 450, so they share the strip from 250 to 300; far lies
    // below both and touches neither. Setting the capture and drag state 1 by hand replaces the
    // press and the moves past the threshold.
    void SetUp() override {
        DockDragFixture::SetUp();
        dock->setRect(0, 0, 50, 50);
        x = makeWindow('x', {100, 100, 200, 200});
        y = makeWindow('y', {250, 100, 200, 200});
        far = makeWindow('f', {100, 400, 150, 150});
        d = makeWindow('d', {600, 420, 150, 150});
        ZRWidget::setCapturedWidget(&d->getMover(), MouseButton::Left, false);
        d->setDragState(1);
        backend.time = 100;
    }
    void TearDown() override {
        // The capture was set by hand in SetUp, so it is released here before the base class tears
        // down.
        if (ZRWidget* c = ZRWidget::getCapturedWidget()) c->releaseCapture();
        DockDragFixture::TearDown();
    }
    // Moves the clock on by the given seconds since the previous call, then runs one target search
    // at p in root pixels and returns the target it settled on.
    ZRWidget* at(qk::Vec2T<int> p, double seconds) {
        backend.time += seconds;
        d->handleMove(p, root);
        return d->getDragTarget();
    }
    ZRDockWindow *x = nullptr, *y = nullptr, *far = nullptr, *d = nullptr;
};

TEST_F(DockSwitchDelayTest, ACandidateInFrontOfTheCurrentTargetWaitsForTheDelay) {
    ASSERT_TRUE(y->isInFrontOf(x));
    // This point lies in x alone, while 280, 290 lies in the strip that x and y share.
    ASSERT_EQ(at({120, 280}, 0), x);
    EXPECT_EQ(d->getSlotButtonContainer()->getTarget(), x);
    // Over the overlap the front window is hit.
    EXPECT_EQ(at({280, 290}, 0.1), x) << "the cross stays while the delay runs";
    EXPECT_EQ(d->getPendingDragTarget(), y);
    const Message* wake = d->getSlotButtonContainer()->getMessageById(0);
    ASSERT_NE(wake, nullptr) << "a frame is asked for when the delay is over";
    EXPECT_NEAR(wake->fireTime, backend.time + 1.0, 1e-6);
    EXPECT_EQ(at({281, 290}, 0.6), x);
    // y became the candidate at time 100.1. The search at 100.7 is 0.6 seconds later and keeps x;
    // the one at 101.11 is 1.01 seconds later and switches.
    EXPECT_EQ(at({282, 290}, 0.41), y) << "more than a second after the candidate came up";
    EXPECT_EQ(d->getSlotButtonContainer()->getTarget(), y);
}

TEST_F(DockSwitchDelayTest, SwitchesAreImmediateBackwardsAndBetweenSeparateWindows) {
    // The steps are 0.01 seconds apart, so no switch in this test can come from the one second
    // delay running out.
    ASSERT_EQ(at({120, 280}, 0), x);
    EXPECT_EQ(at({140, 450}, 0.01), far) << "targets that do not overlap";
    EXPECT_EQ(at({440, 290}, 0.01), y);
    EXPECT_EQ(at({120, 280}, 0.01), x) << "the current target was in front of the candidate";
    EXPECT_EQ(at({700, 30}, 0.01), nullptr) << "over nothing the cross goes at once";
    EXPECT_EQ(d->getSlotButtonContainer(), nullptr);
}

TEST_F(DockSwitchDelayTest, WindowsThatRefuseDocksAndFullContainerWindowsShowNoCross) {
    x->setIsDockTarget(false);
    EXPECT_EQ(at({120, 280}, 0), nullptr);
    x->setIsDockTarget(true);
    d->setIsDockable(false);
    EXPECT_EQ(at({121, 280}, 0), nullptr) << "an undockable window searches nothing";
    d->setIsDockable(true);
    auto* holder = adopt('h', new ZRDockContainerWindow(), {600, 100, 150, 150});
    EXPECT_EQ(at({650, 200}, 0), holder) << "an empty container window takes one pane";
    EXPECT_EQ(d->getSlotButtonContainer()->button(DockSlot::Left).getVisibility(), Visibility::Invisible);
    EXPECT_EQ(d->getSlotButtonContainer()->button(DockSlot::Center).getVisibility(), Visibility::Visible);
    {
        AnimationBlocker blocker(true);
        far->dockTo(&holder->getContentLayout(), WidgetZRel::Before, nullptr);
    }
    layout();
    // Moving over nothing drops the container window as the target, so the next search starts
    // without a current target.
    EXPECT_EQ(at({700, 30}, 0), nullptr);
    EXPECT_EQ(at({650, 200}, 0), far) << "its pane is the target now";
}

} // namespace
} // namespace zr::test
