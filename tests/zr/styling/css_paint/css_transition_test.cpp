/*
 * Runs transitions between two computed styles on a real widget, with the clock set by hand. A
 * test builds the old and the new style, passes them to startTransitions, steps the frames and
 * reads the new style with the running transitions applied on top. The TransitionSpec list of the
 * new style decides what may run and how long it takes. Running transitions are kept in a state
 * object on the widget, looked up by target box and property, so the widget's own box and its
 * pseudo boxes do not disturb each other. Once a transition ends it can no longer be found, and
 * the computed value shows.
 */
#include "support/runtime_fixture.h"
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_interpolation.h"
#include "zr/styling/css_paint/css_transition.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace zr::css;

constexpr qk::Color kRed(255, 0, 0);
constexpr qk::Color kBlue(0, 0, 255);

// Times are in milliseconds, while the frames are given in seconds. Linear easing makes the
// expected values plain proportions.
TransitionSpec spec(PropertyID property, int32_t durationMs, int32_t delayMs = 0) {
    TransitionSpec t;
    t.property = property;
    t.durationMs = durationMs;
    t.delayMs = delayMs;
    t.easingKind = kEasingPreset;
    t.easingPreset = kLinearEasingPreset;
    return t;
}

// A widget whose box transitions are stepped frame by frame on the
// context's clock.
class Transitions : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        widget = std::make_unique<zr::ZRWidget>();
    }
    // Deleting the widget ends its transitions, which needs the animation manager, so the runtime
    // is taken down last.
    void TearDown() override {
        widget.reset();
        RuntimeFixture::TearDown();
    }
    void frameAt(double seconds) {
        context->renderTime = seconds;
        context->animations.update();
    }
    // The from style is the computed one and not what is on screen. If a transition is already
    // running, the new one has to pick up the shown value by itself.
    void change(const ComputedStyle& from, const ComputedStyle& to, CSSTransitionTarget target = kTargetBox) {
        startTransitions(widget.get(), &from, &to, target, fallback);
    }
    // The style as painted: the computed one with the transitions on top.
    ComputedStyle shown(const ComputedStyle& computed, CSSTransitionTarget target = kTargetBox) {
        ComputedStyle s = computed;
        // The state does not exist until something has been started on the widget, so the null
        // case is normal here.
        if (CSSTransitionState* state = findCSSTransitionState(widget.get())) state->applyTo(s, target);
        return s;
    }
    // Null means that nothing runs for this property and box. The pointer is good until the
    // transition ends, so tests ask again after each step that may end it.
    CSSTransitionAnimation* running(PropertyID p, CSSTransitionTarget target = kTargetBox) {
        CSSTransitionState* state = findCSSTransitionState(widget.get());
        return state ? state->find(target, p) : nullptr;
    }
    std::unique_ptr<zr::ZRWidget> widget;
    // Three different colours, so that a test can tell which one was picked for a style without an
    // explicit colour.
    TransitionVisualFallback fallback{qk::Color(10, 20, 30), qk::Color(1, 1, 1), qk::Color(2, 2, 2)};
};

TEST_F(Transitions, ColourRunsFrameByFrameAndEnds) {
    const TransitionSpec list[] = {spec(kBackgroundColor, 250)};
    ComputedStyle a, b;
    a.backgroundColor = kRed, b.backgroundColor = kBlue;
    a.transitions = b.transitions = list, a.transitionCount = b.transitionCount = 1;
    // Starting at 1 s and not at 0 shows that progress is counted from the start of the
    // transition.
    frameAt(1.0);
    change(a, b);
    ASSERT_NE(running(kBackgroundColor), nullptr);
    EXPECT_EQ(shown(b).backgroundColor, kRed); // the start shows until the first update
    struct Step {
        double t;
        qk::Color color;
    };
    // At 1.125 s half of the 250 ms are over, and 127.5 rounds to 128 in both channels. At 1.1875
    // s it is three quarters: red 63.75 becomes 64 and blue 191.25 becomes 191.
    for (Step s : {Step{1.0, kRed}, Step{1.125, qk::Color(128, 0, 128)}, Step{1.1875, qk::Color(64, 0, 191)}}) {
        frameAt(s.t);
        EXPECT_EQ(shown(b).backgroundColor, s.color) << s.t;
    }
    frameAt(1.25);
    EXPECT_EQ(running(kBackgroundColor), nullptr);
    EXPECT_EQ(shown(b).backgroundColor, kBlue);
}

