/*
 * Runs keyframe animations from parsed sheet text to the style a widget would be painted with. A
 * test parses a sheet, fills an AnimationSpec, starts it and then sets the clock by hand, one
 * frame at a time. The style read back is a copy of the computed style with the running animations
 * applied on top. The fixture supplies the context, whose animation manager drops instances that
 * have ended, are paused or belong to a hidden widget. The clock has to be set before an animation
 * starts, since the start time is taken from it.
 */
#include "support/runtime_fixture.h"
#include "zr/runtime/log_sink.h"
#include "zr/runtime/logger.h"
#include "zr/styling/css/css_parser.h"
#include "zr/styling/css/style_context.h"
#include "zr/styling/css_paint/css_keyframes.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using namespace zr::css;

// Counts the messages that reach it from warning level up. It registers itself with the global
// logger and takes itself out again in the destructor, so the logger is not left with a pointer to
// a dead stack object.
struct CountingSink : zr::LogSink {
    CountingSink() : zr::LogSink(zr::LogLevel::Warning) { zr::ZRSystem::getLogger().addSink(this, false); }
    ~CountingSink() override { zr::ZRSystem::getLogger().removeSink(this); }
    void log(const zr::LogMsg&) override { ++lines; }
    int lines = 0;
};

// A widget in a style context whose sheet holds the keyframes; the
// animations are stepped frame by frame on the context's clock.
class Keyframes : public zr::test::RuntimeFixture {
protected:
    void SetUp() override {
        RuntimeFixture::SetUp();
        widget = std::make_unique<zr::ZRWidget>();
        widget->setOwnStyleContext(&styles);
    }
    // The widget goes first, while the runtime it was created under still exists.
    void TearDown() override {
        widget.reset();
        RuntimeFixture::TearDown();
    }
    // The parsed sheet is handed to the style context and is not deleted here. The member parsed
    // just remembers which sheet it was, for the tests that remove it again.
    void sheet(std::string_view text) {
        auto* s = new StyleSheet;
        CSSParser::parse(text, *s, &styles, nullptr, nullptr, false, nullptr);
        styles.addProvider(s, kPriorityApp, true);
        parsed = s;
    }
    // Linear easing lets the expected values be worked out by plain proportion. Fields not set
    // here keep the defaults of AnimationSpec, and tests change them before starting.
    AnimationSpec anim(std::string_view name, int32_t durationMs) {
        AnimationSpec a;
        a.name = cssId(name);
        a.durationMs = durationMs;
        a.easingKind = kEasingPreset;
        a.easingPreset = kLinearEasingPreset;
        return a;
    }
    // The spec is copied into a member because the style holds a pointer to it, which must stay
    // valid after this call returns. The old style passed along is before, which has no
    // animations.
    void start(const AnimationSpec& spec) {
        specs[0] = spec;
        style.animations = specs;
        style.animationCount = 1;
        startAnimations(widget.get(), &before, &style, kTargetBox);
    }
    // Nothing moves between calls: the clock changes here and the manager is updated once.
    void frameAt(double seconds) {
        context->renderTime = seconds;
        context->animations.update();
    }
    // Works on a copy, so style keeps its own values for the next start. Without an animation
    // state the copy is returned as it is.
    ComputedStyle shown() {
        ComputedStyle s = style;
        if (CSSAnimationState* state = findCSSAnimationState(widget.get())) state->applyTo(s, kTargetBox);
        return s;
    }
    zr::css::StyleContext styles;
    std::unique_ptr<zr::ZRWidget> widget;
    const StyleSheet* parsed = nullptr;
    AnimationSpec specs[1];
    ComputedStyle before, style;
};

