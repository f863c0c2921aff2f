/*
 * Tests how transition and animation declarations, both shorthand and longhand, become lists of
 * specs kept in a style sheet. The value of such a declaration is an integer that selects a list,
 * so the two helpers parse a block, look up the value under a property id and copy the list out.
 * They return an empty vector when the value isn't an integer. A test that needs more than the
 * list, such as the recorded errors or the other longhands, takes over the sheet through `keep`.
 */
#include "css_test_util.h"
#include "zr/styling/css/easing_keywords.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zr::css {
namespace {

// Copies the specs out because the sheet is destroyed on return unless `keep` takes it. An empty
// result doesn't tell why it is empty, so tests that care also look at the sheet's declarations
// and errors.
std::vector<TransitionSpec> transitions(const std::string& body, PropertyID id = kTransitionProperty,
                                        std::unique_ptr<StyleSheet>* keep = nullptr) {
    auto sheet = test::parseBlock(body);
    const CSSValue v = test::valueOf(*sheet, id);
    std::vector<TransitionSpec> out;
    if (v.kind == ValueKind::Integer)
        for (const TransitionSpec& t : sheet->getTransitionList(uint16_t(v.payload)))
            out.push_back(t);
    if (keep) *keep = std::move(sheet);
    return out;
}

// The shorthand declares the name along with the other longhands, so the default id finds its
// list. A longhand test must pass its own id.
std::vector<AnimationSpec> animations(const std::string& body, PropertyID id = kAnimationName,
                                      std::unique_ptr<StyleSheet>* keep = nullptr) {
    auto sheet = test::parseBlock(body);
    const CSSValue v = test::valueOf(*sheet, id);
    std::vector<AnimationSpec> out;
    if (v.kind == ValueKind::Integer)
        for (const AnimationSpec& a : sheet->getAnimationList(uint16_t(v.payload)))
            out.push_back(a);
    if (keep) *keep = std::move(sheet);
    return out;
}

TEST(Transitions, ShorthandItems) {
    auto one = transitions("transition: opacity 0.3s ease-in 100ms");
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].property, kOpacity);
    EXPECT_EQ(one[0].durationMs, 300);
    // Of two times the first is the duration and the second the delay, even with the easing
    // written between them. The easing is checked through its curve: ease-in is (0.42, 0, 1, 1).
    EXPECT_EQ(one[0].delayMs, 100);
    EXPECT_FLOAT_EQ(one[0].x1, 0.42f);
    EXPECT_FLOAT_EQ(one[0].x2, 1);

    auto all = transitions("transition: 2s");
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].property, kAll);
    // An easing alone, with neither a property nor a time, yields no item.
    EXPECT_TRUE(transitions("transition: ease-in").empty());

    auto border = transitions("transition: border 1s");
    // `border` expands to eight items, with colours from index 0 and widths from index 4, and the
    // last one still carries the duration that was written once.
    ASSERT_EQ(border.size(), 8u);
    EXPECT_EQ(border[0].property, kBorderTopColor);
    EXPECT_EQ(border[4].property, kBorderTopWidth);
    EXPECT_EQ(border[7].durationMs, 1000);

    // An unknown word before the property costs the whole item, while the same word after the
    // property does not.
    EXPECT_TRUE(transitions("transition: foo opacity 1s").empty());
    EXPECT_EQ(transitions("transition: opacity foo 1s").size(), 1u);
    // An unknown unit leaves the number as milliseconds, so 1x is 1. The unit `s` matches in
    // either case, so 1S is 1000.
    EXPECT_EQ(transitions("transition: opacity 1x")[0].durationMs, 1);
    EXPECT_EQ(transitions("transition: opacity 1S")[0].durationMs, 1000);
    EXPECT_EQ(transitions("transition: width -1s steps(4, start)")[0].delayMs, 0);
    // The commas inside steps() and cubic-bezier() belong to the functions and must not split the
    // list, so this makes two items and not five or more.
    auto steps = transitions("transition: width 1s steps(4, start), color 2s cubic-bezier(0, 0, 1, 1)");
    ASSERT_EQ(steps.size(), 2u);
    EXPECT_EQ(steps[0].easingKind, kEasingSteps);
    EXPECT_EQ(steps[0].stepCount, 4);
    EXPECT_EQ(steps[1].property, kColor);
    EXPECT_EQ(steps[1].easingKind, kEasingCubicBezier);

    std::unique_ptr<StyleSheet> sheet;
    transitions("transition: none", kTransitionDelay, &sheet);
    // `none` still declares all four longhands, each with kNoIndex, which differs from leaving
    // them undeclared.
    for (PropertyID id :
         {kTransitionProperty, kTransitionDuration, kTransitionTimingFunction, kTransitionDelay})
        EXPECT_EQ(test::valueOf(*sheet, id), CSSValue::integer(kNoIndex));
    auto inherited = test::parseBlock("transition: inherit");
    EXPECT_EQ(test::valueOf(*inherited, kTransitionDelay), CSSValue::inherit());

    // The substituted word goes through the same expansion as a typed one: `gap` becomes two
    // items, with the column gap second.
    auto viaVar = transitions("--t: 250ms; --p: gap; transition: var(--p) var(--t)");
    ASSERT_EQ(viaVar.size(), 2u);
    EXPECT_EQ(viaVar[1].property, kColumnGap);
    EXPECT_EQ(viaVar[1].durationMs, 250);
    // One unresolved reference empties the whole declaration, including the valid item before it.
    EXPECT_TRUE(transitions("transition: opacity 1s, var(--unknown)").empty());
}

