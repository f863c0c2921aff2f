/*
 * Checks the style accessors, the interpolation functions and the easing functions directly, with
 * no widget, clock or running animation. The accessor tests write a value into a ComputedStyle,
 * read it back and ask the matching WouldChange function whether the same write would still alter
 * anything. The interpolation tests feed two end values and a position t, including positions
 * below 0 and above 1. The easing tests cover what turns a linear t into that position. No state
 * is shared between tests, so their order does not matter.
 */
#include "zr/styling/css/computed_style.h"
#include "zr/styling/css/style_sheet.h"
#include "zr/styling/css_paint/css_interpolation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace zr::css;

TEST(Animatable, TableAndList) {
    const auto list = animatableProperties();
    ASSERT_EQ(list.size(), 61u);
    EXPECT_EQ(list.front(), kColor);
    EXPECT_EQ(list.back(), kBoxShadow);
    // The kind alone does not tell whether a property can be animated: kPrefWidth reports a float
    // kind and is still refused. Callers have to ask isAnimatableProperty first.
    EXPECT_FALSE(isAnimatableProperty(kPrefWidth));
    EXPECT_EQ(animatableKind(kPrefWidth), kValueFloat);
    // Numbers that are not in the list, up to the largest byte, must give false and not read past
    // a table.
    EXPECT_FALSE(isAnimatableProperty(PropertyID(120)));
    EXPECT_FALSE(isAnimatableProperty(PropertyID(255)));
    EXPECT_EQ(animatableKind(kIconColor), kValueColor);
    EXPECT_EQ(animatableKind(kBackgroundPositionY), kValueFloat);
    EXPECT_EQ(animatableKind(kBoxShadow), kValueShadowList);
    EXPECT_FALSE(isAnimatableProperty(kFontFamily));
    for (PropertyID p : list)
        EXPECT_TRUE(isAnimatableProperty(p)) << int(p);
}

