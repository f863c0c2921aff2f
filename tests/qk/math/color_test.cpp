/*
 * Pins down a 32-bit packed colour type through exact expected values, so that rounding and the
 * order of arithmetic steps are checked along with the general result. Text goes in through
 * setFromString and fromString and comes out through toString, and a round-trip test joins the two
 * directions. The remaining tests cover float conversion, blending, premultiplied mixing,
 * lightness and luminance. The tests build their own colours and can run in any order.
 */
#include "qk/math/color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "qk/math/color_spaces.h"
#include "qk/string/format.h"
#include "qk/string/immutable_string.h"

namespace qk {
namespace {

// A failed print is recorded as a non-fatal test failure and the string is still returned, so
// callers can use this inside a comparison.
std::string text(Color c) {
    ImmutableString s;
    EXPECT_TRUE(c.toString(s));
    return s.toString();
}

TEST(Color, WordLayoutIsRedInTheLowByte) {
    Color c(0x11, 0x22, 0x33, 0x44);
    // Alpha sits in bits 24 to 31, which is why later tests mask with 0xFFFFFF to compare the
    // colour channels alone.
    EXPECT_EQ(c.value, 0x44332211u);
    EXPECT_EQ(c.r(), 0x11);
    EXPECT_EQ(c.a(), 0x44);
    EXPECT_EQ(Color(1, 2, 3).a(), 255);
}

// Short forms double each digit, so "a" becomes 0xaa, and forms without alpha become opaque.
// "#12345G" passes because its last field still has the digit 5.
TEST(Color, ParsesTheFourTextForms) {
    struct Case {
        const char* text;
        uint32_t word;
    } cases[] = {
        {"#abc", Color(0xaa, 0xbb, 0xcc, 0xff).value},       {"#ABCD", Color(0xaa, 0xbb, 0xcc, 0xdd).value},
        {"#1a2b3c", Color(0x1a, 0x2b, 0x3c, 0xff).value},     {"#1a2b3c4d", Color(0x1a, 0x2b, 0x3c, 0x4d).value},
        {"#ff8000", Color(0xff, 0x80, 0x00, 0xff).value},     {"#000", Color(0, 0, 0, 0xff).value},
        {"#0000", 0u},                                        {"#FfFfFfFf", 0xFFFFFFFFu},
        // A field may end early at a character that is not a digit, as long
        // as every field got one.
        {"#12345G", Color(0x12, 0x34, 0x05, 0xff).value},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Color color(0xDEADBEEF);
        EXPECT_TRUE(color.setFromString(c.text));
        EXPECT_EQ(color.value, c.word);
        EXPECT_EQ(Color::fromString(c.text).value, c.word);
    }
}

TEST(Color, RejectsOtherTextsAndResetsToZero) {
    // Only texts of 4, 5, 7 or 9 characters can match a form. Several entries have a fitting
    // length and fail on content: "#12G456" has a field that starts with G, and signs, spaces and
    // a "0x" prefix are not skipped.
    const char* cases[] = {"",         "abc",      "#",       "#12",       "#1234567", "#123456789",
                           "#12G456",  "abcd",     "1234567", "# 12345",   "#-1-1-1",  "#+f+f+f",
                           "#0x1234",  "#gggg",    "red",     "#12 4",     "#1234 67", "rgb(1,2,3)"};
    for (const char* t : cases) {
        SCOPED_TRACE(t);
        // The non-zero start shows that failure overwrites the old value. Since "#0000" also
        // parses to 0, only the returned bool tells a failure from transparent black.
        Color color(0xDEADBEEF);
        EXPECT_FALSE(color.setFromString(t));
        EXPECT_EQ(color.value, 0u);
        EXPECT_EQ(Color::fromString(t).value, 0u);
    }
}

TEST(Color, ParsingStopsAtTheViewLength) {
    const char buffer[] = "#abcdef99";
    // The buffer goes on after the view. Reading up to the terminator would find the valid
    // eight-digit form with alpha 0x99 instead of an opaque colour.
    EXPECT_EQ(Color::fromString(std::string_view(buffer, 7)), Color(0xab, 0xcd, 0xef));
    EXPECT_EQ(Color::fromString(std::string_view(buffer, 4)), Color(0xaa, 0xbb, 0xcc));
}

TEST(Color, PrintsSixDigitsWhenOpaqueAndEightOtherwise) {
    EXPECT_EQ(text(Color(0xff, 0x80, 0x00)), "#FF8000");
    EXPECT_EQ(text(Color(0xff, 0x80, 0x00, 0x80)), "#FF800080");
    // The one-argument constructor takes the raw word, so alpha is 0 here and the eight-digit form
    // is printed.
    EXPECT_EQ(text(Color(0)), "#00000000");
    EXPECT_EQ(text(Color::fromString("#ff8000")), "#FF8000");
    char buf[16];
    uint64_t written = 0;
    CharBufTarget target{sizeof(buf), &written, buf};
    // The count of 9 is the hash sign plus eight digits. The terminator is written but not
    // counted.
    EXPECT_EQ(Color(1, 2, 3, 4).toString(target), 9);
    EXPECT_EQ(written, 9u);
    EXPECT_STREQ(buf, "#01020304");
}

TEST(Color, TextRoundTripsForManyColours) {
    // The step is 0x0D101214, which visits 19 words and leaves the loop without wrapping; check
    // this again if the step changes. Alpha stays below 255 throughout, so only the eight-digit
    // form is exercised.
    for (uint32_t word = 0; word < 0xFFFFFFFFu - 0x01010101u * 13; word += 0x01010101u * 13 + 0x00030507u) {
        Color c(word);
        SCOPED_TRACE(word);
        EXPECT_EQ(Color::fromString(text(c)), c);
    }
}

TEST(Color, ByteRule) {
    struct Case {
        float v;
        uint8_t byte;
    } cases[] = {
        {0.0f, 0},      {1.0f, 255},      {1.0001f, 255},   {2.0f, 255},  {-1.0f, 0},
        {0.5f, 128},    {0.499f, 127},    {1.0f / 255, 1},  {std::numeric_limits<float>::quiet_NaN(), 0},
        {std::numeric_limits<float>::infinity(), 255},      {-std::numeric_limits<float>::infinity(), 0},
    };
    // Scaling is by 255 with halves going up: 0.5 gives 127.5 and so 128, while 0.499 gives 127.2
    // and so 127. NaN must end at 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(colorByteFromFloat(c.v), c.byte);
    }
    EXPECT_EQ(Color::fromFloat(1, 0.5f, 0, 1), Color(255, 128, 0, 255));
    float out[4];
    Color(255, 0, 51, 102).toFloat4(out);
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[2], 0.2f);
    EXPECT_FLOAT_EQ(out[3], 0.4f);
}

