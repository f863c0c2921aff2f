/*
 * Checks the conversions between 8-bit colours and the floating-point HSV, HSL, CMYK and RGB
 * types. Components are fractions from 0 to 1, with hue as a fraction of the full circle. Known
 * colours are converted in each direction, then odd hues and out-of-range values, and finally a
 * lattice of colours goes through each space and back.
 */
#include "qk/math/color_spaces.h"

#include <gtest/gtest.h>

#include <cmath>

namespace qk {
namespace {

TEST(ColorHSVA, FromColor) {
    ColorHSVA red(Color(255, 0, 0));
    EXPECT_FLOAT_EQ(red.hue, 0.0f);
    EXPECT_FLOAT_EQ(red.saturation, 1.0f);
    EXPECT_FLOAT_EQ(red.value, 1.0f);
    EXPECT_FLOAT_EQ(ColorHSVA(Color(0, 0, 255)).hue, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(ColorHSVA(Color(0, 255, 0)).hue, 1.0f / 3.0f);
    // A trace of blue puts the hue just below a full turn, 1 - 1/255/6 or about 0.99935, rather
    // than at a small negative number.
    float nearlyRed = ColorHSVA(Color(255, 0, 1)).hue;
    EXPECT_LT(nearlyRed, 1.0f);
    EXPECT_GT(nearlyRed, 0.999f);
    // Grey has no hue of its own, so the hue is fixed at 0. Alpha 51 becomes 51/255 = 0.2.
    for (int grey : {0, 1, 128, 255}) {
        ColorHSVA hsv{Color(uint8_t(grey), uint8_t(grey), uint8_t(grey), 51)};
        EXPECT_EQ(hsv.hue, 0.0f);
        EXPECT_EQ(hsv.saturation, 0.0f);
        EXPECT_FLOAT_EQ(hsv.alpha, 0.2f);
    }
    EXPECT_FLOAT_EQ(ColorHSVA(Color(255, 128, 0)).hue, 128.0f / 255.0f / 6.0f);
}

TEST(ColorHSVA, HueWrapsAndZeroSaturationIsGrey) {
    Color a;
    a.setFromHSVA(1.25f, 1, 1, 1);
    Color b;
    b.setFromHSVA(0.25f, 1, 1, 1);
    EXPECT_EQ(a, b);
    // Wrapping must work downwards as well: -0.75 plus one turn is 0.25.
    a.setFromHSVA(-0.75f, 1, 1, 1);
    EXPECT_EQ(a, b);
    for (float h : {0.0f, 0.3f, 7.0f, -2.5f}) {
        Color grey;
        grey.setFromHSVA(h, 0, 0.5f, 1);
        // 0.5 * 255 = 127.5 rounds up to 128.
        EXPECT_EQ(grey, Color(128, 128, 128));
    }
    Color nan;
    nan.setFromHSVA(std::nanf(""), 1, 1, 1);
    // A NaN hue is treated as hue 0, which gives red.
    EXPECT_EQ(nan, Color(255, 0, 0));
}

TEST(ColorHSLA, FromColor) {
    ColorHSLA white(Color(255, 255, 255));
    EXPECT_FLOAT_EQ(white.lightness, 1.0f);
    EXPECT_EQ(white.saturation, 0.0f);
    ColorHSLA orange(Color(255, 128, 0));
    EXPECT_NEAR(orange.hue, 0.0837f, 1e-4f);
    EXPECT_FLOAT_EQ(orange.saturation, 1.0f);
    EXPECT_NEAR(orange.lightness, 0.5f, 1e-6f);
    // Blue outweighs green here, so the hue is counted back from the full turn.
    EXPECT_NEAR(ColorHSLA(Color(255, 0, 128)).hue, 1.0f - 128.0f / 255.0f / 6.0f, 1e-6f);
}

TEST(ColorHSLA, ToColor) {
    Color c;
    c.setFromHSLA(0, 1, 0.5f, 1);
    EXPECT_EQ(c, Color(255, 0, 0));
    for (float h : {0.0f, 0.4f, 0.9f}) {
        for (float s : {0.1f, 1.0f}) {
            // At lightness 1 the result is white whatever the hue and saturation. Only alpha
            // varies, 0.5 becoming 128.
            c.setFromHSLA(h, s, 1, 0.5f);
            EXPECT_EQ(c, Color(255, 255, 255, 128));
        }
    }
    EXPECT_EQ(Color(ColorHSLA(2.0f / 3.0f, 1, 0.5f, 2.0f)), Color(0, 0, 255, 255));
    // The position wraps into one turn first: -0.9 becomes 0.1, on the rising edge, where 6 * 0.1
    // = 0.6.
    EXPECT_FLOAT_EQ(ColorHSLA::hue2RGB(0, 1, -0.9f), 0.6f);
    EXPECT_FLOAT_EQ(ColorHSLA::hue2RGB(0, 1, 1.5f), 1.0f);
}

TEST(ColorCMYK, BothWays) {
    // For black the usual division by 1 - black would be zero by zero, so the other three inks
    // must come out as 0.
    ColorCMYK black(Color(0, 0, 0));
    EXPECT_EQ(black.cyan, 0.0f);
    EXPECT_EQ(black.magenta, 0.0f);
    EXPECT_EQ(black.yellow, 0.0f);
    EXPECT_EQ(black.black, 1.0f);
    ColorCMYK white(Color(255, 255, 255));
    EXPECT_EQ(white.cyan + white.magenta + white.yellow + white.black, 0.0f);
    Color c;
    c.setFromCMYK(0, 1, 1, 0, 1);
    EXPECT_EQ(c, Color(255, 0, 0));
    c.setFromCMYK(0, 1, 1, 0, 0.5f);
    EXPECT_EQ(c.a(), 128);
    // Cyan 2 and magenta -1 clamp to 1 and 0, and yellow 0.5 leaves blue at 127.5, rounded to 128.
    EXPECT_EQ(Color(ColorCMYK(2, -1, 0.5f, 0, 1)), Color(0, 255, 128));
}

TEST(ColorRGBf, QuantisedThroughColor) {
    // Grey with lightness 0.3: the exact red 0.3 becomes 77/255.
    ColorRGBf grey(ColorHSLA(0, 0, 0.3f, 1));
    // The conversion passes through an 8-bit colour: 0.3 * 255 = 76.5 rounds to 77, so the stored
    // value is about 0.302.
    EXPECT_FLOAT_EQ(grey.red, 77.0f / 255.0f);
    EXPECT_NE(grey.red, 0.3f);
    ColorRGBf fromHsv(ColorHSVA(0, 0, 0.3f, 1));
    EXPECT_FLOAT_EQ(fromHsv.green, 77.0f / 255.0f);
    ColorRGBf direct(Color(255, 0, 51, 0));
    EXPECT_FLOAT_EQ(direct.red, 1.0f);
    EXPECT_FLOAT_EQ(direct.blue, 0.2f);
    EXPECT_EQ(direct.alpha, 0.0f);
}

TEST(ColorSpaces, OutOfRangeValuesSaturate) {
    Color c;
    // Value 2 counts as 1 and alpha -1 as 0. Without clamping, the conversion to a byte could not
    // hold such results.
    c.setFromHSVA(0, 1, 2, -1);
    EXPECT_EQ(c, Color(255, 0, 0, 0));
    c.setFromHSLA(0.5f, 1, 5, 3);
    EXPECT_EQ(c, Color(255, 255, 255, 255));
    c.setFromHSLA(0.5f, 1, -1, -1);
    EXPECT_EQ(c, Color(0, 0, 0, 0));
    c.setFromCMYK(-1, -1, -1, -1, 9);
    EXPECT_EQ(c, Color(255, 255, 255, 255));
}

// Every colour of a coarse lattice survives a trip through each space.
TEST(ColorSpaces, RoundTripsAreExact) {
    // The steps 15, 17 and 51 all divide 255, so each channel reaches both 0 and 255.
    for (int r = 0; r < 256; r += 15) {
        for (int g = 0; g < 256; g += 17) {
            for (int b = 0; b < 256; b += 51) {
                // Alpha varies with red and green, wrapped to a byte, so the comparison also
                // covers its trip through each space.
                Color c(uint8_t(r), uint8_t(g), uint8_t(b), uint8_t((r + g) & 0xFF));
                SCOPED_TRACE(testing::Message() << r << "," << g << "," << b);
                EXPECT_EQ(Color(ColorHSVA(c)), c);
                EXPECT_EQ(Color(ColorHSLA(c)), c);
                EXPECT_EQ(Color(ColorCMYK(c)), c);
            }
        }
    }
}

} // namespace
} // namespace qk
