/*
 * Checks the scaling of lengths between two densities for integers, points, rectangles, edge
 * insets, texts and variant values. Three shared constant converters supply the ratios 1.5, 2 and
 * 1. Two rules recur across the input kinds: values at or below -5555 are markers that pass
 * through unscaled, and input that holds no length yields the caller's default unscaled. Integer,
 * float and double results are tested apart because they round differently.
 */
#include "qk/math/dimension_converter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "zr/object/zr_value.h"

namespace qk {
namespace {

constexpr DimensionConverter kOneAndHalf{96, 144};
constexpr DimensionConverter kDouble{96, 192};
constexpr DimensionConverter kSame{96, 96};

TEST(DimensionConverter, PacksSourceInTheLowHalf) {
    // The copy below is valid only if the object fills exactly one 32-bit word.
    static_assert(sizeof(DimensionConverter) == 4);
    DimensionConverter c{96, 144};
    uint32_t word;
    std::memcpy(&word, &c, sizeof(word));
    EXPECT_EQ(word, 96u | (144u << 16));
}

// Half the divisor is added before dividing: 11 gives (1584 + 48) / 96 = 17. The last scaled
// value, -5554, gives -8330, which is itself in the marker range and so would not convert back.
// Results too large for an int stop at its maximum.
TEST(DimensionConverter, IntegerRuleRoundsAndKeepsMarkers) {
    struct Case {
        int dip;
        int px;
    } cases[] = {
        {10, 15}, {11, 17}, {-3, -4}, {-5554, -8330}, {-5555, -5555}, {-100000, -100000}, {0, 0},
        {2000000000, 2147483647},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dip);
        EXPECT_EQ(kOneAndHalf.dipToPx(Vec2T<int>(c.dip, 0)).x, c.px);
    }
    EXPECT_EQ(kOneAndHalf.dipToPx(Vec2T<int>(10, 11)), Vec2T<int>(15, 17));
    EXPECT_EQ(kOneAndHalf.pxToDip(Vec2T<int>(15, 17)), Vec2T<int>(10, 11));
    EXPECT_EQ(kOneAndHalf.dipToPx(RectT<int>(10, 11, -3, 0)), RectT<int>(15, 17, -4, 0));
    // Adding half the divisor before a division toward zero rounds negative
    // values up: -4 px gives (-384 + 72) / 144 = -2.
    EXPECT_EQ(kOneAndHalf.pxToDip(RectT<int>(15, 17, -4, -5555)), RectT<int>(10, 11, -2, -5555));
    EXPECT_EQ(kSame.dipToPx(Vec2T<int>(7, -9)), Vec2T<int>(7, -9));
    // A zero density must give 0 in both directions; one of them would otherwise divide by zero.
    DimensionConverter broken{0, 144};
    EXPECT_EQ(broken.dipToPx(Vec2T<int>(10, 0)), Vec2T<int>(0, 0));
    EXPECT_EQ(broken.pxToDip(Vec2T<int>(10, 0)), Vec2T<int>(0, 0));
}

TEST(DimensionConverter, EdgeInsetsClampToSixteenBits) {
    EXPECT_EQ(kOneAndHalf.dipToPx(EdgeInset(10, 11, -3, 0)), EdgeInset(15, 17, -4, 0));
    // 20000 doubles to 40000 and is cut to 32767, while -20000 counts as a marker and is kept.
    EXPECT_EQ(kDouble.dipToPx(EdgeInset(20000, -20000, -5555, 32767)), EdgeInset(32767, -20000, -5555, 32767));
    EXPECT_EQ(kDouble.pxToDip(EdgeInset(20, 21, 0, -5554)), EdgeInset(10, 11, 0, -2776));
    DimensionConverter extreme{1, 65535};
    // The lower limit is -32767, not -32768.
    EXPECT_EQ(extreme.dipToPx(EdgeInset(32767, -5554, 1, -1)), EdgeInset(32767, -32767, 32767, -32767));
}

TEST(DimensionConverter, ParsesDimensionTexts) {
    struct Case {
        std::string text;
        int px;
    } cases[] = {
        {"10", 20},     {"10px", 10},   {"2.7", 4},       {"-5555", -5555}, {"abc", -1},
        {"", -1},       {"+5", -1},     {"5e", 10},       {"10dp", 20},     {"10px ", 20},
        {"-3", -5},     {".5", 0},      {"-.5px", 0},     {"7 px", 7},      {"7px!", 14},
        {std::string(63, '0') + "5", 0},
    };
    // The integer parser stops at the first character that does not fit, so "2.7" counts as 2 and
    // "5e" as 5. The unit must end the text: "10px " and "7px!" are scaled like plain numbers. In
    // the last case the 5 is the 64th character and does not count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kDouble.getPxFromString(c.text, -1), c.px);
    }
}