TEST(Color, AlphaChanges) {
    Color orange(0xff, 0x80, 0x00);
    EXPECT_EQ(orange.withAlphaF(0.5f).a(), 128);
    EXPECT_EQ(orange.withAlphaF(-0.001f).a(), 0);
    EXPECT_EQ(orange.withAlphaF(2.0f).a(), 255);
    // Converting an out-of-range float or NaN to an integer is undefined in C++, so the limits
    // have to apply before the cast.
    EXPECT_EQ(orange.withAlphaF(1e30f).a(), 255);
    EXPECT_EQ(orange.withAlphaF(std::nanf("")).a(), 0);
    EXPECT_EQ(orange.withAlphaF(0.5f).value & 0xFFFFFF, orange.value & 0xFFFFFF);
    // transparent() scales the present alpha while withAlphaF() replaces it. From 255 both give
    // 128, but from 0 scaling stays at 0.
    EXPECT_EQ(orange.transparent(0.5f).a(), 128);
    EXPECT_EQ(orange.withAlphaF(0).transparent(0.5f).a(), 0);
    EXPECT_EQ(Color(10, 20, 30, 40).inverse(), Color(245, 235, 225, 40));
}

TEST(Color, AlphaBlend) {
    Color dst(10, 20, 30, 0);
    // A source with no effect returns the destination bit for bit, including colour channels
    // hidden behind alpha 0. Here the combined alpha would be 0, which cannot be divided by.
    EXPECT_EQ(Color(200, 100, 50, 0).alphaBlend(dst, 1.0f), dst);
    EXPECT_EQ(Color(200, 100, 50, 255).alphaBlend(dst, 0.0f), dst);
    Color opaque(200, 100, 50);
    for (Color d : {Color(0, 0, 0, 0), Color(255, 255, 255), Color(1, 2, 3, 4)}) {
        EXPECT_EQ(opaque.alphaBlend(d, 1.0f), opaque);
    }
    // Half white over opaque black: grey 128, opaque.
    EXPECT_EQ(Color(255, 255, 255, 255).alphaBlend(Color(0, 0, 0), 0.5f), Color(128, 128, 128, 255));
    // Half-transparent red over transparent: red at alpha 128.
    EXPECT_EQ(Color(255, 0, 0, 128).alphaBlend(Color(0, 0, 255, 0), 1.0f), Color(255, 0, 0, 128));
    // Channels are scaled by 1/255 first and by 1/outA after, in single
    // precision; folding the two factors into one rounds these differently.
    EXPECT_EQ(Color(70, 70, 70, 2).alphaBlend(Color(230, 230, 230, 213), 1.0f).r(), 229);
    // The exact quotient is 9246225 / 41933, about 220.49996. That is so close to the rounding
    // edge at 220.5 that a few units of float error would give 221.
    EXPECT_EQ(Color(40, 40, 40, 4).alphaBlend(Color(225, 225, 225, 163), 1.0f).r(), 220);
}