TEST(Animatable, FloatWritesNormaliseAsTheCascadeDoes) {
    ComputedStyle s;
    s.fontSpec = 0x3Fu; // weight and style bits stay
    writeFloat(s, kFontSize, 20000);
    // The size is kept in quarter pixels from bit 11 up. 20000 px would be 80000 quarters, which
    // is held at 65535 and reads back as 65535 / 4 = 16383.75.
    EXPECT_EQ((s.fontSpec & kFontSizeBits) >> 11, 65535u);
    EXPECT_FLOAT_EQ(readFloat(s, kFontSize), 16383.75f);
    EXPECT_EQ(s.fontSpec & 0x3Fu, 0x3Fu);
    writeFloat(s, kFontSize, -3);
    EXPECT_EQ(readFloat(s, kFontSize), 0);

    s.borderTopStyle = kKwHidden;
    // A hidden border has no width, so the 4 is stored as 0. The change check normalises its
    // argument the same way; otherwise it would report a difference that no write could remove.
    writeFloat(s, kBorderTopWidth, 4);
    EXPECT_EQ(s.borderTopWidth, 0);
    EXPECT_FALSE(writeFloatWouldChange(s, kBorderTopWidth, 4, false));

    writeFloat(s, kOpacity, 1.5f);
    EXPECT_EQ(s.opacity, 1);
    EXPECT_FALSE(writeFloatWouldChange(s, kOpacity, 1.5f, false));
    // NaN has to end up as a number in range, because a NaN left in the style would compare
    // unequal to itself at each later check.
    writeFloat(s, kOpacity, std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(s.opacity, 0);

    writeFloat(s, kWidth, 120);
    EXPECT_EQ(s.prefWidth, 120);
    // Writing the width also fills prefWidth, and the check looks at prefWidth too, so a
    // difference there alone asks for a new write.
    s.prefWidth = 80;
    EXPECT_TRUE(writeFloatWouldChange(s, kWidth, 120, false));

    ComputedStyle t;
    t.top = 5;
    EXPECT_TRUE(writeFloatWouldChange(t, kTop, 5, false)); // not set yet
    writeFloat(t, kTop, 5);
    EXPECT_EQ(t.topSet, 1);
    EXPECT_FALSE(writeFloatWouldChange(t, kTop, 5, false));
    EXPECT_TRUE(writeFloatWouldChange(t, kTop, 5, true)); // percent flag differs

    writeFloat(t, kBackdropFilter, 2.3f);
    // The blur is stored in quarters: 2.3 * 4 = 9.2, kept as 9, which stands for 2.25.
    EXPECT_EQ(t.backdropBlur, 9);
    EXPECT_TRUE(writeFloatWouldChange(t, kBackdropFilter, 2.3f, false)); // not quantised first
    writeFloat(t, kTextIndent, 3);
    // Writing a text property also raises the content paint flag, which this style did not get
    // from any earlier write.
    EXPECT_EQ(t.setsContentPaint, 1);
    // Float access to a colour property is harmless: it reads 0 and reports that nothing would
    // change.
    EXPECT_EQ(readFloat(t, kColor), 0);
    EXPECT_FALSE(writeFloatWouldChange(t, kColor, 3, false));
}

TEST(Animatable, ColourWritesSetTheContentFlags) {
    ComputedStyle s;
    s.color = qk::Color(10, 20, 30);
    // The colour value is already equal, but the explicit flag is not set, and that counts as a
    // change. The write sets the flag, after which the same call returns false.
    EXPECT_TRUE(writeColorWouldChange(s, kColor, s.color)); // not explicit yet
    writeColor(s, kColor, s.color);
    EXPECT_EQ(s.colorExplicit, 1);
    EXPECT_EQ(s.setsContentPaint, 1);
    EXPECT_FALSE(writeColorWouldChange(s, kColor, s.color));
    writeColor(s, kIconColor, qk::Color(1, 2, 3));
    EXPECT_EQ(s.iconColorExplicit, 1);
    EXPECT_EQ(readColor(s, kIconColor), qk::Color(1, 2, 3));
    // The opposite mismatch, colour access to a float property, gives no change and a zero colour.
    EXPECT_FALSE(writeColorWouldChange(s, kOpacity, qk::Color(1, 2, 3)));
    EXPECT_EQ(readColor(s, kOpacity).value, 0u);
}

TEST(Interpolation, ScalarsAndColoursAtTheEndsAndBeyond) {
    struct Case {
        double t;
        uint8_t byte;
        int16_t i16;
    };
    // The byte runs along 10 + 100 * t and is clamped: t = -1 gives -90, stored as 0, and t = 3
    // gives 310, stored as 255. The 16-bit value follows -10 + 20 * t and has room for the
    // overshoot, so it reaches -30 and 50.
    for (Case c : {Case{0, 10, -10}, Case{0.5, 60, 0}, Case{1, 110, 10}, Case{-1, 0, -30}, Case{3, 255, 50}}) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(lerpByte(10, 110, c.t), c.byte);
        EXPECT_EQ(lerpInt16(-10, 10, c.t), c.i16);
    }
    EXPECT_EQ(lerpInt16(0, 5, 0.5), 3); // half away from zero
    EXPECT_EQ(lerpInt16(0, -5, 0.5), -3);
    // From transparent black to red: red at half alpha, not a dark red.
    EXPECT_EQ(lerpColor(qk::Color(0u), qk::Color(255, 0, 0), 0.5), qk::Color(255, 0, 0, 128));
    EXPECT_EQ(lerpColor(qk::Color(0, 0, 255), qk::Color(255, 0, 0), 1), qk::Color(255, 0, 0));
}

TEST(Interpolation, ShadowLayersGrowFromAndShrinkIntoNothing) {
    AnimatableShadowBuffer b;
    // The fields are offset x, offset y, blur, spread, colour and inset flag, in that order.
    b.fromLayers[0] = {4, 6, 10, 2, 0xFF0000FFu, 1};
    b.fromLayers[1] = {2, 2, 2, 2, 0xFF00FF00u, 0};
    b.fromCount = 2;
    b.toLayers[0] = {0, 0, 0, 0, 0xFF0000FFu, 0};
    b.toCount = 1;
    // The second start layer has no partner at the end, so it runs towards zero offsets, blur and
    // spread and a transparent version of its own colour. Half way its offset goes from 2 to 1 and
    // its alpha from 255 to 128, while the green stays full.
    lerpShadows(b, 0.5);
    ASSERT_EQ(b.outCount, 2);
    EXPECT_EQ(b.outLayers[0].offsetX, 2);
    EXPECT_EQ(b.outLayers[0].blur, 5);
    EXPECT_EQ(b.outLayers[0].inset, 0); // the end layer's flag
    EXPECT_EQ(b.outLayers[1].offsetX, 1);
    EXPECT_EQ(qk::Color(b.outLayers[1].color), qk::Color(0, 255, 0, 128));
    lerpShadows(b, 1);
    EXPECT_EQ(b.outLayers[1].spread, 0);
    EXPECT_EQ(qk::Color(b.outLayers[1].color).a(), 0);

    ComputedStyle s1, s2;
    const ShadowSpec a[] = {{1, 1, 1, 1, 0xFF000000u, 0}};
    // A second array with the same content shows that the lists are compared layer by layer and
    // not by pointer.
    const ShadowSpec same[] = {{1, 1, 1, 1, 0xFF000000u, 0}};
    s1.boxShadows = a, s1.boxShadowCount = 1;
    s2.boxShadows = same, s2.boxShadowCount = 1;
    EXPECT_TRUE(shadowsEqual(s1, s2));
    s2.boxShadowCount = 0;
    EXPECT_FALSE(shadowsEqual(s1, s2));
    ShadowSpec out[4];
    EXPECT_EQ(snapshotShadows(s1, out), 1);
    // Five layers are one more than a buffer of four can take, so such a list cannot be
    // interpolated.
    s1.boxShadowCount = 5;
    EXPECT_FALSE(shadowsInterpolable(s1));
}