TEST(Transitions, Longhands) {
    // Two durations without a comma are both kept here, whereas animation-duration below keeps one
    // and records an error.
    EXPECT_EQ(transitions("transition-duration: 1s 2s", kTransitionDuration).size(), 2u);
    auto props = transitions("transition-property: all, padding, bogus, color", kTransitionProperty);
    // One for `all`, four for the sides of `padding`, none for `bogus` and one for `color` make
    // six, so the left padding ends up at index 4.
    ASSERT_EQ(props.size(), 6u);
    EXPECT_EQ(props[0].property, kAll);
    EXPECT_EQ(props[4].property, kPaddingLeft);
    EXPECT_EQ(props[5].property, kColor);

    std::unique_ptr<StyleSheet> sheet;
    // The unknown first keyword drops the declaration as a whole; the valid `ease` after it
    // doesn't rescue it.
    EXPECT_TRUE(
        transitions("transition-timing-function: bogus, ease", kTransitionTimingFunction, &sheet).empty());
    EXPECT_FALSE(test::declares(*sheet, kTransitionTimingFunction));
    EXPECT_TRUE(test::hasError(*sheet, "Unknown transition-timing-function keyword"));

    auto timing = transitions("transition-timing-function: steps(2), linear", kTransitionTimingFunction);
    ASSERT_EQ(timing.size(), 2u);
    EXPECT_EQ(timing[0].easingKind, kEasingSteps);
    EXPECT_EQ(timing[1].easingKind, kEasingPreset);
    // A timing list sets only the easing, so the property keeps its default, kAll.
    EXPECT_EQ(timing[1].property, kAll);

    auto noneProp = test::parseBlock("transition-property: none");
    EXPECT_EQ(test::valueOf(*noneProp, kTransitionProperty), CSSValue::integer(kNoIndex));
}

TEST(Animations, ShorthandItems) {
    auto spin = animations("animation: spin 2s infinite alternate");
    ASSERT_EQ(spin.size(), 1u);
    EXPECT_EQ(spin[0].name, cssId("spin"));
    EXPECT_EQ(spin[0].durationMs, 2000);
    EXPECT_EQ(spin[0].iterationCount, kInfiniteIterations);
    EXPECT_EQ(spin[0].direction, 2);

    auto capital = animations("animation: spin 2s Alternate");
    // `Alternate` doesn't match the lower-case direction keyword, so it is taken as a name and
    // replaces `spin`, leaving the direction at 0.
    EXPECT_EQ(capital[0].name, cssId("Alternate"));
    EXPECT_EQ(capital[0].direction, 0);

    auto delays = animations("animation: 1s -500ms");
    EXPECT_EQ(delays[0].durationMs, 1000);
    // A negative delay is kept, while a negative duration, as in the next case, becomes 0.
    EXPECT_EQ(delays[0].delayMs, -500);
    EXPECT_EQ(animations("animation: -1s")[0].durationMs, 0);
    // Iteration counts are fixed point with eight fractional bits: 2.5 * 256 = 640, and the 3 in
    // the longhand test becomes 768.
    EXPECT_EQ(animations("animation: fade 2.5")[0].iterationCount, 640u);
    auto fill = animations("animation: slide both paused reverse ease-out, fade");
    ASSERT_EQ(fill.size(), 2u);
    EXPECT_EQ(fill[0].fillMode, 3);
    EXPECT_EQ(fill[0].playState, 1);
    EXPECT_EQ(fill[0].direction, 1);
    EXPECT_FLOAT_EQ(fill[0].x2, 0.58f);
    EXPECT_EQ(fill[1].name, cssId("fade"));

    std::unique_ptr<StyleSheet> sheet;
    animations("animation: none", kAnimationPlayState, &sheet);
    // The loop relies on the animation longhands having consecutive ids from kAnimationName to
    // kAnimationPlayState.
    for (int id = kAnimationName; id <= kAnimationPlayState; ++id)
        EXPECT_EQ(test::valueOf(*sheet, PropertyID(id)), CSSValue::integer(kNoIndex));
    auto inherited = test::parseBlock("animation: inherit");
    EXPECT_EQ(inherited->declarations().size(), 8u);
}

TEST(Animations, Longhands) {
    auto names = animations("animation-name: none, slide", kAnimationName);
    ASSERT_EQ(names.size(), 2u);
    // `none` inside a list keeps its place as name 0, so `slide` stays at index 1 and still lines
    // up with the other longhands' lists.
    EXPECT_EQ(names[0].name, 0u);
    EXPECT_EQ(names[1].name, cssId("slide"));

    std::unique_ptr<StyleSheet> sheet;
    auto durations = animations("animation-duration: 1s 2s", kAnimationDuration, &sheet);
    EXPECT_EQ(durations.size(), 1u);
    EXPECT_TRUE(test::hasError(*sheet, "Expected property name"));

    EXPECT_EQ(animations("animation-delay: -2s", kAnimationDelay)[0].delayMs, -2000);
    EXPECT_EQ(
        animations("animation-iteration-count: infinite, 3", kAnimationIterationCount)[1].iterationCount,
        768u);
    EXPECT_EQ(animations("animation-direction: alternate-reverse", kAnimationDirection)[0].direction, 3);
    // Fill modes are matched by exact case, so `Forwards` leaves 0, while the play state on the
    // next line accepts capitals.
    EXPECT_EQ(animations("animation-fill-mode: Forwards", kAnimationFillMode)[0].fillMode, 0);
    EXPECT_EQ(animations("animation-play-state: PAUSED", kAnimationPlayState)[0].playState, 1);

    EXPECT_TRUE(animations("animation-timing-function: wobble", kAnimationTimingFunction, &sheet).empty());
    EXPECT_FALSE(test::declares(*sheet, kAnimationTimingFunction));
    EXPECT_TRUE(test::hasError(*sheet, "Unknown animation-timing-function keyword"));
}

} // namespace
} // namespace zr::css