// The source is added as it stands and the destination is scaled by 1 - 128/255. Blue becomes 255
// * 127/255 = 127 and alpha 128 + 127 = 255.
TEST(Color, AlphaBlendPremultiplied) {
    // Premultiplied half red over opaque blue.
    EXPECT_EQ(Color(128, 0, 0, 128).alphaBlendPremultiplied(Color(0, 0, 255), 1.0f), Color(128, 0, 127, 255));
    EXPECT_EQ(Color(50, 60, 70, 255).alphaBlendPremultiplied(Color(1, 2, 3, 4), 1.0f), Color(50, 60, 70, 255));
}

TEST(Color, PremultiplyAndBack) {
    Color c(200, 100, 50, 128);
    c.premultiply();
    EXPECT_EQ(c, Color(100, 50, 25, 128));
    // Bytes lose precision on the way: red 200 * 128/255 is stored as 100, and 100 * 255/128 =
    // 199.2 comes back as 199.
    c.unpremultiply();
    EXPECT_EQ(c, Color(199, 100, 50, 128));
    Color transparent(12, 34, 56, 0);
    // Alpha 0 leaves nothing to divide by, so the channels stay as they are.
    transparent.unpremultiply();
    EXPECT_EQ(transparent, Color(12, 34, 56, 0));
    Color saturating(200, 10, 10, 100);
    // Red exceeds alpha, which no premultiplied colour should have: 200 * 255/100 = 510 must
    // saturate instead of wrapping.
    saturating.unpremultiply();
    EXPECT_EQ(saturating.r(), 255);
    EXPECT_NEAR(saturating.g(), 26, 1);
}

TEST(Color, PremultipliedLerp) {
    EXPECT_EQ(premultipliedLerp(Color(255, 0, 0, 0), Color(0, 255, 0, 0), 0.5), Color(0, 0, 0, 0));
    Color a(200, 100, 50, 200);
    Color b(0, 50, 250, 100);
    // The ends come back exactly. Rounding to bytes in between would lose this: green 100 at alpha
    // 200 becomes 78.4, stored as 78, and returns as 99.
    EXPECT_EQ(premultipliedLerp(a, b, 0.0), a);
    EXPECT_EQ(premultipliedLerp(a, b, 1.0), b);
    // Transparent end: colour comes only from the visible side.
    EXPECT_EQ(premultipliedLerp(Color(255, 0, 0, 255), Color(0, 0, 255, 0), 0.5), Color(255, 0, 0, 128));
    // Out-of-range t is clamped by the results, not rejected.
    Color far = premultipliedLerp(a, b, 5.0);
    // Alpha extrapolates to 200 - 5 * 100 = -300 and is cut to 0; at t = -10 it reaches 1200 and
    // is cut to 255.
    EXPECT_EQ(far.a(), 0);
    Color before = premultipliedLerp(a, b, -10.0);
    EXPECT_EQ(before.a(), 255);
}