TEST(Easing, CubicBezierCurves) {
    EXPECT_NEAR(remapEasing(kEasingCubicBezier, kJumpEnd, 0, 0.25f, 0.1f, 0.25f, 1, 0.5), 0.8024, 1e-3);
    // Input outside 0 to 1 is held at the ends of the curve. The output is not held, as the
    // overshooting curve below shows.
    EXPECT_EQ(remapEasing(kEasingCubicBezier, kJumpEnd, 0, 0.25f, 0.1f, 0.25f, 1, -0.2), 0);
    EXPECT_EQ(remapEasing(kEasingCubicBezier, kJumpEnd, 0, 0.25f, 0.1f, 0.25f, 1, 1.2), 1);
    double lowest = 1, highest = 0;
    for (int i = 1; i < 100; ++i) {
        // With control point heights of -0.5 and 1.5 the curve dips below 0 near the start and
        // rises above 1 near the end. Clamping the result would remove both.
        const double y = remapEasing(kEasingCubicBezier, kJumpEnd, 0, 0.3f, -0.5f, 0.7f, 1.5f, i / 100.0);
        lowest = std::min(lowest, y), highest = std::max(highest, y);
    }
    EXPECT_LT(lowest, 0);
    EXPECT_GT(highest, 1);
    // Linear control points give the identity.
    EXPECT_NEAR(remapEasing(kEasingCubicBezier, kJumpEnd, 0, 0, 0, 1, 1, 0.37), 0.37, 1e-5);
}

TEST(Easing, StepFunctionsTable) {
    struct Case {
        EasingKind kind;
        StepsPosition position;
        uint16_t steps;
        double t, expected;
    };
    // Jump-end with 4 steps at 0.99 gives floor(3.96) / 4 = 0.75. Jump-start adds one step, so t =
    // 0 gives 1 / 4; jump-both with 3 steps has 4 rises, also 1 / 4; jump-none with 3 steps has 2
    // rises, so 0.5 gives 1 / 2. Jump-none with one step would divide by zero and yields 0. Zero
    // steps act as a single step at the end, and an unknown position returns t unchanged.
    const Case cases[] = {
        {kEasingSteps, kJumpEnd, 4, 0.5, 0.5},     {kEasingSteps, kJumpEnd, 4, 0.99, 0.75},
        {kEasingSteps, kJumpEnd, 4, 1, 1},         {kEasingSteps, kJumpStart, 4, 0, 0.25},
        {kEasingSteps, kJumpNone, 1, 0.5, 0},      {kEasingSteps, kJumpNone, 3, 0.5, 0.5},
        {kEasingSteps, kJumpBoth, 3, 0, 0.25},     {kEasingSteps, kJumpEnd, 0, 0.5, 0},
        {kEasingSteps, kJumpEnd, 0, 1, 1},         {kEasingStepStart, kJumpEnd, 0, -0.5, 1},
        {kEasingStepEnd, kJumpEnd, 0, 0.999, 0},   {kEasingStepEnd, kJumpEnd, 0, 1.5, 1},
        {kEasingPreset, kJumpEnd, 0, -0.25, -0.25}, {kEasingSteps, StepsPosition(9), 2, 0.3, 0.3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.kind) << " " << int(c.position) << " " << c.steps << " " << c.t);
        EXPECT_DOUBLE_EQ(remapEasing(c.kind, c.position, c.steps, 0, 0, 1, 1, c.t), c.expected);
    }
    // Presets: an unknown one passes t through, a known one is its curve.
    EXPECT_DOUBLE_EQ(remapEasingPreset(kEasingPreset, 200, kJumpEnd, 0, 0, 0, 0, 0, 1.7), 1.7);
    EXPECT_DOUBLE_EQ(remapEasingPreset(kEasingPreset, 4, kJumpEnd, 0, 0, 0, 0, 0, 0.5), 0.25); // in-quad
    // The preset number is ignored when the kind is not a preset: two steps with jump-start at 0.1
    // give (0 + 1) / 2.
    EXPECT_DOUBLE_EQ(remapEasingPreset(kEasingSteps, 4, kJumpStart, 2, 0, 0, 0, 0, 0.1), 0.5);
}

} // namespace
