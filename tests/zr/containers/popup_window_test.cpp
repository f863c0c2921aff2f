/*
 * Follows popups through showing, styling, closing, being placed again and being hosted by another
 * widget, all inside one 400 by 300 root. The base fixture holds a target, a second widget and an
 * animation blocker; with the blocker in place a closed popup is gone at once, so a safe pointer
 * that reads null is the sign of closing. Tests that watch a glide drop the blocker first and move
 * the render time by hand. Popups are deleted before their targets where a plain pointer to them
 * is still in use, because a target's end closes its popup.
 */
#include "containers_fixture.h"
#include "zr/containers/zr_popup_window.h"
#include "zr/input/input_state.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_event.h"
#include "zr/widget/zr_css_root_widget.h"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;

class Popup : public ZRPopupWindow {
public:
    Popup(ZRWidget* target, PopupWindowOptions options) : ZRPopupWindow(target, options) {}
    // A fixed size whatever the constraints, so that each expected rectangle follows from the
    // target alone: below {10, 10, 50, 20} it is {10, 30, 80, 60}.
    PreferredSize onCalculatePreferredSize(SizeConstraints) override {
        PreferredSize s;
        s.prefWidth = 80, s.prefHeight = 60;
        return s;
    }
};

// A target and another widget in the root, both focusable, and a popup
// below the target with a child of its own.
class PopupWindowTest : public ContainersFixture {
public:
    void SetUp() override {
        ContainersFixture::SetUp();
        blocker.emplace(true); // closed popups go at once
        target = add(new ZRWidget(), {10, 10, 50, 20});
        other = add(new ZRWidget(), {300, 200, 50, 20});
        target->setIsFocusable(true);
        other->setIsFocusable(true);
    }
    // The child is added before the popup is shown, so it takes part in the first layout. Each
    // call points inner at the new popup's child, which is valid only as long as that popup lives.
    Popup* open(PopupWindowOptions options = 0) {
        auto* popup = new Popup(target, options);
        inner = add(new ZRWidget(), {0, 0, 20, 20}, popup);
        inner->setIsFocusable(true);
        EXPECT_TRUE(popup->show(PopupAlignment(Align::Bottom)));
        return popup;
    }
    // Hands the event straight to the widget, without a mouse position or hit testing. The popup
    // must therefore learn of presses outside it from events sent to other widgets.
    static void press(ZRWidget* w, EventType type = EventType::MouseDown) {
        WidgetEvent e(type);
        w->invokeEvent(e);
    }

    // The blocker goes first, while the runtime set up by the base fixture still exists.
    void TearDown() override {
        blocker.reset();
        ContainersFixture::TearDown();
    }

    // These members are public because the case table below reaches them through a PopupWindowTest
    // reference. A derived test class may not use protected members that way.
    std::optional<AnimationBlocker> blocker;
    ZRWidget* target = nullptr;
    ZRWidget* other = nullptr;
    ZRWidget* inner = nullptr;
};

TEST_F(PopupWindowTest, ShowPlacesThePopupBelowItsTargetInTheRoot) {
    Popup* popup = open();
    EXPECT_EQ(popup->getParent(), root);
    EXPECT_EQ(popup->getRect(), (Rect{10, 30, 80, 60}));
    // Events from the popup go to its target, although its parent in the tree is the root.
    EXPECT_EQ(popup->getEventDestination(), target);
    EXPECT_TRUE(popup->hasWindowSetting(window_setting::kStayOnTop));
    delete popup;
}

TEST_F(PopupWindowTest, APlainPopupHasItsOwnCssType) {
    // Stays on the stack and is not shown: the type name and its id have to be right without a
    // parent.
    ZRPopupWindow popup(target, 0);
    EXPECT_EQ(popup.cssTypeName(), "ZRPopupWindow");
    EXPECT_EQ(popup.cssTypeId(), makeZRID("ZRPopupWindow"));
}

