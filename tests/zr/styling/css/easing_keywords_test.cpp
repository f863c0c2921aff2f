/*
 * Checks how easing words and functions fill the fields of transition and animation specs, and
 * which names transitions and animations accept. The argument parsers are called directly on a
 * tokenizer, while the list limit is checked through a parsed sheet. Several cases preset fields
 * to odd values, so that a field left alone can be told from one that was written.
 */
#include "css_test_util.h"
#include "zr/styling/css/easing_keywords.h"

#include <gtest/gtest.h>

namespace zr::css {
namespace {

TransitionSpec parsedArgs(const char* args, bool steps, bool& ok) {
    // The text starts behind the opening parenthesis and includes the closing one, as the argument
    // parsers expect.
    CSSTokenizer tok(args);
    TransitionSpec spec;
    // A later 99 proves that a failed parse left the kind untouched.
    spec.easingKind = 99;
    ok = steps ? parseStepsArgs(tok, spec) : parseCubicBezierArgs(tok, spec);
    return spec;
}

TEST(EasingKeywords, KeywordsSetTheEasingFields) {
    struct Case {
        const char* name;
        uint8_t kind;
        float x1, y1, x2, y2;
    } cases[] = {{"EASE-IN", kEasingCubicBezier, 0.42f, 0, 1, 1},
                 {"ease", kEasingCubicBezier, 0.25f, 0.1f, 0.25f, 1},
                 {"ease-out", kEasingCubicBezier, 0, 0, 0.58f, 1},
                 {"ease-in-out", kEasingCubicBezier, 0.42f, 0, 0.58f, 1},
                 {"step-start", kEasingStepStart, 9, 9, 9, 9},
                 {"step-end", kEasingStepEnd, 9, 9, 9, 9},
                 {"linear", kEasingPreset, 9, 9, 9, 9},
                 {"bounce", kEasingPreset, 9, 9, 9, 9}};
    for (const Case& c : cases) {
        AnimationSpec spec;
        // An expected 9 in the table means that the keyword must not write the control points.
        // That holds for the step and preset kinds.
        spec.x1 = spec.y1 = spec.x2 = spec.y2 = 9;
        spec.easingPreset = 0;
        applyEasingKeyword(spec, c.name);
        EXPECT_EQ(spec.easingKind, c.kind) << c.name;
        EXPECT_FLOAT_EQ(spec.x1, c.x1) << c.name;
        EXPECT_FLOAT_EQ(spec.y1, c.y1) << c.name;
        EXPECT_FLOAT_EQ(spec.x2, c.x2) << c.name;
        EXPECT_FLOAT_EQ(spec.y2, c.y2) << c.name;
        // An unknown word such as bounce ends up with the linear preset, the same as linear
        // itself.
        if (c.kind == kEasingPreset) {
            EXPECT_EQ(spec.easingPreset, kLinearEasingPreset) << c.name;
        }
    }
    EXPECT_TRUE(isEasingKeyword("Step-End"));
    EXPECT_FALSE(isEasingKeyword("steps"));
}

TEST(EasingKeywords, CubicBezierClampsXAndKeepsY) {
    bool ok = false;
    // The x values are clamped to the range 0 to 1, so 1.5 becomes 1, while y may overshoot and
    // stays -2. The comma missing between 0.3 and 3 is tolerated.
    TransitionSpec s = parsedArgs("1.5, -2, 0.3 3)", false, ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(s.easingKind, kEasingCubicBezier);
    EXPECT_FLOAT_EQ(s.x1, 1);
    EXPECT_FLOAT_EQ(s.y1, -2);
    EXPECT_FLOAT_EQ(s.x2, 0.3f);
    EXPECT_FLOAT_EQ(s.y2, 3);
    TransitionSpec missing = parsedArgs("0.1, 0.2, 0.3)", false, ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(missing.easingKind, 99);
}

// Counts are clamped to what uint16_t can hold, with 1 as the least: 0 and -3 give 1, and 100000
// gives 65535. An unknown position word falls back to the end position without failing.
TEST(EasingKeywords, StepsCountsAndPositions) {
    struct Case {
        const char* args;
        uint16_t steps;
        uint8_t position;
    } cases[] = {{"0)", 1, kJumpEnd},          {"4, start)", 4, kJumpStart},  {"3, jump-both)", 3, kJumpBoth},
                 {"100000)", 65535, kJumpEnd}, {"2, sideways)", 2, kJumpEnd}, {"5, jump-none)", 5, kJumpNone},
                 {"-3)", 1, kJumpEnd}};
    for (const Case& c : cases) {
        bool ok = false;
        TransitionSpec s = parsedArgs(c.args, true, ok);
        ASSERT_TRUE(ok) << c.args;
        EXPECT_EQ(s.easingKind, kEasingSteps);
        EXPECT_EQ(s.stepCount, c.steps) << c.args;
        EXPECT_EQ(s.stepsPosition, c.position) << c.args;
    }
    // Starting from true shows that the parser really reports the missing count.
    bool ok = true;
    parsedArgs("start)", true, ok);
    EXPECT_FALSE(ok);
}

TEST(EasingKeywords, TransitionNamesAndShorthandGroups) {
    ASSERT_NE(findTransitionShorthand("Border"), nullptr);
    EXPECT_EQ(findTransitionShorthand("Border")->count, 8);
    EXPECT_EQ(findTransitionShorthand("borders"), nullptr);
    // A shorthand stands for a group of properties, so it has no single name to return. A value
    // that is not a name gives an empty view too.
    EXPECT_TRUE(transitionPropertyName(CSSValue::name(cssId("Border"))).empty());
    EXPECT_EQ(transitionPropertyName(CSSValue::name(cssId("gap"))), "gap");
    EXPECT_EQ(transitionPropertyName(CSSValue::name(cssId("padding-top"))), "padding-top");
    EXPECT_EQ(transitionPropertyName(CSSValue::name(cssId("all"))), "all");
    EXPECT_TRUE(transitionPropertyName(CSSValue::integer(5)).empty());
}

// Case is ignored for some words, such as NONE and Paused, but not for others: both is reserved
// while Both is free to use as a name.
TEST(EasingKeywords, ReservedAnimationNames) {
    for (const char* reserved :
         {"NONE", "Paused", "infinite", "ease-in", "both", "alternate-reverse", "Revert"})
        EXPECT_TRUE(isReservedAnimationName(reserved)) << reserved;
    for (const char* free : {"Both", "NORMAL", "spin", "Alternate"})
        EXPECT_FALSE(isReservedAnimationName(free)) << free;
    EXPECT_TRUE(isReservedAnimationNameValue(CSSValue::keyword(kKwNone)));
    EXPECT_TRUE(isReservedAnimationNameValue(CSSValue::name(cssId("paused"))));
    // A value carries only the hash of its name, and the hash depends on case. So Paused is free
    // here, although the text form above is reserved.
    EXPECT_FALSE(isReservedAnimationNameValue(CSSValue::name(cssId("Paused"))));
    EXPECT_EQ(matchIdentValue(CSSValue::keyword(kKwNormal), kAnimDirectionKeywords), "normal");
}

TEST(EasingKeywords, TransitionListsStopAt255Entries) {
    std::string value;
    for (int i = 0; i < 300; ++i)
        value += (i ? ", " : "") + std::to_string(i) + "ms";
    auto sheet = test::parseBlock("transition-duration:" + value);
    // The declaration's value does not contain the list, only the number under which the sheet
    // keeps it, so the sheet must stay alive while the list is read.
    auto list = sheet->getTransitionList(uint16_t(test::valueOf(*sheet, kTransitionDuration).payload));
    ASSERT_EQ(list.size(), 255u);
    // Later values change the last entry instead of adding one.
    EXPECT_EQ(list.back().durationMs, 299);
    // Fields that the duration list does not mention hold their defaults.
    EXPECT_EQ(list.front().property, kAll);
    EXPECT_EQ(list.front().easingKind, kEasingCubicBezier);
}

} // namespace
} // namespace zr::css
