/*
 * Drives a switch and a link button with simulated mouse, key and clock input and checks the state
 * they end in. The fixture hangs the controls under one parent whose hook counts events, so both
 * counters cover whatever is added to that parent. Input is sent to the viewport and takes effect
 * through frame(), while thumb movement advances when a test sets the render time and updates the
 * animation manager. A test that needs the thumb at rest must therefore run the clock past the end
 * of the transition first.
 */
#include "zr/controls/zr_link_button.h"
#include "zr/controls/zr_switch.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"

#include "zr/input/input_fixture.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

// A switch of 60 x 20 at (10, 10) with a thumb of 20 x 20 (so a travel of
// 40), under a parent that counts Changed and Click events.
class SwitchTest : public test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // The clock starts at 10.0, so the times given to animate() count on from there.
        context->renderTime = 10.0;
        holder = add("holder", {0, 0, 400, 300});
        holder->onEventHook = [this](const WidgetEvent& e) {
            if (e.type == EventType::Changed) ++changes;
            if (e.type == EventType::Click) ++clicks;
        };
        sw = new ZRSwitch();
        LayoutParams thumbSize;
        thumbSize.prefWidth = thumbSize.prefHeight = 20;
        sw->getThumb().setLayoutParams(thumbSize);
        holder->addChildRelative(sw, WidgetZRel::Before, nullptr);
        sw->setRect(10, 10, 60, 20);
    }
    // Takes an absolute render time, not a step; tests must pass rising values.
    void animate(double t) {
        context->renderTime = t;
        AnimationManager::current().update();
    }
    // The y of 20 is the middle of the switch, and fromX has to lie on the thumb: its centre is at
    // 20 when off and at 60 when on. A frame follows each event so that press, move and release
    // are handled one after another.
    void drag(int fromX, int toX) {
        io().invokeMouseButton(vp, {fromX, 20}, MouseButton::Left, true, 0);
        frame();
        io().invokeMouseMove(vp, {toX, 20}, 0);
        frame();
        io().invokeMouseButton(vp, {toX, 20}, MouseButton::Left, false, 0);
        frame();
    }

    test::RecWidget* holder = nullptr;
    ZRSwitch* sw = nullptr;
    int changes = 0, clicks = 0;
};

TEST_F(SwitchTest, ClickTogglesAtOnceAndAnimatesTheThumb) {
    EXPECT_EQ(sw->getThumb().getRect().x, 0);
    click({50, 20});
    EXPECT_EQ(sw->getValue(), 1);
    EXPECT_TRUE(sw->hasState(WidgetState::Active));
    EXPECT_EQ(changes, 1);
    animate(10.0);
    // A tenth of a second in, the thumb is still under way; by 10.3 it has arrived, although value
    // and state changed with the click itself.
    animate(10.1);
    EXPECT_GT(sw->getPosition(), 0.0f);
    EXPECT_LT(sw->getPosition(), 1.0f);
    animate(10.3);
    EXPECT_FLOAT_EQ(sw->getPosition(), 1.0f);
    EXPECT_EQ(sw->getThumb().getRect().x, 40);
    EXPECT_EQ(sw->getFill().getRect().w, 50); // to the thumb's centre
    {
        // The blocker acts for the length of this scope, so setValue() has to be called inside it.
        AnimationBlocker blocker(AnimationManager::current());
        sw->setValue(0);
    }
    EXPECT_FLOAT_EQ(sw->getPosition(), 0.0f); // blocked: the thumb jumps
}

TEST_F(SwitchTest, PressOnTheThumbWithoutMovingToggles) {
    click({20, 20});
    EXPECT_EQ(sw->getValue(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(SwitchTest, DragPastTheMiddleSwitchesBeforeItSnapsBack) {
    drag(20, 45); // 25 of 40: past the middle
    EXPECT_EQ(sw->getValue(), 1);
    EXPECT_EQ(changes, 1);
    animate(10.0);
    // Lets the thumb reach x 40 before the next drag, which grabs it at its new centre, 10 + 40 +
    // 10 = 60.
    animate(10.5);
    changes = 0;
    drag(60, 50); // back by 10: still on the on side
    EXPECT_EQ(sw->getValue(), 1);
    EXPECT_EQ(changes, 0);
    // No clock update has run since the release, so the position is still where the drag left it:
    // (40 - 10) / 40 = 0.75.
    EXPECT_FLOAT_EQ(sw->getPosition(), 0.75f);
    animate(11.0);
    animate(11.5);
    EXPECT_FLOAT_EQ(sw->getPosition(), 1.0f); // animated back to its end
}

TEST_F(SwitchTest, TrackNoWiderThanTheThumbStillToggles) {
    // Track and thumb are both 20 wide, so the travel is 0 and a drag has no distance to turn into
    // a position. The drag must leave the value alone, while a plain click still toggles.
    sw->setRect(10, 10, 20, 20);
    drag(20, 40);
    EXPECT_FLOAT_EQ(sw->getPosition(), 0.0f);
    EXPECT_EQ(sw->getValue(), 0);
    click({20, 20});
    EXPECT_EQ(sw->getValue(), 1);
}

TEST_F(SwitchTest, EnterAndSpaceToggleWhenFocused) {
    ASSERT_TRUE(ZRWidget::setFocusedWidget(sw, 0));
    for (Key k : {Key::Enter, Key::Space}) {
        io().invokeKey(vp, k, false, 0, true, 0, 0, k);
        io().invokeKey(vp, k, false, 0, false, 0, 0, k);
        frame();
    }
    // One toggle for each key, 0 to 1 and back to 0; a key that toggled on both press and release
    // would give four.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(sw->getValue(), 0);
}

TEST_F(SwitchTest, ResizeSnapsThumbToTheValuesEnd) {
    sw->setValue(1);
    sw->setRect(10, 10, 100, 20);
    EXPECT_FLOAT_EQ(sw->getPosition(), 1.0f);
    // The new travel is 100 - 20 = 80, and the thumb is there without any clock update.
    EXPECT_EQ(sw->getThumb().getRect().x, 80);
}

TEST_F(SwitchTest, LinkButtonTurnsVisitedOnClickAndOwnerStillHearsIt) {
    auto* link = new ZRLinkButton();
    link->setRect(100, 100, 80, 20);
    holder->addChildRelative(link, WidgetZRel::Before, nullptr);
    link->setURI(qk::ImmutableString("https://example.org"));
    EXPECT_TRUE(link->hasState(WidgetState::Link));
    EXPECT_FALSE(link->isVisited());
    click({120, 110});
    EXPECT_TRUE(link->isVisited());
    EXPECT_FALSE(link->hasState(WidgetState::Link));
    // The count comes from the parent's hook, so the click went on to the owner after the link had
    // used it to mark itself visited.
    EXPECT_EQ(clicks, 1);
    link->setVisited(false);
    EXPECT_TRUE(link->hasState(WidgetState::Link));
}

TEST_F(SwitchTest, LinkButtonResourceSetsTargetAndVisited) {
    registerDefaultWidgets();
    WidgetsReader reader;
    ASSERT_TRUE(reader.loadStringData(holder, "ZRLinkButton\n"
                                              "\turi orvane.example\n"
                                              "\tvisited 1\n"));
    auto* link = typedCast<ZRLinkButton>(holder->getLastChild());
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(link->getURI().view(), "orvane.example");
    EXPECT_TRUE(link->isVisited());
}

} // namespace
} // namespace zr