TEST_F(Keyframes, ImplicitEndsComeFromTheOwnStyle) {
    sheet("@keyframes pulse { 50% { padding-left: 20px } }");
    style.paddingLeft = 10;
    frameAt(0);
    start(anim("pulse", 1000));
    CSSAnimationInstance* a = findCSSAnimationState(widget.get())->find(kTargetBox, cssId("pulse"));
    ASSERT_NE(a, nullptr);
    // The sheet gives just the 50 % stop. The stops at 0 % and 100 % are added with the padding of
    // the own style, 10, so a quarter of the way shows 15, half way between 10 and 20.
    EXPECT_EQ(a->stopCount, 3);
    struct Step {
        double t;
        float value;
    };
    for (Step s : {Step{0, 10}, Step{0.25, 15}, Step{0.5, 20}, Step{0.75, 15}}) {
        frameAt(s.t);
        EXPECT_FLOAT_EQ(shown().paddingLeft, s.value) << s.t;
    }
    // No fill mode is set, so the instance is dropped when its second is over and the own style
    // shows again.
    frameAt(1.0);
    EXPECT_EQ(findCSSAnimationState(widget.get())->find(kTargetBox, cssId("pulse")), nullptr);
    EXPECT_FLOAT_EQ(shown().paddingLeft, 10);
}

TEST_F(Keyframes, LaterKeyframeAtTheSameOffsetWins) {
    sheet("@keyframes jump { 0% { opacity: 0 } 50% { opacity: 0.2 } 50% { opacity: 0.8 } 100% { opacity: 1 } }");
    frameAt(0);
    start(anim("jump", 1000));
    // This samples exactly on the doubled offset, where the earlier keyframe would give 0.2.
    frameAt(0.5);
    EXPECT_FLOAT_EQ(shown().opacity, 0.8f);
}

TEST_F(Keyframes, AlternatingPartialCountEndsMidwayAndHolds) {
    sheet("@keyframes slide { from { padding-top: 0px } to { padding-top: 100px } }");
    AnimationSpec spec = anim("slide", 1000);
    // The count is in units of 1/256, so fractions can be stored in an integer: 640 / 256 = 2.5.
    spec.iterationCount = 640; // 2.5
    spec.direction = 2;
    spec.fillMode = 1;
    frameAt(0);
    start(spec);
    // The second pass is a quarter done and runs from 100 down to 0, which leaves 75.
    frameAt(1.25);
    EXPECT_FLOAT_EQ(shown().paddingTop, 75); // backwards in the second pass
    // The animation ended at 2.5 s, half way through the third pass. That pass runs forwards
    // again, so the value held is 50 and not one of the two ends.
    frameAt(3.0);
    EXPECT_FLOAT_EQ(shown().paddingTop, 50);
    EXPECT_EQ(context->animations.runningCount(), 0); // out of the manager, still applying
    frameAt(9.0);
    EXPECT_FLOAT_EQ(shown().paddingTop, 50);
}

TEST_F(Keyframes, ZeroIterationsWithForwardsShowTheFirstStop) {
    sheet("@keyframes grow { 20% { padding-top: 40px } to { padding-top: 100px } }");
    style.paddingTop = 7;
    AnimationSpec spec = anim("grow", 1000);
    // With no iterations the animation is over as soon as it starts. Fill mode 1 then holds
    // progress 0 and not the last stop, so the 100 must not appear.
    spec.iterationCount = 0;
    spec.fillMode = 1;
    frameAt(0);
    start(spec);
    frameAt(0);
    EXPECT_FLOAT_EQ(shown().paddingTop, 7); // the implicit 0 % stop: the own style
}

TEST_F(Keyframes, FillBackwardsCoversTheDelay) {
    sheet("@keyframes fade { from { opacity: 0.25 } to { opacity: 0.75 } }");
    style.opacity = 1;
    AnimationSpec spec = anim("fade", 1000);
    spec.delayMs = 1000;
    // Mode 2 applies the first stop while the delay is still running; without it the own opacity
    // of 1 would show.
    spec.fillMode = 2;
    frameAt(0);
    start(spec);
    frameAt(0.5);
    EXPECT_FLOAT_EQ(shown().opacity, 0.25f);
    // The same animation again without a fill mode. The old instance has to go first, so that the
    // new one starts with the clock at 0.5.
    spec.fillMode = 0;
    spec.name = cssId("fade");
    startAnimations(widget.get(), &style, &before, kTargetBox); // name leaves: cancelled
    start(spec);
    frameAt(0.6);
    EXPECT_FLOAT_EQ(shown().opacity, 1);
    // The delay ends at 0.5 + 1 = 1.5 s, so 0.6 of the pass is done: 0.25 + 0.5 * 0.6 = 0.55.
    frameAt(2.1);
    EXPECT_NEAR(shown().opacity, 0.25f + 0.5f * 0.6f, 1e-6); // started at 0.5, 1 s late
}