TEST_F(Transitions, ReversalHalfWayRunsBackInLessTime) {
    TransitionSpec t = spec(kBackgroundColor, 200);
    t.easingKind = kEasingCubicBezier, t.x1 = 0, t.y1 = 0, t.x2 = 0.58f, t.y2 = 1; // ease-out
    const TransitionSpec list[] = {t};
    ComputedStyle a, b;
    a.backgroundColor = kRed, b.backgroundColor = kBlue;
    a.transitions = b.transitions = list, a.transitionCount = b.transitionCount = 1;
    frameAt(0);
    change(a, b); // hovered
    frameAt(0);
    frameAt(0.05);
    const qk::Color midway = shown(b).backgroundColor;
    // This is the eased progress, not the share of time, which is just 0.25 here. It has to be
    // read before the reversal replaces the animation.
    const double progress = running(kBackgroundColor)->lastProgress;
    EXPECT_GT(progress, 0.25); // ease-out runs ahead
    change(b, a); // left again after 50 ms
    CSSTransitionAnimation* back = running(kBackgroundColor);
    ASSERT_NE(back, nullptr);
    // Going back covers just the part already done, so the duration shrinks by the same factor. A
    // progress of 0.4 would give 0.2 * 0.4 = 80 ms.
    EXPECT_NEAR(back->shorteningFactor, progress, 1e-6);
    EXPECT_NEAR(back->duration, 0.2 * progress, 1e-7);
    frameAt(0.05);
    EXPECT_EQ(shown(a).backgroundColor, midway); // starts from what was shown
    // The shortened time is exactly over, so the animation must be gone at this frame and not one
    // later.
    frameAt(0.05 + 0.2 * progress);
    EXPECT_EQ(running(kBackgroundColor), nullptr);
    EXPECT_EQ(shown(a).backgroundColor, kRed);
}

TEST_F(Transitions, ChangingToTheShownValueCancelsAndZeroTimeJumps) {
    const TransitionSpec list[] = {spec(kOpacity, 100)};
    ComputedStyle a, b, c;
    a.opacity = 1, b.opacity = 0, c.opacity = 0.5f;
    for (ComputedStyle* s : {&a, &b, &c})
        s->transitions = list, s->transitionCount = 1;
    frameAt(0);
    change(a, b);
    frameAt(0.05);
    // Half of the 100 ms are over. This is the value that c asks for in the next change.
    EXPECT_FLOAT_EQ(shown(b).opacity, 0.5f);
    change(b, c); // c equals what is shown right now
    EXPECT_EQ(running(kOpacity), nullptr);
    // With neither duration nor delay there is nothing to run, so no animation is created and the
    // new value applies directly.
    const TransitionSpec none[] = {spec(kOpacity, 0)};
    a.transitions = b.transitions = none;
    change(b, a);
    EXPECT_EQ(running(kOpacity), nullptr);
}

TEST_F(Transitions, DelayOnlyHoldsThenJumps) {
    // A delay alone is enough to create a transition. The old width holds for the 300 ms, and with
    // no duration there is no value in between.
    const TransitionSpec list[] = {spec(kOutlineWidth, 0, 300)};
    ComputedStyle a, b;
    a.outlineWidth = 1, b.outlineWidth = 5;
    a.transitions = b.transitions = list, a.transitionCount = b.transitionCount = 1;
    frameAt(0);
    change(a, b);
    frameAt(0.1);
    EXPECT_FLOAT_EQ(shown(b).outlineWidth, 1);
    frameAt(0.299);
    EXPECT_FLOAT_EQ(shown(b).outlineWidth, 1);
    frameAt(0.3);
    EXPECT_FLOAT_EQ(shown(b).outlineWidth, 5);
}

TEST_F(Transitions, NegativeDelayStartsPartWay) {
    // Half of the duration counts as already played, so the very first frame shows 5 of 10.
    const TransitionSpec list[] = {spec(kPaddingLeft, 100, -50)};
    ComputedStyle a, b;
    a.paddingLeft = 0, b.paddingLeft = 10;
    a.transitions = b.transitions = list, a.transitionCount = b.transitionCount = 1;
    frameAt(0);
    change(a, b);
    frameAt(0);
    EXPECT_FLOAT_EQ(shown(b).paddingLeft, 5);
}

