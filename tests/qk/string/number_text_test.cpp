/*
 * Checks qk's number readers and printf-style writers against the C library by giving both the
 * same input and comparing values, characters used, returned counts and output bytes. The locale
 * tests work in two passes: results are first collected in vectors, then the process enters a
 * decimal-comma locale and qk has to give the stored results again. Both passes must walk their
 * tables in the same order, because only an index pairs a stored result with its input. As
 * setlocale acts on the whole process, several tests set the "C" locale themselves before they use
 * the C library as the reference.
 */
#include "qk/string/number_text.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "support/decimal_comma_locale.h"
#include "qk/string/format.h"

namespace {

// Texts for the readers, each compared with strtod and strtof in the C
// locale: the value and the characters used.
const char* const kReadTexts[] = {
    "0", "-0", "+0", "1", "-1", "+1.5", "0.5", ".5", "5.", "-.25", "1e3", "1E-3", "2.5e+2", "1e", "1e+", "1.5x",
    "  \t\n 42", " -7.25 kHz", "100,320", "0,5", "1.000,5", "12abc", "abc", "", " ", "-", "+", "--1", "+-1", ".",
    "-.", "e5", "inf", "-INF", "Infinity", "infinit", "nan", "-nan", "NaN(123)", "0x10", "0x1.8p3", "-0X.8", "0x",
    "0xg", "0x.", "1e400", "-1e400", "1e-400", "-1e-400", "0.0001e400", "123e-400", "-0.5e39", "1e39", "0x1p5000", "-0x1p-5000", "4.9e-324", "3.4028236e38", "1e-46",
    "0.1000000000000000055511151231257827", "179769313486231570814527423731704356798070567525844996598917476803157260780"
    "028538760589558632766878171540458953514382464234321326889464182768467546703537516986049910576551282076245490090389"
    "328944075868508455133942304583236903222948165808559332123348274797826204144723168738177180919299881250404026184124"
    "8583680", "00000000000000000000000000000000000001.5", "1" "000000000000000000000000000000", "123456789012345678901234567890e-20",
};

// A text for a failure message; a long one by its ends and its length.
std::string shown(const std::string& text) {
    // The early return also keeps the two substr calls below in range: past 60 characters the
    // first 20 and the last 20 exist and cannot overlap.
    if (text.size() <= 60) return "\"" + text + "\"";
    return "\"" + text.substr(0, 20) + "...\" (" + std::to_string(text.size()) + " characters) \"..." +
           text.substr(text.size() - 20) + "\"";
}

// Must run in the C locale, since strtod and strtof follow the current one. The distance from the
// text to strtod's end pointer is the count readNumber has to return: "1e+" gives 1, because an
// exponent without digits is left unread, and "abc" gives 0.
void expectReadsLikeStrtod(const char* text) {
    SCOPED_TRACE(shown(text));
    char* end = nullptr;
    const double theirs = std::strtod(text, &end);
    const size_t theirLength = size_t(end - text);
    // No text in the tables reads as -99, so a reader that leaves its output untouched fails. That
    // covers texts with no number too: for "abc" strtod returns 0, and readNumber has to store 0
    // as well.
    double ours = -99;
    EXPECT_EQ(qk::readNumber(std::string_view(text), ours), theirLength);
    // A NaN is unequal even to itself, so it is recognised by isnan. The sign bit still tells
    // "-nan" from "nan".
    if (std::isnan(theirs)) {
        EXPECT_TRUE(std::isnan(ours));
        EXPECT_EQ(std::signbit(ours), std::signbit(theirs));
    } else {
        EXPECT_EQ(ours, theirs);
        // Equality alone would let a lost sign through, since -0.0 == 0.0. "-0" and the
        // underflowing "-1e-400" both have to keep theirs.
        EXPECT_EQ(std::signbit(ours), std::signbit(theirs));
    }
    // textToDouble takes strtod's arguments, and both end pointers point into the same text, so
    // they can be compared directly.
    char* ourEnd = nullptr;
    const double viaDropIn = qk::textToDouble(text, &ourEnd);
    EXPECT_EQ(ourEnd, end);
    if (!std::isnan(theirs)) {
        EXPECT_EQ(viaDropIn, theirs);
    }

    // The float is read from the text on its own, not narrowed from the double: "1e39" is finite
    // as a double but infinite as a float. The call also overwrites `end`, so the checks below
    // measure strtof's length and no longer strtod's.
    const float theirFloat = std::strtof(text, &end);
    float ourFloat = -99;
    EXPECT_EQ(qk::readNumber(std::string_view(text), ourFloat), size_t(end - text));
    if (!std::isnan(theirFloat)) {
        EXPECT_EQ(ourFloat, theirFloat);
    }
    const float floatViaDropIn = qk::textToFloat(text, &ourEnd);
    EXPECT_EQ(ourEnd, end);
    if (std::isnan(theirFloat)) {
        EXPECT_TRUE(std::isnan(ourFloat) && std::isnan(floatViaDropIn));
    } else {
        EXPECT_EQ(floatViaDropIn, theirFloat);
    }
}

TEST(NumberText, ReadsEveryTextAsStrtodDoesInTheCLocale) {
    std::setlocale(LC_ALL, "C");
    for (const char* text : kReadTexts) expectReadsLikeStrtod(text);
}

// The first loop has to finish before the locale changes, as its results are the reference for the
// second.
TEST(NumberText, ReadsTheSameUnderADecimalCommaLocale) {
    std::vector<double> inC;
    std::vector<size_t> usedInC;
    for (const char* text : kReadTexts) {
        double v = 0;
        usedInC.push_back(qk::readNumber(std::string_view(text), v));
        inC.push_back(v);
    }
    ZR_ENTER_DECIMAL_COMMA_LOCALE(locale);
    // The locale is really there: the C library reads the comma now.
    EXPECT_EQ(std::strtod("0,5", nullptr), 0.5);
    for (size_t i = 0; i < std::size(kReadTexts); ++i) {
        SCOPED_TRACE(kReadTexts[i]);
        double v = 0;
        EXPECT_EQ(qk::readNumber(std::string_view(kReadTexts[i]), v), usedInC[i]);
        // Only the value is skipped for a NaN, which would never compare equal; the length above
        // is still checked.
        if (!std::isnan(inC[i])) {
        EXPECT_EQ(v, inC[i]);
    }
    }
    // A comma between two numbers must end the first one even where the locale's decimal sign is a
    // comma. The reader uses 3 characters, used + 1 steps over the comma, and "320" is left;
    // taking the comma as a decimal sign would give 100.32 and use all seven.
    double a = 0, b = 0;
    const std::string_view travel = "100,320";
    const size_t used = qk::readNumber(travel, a);
    EXPECT_EQ(used, 3u);
    EXPECT_EQ(qk::readNumber(travel.substr(used + 1), b), 3u);
    EXPECT_EQ(a, 100.0);
    EXPECT_EQ(b, 320.0);
}

// Texts at the reader's edges: an exponent whose sign is followed by
// another sign, exponents past any integer, and numbers out of range written
// with so many digits that only the exponent tells overflow from underflow.
std::vector<std::string> edgeReadTexts() {
    // In "0x1p+-5" the exponent has no digits after its sign, so strtod stops before the 'p' with
    // the value 1 and three characters used. The exponents 2147483648 and 9223372036854775808 are
    // one past the largest signed 32-bit and 64-bit integers, so a reader that adds up exponent
    // digits must not let them wrap.
    std::vector<std::string> texts = {
        "0x1p+-5", "0x1p-+5", "0X1P+-5", "-0x1.8p+-5", "0x1p--5", "0x1p++5", "0x1p+", "0x1p-", "0x1p+x", "0x1p-0x5",
        "0x.8p+-1", "0x1e+-5", "1e+-5", "1e-+5", "1.5e+-", "0x1p99999999999999999999999",
        "0x1p-99999999999999999999999",
        "1e99999999999999999999999", "-1e-99999999999999999999999", "0x1p9223372036854775808", "1e-9223372036854775809",
        "0.000000000000000000000000000001e99999999999999999999", "1e-2147483649", "1e2147483648",
        // Hexadecimal numbers that start with a letter, out of a float's range or a double's.
        "0xa000000000000000000000000500E000000000000030000000000000000000000000000", "0xfp-200", "-0xAp99999",
        "0xc.8p-1100", "0x" + std::string(90, 'F') + "p+700",
    };
    const auto text = [](const std::string& mantissa, long long exponent, char marker) {
        return mantissa + marker + std::to_string(exponent);
    };
    // Each round writes the same numbers with a longer run of zeros, so the digits alone suggest a
    // huge or tiny value and the exponent brings it back. The count 0 gives the plain forms, such
    // as "1e400" and "0.1e401".
    for (size_t zeros : {0, 1000, 99999, 100000, 100001, 250000, 1000000}) {
        const std::string run(zeros, '0');
        const long long z = (long long)zeros;
        // 10^target as a one with the zeros behind it and as one after them.
        for (long long target : {-50001LL, 50000LL, -400LL, 400LL, 309LL, 308LL, -323LL, -330LL, 39LL, -46LL}) {
            // With 1000 zeros and the target 400, the first text is a one, the zeros and "e-600".
            // The second is "0.", the zeros, a one and "e1401", where the one stands at 10^-1001.
            // Both are 10^400.
            texts.push_back(text("1" + run, target - z, 'e'));
            texts.push_back(text("0." + run + "1", target + z + 1, 'e'));
        }
        // 2^target in hexadecimal, the same two ways.
        for (long long target : {-200001LL, 200000LL, -1080LL, 1030LL, 1023LL, -1074LL, 128LL, -150LL}) {
            // A hexadecimal digit is worth four bits, so each zero moves the exponent by 4. With
            // 1000 zeros and the target 128 the exponents are -3872 and 4132; in the second text
            // the one stands at 16^-1001, which is 2^-4004, and 4132 - 4004 is 128 again.
            texts.push_back("0x" + text("1" + run, target - 4 * z, 'p'));
            texts.push_back("0x" + text("0." + run + "1", target + 4 * z + 4, 'p'));
        }
    }
    return texts;
}

// Each text is compared with strtod while the C locale holds, and qk's own result is stored in the
// same loop for the second pass. No edge text reads as a NaN, so values can be compared directly
// here, with the sign bit added for results that underflow to -0.
TEST(NumberText, ReadsTheEdgesAsStrtodDoesInEveryLocale) {
    std::setlocale(LC_ALL, "C");
    const std::vector<std::string> texts = edgeReadTexts();
    std::vector<double> inC;
    std::vector<size_t> usedInC;
    for (const std::string& text : texts) {
        expectReadsLikeStrtod(text.c_str());
        double v = 0;
        usedInC.push_back(qk::readNumber(text, v));
        inC.push_back(v);
    }
    ZR_ENTER_DECIMAL_COMMA_LOCALE(locale);
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(shown(texts[i]));
        double v = 0;
        EXPECT_EQ(qk::readNumber(texts[i], v), usedInC[i]);
        EXPECT_EQ(v, inC[i]);
        EXPECT_EQ(std::signbit(v), std::signbit(inC[i]));
    }
}