TEST_F(PopupWindowTest, APopupIsStyledByTheSheetsOfItsTarget) {
    // The target sits in a subtree with sheets of its own; the popup goes
    // into the root, outside that subtree, yet its rules apply to it.
    auto* styled = add(new ZRCSSRootWidget(), {100, 100, 100, 100});
    // One rule matches the popup by type and one matches its child by class, so the test sees both
    // the popup and its content take styles from the target's sheets.
    styled->loadCSSFromString("ZRPopupWindow { opacity: 0.5 } .inner { opacity: 0.25 }", css::kPriorityApp);
    auto* styledTarget = add(new ZRWidget(), {0, 0, 50, 20}, styled);
    auto* popup = new ZRPopupWindow(styledTarget, 0);
    auto* child = add(new ZRWidget(), {0, 0, 20, 20}, popup);
    child->addCSSClass(makeZRID("inner"));
    ASSERT_TRUE(popup->show(PopupAlignment(Align::Bottom)));
    EXPECT_EQ(popup->getParent(), root);
    // The parent is the root but the style context is that of the styled subtree, for the popup
    // and for the child added before it was shown.
    EXPECT_EQ(popup->getStyleContext(), styled->getStyleContext());
    EXPECT_EQ(child->getStyleContext(), styled->getStyleContext());
    // Style tables are filled on demand, so this has to come before they are read. One call on the
    // popup covers the child too.
    popup->ensureCSSUpdated();
    ASSERT_NE(popup->getCSSNode().styleTable, nullptr);
    EXPECT_FLOAT_EQ(popup->getCSSNode().styleTable->baseStyle()->opacity, 0.5f);
    ASSERT_NE(child->getCSSNode().styleTable, nullptr);
    EXPECT_FLOAT_EQ(child->getCSSNode().styleTable->baseStyle()->opacity, 0.25f);
    // A widget with the root's context: the adopted one is given up.
    popup->adoptStyleRootOf(target);
    EXPECT_EQ(popup->getStyleContext(), root->getStyleContext());
    EXPECT_EQ(child->getStyleContext(), root->getStyleContext());
    // Adopting must also work again after it was given up, so the styled context is in use when
    // the popup is deleted.
    popup->adoptStyleRootOf(styledTarget);
    EXPECT_EQ(popup->getStyleContext(), styled->getStyleContext());
    // The popup's target lies inside the styled subtree, so the popup is deleted first; deleting
    // the subtree would close it.
    delete popup;
    delete styled; // the popup's references keep nothing alive past its end
}

TEST_F(PopupWindowTest, ClosesOnPressesAndFocusElsewhereAndOnItsTargetsEnd) {
    // Each case opens a new popup, performs one action and then says whether the popup should be
    // gone. The action gets the fixture as an argument because it has to use the target, other and
    // inner of the moment.
    struct Case {
        const char* name;
        PopupWindowOptions options;
        std::function<void(PopupWindowTest&)> act;
        bool closes;
    };
    const Case cases[] = {
        {"press outside", 0, [](PopupWindowTest& t) { press(t.other); }, true},
        {"wheel outside", 0, [](PopupWindowTest& t) { press(t.other, EventType::Wheel); }, true},
        {"context menu outside", 0, [](PopupWindowTest& t) { press(t.other, EventType::ContextMenu); }, true},
        {"press inside", 0, [](PopupWindowTest& t) { press(t.inner); }, false},
        {"mouse up outside", 0, [](PopupWindowTest& t) { press(t.other, EventType::MouseUp); }, false},
        {"press on the target", 0, [](PopupWindowTest& t) { press(t.target); }, true},
        {"press on the target it is kept open for", popup_option::kKeepOpenForTarget,
         [](PopupWindowTest& t) { press(t.target); }, false},
        {"focus moves outside", 0, [](PopupWindowTest& t) { ZRWidget::setFocusedWidget(t.other, 2); }, true},
        {"focus moves inside", 0, [](PopupWindowTest& t) { ZRWidget::setFocusedWidget(t.inner, 2); }, false},
        {"target dies", 0,
         [](PopupWindowTest& t) {
             t.target->die();
             // The target is on its way out or deleted, so the pointer is emptied. The loop takes
             // the null as a sign to make a new target for the next case.
             t.target = nullptr;
         },
         true},
        {"target deleted", 0,
         [](PopupWindowTest& t) {
             delete t.target;
             t.target = nullptr;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (target == nullptr) {
            target = add(new ZRWidget(), {10, 10, 50, 20});
            target->setIsFocusable(true);
        }
        // Held through a safe pointer, since the action may delete the popup. The delete further
        // down then gets null and does nothing, or removes a popup that stayed open.
        WidgetSafePtr popup(open(c.options));
        c.act(*this);
        EXPECT_EQ(popup.get() == nullptr, c.closes);
        delete popup.get();
        // The focus cases leave a widget focused. Clearing it gives each following round the same
        // start.
        ZRWidget::setFocusedWidget(nullptr, 2);
    }
}

TEST_F(PopupWindowTest, TheCloseShortcutClosesAndGivesTheFocusBack) {
    // This widget has the focus before the popup opens, and it is the one that must have it again
    // after closing.
    ZRWidget::setFocusedWidget(other, 2);
    WidgetSafePtr popup(open());
    ZRWidget::setFocusedWidget(inner, 2);
    ASSERT_NE(popup.get(), nullptr);

    WidgetEvent wheel(EventType::Wheel);
    EXPECT_TRUE(popup->invokeEvent(wheel)) << "wheel events stop at the popup";
    WidgetEvent shortcut(EventType::Shortcut);
    shortcut.value = int32_t(makeZRID("close"));
    // Sent to the child, so the shortcut has to travel up to the popup, which acts on it.
    inner->invokeEvent(shortcut);
    EXPECT_EQ(popup.get(), nullptr);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), other) << "back to the widget focused before";
}