TEST(Color, LightenAndDarken) {
    EXPECT_EQ(Color(255, 255, 255).lighten(0.2f), Color(255, 255, 255));
    for (Color c : {Color(12, 200, 99, 77), Color(255, 0, 0, 255), Color(0, 0, 0, 3)}) {
        Color black = c.darken(1.0f);
        EXPECT_EQ(black, Color(0, 0, 0, c.a()));
    }
    // Mid grey up by a quarter of the lightness range.
    EXPECT_EQ(Color(128, 128, 128).lighten(0.25f), Color(192, 192, 192));
    // Pure red has HSL lightness 0.5. Taking off 0.25 at full saturation leaves red at 0.5, which
    // rounds to 128.
    EXPECT_EQ(Color(255, 0, 0).darken(0.25f), Color(128, 0, 0));
    EXPECT_EQ(Color(255, 0, 0).darken(std::nanf("")).value & 0xFFFFFF, 0u);
}

TEST(Color, RelativeLuminanceAndContrast) {
    EXPECT_NEAR(Color(255, 255, 255).relativeLuminance(), 1.0f, 1e-6f);
    EXPECT_EQ(Color(0, 0, 0).relativeLuminance(), 0.0f);
    EXPECT_NEAR(Color(255, 0, 0).relativeLuminance(), 0.2126f, 1e-6f);
    // Channels are made linear before weighting; weighting the raw values would give about 0.502
    // for this grey.
    EXPECT_NEAR(Color(128, 128, 128).relativeLuminance(), 0.2158605f, 1e-5f);
    Color darkGrey(40, 40, 40);
    Color white(255, 255, 255);
    Color black(0, 0, 0);
    EXPECT_EQ(darkGrey.moreProminentColor(white, black), white);
    EXPECT_EQ(darkGrey.moreProminentColor(black, white), white);
    EXPECT_EQ(Color(230, 230, 230).moreProminentColor(white, black), black);
    // Equal contrast: the second wins.
    EXPECT_EQ(darkGrey.moreProminentColor(Color(1, 1, 1, 0), Color(1, 1, 1, 255)), Color(1, 1, 1, 255));
    EXPECT_EQ(white.darkerColor(black), black);
    EXPECT_EQ(black.darkerColor(white), black);
    EXPECT_EQ(white.lighterColor(black), white);
    EXPECT_EQ(black.lighterColor(white), white);
    // Alpha does not enter luminance, so this ties with white yet compares unequal to it, which
    // reveals that a tie returns the argument and not the receiver.
    Color sameLuminance(255, 255, 255, 0);
    EXPECT_EQ(white.darkerColor(sameLuminance), sameLuminance);
    EXPECT_EQ(white.lighterColor(sameLuminance), sameLuminance);
}

TEST(ColorConcurrent, LuminanceTableIsBuiltOnceUnderRaces) {
    std::vector<std::thread> threads;
    std::vector<float> results(8);
    for (int i = 0; i < 8; ++i) {
        // Each thread writes its own element of a vector sized beforehand, so no lock is needed.
        // The index is captured by value because the loop goes on changing it.
        threads.emplace_back([&results, i] { results[size_t(i)] = Color(200, 100, 50).relativeLuminance(); });
    }
    for (auto& t : threads) {
        t.join();
    }
    // The reads come after the joins. Exact equality is intended, as the threads do the same
    // arithmetic on the same input.
    for (float r : results) {
        EXPECT_EQ(r, results[0]);
    }
}

} // namespace
} // namespace qk