TEST(NumberText, ReadsOnlyThePartOfTheViewItIsGiven) {
    double v = 0;
    // The digits "345" lie in memory right behind the view, so a reader that ran on to the
    // terminator would return 5 characters and 12345.
    EXPECT_EQ(qk::readNumber(std::string_view("12345", 2), v), 2u);
    EXPECT_EQ(v, 12.0);
    EXPECT_EQ(qk::readNumber(std::string_view("1.5e7", 4), v), 3u); // "1.5e" ends before its exponent
    EXPECT_EQ(v, 1.5);
    // A default view has a null data pointer and the length 0, so the reader has to look at the
    // length before it touches a character.
    EXPECT_EQ(qk::readNumber(std::string_view(), v), 0u);
}

TEST(NumberText, ParsesAWholeTextOnly) {
    // `value` counts only when `whole` is true; for a refused text the test checks the verdict and
    // not what is left in the output.
    struct Case {
        const char* text;
        bool whole;
        double value;
    };
    const Case cases[] = {
        {"0.5", true, 0.5}, {"  -2e3 \n", true, -2000}, {"0,5", false, 0}, {"1.5 dB", false, 0},
        {"", false, 0},     {"   ", false, 0},          {"+7", true, 7},   {"inf", true, HUGE_VAL},
    };
    // parseNumber accepts blanks on both sides of the number, as in "  -2e3 \n", but anything else
    // left over refuses the text: "0,5" and "1.5 dB" both start with a readable number and still
    // fail.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        double v = -1;
        EXPECT_EQ(qk::parseNumber(c.text, v), c.whole);
        if (c.whole) {
        EXPECT_EQ(v, c.value);
    }
        float f = -1;
        EXPECT_EQ(qk::parseNumber(c.text, f), c.whole);
    }
}