TEST(DimensionConverter, ParsesFloatingDimensionTexts) {
    struct Case {
        const char* text;
        double px;
    } cases[] = {
        {"2.5", 5.0}, {"2.5px", 2.5}, {"1e1", 20.0}, {"-5555.0", -5555.0}, {"x", -1.0}, {"0", 0.0},
        {"-1.25e2", -250.0},
    };
    // Here fractions and exponents count, so "1e1" is 10 and doubles to 20, where the integer
    // parser would stop at the "e".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(kDouble.getPxFromStringF(c.text, -1.0f), float(c.px));
        EXPECT_DOUBLE_EQ(kDouble.getPxFromStringD(c.text, -1.0), c.px);
    }
    EXPECT_DOUBLE_EQ(kOneAndHalf.getPxFromStringD("1", 0), 1.5);
}

TEST(DimensionConverter, ConvertsVariantValues) {
    zr::ZRValue d;
    d.setDouble(1.3);
    EXPECT_EQ(kSame.getPxFromValue(&d, -1), 1);
    // Doubles round halves away from zero, unlike the integer rule, which takes -4.5 up to -4.
    d.setDouble(-1.5);
    EXPECT_EQ(kSame.getPxFromValue(&d, -1), -2);
    d.setDouble(2.3);
    EXPECT_EQ(kOneAndHalf.getPxFromValue(&d, -1), 3);
    EXPECT_FLOAT_EQ(kOneAndHalf.getPxFromValueF(&d, -1), 3.45f);
    EXPECT_DOUBLE_EQ(kOneAndHalf.getPxFromValueD(&d, -1), 2.3 * 144 / 96);
    d.setDouble(-5555);
    EXPECT_EQ(kOneAndHalf.getPxFromValue(&d, -1), -5555);
    EXPECT_DOUBLE_EQ(kOneAndHalf.getPxFromValueD(&d, -1), -5555);
    d.setDouble(1e300);
    EXPECT_EQ(kOneAndHalf.getPxFromValue(&d, -1), 2147483647);

    zr::ZRValue i;
    i.setInt(11);
    EXPECT_EQ(kOneAndHalf.getPxFromValue(&i, -1), 17);
    EXPECT_FLOAT_EQ(kOneAndHalf.getPxFromValueF(&i, -1), 16.5f);
    EXPECT_DOUBLE_EQ(kOneAndHalf.getPxFromValueD(&i, -1), 16.5);
    i.setInt(-5555);
    EXPECT_FLOAT_EQ(kOneAndHalf.getPxFromValueF(&i, -1), -5555.0f);

    zr::ZRValue s;
    s.setString(ImmutableString("10px"));
    EXPECT_EQ(kDouble.getPxFromValue(&s, -1), 10);
    s.setString(ImmutableString("2.5"));
    EXPECT_FLOAT_EQ(kDouble.getPxFromValueF(&s, -1), 5.0f);
    EXPECT_DOUBLE_EQ(kDouble.getPxFromValueD(&s, -1), 5.0);
    s.setString(ImmutableString("wide"));
    EXPECT_EQ(kDouble.getPxFromValue(&s, -7), -7);

    zr::ZRValue other;
    // A bool is not taken as a number. Like a null pointer, it gives the default as it is; scaling
    // would have changed -7.
    other.setBool(true);
    EXPECT_EQ(kDouble.getPxFromValue(&other, -7), -7);
    EXPECT_FLOAT_EQ(kDouble.getPxFromValueF(&other, -7), -7.0f);
    EXPECT_DOUBLE_EQ(kDouble.getPxFromValueD(&other, -7), -7.0);
    EXPECT_EQ(kDouble.getPxFromValue(nullptr, -9), -9);
    EXPECT_FLOAT_EQ(kDouble.getPxFromValueF(nullptr, -9), -9.0f);
    EXPECT_DOUBLE_EQ(kDouble.getPxFromValueD(nullptr, -9), -9.0);
}

} // namespace
} // namespace qk