TEST_F(Transitions, ChangeOfTheTransitionWhileItRuns) {
    const TransitionSpec slow[] = {spec(kPaddingTop, 100)};
    const TransitionSpec fast[] = {spec(kPaddingTop, 10)};
    ComputedStyle a, b, c;
    a.paddingTop = 0, b.paddingTop = 10, c.paddingTop = 20;
    a.transitions = b.transitions = slow, a.transitionCount = b.transitionCount = 1;
    c.transitions = fast, c.transitionCount = 1;
    frameAt(0);
    change(a, b);
    frameAt(0.05);
    EXPECT_FLOAT_EQ(shown(b).paddingTop, 5);
    change(b, c); // a new target with a faster transition: restarts from 5
    frameAt(0.05);
    EXPECT_FLOAT_EQ(shown(c).paddingTop, 5);
    frameAt(0.055);
    // The new list counts, with its 10 ms: half of them are over, and 5 + (20 - 5) * 0.5 = 12.5.
    // Starting from the computed 10 would give 15.
    EXPECT_FLOAT_EQ(shown(c).paddingTop, 12.5f);
    frameAt(0.07);
    EXPECT_EQ(running(kPaddingTop), nullptr);
    EXPECT_FLOAT_EQ(shown(c).paddingTop, 20);
}

TEST_F(Transitions, LayoutOwnsTheOwnBoxSizeButNotThePseudoBox) {
    // Sets the width that the 50 % further down is resolved against.
    widget->setRect({0, 0, 200, 50});
    const TransitionSpec list[] = {spec(kWidth, 100), spec(kTop, 100)};
    ComputedStyle a, b;
    a.width = a.prefWidth = 50, a.widthPercent = 1;
    b.width = b.prefWidth = 100;
    a.top = 0, b.top = 10;
    a.transitions = b.transitions = list, a.transitionCount = b.transitionCount = 2;
    frameAt(0);
    change(a, b);
    // The widget's own size is set by layout, so a transition on it would compete with the layout
    // result and is not started.
    EXPECT_EQ(running(kWidth), nullptr);
    EXPECT_EQ(running(kTop), nullptr); // not relative
    // The same pair of styles on a pseudo box does run, since layout does not place that box.
    change(a, b, kTargetAfter);
    CSSTransitionAnimation* w = running(kWidth, kTargetAfter);
    ASSERT_NE(w, nullptr);
    EXPECT_FLOAT_EQ(w->fromValue, 100); // 50 % of the widget's 200
    // A percentage and a length cannot be mixed, so the start is turned into pixels and the
    // percent flag is cleared.
    EXPECT_EQ(w->currentPercent, 0);
    frameAt(0.05);
    // Both ends come to 100 px. If the 50 were taken as pixels, 75 would show here.
    EXPECT_FLOAT_EQ(shown(b, kTargetAfter).width, 100);
}

TEST_F(Transitions, TransformCoversItsPartsButNotTheOrigin) {
    const TransitionSpec list[] = {spec(kTransform, 100)};
    ComputedStyle a, b;
    // All three values differ from the defaults in a. The origin is a property of its own and must
    // not start through the transform entry.
    b.translateX = 10, b.scaleY = 2, b.transformOriginX = 0;
    a.transitions = b.transitions = list, a.transitionCount = b.transitionCount = 1;
    frameAt(0);
    change(a, b);
    EXPECT_NE(running(kTranslateX), nullptr);
    EXPECT_NE(running(kScaleY), nullptr);
    EXPECT_EQ(running(kTransformOriginX), nullptr);
}