// printf conversions of floating-point values, with their flags, compared
// byte for byte with the C library's in the C locale.
const char* const kFormats[] = {
    "%f",     "%.0f",  "%.1f",  "%.2f",  "%.3f",   "%.10f",  "%+.1f",  "% .2f",  "%8.3f",   "%-8.3f|", "%08.3f",
    "%+08.2f", "%#.0f", "%e",    "%.0e",  "%.3E",   "%#.0e",  "%g",     "%.0g",   "%.1g",    "%.4g",    "%.17g",
    "%G",     "%#g",   "%#.3g", "%10g",  "%-10g|", "%010g",  "%+g",    "% g",    "%a",      "%A",      "%.3a",
    "%12a",   "%-12a|", "%012a", "%+a",   "%F",     "%.1F",   "%+.1f dB", "%.2f Hz", "%.0f%%",
};

const double kValues[] = {
    0.0, -0.0, 0.5, -0.5, 1.0, 0.2, 0.125, 2.5, 3.5, 0.05, 1.005, 1234.5678, -98765.4321, 1e-5, 1e-300, 4.9e-324,
    1e21, 1.7976931348623157e308, 100.0, 320.0, 999.9999, 0.1 + 0.2, HUGE_VAL, -HUGE_VAL, std::nan(""), -std::nan(""),
};