TEST_F(Keyframes, ZeroDurationForwardsAppliesTheEndAtOnce) {
    sheet("@keyframes snap { to { border-top-color: #ff0000 } }");
    AnimationSpec spec = anim("snap", 0);
    spec.fillMode = 1;
    frameAt(0);
    start(spec);
    // No frame has run since the start, so the end value must come from the start itself. A zero
    // duration must not lead to a division either.
    EXPECT_EQ(shown().borderTopColor, qk::Color(255, 0, 0));
    frameAt(5);
    EXPECT_EQ(shown().borderTopColor, qk::Color(255, 0, 0));
}

TEST_F(Keyframes, PausedWithADelayShowsTheFirstStopAndResumesAfterTheDelay) {
    sheet("@keyframes move { from { margin-left: 0px } to { margin-left: 100px } }");
    AnimationSpec spec = anim("move", 1000);
    spec.delayMs = 500;
    // Play state 1 is paused. Fill mode 3 covers both the delay and the time after the end, so the
    // first stop shows at once.
    spec.playState = 1;
    spec.fillMode = 3;
    frameAt(0);
    start(spec);
    EXPECT_FLOAT_EQ(shown().marginLeft, 0);
    // Two seconds on the clock do not count towards the delay, because a paused animation is not
    // in the manager.
    frameAt(2);
    EXPECT_EQ(context->animations.runningCount(), 0);
    spec.playState = 0;
    // Running begins at 2 s with the whole delay still ahead. The pass therefore starts at 2.5 s:
    // at 2.25 the first stop still shows, and at 3.0 half of the pass is done.
    start(spec);
    frameAt(2.25);
    EXPECT_FLOAT_EQ(shown().marginLeft, 0);
    frameAt(3.0);
    EXPECT_FLOAT_EQ(shown().marginLeft, 50);
}

TEST_F(Keyframes, HidingSuspendsAndPaintingResumesWhereItStopped) {
    sheet("@keyframes move { from { margin-left: 0px } to { margin-left: 100px } }");
    frameAt(0);
    start(anim("move", 1000));
    frameAt(0.25);
    EXPECT_FLOAT_EQ(shown().marginLeft, 25);
    widget->setVisibility(zr::Visibility::Invisible);
    frameAt(0.5); // noticed here: half a second has played
    EXPECT_EQ(context->animations.runningCount(), 0);
    widget->setVisibility(zr::Visibility::Visible);
    // Becoming visible does not restart the animation by itself, so the last value applied, 25,
    // stays.
    frameAt(10);
    EXPECT_FLOAT_EQ(shown().marginLeft, 25);
    // Stands in for the painting that would resume it. The time played up to the suspension was
    // 0.5 s, so a quarter of a second later the progress is 0.75.
    findCSSAnimationState(widget.get())->resumeSuspended();
    frameAt(10.25);
    EXPECT_FLOAT_EQ(shown().marginLeft, 75);
}