TEST_F(PopupWindowTest, WithoutAPriorFocusTheTargetGetsTheFocus) {
    // With nothing focused beforehand the popup has no widget to go back to, and its target is the
    // fallback.
    ZRWidget::setFocusedWidget(nullptr, 2);
    WidgetSafePtr popup(open());
    ZRWidget::setFocusedWidget(inner, 2);
    static_cast<Popup*>(popup.get())->close();
    EXPECT_EQ(popup.get(), nullptr);
    EXPECT_EQ(ZRWidget::getFocusedWidget(), target);
}

TEST_F(PopupWindowTest, TracingIsOnWithAnEmptyVariableAndTellsEachSettlePassAndTheShow) {
    // The threadsafe style runs the test binary anew for the child, so the switch has not been
    // read there yet, whatever earlier tests did in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // In a child process: the switch is read once per process.
    EXPECT_EXIT(
        {
            setenv("ZR2_MENU_TRACE", "", 1);
            Popup* popup = open();
            std::fflush(stderr);
            delete popup;
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0),
        "\\[menu-trace\\] popup 0x[0-9a-f]+ settle pass 0: 10,30 80x60 -> 10,30 80x60\n"
        "\\[menu-trace\\] popup 0x[0-9a-f]+ \\(ZRPopupWindow\\) SHOW rect 10,30 80x60 platform 0\n");
}

TEST_F(PopupWindowTest, ShowingMakesTheTargetRootsDefaultsCurrent) {
    // Widgets made after another window was processed would take its scale.
    WidgetContextState* state = WidgetContextState::current();
    ASSERT_NE(state, nullptr);
    // A scale the root does not have, standing for what another window left behind. Showing the
    // popup must replace it before widgets take it over.
    state->uiScale = 3.5f;
    Popup* popup = open();
    EXPECT_EQ(state->uiScale, target->getParentRoot()->childUIScale());
    delete popup;
}