// Follows the current locale, so it yields reference text only while the C locale is set. The 512
// characters hold the longest text these tables produce: "%.10f" of the largest double has 309
// digits, a point and 10 decimals, 320 in all.
std::string cLibrary(const char* format, double v) {
    char text[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(text, sizeof text, format, v);
#pragma GCC diagnostic pop
    return text;
}

std::string ours(const char* format, double v) {
    char text[512];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    qk::snPrintf(text, sizeof text, format, v);
#pragma GCC diagnostic pop
    return text;
}

// glibc's one slip: the alternate general form of a value that rounds up
// into the next decade loses the zeros it should keep ("1.e+03" for %#.3g of
// 999.9999, where the C standard and the brace formatter give "1.00e+03").
bool glibcSlip(const char* format, double v) { return std::string(format) == "%#.3g" && v == 999.9999; }

TEST(NumberText, PrintfFloatsAreByteIdenticalToTheCLocale) {
    std::setlocale(LC_ALL, "C");
    for (const char* format : kFormats)
        for (double v : kValues)
            if (!glibcSlip(format, v)) {
                EXPECT_EQ(ours(format, v), cLibrary(format, v)) << format << " of " << v;
            }
    // The pair skipped above is checked against fixed text. To three significant digits 999.9999
    // becomes 1000, whose exponent 3 is not below the precision, so the general form turns to
    // exponent notation, and '#' keeps both zeros.
    EXPECT_EQ(ours("%#.3g", 999.9999), "1.00e+03");

    // Many more values at the precisions value texts use.
    std::mt19937_64 random(120);
    // Drawing the exponent evenly, and not the value, spreads the numbers over 24 decades; drawing
    // values evenly would make nearly all of them large. The fixed seed repeats the sequence, so a
    // failure can be reproduced.
    std::uniform_real_distribution<double> exponent(-12, 12);
    for (int i = 0; i < 4000; ++i) {
        const double v = std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1);
        for (const char* format : {"%.0f", "%.1f", "%.2f", "%.3f", "%g", "%.4g", "%e"})
            EXPECT_EQ(ours(format, v), cLibrary(format, v)) << format << " of " << v;
    }
}

TEST(NumberText, PrintfWritesTheCLocaleTextUnderADecimalCommaLocale) {
    std::setlocale(LC_ALL, "C");
    // The reference texts have to be taken now, since the C library itself writes commas once the
    // locale below is entered.
    std::vector<std::string> inC;
    for (const char* format : kFormats)
        for (double v : kValues) inC.push_back(cLibrary(format, v));
    ZR_ENTER_DECIMAL_COMMA_LOCALE(locale);
    // Stops the test if the locale has no effect, because the comparisons below would then pass
    // without showing anything.
    ASSERT_EQ(cLibrary("%.1f", 0.5), "0,5") << "the locale writes no decimal comma";
    size_t i = 0;
    for (const char* format : kFormats)
        for (double v : kValues) {
            // For the excepted pair inC holds glibc's own text, so the fixed text stands in for
            // it. The index still moves on below, which keeps the later pairs in step.
            const std::string expected = glibcSlip(format, v) ? "1.00e+03" : inC[i];
            EXPECT_EQ(ours(format, v), expected) << format << " of " << v;
            EXPECT_EQ(qk::sPrintf(format, v).toString(), expected) << format;
            ++i;
        }
    // The writers on their own.
    char text[64];
    // The returned length leaves out the terminator: "0.20" counts as 4.
    EXPECT_EQ(qk::writeNumber(text, sizeof text, 0.2, 'f', 2), 4);
    EXPECT_STREQ(text, "0.20");
    qk::NumberFormat format;
    format.conversion = 'f';
    format.precision = 1;
    format.plusSign = true;
    format.width = 7;
    // -14.06 rounds to "-14.1", five characters, and two blanks on the left fill the width of 7.
    // The plus flag changes nothing for a negative number.
    EXPECT_EQ(qk::writeNumber(text, sizeof text, -14.06, format), 7);
    EXPECT_STREQ(text, "  -14.1");
    EXPECT_EQ(qk::writeShortest(text, sizeof text, 0.1), 3u);
    // Compared by the returned count, so the check does not depend on a terminator after the text.
    EXPECT_EQ(std::string(text, 3), "0.1");
}