TEST_F(Keyframes, AtMostSixteenPropertiesAndFourShadowLayers) {
    std::string to = "to { ";
    // Twenty varying properties that layout does not own.
    const char* names[] = {"padding-top", "padding-right", "padding-bottom", "padding-left", "margin-top",
                           "margin-right", "margin-bottom", "margin-left", "border-bottom-left-radius",
                           "border-bottom-right-radius", "text-decoration-thickness", "font-size", "row-gap",
                           "column-gap", "outline-width", "outline-offset", "text-indent",
                           "border-top-left-radius", "border-top-right-radius"};
    for (const char* n : names)
        to += std::string(n) + ": 3px; ";
    // Opacity is the twentieth property after the nineteen names above, four more than an
    // animation can hold.
    to += "opacity: 0.5; ";
    // Five shadow layers are one past the limit, so the whole property is left out with a warning
    // of its own and takes none of the sixteen places.
    to += "box-shadow: 1px 1px red, 2px 2px red, 3px 3px red, 4px 4px red, 5px 5px red } ";
    sheet("@keyframes many { " + to + "}");
    // Created after the sheet is parsed, so messages from parsing are not counted.
    CountingSink sink;
    zr::Logger& logger = zr::ZRSystem::getLogger();
    const zr::LogLevel saved = logger.getLevel();
    // Lowers the logger's own threshold so that warnings get through to the sink whatever level
    // was set. The saved level goes back before the checks, since a failed ASSERT returns early.
    logger.setLevel(zr::LogLevel::Trace);
    frameAt(0);
    start(anim("many", 1000));
    logger.setLevel(saved);
    CSSAnimationInstance* a = findCSSAnimationState(widget.get())->find(kTargetBox, cssId("many"));
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->propertyCount, 16);
    EXPECT_EQ(sink.lines, 2); // the shadow warning, then four dropped
    for (uint8_t i = 0; i < a->propertyCount; ++i)
        EXPECT_NE(a->properties[i].property, kBoxShadow);
}

TEST_F(Keyframes, NamesRestartOnlyWhenTheyComeBack) {
    sheet("@keyframes blink { from { opacity: 0 } to { opacity: 1 } }");
    frameAt(0);
    start(anim("blink", 100));
    frameAt(0.2); // ended
    CSSAnimationState* state = findCSSAnimationState(widget.get());
    EXPECT_EQ(state->find(kTargetBox, cssId("blink")), nullptr);
    // The name is in both the old and the new style here, so an animation that has already ended
    // must not begin again on an unrelated restyle.
    ComputedStyle restyled = style;
    restyled.paddingTop = 3;
    startAnimations(widget.get(), &style, &restyled, kTargetBox);
    EXPECT_EQ(state->find(kTargetBox, cssId("blink")), nullptr);
    // First the name disappears from the style, then it comes back, and that counts as new.
    startAnimations(widget.get(), &style, &before, kTargetBox);
    startAnimations(widget.get(), &before, &style, kTargetBox);
    EXPECT_NE(state->find(kTargetBox, cssId("blink")), nullptr);
}

TEST_F(Keyframes, ForgettingTheSheetEndsItsAnimations) {
    sheet("@keyframes blink { from { opacity: 0 } to { opacity: 1 } }");
    frameAt(0);
    start(anim("blink", 1000));
    EXPECT_EQ(context->animations.runningCount(), 1);
    // Instances hold on to what they use from the sheet, so they must be ended before it goes
    // away. The widget's state object itself stays, with an empty list.
    forgetStyleSheetAnimations(parsed);
    EXPECT_EQ(context->animations.runningCount(), 0);
    EXPECT_EQ(findCSSAnimationState(widget.get())->instances, nullptr);
}

TEST_F(Keyframes, DestroyingTheSheetEndsItsAnimations) {
    sheet("@keyframes blink { from { opacity: 0 } to { opacity: 1 } }");
    frameAt(0);
    start(anim("blink", 1000));
    EXPECT_EQ(context->animations.runningCount(), 1);
    // Taking the sheet out of the context has the same effect without an explicit call to forget
    // it. The pointer parsed is not used after this.
    styles.removeProvider(parsed);
    EXPECT_EQ(context->animations.runningCount(), 0);
    EXPECT_EQ(findCSSAnimationState(widget.get())->instances, nullptr);
    // One more frame shows that the manager kept no pointer to the ended animation.
    frameAt(0.5);
}

} // namespace