TEST_F(Transitions, UncoveredPropertiesAndEmptyListsCancelTheirBoxOnly) {
    const TransitionSpec both[] = {spec(kOpacity, 100), spec(kPaddingTop, 100)};
    const TransitionSpec one[] = {spec(kOpacity, 100)};
    ComputedStyle a, b, c;
    a.opacity = 1, b.opacity = 0;
    b.paddingTop = 4;
    a.transitions = b.transitions = both, a.transitionCount = b.transitionCount = 2;
    frameAt(0);
    change(a, b);
    // The same transitions on the before box, to show later that cancelling on one box leaves the
    // other alone.
    change(a, b, kTargetBefore);
    c = b;
    c.transitions = one, c.transitionCount = 1;
    // The values are equal, but the new list no longer names padding-top, so that transition is
    // cancelled. Opacity is still listed with the same target and goes on.
    change(b, c);
    EXPECT_EQ(running(kPaddingTop), nullptr);
    EXPECT_NE(running(kOpacity), nullptr);
    // An empty list cancels what is left on this box.
    c.transitions = nullptr, c.transitionCount = 0;
    change(b, c);
    EXPECT_EQ(running(kOpacity), nullptr);
    EXPECT_NE(running(kOpacity, kTargetBefore), nullptr);
}

TEST_F(Transitions, ShadowListsFadeOutOrJumpPastFourLayers) {
    const TransitionSpec list[] = {spec(kBoxShadow, 100)};
    const ShadowSpec two[] = {{2, 2, 4, 0, 0xFF000000u, 0}, {6, 6, 6, 2, 0xFF0000FFu, 0}};
    const ShadowSpec five[] = {{1, 1, 1, 1, 0xFF000000u, 0}, {1, 1, 1, 1, 0xFF000000u, 0},
                               {1, 1, 1, 1, 0xFF000000u, 0}, {1, 1, 1, 1, 0xFF000000u, 0},
                               {1, 1, 1, 1, 0xFF000000u, 0}};
    ComputedStyle a, b, c;
    a.boxShadows = two, a.boxShadowCount = 2;
    // b uses the same array with a count of 1, so the first layer is equal on both sides and just
    // the second one has to fade.
    b.boxShadows = two, b.boxShadowCount = 1;
    c.boxShadows = five, c.boxShadowCount = 5;
    for (ComputedStyle* s : {&a, &b, &c})
        s->transitions = list, s->transitionCount = 1;
    frameAt(0);
    change(a, b);
    frameAt(0.05);
    const ComputedStyle mid = shown(b);
    // The fading layer still counts while the transition runs. Half way its offset is 3 of 6 and
    // its alpha 128 of 255.
    ASSERT_EQ(mid.boxShadowCount, 2);
    EXPECT_EQ(mid.boxShadows[1].offsetX, 3);
    EXPECT_EQ(qk::Color(mid.boxShadows[1].color).a(), 128);
    // Five layers cannot be interpolated, so the list jumps to its new value. The transition
    // already running must end as well, or it would paint over the new list.
    change(b, c);
    EXPECT_EQ(running(kBoxShadow), nullptr);
}

TEST_F(Transitions, ColourWithoutItsOwnValueStartsFromTheWidgetsColour) {
    // The entry kAll covers the colour without naming it.
    const TransitionSpec list[] = {spec(kAll, 100)};
    ComputedStyle a, b;
    b.color = kRed, b.colorExplicit = 1;
    a.transitions = b.transitions = list, a.transitionCount = b.transitionCount = 1;
    frameAt(0);
    change(a, b);
    CSSTransitionAnimation* c = running(kColor);
    ASSERT_NE(c, nullptr);
    // a has no explicit colour, so its own value says nothing about what was painted. The text
    // colour of the fallback is used as the start.
    EXPECT_EQ(c->fromColor, fallback.textColor);
    // The same pair again reuses the remembered list and changes nothing.
    change(a, b);
    // The pointer must be the same one: a new animation towards the same colour would start over
    // at each restyle.
    EXPECT_EQ(running(kColor), c);
}

TEST_F(Transitions, DeletingTheWidgetEndsItsTransitions) {
    const TransitionSpec list[] = {spec(kOpacity, 100)};
    ComputedStyle a, b;
    b.opacity = 0;
    a.transitions = b.transitions = list, a.transitionCount = b.transitionCount = 1;
    frameAt(0);
    change(a, b);
    EXPECT_EQ(context->animations.runningCount(), 1);
    // Done here and not left to TearDown, so that the manager can be checked afterwards. The later
    // reset finds an empty pointer.
    widget.reset();
    EXPECT_EQ(context->animations.runningCount(), 0);
    // A frame after the deletion would reach the freed widget if the manager still held its
    // animation.
    frameAt(0.05);
}

} // namespace