TEST_F(PopupWindowTest, InViewportModesNeverAskForAPlatformWindow) {
    ViewportMgr& mgr = InputState::current()->viewports();
    // Neither mode asks for a window of its own here, with no viewport given and a rectangle of
    // only 10 by 10.
    for (PopupWindowMode mode : {PopupWindowMode::InViewport, PopupWindowMode::Default})
        EXPECT_FALSE(ZRPopupWindow::shouldUsePlatformWindow(mode, mgr, nullptr, {0, 0, 10, 10}, false));
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;

class PopupReplaceTest : public PopupWindowTest {
protected:
    void SetUp() override {
        PopupWindowTest::SetUp();
        // A start time well above zero; animate then counts on from it.
        context->renderTime = 10.0;
    }
    // Moves the clock and runs the animations once. Render time does not advance by itself here,
    // so each step of a glide has an exact length.
    void animate(double seconds) {
        context->renderTime += seconds;
        AnimationManager::current().update();
    }
};

TEST_F(PopupReplaceTest, ReplacingGlidesOnTheSameSideAndJumpsWhenItFlips) {
    Popup* popup = open();
    // The popup was opened with animations blocked and so stands at its place. From here on they
    // run, and placing it with true can glide.
    blocker.reset();
    ASSERT_EQ(popup->getRect(), (Rect{10, 30, 80, 60}));
    target->setRect(10, 40, 50, 20);
    // The target moved down by 30, so the popup has to go from y 30 to y 60. After 0.02 seconds it
    // is between the two, and after 0.12 in all it has arrived.
    popup->updateRect(true);
    animate(0);
    animate(0.02);
    const Rect part = popup->getRect();
    EXPECT_GT(part.y, 30);
    EXPECT_LT(part.y, 60) << "on its way";
    animate(0.1);
    EXPECT_EQ(popup->getRect(), (Rect{10, 60, 80, 60}));
    // Still room below, then none: the popup goes above its target at once.
    target->setRect(10, 200, 50, 20);
    // Placed without a glide: below the target the popup ends at 220 + 60 = 280, within the limit
    // of 296.
    popup->updateRect(false);
    ASSERT_GT(popup->getRect().y, 200);
    // Now it would end at 255 + 60 = 315, past 296, while there is ample room above. The popup
    // flips and must end no lower than the target's top at 235.
    target->setRect(10, 235, 50, 20);
    popup->updateRect(true);
    EXPECT_LE(popup->getRect().y + popup->getRect().h, 235);
    EXPECT_EQ(AnimationManager::current().runningCount(), 0) << "a flip does not glide";
    // Blocks animations again, so that nothing is left running when the popup is deleted.
    blocker.emplace(true);
    delete popup;
}

TEST_F(PopupReplaceTest, ADensityChangeRescalesTheAlignmentAndPlacesAgain) {
    auto* popup = new Popup(target, 0);
    PopupAlignment a(Align::Bottom);
    a.offset = 10;
    ASSERT_TRUE(popup->show(a));
    // The target ends at 30, and the offset of 10 gives 40.
    EXPECT_EQ(popup->getRect().y, 40);
    root->invokeUIScaleUpdate(2.0f, true);
    // The new scale is taken up in the popup's next process pass, which converts the alignment and
    // places the popup again. At a scale of 2 the offset of 10 becomes 20.
    popup->onProcess({});
    EXPECT_EQ(popup->getAlignment().offset, 20) << "the offset keeps its size in design units";
    // Read from the target as it is now, so the check does not depend on whether the scale change
    // moved it.
    EXPECT_EQ(popup->getRect().y, target->getRect().y + target->getRect().h + 20);
    delete popup;
}

TEST_F(PopupReplaceTest, LosingThePlatformFocusClosesAPopupWithoutATarget) {
    WidgetSafePtr popup(open());
    ContextSignals& signals = ZRSystem::getContextSignals();
    signals.activeViewportChanged.emit(nullptr, nullptr);
    EXPECT_NE(popup.get(), nullptr) << "without platform windows a target keeps it open";
    // Takes the target away from the open popup. The same signal that left it open a moment ago
    // now closes it.
    static_cast<Popup*>(popup.get())->updateRect(PopupAlignment(Align::Bottom), nullptr, false);
    signals.activeViewportChanged.emit(nullptr, nullptr);
    EXPECT_EQ(popup.get(), nullptr) << "a popup without a target closes at the first focus change";
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

using Rect = qk::RectT<int>;

// A popup that notes the scale of its host's render transform whenever it
// is measured.
class HostedPopup : public ZRPopupWindow {
public:
    // The host is set before the popup is shown, because showing decides whether the popup becomes
    // its child.
    HostedPopup(ZRWidget* target, ZRWidget* hostWidget) : ZRPopupWindow(target, 0) { setHost(hostWidget); }
    PreferredSize onCalculatePreferredSize(SizeConstraints) override {
        const RenderTransform* t = getHost()->getRenderTransform();
        // A host without a transform counts as scale 1. The field starts at 0, which no measuring
        // here gives, so a 0 would show that the popup was not measured.
        seenScale = t != nullptr ? t->scale : 1.0f;
        PreferredSize s;
        s.prefWidth = 80, s.prefHeight = 60;
        return s;
    }
    float seenScale = 0;
};

class PopupHostTest : public PopupWindowTest {};

TEST_F(PopupHostTest, TheHostTakesAFlushPopupAndItsTransformRestsWhileThePopupIsPlaced) {
    struct Case {
        const char* name;
        // The host's rectangle in the root. It takes the popup as a child only if it covers the
        // root exactly; otherwise the popup goes into the root.
        Rect host;
        bool hosts;
    } cases[] = {
        {"flush with the root", {0, 0, 400, 300}, true},
        {"moved off the root's corner", {5, 0, 395, 300}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRWidget* host = add(new ZRWidget(), c.host);
        RenderTransform zoom;
        zoom.scale = 2.0f;
        host->setRenderTransform(zoom);
        auto* popup = new HostedPopup(target, host);
        ASSERT_TRUE(popup->show(PopupAlignment(Align::Bottom)));
        EXPECT_EQ(popup->getParent(), c.hosts ? host : root);
        EXPECT_FLOAT_EQ(popup->seenScale, 1.0f) << "measured without the host's zoom";
        ASSERT_NE(host->getRenderTransform(), nullptr);
        EXPECT_FLOAT_EQ(host->getRenderTransform()->scale, 2.0f) << "and the zoom given back";
        // Set back to 0 and the layout made invalid, so that the popup has to be measured again
        // and an old value cannot pass the check.
        popup->seenScale = 0;
        popup->invalidateLayout(3);
        popup->updateRect(false);
        // A host that holds the popup has its zoom set aside, so the scale seen is 1. The other
        // host keeps its zoom of 2 while the popup is placed again.
        EXPECT_FLOAT_EQ(popup->seenScale, c.hosts ? 1.0f : 2.0f)
            << "placing again pauses only a hosting host";
        EXPECT_FLOAT_EQ(host->getRenderTransform()->scale, 2.0f);
        // The popup may be a child of the host, so it is deleted first; afterwards the host has
        // nothing of it left to take along.
        delete popup;
        delete host;
    }
}

} // namespace
} // namespace zr::test