// The count and the whole text of a printf call, however long.
struct Printed {
    int count = 0;
    std::string text;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
// Measures with `print` (snprintf's form), then writes the whole text.
template <class Print, class... Args>
Printed printedBy(Print print, const std::string& format, Args... args) {
    // Runs the call twice with the same arguments: a null buffer of size 0 yields the length, then
    // a string of exactly that length is filled. A refused call, with the count -1, keeps its
    // empty text and is not repeated.
    Printed out;
    out.count = print(nullptr, 0, format.c_str(), args...);
    if (out.count > 0) {
        out.text.resize(size_t(out.count));
        // The size passed is one more than the string's length, because the printf family counts
        // the terminator; it lands on the string's own closing null. The second call has to report
        // the same length as the measuring one.
        EXPECT_EQ(print(out.text.data(), out.text.size() + 1, format.c_str(), args...), out.count) << format;
    }
    return out;
}

template <class... Args>
Printed printedByC(const std::string& format, Args... args) {
    // The arguments are taken by value, so a string literal arrives here as the const char* that a
    // variadic call needs.
    return printedBy([](auto... all) { return std::snprintf(all...); }, format, args...);
}

template <class... Args>
Printed printedByQk(const std::string& format, Args... args) {
    return printedBy([](auto... all) { return qk::snPrintf(all...); }, format, args...);
}
#pragma GCC diagnostic pop

// %a and %A at every precision from none to well past the 13 hexadecimal
// digits of a double, which printf writes as zeros, with flags and widths.
std::vector<std::string> hexFormats() {
    std::vector<std::string> formats;
    // A flag text may carry a width as well: "-90" is left-aligned in 90 columns, "090" is padded
    // with zeros to 90.
    for (const char* flags : {"", "#", "+", " ", "-90", "090", "+#070"}) {
        // The empty entry leaves the precision out, which asks for just the digits the value
        // needs; that differs from ".0", which rounds to no digits after the point.
        std::vector<std::string> precisions = {""};
        for (int p = 0; p <= 120; ++p) precisions.push_back("." + std::to_string(p));
        for (int p : {500, 1100, 1101, 5000}) precisions.push_back("." + std::to_string(p));
        for (const std::string& precision : precisions)
            for (const char* conversion : {"a", "A"})
                formats.push_back(std::string("%") + flags + precision + conversion);
    }
    return formats;
}

std::vector<double> hexValues() {
    // The added values aim at rounding and at the ends of the range. Cut to 12 digits,
    // 0x1.0000000000008p+0 is a tie that goes down to the even 0, and 0x1.0000000000018p+0 is one
    // that goes up from 1 to 2. 0x1.fp+0 carries into its leading digit when no digits are kept,
    // and the values below 0x1p-1022 are subnormal.
    std::vector<double> values(std::begin(kValues), std::end(kValues));
    for (double v : {0x1.fffffffffffffp+1023, 0x1.8p-1070, 0x1p-1022, 0x0.fffffffffffffp-1022, 1.0 / 3,
                     -0x1.23456789abcdep-7, 0x1.0000000000008p+0, 0x1.0000000000018p+0, 0x1.fp+0, 0x1.f8p+0})
        values.push_back(v);
    std::mt19937_64 random(125);
    for (int i = 0; i < 16; ++i) {
        // Raw 64-bit patterns reach exponents and fractions that a range of values would hardly
        // hit. memcpy turns the bits into a double without breaking the aliasing rules.
        const uint64_t bits = random();
        double v = 0;
        std::memcpy(&v, &bits, sizeof v);
        values.push_back(v);
    }
    return values;
}

TEST(NumberText, PrintfWritesHexadecimalFloatsAtEveryPrecisionAsTheCLocale) {
    std::setlocale(LC_ALL, "C");
    const std::vector<std::string> formats = hexFormats();
    const std::vector<double> values = hexValues();
    std::vector<Printed> inC;
    // Compares texts and not values, so NaNs need no special case. The same loop keeps the C
    // library's results for the second pass, which must nest its loops in the same order.
    for (const std::string& format : formats)
        for (double v : values) {
            inC.push_back(printedByC(format, v));
            const Printed ours = printedByQk(format, v);
            EXPECT_EQ(ours.count, inC.back().count) << format << " of " << v;
            EXPECT_EQ(ours.text, inC.back().text) << format << " of " << v;
        }
    ZR_ENTER_DECIMAL_COMMA_LOCALE(locale);
    ASSERT_EQ(printedByC("%a", 1.5).text, "0x1,8p+0") << "the locale writes no decimal comma";
    size_t i = 0;
    for (const std::string& format : formats)
        for (double v : values) {
            const Printed ours = printedByQk(format, v);
            EXPECT_EQ(ours.count, inC[i].count) << format << " of " << v;
            EXPECT_EQ(ours.text, inC[i].text) << format << " of " << v;
            ++i;
        }
}

TEST(NumberText, OtherConversionsPassThroughAsTheCLibraryWritesThem) {
    // Each '*' takes an int of its own before the value: 4 and 3 serve "%*d", 2 and 1.5 serve
    // "%.*f". A writer that missed one would read every later argument from the wrong place.
    const std::string ourText = qk::sPrintf("[%5d|%-4s|%c|%x|%lld|%zu|%05.1f|%*d|%.*f|%%]", 42, "ab", 'z', 255u,
                                            -9000000000LL, size_t(7), 2.25, 4, 3, 2, 1.5)
                                    .toString();
    char theirs[128];
    std::snprintf(theirs, sizeof theirs, "[%5d|%-4s|%c|%x|%lld|%zu|%05.1f|%*d|%.*f|%%]", 42, "ab", 'z', 255u,
                  -9000000000LL, size_t(7), 2.25, 4, 3, 2, 1.5);
    EXPECT_EQ(ourText, theirs);
    // A negative '*' width aligns left; a negative '*' precision is none.
    EXPECT_EQ(qk::sPrintf("[%*.*f]", -10, -1, 0.5).toString(), "[0.500000  ]");
}

// The conversions qk writes without vsnprintf, and some it hands on, against
// the C library's own.
template <class... Args>
void expectLikeSnprintf(const char* format, Args... args) {
    // The returned lengths are compared as well as the texts, since two texts cut at the end of
    // the buffer could look equal when the full ones differ.
    char ours[256], theirs[256];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    const int ourLength = qk::snPrintf(ours, sizeof ours, format, args...);
    const int theirLength = std::snprintf(theirs, sizeof theirs, format, args...);
#pragma GCC diagnostic pop
    EXPECT_EQ(ourLength, theirLength) << format;
    EXPECT_STREQ(ours, theirs) << format;
}

TEST(NumberText, IntegersTextsAndCharactersAreWrittenAsTheCLibraryWritesThem) {
    const char* const intFormats[] = {"%d",   "%i",  "%5d",   "%-5d|", "%05d", "%+d",  "% d",   "%.3d", "%8.3d",
                                      "%08.3d", "%-+6d|", "%.0d", "%+05d", "% 05d", "%hhd", "%hd", "[%*d]"};
    const char* const unsignedFormats[] = {"%u", "%x", "%X", "%08x", "%-8X|", "%.4x", "%.0u", "%+u", "%hhu", "%#x",
                                           "%#o", "%o", "%#.0o"};
    // 300 does not fit in a char, so "%hhd" has to reduce it to 44. INT_MIN has no positive int
    // counterpart, so its digits cannot be found by negating it as an int. Zero matters for
    // "%.0d", which writes nothing, and for "%#.0o", which still writes "0".
    const int ints[] = {0, 1, -1, 42, -42, 300, INT_MAX, INT_MIN};
    for (int v : ints) {
        for (const char* format : intFormats) {
            // This format takes a width before the value, so it needs a call with two arguments;
            // the negative width aligns left.
            if (std::string(format) == "[%*d]") {
                expectLikeSnprintf(format, -6, v);
                expectLikeSnprintf(format, 6, v);
            } else {
                expectLikeSnprintf(format, v);
            }
        }
        for (const char* format : unsignedFormats) expectLikeSnprintf(format, unsigned(v));
    }
    for (long long v : {LLONG_MIN, LLONG_MAX, 0LL, -7LL}) {
        // LLONG_MIN has 19 digits and a sign, which fill the 20 columns exactly and leave no
        // padding.
        expectLikeSnprintf("%lld|%20lld|%-+20lld|", v, v, v);
        expectLikeSnprintf("%ld|%jd", long(v), intmax_t(v));
    }
    expectLikeSnprintf("%llu %llx %zu %zd %lu %tx", ULLONG_MAX, ULLONG_MAX, size_t(12), ssize_t(-3), 9UL,
                       ptrdiff_t(255));
    // Precision and width count bytes, as in the C library, so "%.2s" cuts the last text in the
    // middle of its first two-byte character.
    for (const char* text : {"", "abc", "h\xC3\xA9llo w\xC3\xB6rld"}) {
        for (const char* format : {"%s", "%10s", "%-10s|", "%.2s", "%10.2s", "%-10.0s|", "[%s]"})
            expectLikeSnprintf(format, text);
    }
    // There is no terminator, so the precision is the only bound; a writer that measured the whole
    // text first would read past the array.
    const char unterminated[3] = {'a', 'b', 'c'};
    expectLikeSnprintf("%.3s|%.*s", unterminated, 2, unterminated);
    expectLikeSnprintf("%s", static_cast<const char*>(nullptr));
    // The formats with one conversion leave 'y' unused, which printf allows.
    for (const char* format : {"%c", "%3c", "%-3c|", "%c%c"}) expectLikeSnprintf(format, 'x', 'y');
    expectLikeSnprintf("%p %5.1f%% %s", static_cast<void*>(nullptr), 99.44, "done");
    // "%m" writes the message for errno and takes no argument, so the 7 belongs to "%d". Both
    // calls need to find the same errno, hence the assignment right before them.
    errno = ENOENT;
    expectLikeSnprintf("%m|%5%|%d", 7);
}

// Widths and precisions of ten digits, up to INT_MAX, are written out as
// the C library writes them; past INT_MAX both refuse them. The texts are
// measured, not stored, and a left-aligned one shows its start.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
TEST(NumberText, PrintfTakesWidthsAndPrecisionsUpToIntMax) {
    EXPECT_EQ(printedByC("%1000000000d", 42).count, 1000000000);
    // `start` is the first eight characters of the text, which is what the nine-character buffer
    // below keeps beside its terminator. `count` is the full length all the same.
    struct Case {
        const char* format;
        int count;
        const char* start;
    };
    const Case cases[] = {
        {"%1000000000d", 1000000000, "        "}, {"%-1000000000d|", 1000000001, "42      "},
        {"%.1000000000d|", 1000000001, "00000000"}, {"%-1000000000x|", 1000000001, "2a      "},
        {"%2147483647c", 2147483647, "        "}, {"%1000000000c%d", 1000000001, "        "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        char start[9];
        EXPECT_EQ(qk::snPrintf(start, sizeof start, c.format, 42, 7), c.count);
        EXPECT_STREQ(start, c.start);
    }
    // The counts include everything around the padding or digits: "%.1000000000a" is "0x1.", a
    // thousand million digits and "p+0", so 1000000007, and "%+.1999999990e" adds "+1." and
    // "e+00", 7 characters, to its digits.
    const Case floats[] = {
        {"%-1000000000.3f|", 1000000001, "1.500   "}, {"%.1000000000f", 1000000002, "1.500000"},
        {"%-1000000000a|", 1000000001, "0x1.8p+0"}, {"%.1000000000a", 1000000007, "0x1.8000"},
        {"%+.1999999990e", 1999999997, "+1.50000"},
    };
    for (const Case& c : floats) {
        SCOPED_TRACE(c.format);
        char start[9];
        EXPECT_EQ(qk::snPrintf(start, sizeof start, c.format, 1.5), c.count);
        EXPECT_STREQ(start, c.start);
    }
    for (const char* format : {"%2147483648d", "%.2147483648d", "%99999999999x"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(printedByC(format, 1).count, -1);
        EXPECT_EQ(printedByQk(format, 1).count, -1);
    }
    // 4294967297 is 2^32 + 1 and would wrap to 1 in 32 bits, so a parser without a range check
    // would write "1.0" where it has to refuse.
    EXPECT_EQ(printedByC("%.4294967297f", 1.0).count, -1);
    EXPECT_EQ(printedByQk("%.4294967297f", 1.0).count, -1);
    EXPECT_EQ(printedByC("%99999999999s", "x").count, -1);
    EXPECT_EQ(printedByQk("%99999999999s", "x").count, -1);
    // A text longer than INT_MAX in all, as the C library counts it.
    EXPECT_EQ(printedByQk("%2147483647c|", 'x').count, -1);
}
#pragma GCC diagnostic pop

// What the C library writes in a way this family does not, or not at all,
// is refused with -1: 'L' on an integer conversion (glibc reads a long
// long), arguments taken by their place, and a '*' width of INT_MIN, which
// has no positive counterpart.
TEST(NumberText, PrintfRefusesWhatItCannotWriteAsTheCLibraryDoes) {
    // The low 32 bits of this value are zero, so reading it as an int would quietly print 0. "%d
    // %Ld" shows that a valid conversion in front does not save the call: the result is still -1.
    const long long twoTo32 = 1LL << 32;
    for (const char* format : {"%Ld", "%Li", "%Lu", "%Lx", "%LX", "%Lo", "%5Ld", "[%Ld]", "%d %Ld"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(printedByQk(format, twoTo32, twoTo32).count, -1);
    }
    EXPECT_EQ(printedByC("%Ld", twoTo32).text, "4294967296") << "glibc reads a long long";
    // A place may be given for the value, the width or the precision, and each form is refused.
    // For "%2$s" the refusal has to come before the arguments are read, because the second one
    // here is an int and no text.
    for (const char* format : {"%1$d", "%1$d %1$d", "%2$s %1$d", "%*1$d", "%.*1$d", "%1$*2$d", "x%1$5.1f"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(printedByQk(format, 7, 3).count, -1);
    }
    EXPECT_EQ(printedByQk("%2$s %1$d", 7, "x").count, -1);
    EXPECT_EQ(printedByC("%2$s %1$d", 7, "x").text, "x 7") << "glibc takes them by place";
    // glibc gives -1 here too, after writing 2^31 spaces to nowhere (seconds).
    for (const char* format : {"%*d", "%-*d", "%0*x", "%*c"}) {
        SCOPED_TRACE(format);
        EXPECT_EQ(printedByQk(format, INT_MIN, 5).count, -1);
    }
    EXPECT_EQ(printedByQk("%*s", INT_MIN, "x").count, -1);
    EXPECT_EQ(printedByQk("%*.2f", INT_MIN, 0.5).count, -1);
    // The valid forms around them still write.
    EXPECT_EQ(printedByQk("%Lf|%Lg|%LE", 1.5L, 2.5L, 0.5L).text, printedByC("%Lf|%Lg|%LE", 1.5L, 2.5L, 0.5L).text);
    // As a precision INT_MIN is accepted, since a negative precision simply means none and needs
    // no positive counterpart; 0.5 is written with six decimals.
    EXPECT_EQ(printedByQk("%*d|%-*d|%.*f", -4, 5, 3, 5, INT_MIN, 0.5).text,
              printedByC("%*d|%-*d|%.*f", -4, 5, 3, 5, INT_MIN, 0.5).text);
}

TEST(NumberText, WritersReportTheFullLengthOfACutText) {
    char text[5] = "zzzz";
    // "123.457" needs 7 characters; the buffer keeps four and the terminator, and the return value
    // tells the caller how much room the whole text takes.
    EXPECT_EQ(qk::snPrintf(text, sizeof text, "%.3f", 123.4567), 7);
    EXPECT_STREQ(text, "123.");
    EXPECT_EQ(qk::snPrintf(nullptr, 0, "%g|%d", 0.5, 12), 6);
    EXPECT_EQ(qk::writeNumber(text, 3, 0.25, 'g'), 4);
    EXPECT_STREQ(text, "0.");
    // writeNumber serves floating-point conversions only, so 'd' yields -1.
    EXPECT_EQ(qk::writeNumber(text, sizeof text, 1.0, 'd'), -1);
    // Unlike the writers above, writeShortest returns 0 and not the full length when the text,
    // here "0.125", does not fit.
    EXPECT_EQ(qk::writeShortest(text, 2, 0.125), 0u);
}

} // namespace
