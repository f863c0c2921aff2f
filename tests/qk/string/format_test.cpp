/*
 * Checks brace formatting, printf-style formatting, number conversion and joining, all of which
 * yield an ImmutableString, or a char buffer where the caller supplies one. Brace cases pass
 * through argsOf, which turns values into FormatArgs, and then through vformatImmutable; the
 * parser is also tested alone, on argument kinds without values. Besides the text, many tests
 * check the buffer: its capacity equals the text's length, a NUL follows the text, and an empty
 * result has no buffer at all. Lengths around 255 recur because longer results take a second
 * formatting pass.
 */
#include "qk/string/format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <printf.h>
#include <string>
#include <vector>

namespace {

using qk::FormatArg;
using qk::FormatError;
using qk::ImmutableString;

// Formats at run time with the same engine formatImmutable uses, so a table
// can hold formats of different argument types.
struct BraceCase {
    const char* format;
    std::vector<FormatArg> args;
    const char* expected;
};

// Taking the arguments by reference keeps the bounds of char arrays, so makeFormatArg sees a
// char[9] and not a bare pointer. The order of the arguments is the order of their indexes in the
// format.
template <class... Args>
std::vector<FormatArg> argsOf(const Args&... args) {
    return {qk::makeFormatArg(args)...};
}

void expectBraceCases(const std::vector<BraceCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        const ImmutableString text = qk::vformatImmutable(c.format, c.args.data(), c.args.size());
        EXPECT_EQ(text.view(), c.expected);
        EXPECT_EQ(text.size(), strlen(c.expected));
        // An empty result has a null buffer, so the checks on the buffer apply only to texts with
        // content.
        if (text.size() > 0) {
            // A fatal check, because the next line dereferences the buffer. It leaves this helper,
            // so the cases after a failing one do not run.
            ASSERT_NE(text.buffer(), nullptr);
            EXPECT_EQ(text.buffer()->capacity, text.size()) << "buffer must be exactly sized";
            // The terminator sits one past the text and is not counted in the capacity.
            EXPECT_EQ(text.data()[text.size()], '\0');
        }
    }
}

TEST(FormatImmutable, IntegerPresentations) {
    // Centring puts the odd fill on the right: 42 in width 7 gets two stars before and three
    // after. Zero padding goes between sign and digits, as in -0042, but an explicit alignment
    // switches it off. A base prefix counts towards the width: "{:#010x}" of 255 is "0x" plus
    // eight digits.
    expectBraceCases({
        {"{}", argsOf(42), "42"},
        {"{}", argsOf(-42), "-42"},
        {"{}", argsOf(INT_MIN), "-2147483648"},
        {"{}", argsOf(UINT_MAX), "4294967295"},
        {"{}", argsOf(static_cast<short>(-3)), "-3"},
        {"{}", argsOf(static_cast<unsigned short>(65535)), "65535"},
        {"{}", argsOf(static_cast<unsigned char>(200)), "200"},
        {"{:+}", argsOf(5), "+5"},
        {"{: }", argsOf(5), " 5"},
        {"{:-}", argsOf(5), "5"},
        {"{:5}", argsOf(42), "   42"},
        {"{:<5}", argsOf(42), "42   "},
        {"{:^6}", argsOf(42), "  42  "},
        {"{:*^7}", argsOf(42), "**42***"},
        {"{:05}", argsOf(-42), "-0042"},
        {"{:<05}", argsOf(42), "42   "},
        {"{:x}", argsOf(255), "ff"},
        {"{:#x}", argsOf(255), "0xff"},
        {"{:#X}", argsOf(255), "0XFF"},
        {"{:#b}", argsOf(5), "0b101"},
        {"{:B}", argsOf(5), "101"},
        {"{:#o}", argsOf(8), "010"},
        {"{:#o}", argsOf(0), "0"},
        {"{:#010x}", argsOf(255), "0x000000ff"},
        {"{:+#x}", argsOf(-255), "-0xff"},
        {"{:d}", argsOf(7u), "7"},
        {"{:c}", argsOf(65), "A"},
        {"{:>3c}", argsOf(65u), "  A"},
        // A char's range is a signed char's on every architecture.
        {"{:c}", argsOf(-1), "\xff"},
        {"{:c}", argsOf(-128LL), "\x80"},
        {"{:c}", argsOf(127u), "\x7f"},
        {"{:x}", argsOf(std::numeric_limits<long long>::min()), "-8000000000000000"},
        {"{}", argsOf(std::numeric_limits<unsigned long long>::max()), "18446744073709551615"},
    });
}

TEST(FormatImmutable, CharAndBoolPresentations) {
    // A char pads on the right by default, as text does, while an integer pads on the left; an
    // integer presentation such as d or x turns chars and bools into numbers. In the debug form of
    // a char only the single quote needs escaping, not the double one.
    expectBraceCases({
        {"{}", argsOf('x'), "x"},
        {"{:>3}", argsOf('x'), "  x"},
        {"{:3}", argsOf('x'), "x  "},
        {"{:c}", argsOf('a'), "a"},
        {"{:d}", argsOf('A'), "65"},
        {"{:#x}", argsOf('a'), "0x61"},
        {"{:?}", argsOf('\n'), "'\\n'"},
        {"{:?}", argsOf('\''), "'\\''"},
        {"{:?}", argsOf('"'), "'\"'"},
        {"{}", argsOf(true), "true"},
        {"{:>6}", argsOf(false), " false"},
        {"{:d}", argsOf(true), "1"},
        {"{:#x}", argsOf(true), "0x1"},
        {"{:c}", argsOf(true), "\x01"},
    });
}

TEST(FormatImmutable, FloatPresentations) {
    // Without a precision a float prints the shortest digits that identify it as a float, so 0.1f
    // gives 0.1, while "{:.10f}" shows the stored value, 0.1000000015. Ties round to even: 2.5
    // becomes 2. The '#' flag keeps the point and, with g, the trailing zeros. Infinity is padded
    // with spaces even when the spec asks for zeros. Hexadecimal floats carry no 0x prefix, unlike
    // those of printf.
    expectBraceCases({
        {"{}", argsOf(0.1f), "0.1"},
        {"{}", argsOf(1.5f), "1.5"},
        {"{}", argsOf(100.0f), "100"},
        {"{}", argsOf(1e20f), "1e+20"},
        {"{}", argsOf(1e-7f), "1e-07"},
        {"{}", argsOf(-0.0), "-0"},
        {"{}", argsOf(1e300), "1e+300"},
        {"{:.2f}", argsOf(3.14159f), "3.14"},
        {"{:.0f}", argsOf(2.5f), "2"},
        {"{:.3}", argsOf(3.14159f), "3.14"},
        {"{:10.3f}", argsOf(3.14159f), "     3.142"},
        {"{:.10f}", argsOf(0.1f), "0.1000000015"},
        {"{:e}", argsOf(1234.5f), "1.234500e+03"},
        {"{:E}", argsOf(1234.5), "1.234500E+03"},
        {"{:e}", argsOf(0.0f), "0.000000e+00"},
        {"{:g}", argsOf(1e-5f), "1e-05"},
        {"{:G}", argsOf(1e-5f), "1E-05"},
        {"{:a}", argsOf(1.0f), "1p+0"},
        {"{:.3a}", argsOf(1.0f), "1.000p+0"},
        {"{:A}", argsOf(10.0f), "1.4P+3"},
        {"{:#}", argsOf(1.0f), "1."},
        {"{:#g}", argsOf(1.0f), "1.00000"},
        {"{:#g}", argsOf(0.0f), "0.00000"},
        {"{:#.3g}", argsOf(0.0001f), "0.000100"},
        {"{:#.0e}", argsOf(3.0f), "3.e+00"},
        {"{:#.0f}", argsOf(2.0f), "2."},
        {"{:#a}", argsOf(1.0f), "1.p+0"},
        {"{:+08.2f}", argsOf(3.14159f), "+0003.14"},
        {"{:020}", argsOf(-1.5), "-00000000000000001.5"},
        {"{:^+9.2f}", argsOf(1.0), "  +1.00  "},
        {"{:+.3}", argsOf(0.0f), "+0"},
        {"{}", argsOf(INFINITY), "inf"},
        {"{:+}", argsOf(INFINITY), "+inf"},
        {"{:08}", argsOf(-INFINITY), "    -inf"},
        {"{:F}", argsOf(NAN), "NAN"},
        {"{:e}", argsOf(-NAN), "-nan"},
    });
}

TEST(FormatImmutable, HugePrecisionMatchesPrintf) {
    // Past the digits a double can hold exactly, the engine adds the zeros
    // itself; printf writes them out in full.
    struct Case {
        const char* brace;
        const char* printf;
        double value;
    };
    // Each pair asks both engines for the same conversion. The values cover a small number, two
    // endless binary fractions and 5e-324, the smallest positive double.
    const Case cases[] = {
        {"{:.1200f}", "%.1200f", 1e-30},
        {"{:.1500e}", "%.1500e", 1.0 / 3},
        {"{:#.1300g}", "%#.1300g", 2.0 / 3},
        {"{:.1150f}", "%.1150f", 5e-324},
    };
    // Large enough for each case: the longest text, 1/3 with 1500 decimals, takes 1506 characters
    // with its leading digit, point and exponent.
    static char expected[4096];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.brace);
        snprintf(expected, sizeof expected, c.printf, c.value);
        const auto args = argsOf(c.value);
        EXPECT_EQ(qk::vformatImmutable(c.brace, args.data(), args.size()).view(), expected);
    }
}

TEST(FormatImmutable, TextPresentations) {
    // The text of a char array ends at its first NUL, so this one formats as "ab" and the bytes
    // from 'c' on are ignored.
    const char array9[9] = {'a', 'b', '\0', 'c', 'd', 'e', 'f', 'g', 'h'};
    const char array32[32] = "thirty-two";
    const char full[4] = {'w', 'x', 'y', 'z'}; // no NUL: all four bytes
    const ImmutableString shared("shared");
    const std::string_view view("view");
    // Precision cuts before width pads: "{:*^7.2}" reduces "abc" to "ab" and then adds five stars.
    // Both count columns, not bytes, and a character that does not fit whole is dropped, so
    // precision 1 on a two-column character leaves nothing. In the debug form the quotes count
    // too: "{:.3?}" of "abcd" keeps the opening quote, 'a' and 'b'.
    expectBraceCases({
        {"{}", argsOf("abc"), "abc"},
        {"{:5}", argsOf("abc"), "abc  "},
        {"{:>5}", argsOf("abc"), "  abc"},
        {"{:.2}", argsOf("abc"), "ab"},
        {"{:.0}", argsOf("abc"), ""},
        {"{:*^7.2}", argsOf("abc"), "**ab***"},
        {"{:s}", argsOf(view), "view"},
        {"{:>8}", argsOf(shared), "  shared"},
        {"{:_<8.3}", argsOf(shared), "sha_____"},
        {"{}", argsOf(array9), "ab"},
        {"{}", argsOf(array32), "thirty-two"},
        {"{}", argsOf(full), "wxyz"},
        {"{}", argsOf(static_cast<const char*>(nullptr)), ""},
        // Wide East Asian characters count two columns.
        {"{:5}", argsOf("\xe6\x97\xa5\xe6\x9c\xac"), "\xe6\x97\xa5\xe6\x9c\xac "},
        {"{:.3}", argsOf("\xe6\x97\xa5\xe6\x9c\xac"), "\xe6\x97\xa5"},
        {"{:.1}", argsOf("\xe6\x97\xa5"), ""},
        {"{:3}", argsOf("\xc3\xa9"), "\xc3\xa9  "},
        // A fill may be any code point.
        {"{:\xc3\xa9>4}", argsOf("a"), "\xc3\xa9\xc3\xa9\xc3\xa9" "a"},
        {"{:\xf0\x9f\x98\x80^5}", argsOf(1), "\xf0\x9f\x98\x80\xf0\x9f\x98\x80" "1\xf0\x9f\x98\x80\xf0\x9f\x98\x80"},
        // The debug form quotes and escapes.
        {"{:?}", argsOf("a\"b\n'"), "\"a\\\"b\\n'\""},
        {"{:?}", argsOf("\x01\x7f\t\\"), "\"\\u{1}\\u{7f}\\t\\\\\""},
        {"{:?}", argsOf("\xff" "a"), "\"\\x{ff}a\""},
        {"{:6?}", argsOf("ab"), "\"ab\"  "},
        {"{:.3?}", argsOf("abcd"), "\"ab"},
    });
}

TEST(FormatImmutable, FieldsBracesAndDynamicValues) {
    // Automatic numbering gives the outer field its index before the nested ones: in "{:{}}"
    // argument 0 is the value and argument 1 the width, so 7 and 5 give "7" in five columns. In
    // "{0:{1}.{2}}" the precision 2 first cuts to "ab", then the width 5 adds three spaces.
    expectBraceCases({
        {"{{}}", {}, "{}"},
        {"a{{b}}c", {}, "a{b}c"},
        {"x={} y={}", argsOf(1, 2), "x=1 y=2"},
        {"{1}{0}{1}", argsOf(1, 2), "212"},
        {"{:{}}", argsOf(7, 5), "    7"},
        {"{:.{}f}", argsOf(1.0, 3), "1.000"},
        {"{0:{1}.{2}}", argsOf("abcdef", 5u, 2LL), "ab   "},
        {"{:{}}", argsOf('x', 0), "x"},
    });
}

TEST(FormatImmutable, CompileTimeCheckedCallsFormat) {
    const ImmutableString name("osc");
    // "440.00" fills its width of 6 exactly, so the only space before it comes from the format.
    EXPECT_EQ(qk::formatImmutable("{}: {:>6.2f} Hz", name, 440.0f).view(), "osc: 440.00 Hz");
    // An unsigned char formats as a number and a plain char as a character, which is why 9 appears
    // as a digit.
    EXPECT_EQ(qk::formatImmutable("{:>5}|{:<4}|{}", name, 'c', static_cast<unsigned char>(9)).view(), "  osc|c   |9");
    EXPECT_EQ(qk::formatImmutable("{} {} {} {} {} {} {} {} {} {} {}", 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11).view(),
              "1 2 3 4 5 6 7 8 9 10 11");
}

// Short results are formatted once on the stack and longer ones twice: the
// lengths around that boundary keep every byte and an exactly sized buffer.
TEST(FormatImmutable, ResultsOfAnyLengthAreWholeAndExactlySized) {
    for (size_t width : {2u, 254u, 255u, 256u, 257u, 4000u}) {
        SCOPED_TRACE(width);
        // The value takes argument 0 and the width argument 1; the bar adds one character, so
        // width 254 gives 255 characters and width 255 gives 256.
        const ImmutableString text = qk::formatImmutable("{:>{}}|", 42, width);
        ASSERT_EQ(text.size(), width + 1);
        EXPECT_EQ(text.view().substr(width - 2), "42|");
        // Width counts the two digits of 42, so the first byte that is not a space stands at width
        // - 2; for width 2 that is offset 0.
        EXPECT_EQ(text.view().find_first_not_of(' '), width - 2);
        EXPECT_EQ(text.buffer()->capacity, width + 1);
    }
}

TEST(FormatImmutable, EmptyResultHasNoBuffer) {
    const ImmutableString empty = qk::formatImmutable("{}", "");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.buffer(), nullptr);
    // A precision of 0 empties a text that had content, and this too must leave no buffer.
    EXPECT_EQ(qk::formatImmutable("{:.0}", std::string_view("abc")).buffer(), nullptr);
}

TEST(FormatImmutable, ValuesRefusedAtRunTimeGiveEmptyString) {
    struct Case {
        const char* format;
        std::vector<FormatArg> args;
    };
    // These formats fit the types of their arguments, so only the values can be refused. For c the
    // range is -128 to 127, with 128 and -129 just outside it; a dynamic width may not be
    // negative, and a dynamic precision of 2 to the 40th is too large.
    const Case cases[] = {
        {"{:c}", argsOf(300)},
        {"{:c}", argsOf(-1000LL)},
        {"{:c}", argsOf(200u)},
        {"{:c}", argsOf(200)},
        {"{:c}", argsOf(128u)},
        {"{:c}", argsOf(-129)},
        {"{:{}}", argsOf(1, -1)},
        {"{:.{}}", argsOf(1.0, 1LL << 40)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        // The whole result is empty, with no partial text.
        EXPECT_TRUE(qk::vformatImmutable(c.format, c.args.data(), c.args.size()).empty());
    }
}

TEST(FormatSpecParser, RejectsMalformedFormatsWithTheirError) {
    using K = qk::FormatArgKind;
    struct Case {
        const char* format;
        // Kinds stand in for arguments, as the check needs no values.
        std::vector<K> kinds;
        FormatError expected;
    };
    // The error depends on where the fault lies: a bad index such as "{x}" is BadArgIndex, but the
    // same text nested in a spec, "{:{x}}", is BadSpec. Indexes may not have a leading zero, and
    // numbers too large to hold are rejected, not wrapped. Nested fields share the numbering mode,
    // so "{:{0}}" mixes automatic and manual indexing. A width or precision taken from an argument
    // must be an integer; a char does not qualify.
    const Case cases[] = {
        {"{", {K::Int}, FormatError::UnmatchedBrace},
        {"}", {}, FormatError::UnmatchedBrace},
        {"a}b", {}, FormatError::UnmatchedBrace},
        {"{:", {K::Int}, FormatError::UnmatchedBrace},
        {"{0", {K::Int}, FormatError::UnmatchedBrace},
        {"{}", {}, FormatError::BadArgIndex},
        {"{1}", {K::Int}, FormatError::BadArgIndex},
        {"{01}", {K::Int, K::Int}, FormatError::BadArgIndex},
        {"{x}", {K::Int}, FormatError::BadArgIndex},
        {"{99999999999}", {K::Int}, FormatError::BadArgIndex},
        {"{}{0}", {K::Int}, FormatError::MixedIndexing},
        {"{0}{}", {K::Int}, FormatError::MixedIndexing},
        {"{:{0}}", {K::Int, K::Int}, FormatError::MixedIndexing},
        {"{:y}", {K::Int}, FormatError::BadSpec},
        {"{:5.}", {K::Double}, FormatError::BadSpec},
        {"{:{<5}", {K::Int}, FormatError::BadSpec},
        {"{:dd}", {K::Int}, FormatError::BadSpec},
        {"{:99999999999}", {K::Int}, FormatError::BadSpec},
        {"{:{x}}", {K::Int, K::Int}, FormatError::BadSpec},
        {"{:d}", {K::String}, FormatError::SpecNotForType},
        {"{:+}", {K::String}, FormatError::SpecNotForType},
        {"{:05}", {K::String}, FormatError::SpecNotForType},
        {"{:L}", {K::String}, FormatError::SpecNotForType},
        {"{:.2}", {K::Int}, FormatError::SpecNotForType},
        {"{:f}", {K::Int}, FormatError::SpecNotForType},
        {"{:+c}", {K::Int}, FormatError::SpecNotForType},
        {"{:#}", {K::Char}, FormatError::SpecNotForType},
        {"{:.1}", {K::Char}, FormatError::SpecNotForType},
        {"{:?}", {K::Bool}, FormatError::SpecNotForType},
        {"{:x}", {K::Double}, FormatError::SpecNotForType},
        {"{:s}", {K::Float}, FormatError::SpecNotForType},
        {"{:{}}", {K::Int, K::Double}, FormatError::BadDynamicArg},
        {"{:.{}}", {K::Double, K::String}, FormatError::BadDynamicArg},
        {"{:{}}", {K::Int, K::Char}, FormatError::BadDynamicArg},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(qk::checkFormat(c.format, c.kinds.data(), c.kinds.size()), c.expected);
    }
}

TEST(FormatSpecParser, ChecksFormatsAtCompileTime) {
    using K = qk::FormatArgKind;
    constexpr K intAndString[] = {K::Int, K::String};
    // The count of 1 hides the second kind, so the nested width has no argument to take.
    static_assert(qk::checkFormat("{:>{}}", intAndString, 1) == FormatError::BadArgIndex);
    static_assert(qk::checkFormat("{0:x} {1:?}", intAndString, 2) == FormatError::None);
    // Index 1 is the string, which has no hexadecimal form, although the same x is accepted for
    // index 0 above.
    static_assert(qk::checkFormat("{1:x}", intAndString, 2) == FormatError::SpecNotForType);
}

TEST(FormatSink, MeasuresBeyondItsCapacityAndStoresOnlyThePrefix) {
    char buffer[8] = {};
    // The sink is told of only four of the eight bytes, so the other four, zeroed above, reveal a
    // write past its capacity.
    qk::FormatSink sink(buffer, 4);
    const auto args = argsOf(7, 1000000);
    EXPECT_EQ(qk::vformatTo(sink, "{:{}}", args.data(), args.size()), FormatError::None);
    EXPECT_EQ(sink.count(), 1000000u);
    // The text is 999999 spaces and then "7", so the stored prefix is four spaces. The fifth byte
    // must still be zero, and the explicit length 5 keeps it in the comparison.
    EXPECT_EQ(std::string(buffer, 5), std::string("    \0", 5));
}

// printf-style formatting.

TEST(SPrintf, ProducesExactlySizedTextAroundTheStackBufferLimit) {
    // 255 characters and their NUL fill 256 bytes, so the lengths on both sides of that limit are
    // tried.
    for (size_t length : {1u, 254u, 255u, 256u, 257u, 5000u}) {
        SCOPED_TRACE(length);
        const std::string expected(length, 'q');
        // Starts with content, so that the call must replace the old text and not add to it.
        ImmutableString out("old text");
        EXPECT_TRUE(qk::sPrintf(out, "%s", expected.c_str()));
        EXPECT_EQ(out.view(), expected);
        ASSERT_NE(out.buffer(), nullptr);
        EXPECT_EQ(out.buffer()->capacity, length);
        EXPECT_EQ(out.data()[length], '\0');
        EXPECT_EQ(qk::sPrintf("%s", expected.c_str()).view(), expected);
    }
}

TEST(SPrintf, ConversionsGiveExactlySizedTexts) {
    struct Case {
        ImmutableString text;
        const char* expected;
    };
    // Exact ties round to even, so 0.25 and 2.25 with one decimal give 0.2 and 2.2. A zero gets no
    // 0x prefix even with '#'. A star takes the width or precision from the arguments ahead of the
    // value: "%*d" with 4 and 1 prints 1 in four columns.
    const Case cases[] = {
        {qk::sPrintf("%d|%5d|%-5d|%05d", -12, 34, 56, -7), "-12|   34|56   |-0007"},
        {qk::sPrintf("%u %lld %llu", 4000000000u, LLONG_MIN, ULLONG_MAX),
         "4000000000 -9223372036854775808 18446744073709551615"},
        {qk::sPrintf("%x %X %#o %#x", 255u, 255u, 8u, 0u), "ff FF 010 0"},
        {qk::sPrintf("%c%c%%", 'o', 'k'), "ok%"},
        {qk::sPrintf("[%s] [%6s] [%-6s] [%.2s]", "abc", "abc", "abc", "abc"), "[abc] [   abc] [abc   ] [ab]"},
        {qk::sPrintf("%f %.2f %8.3f %-8.1f|", 1.5, 2.345, -3.14159, 0.25), "1.500000 2.35   -3.142 0.2     |"},
        {qk::sPrintf("%e %.2E", 12345.678, 0.000123), "1.234568e+04 1.23E-04"},
        {qk::sPrintf("%g %g %g %G", 100000.0, 1000000.0, 0.0001, 1e-10), "100000 1e+06 0.0001 1E-10"},
        {qk::sPrintf("%a", 1.0), "0x1p+0"},
        {qk::sPrintf("%*d|%-*d|%.*f", 4, 1, 3, 2, 1, 2.25), "   1|2  |2.2"},
        {qk::sPrintf("%s", "caf\xc3\xa9"), "caf\xc3\xa9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.text.view(), c.expected);
        ASSERT_NE(c.text.buffer(), nullptr);
        EXPECT_EQ(c.text.buffer()->capacity, strlen(c.expected));
    }
}

// Hexadecimal floats at precisions past a double's digits, below and above
// the stack text's length, as the C library writes them.
TEST(SPrintf, LongHexadecimalFloatsAreWholeAndExactlySized) {
    // 13 hexadecimal digits hold the 52 fraction bits of a double, so each larger precision must
    // add zeros.
    for (int precision : {13, 56, 60, 100, 240, 300, 1000}) {
        // An ordinary value, a negative subnormal one and the largest finite double.
        for (double value : {1.5, -0x1.23456789abcdep-1030, 0x1.fffffffffffffp+1023}) {
            SCOPED_TRACE(precision);
            // The first call writes nothing and returns the length, which sizes the string for the
            // second. The width, half the precision, is always less than the text's length, so it
            // adds no padding.
            const int length = snprintf(nullptr, 0, "%#-*.*A|", precision / 2, precision, value);
            std::string expected(static_cast<size_t>(length), '\0');
            // The extra byte is for the NUL, which lands on the string's own terminator.
            snprintf(expected.data(), expected.size() + 1, "%#-*.*A|", precision / 2, precision, value);
            const ImmutableString text = qk::sPrintf("%#-*.*A|", precision / 2, precision, value);
            EXPECT_EQ(text.view(), expected);
            ASSERT_NE(text.buffer(), nullptr);
            EXPECT_EQ(text.buffer()->capacity, expected.size());
        }
    }
}

// A glibc conversion of our own, "%W", prints its int argument's count of
// dashes and counts how often it runs: one run per formatting pass.
int gFormattingPasses = 0;

// Called by glibc for each "%W" it meets, so the counter rises once per pass over a format that
// holds one such conversion.
int printDashes(FILE* stream, const struct printf_info*, const void* const* args) {
    ++gFormattingPasses;
    // glibc passes a pointer to each argument, not the argument itself.
    const int count = *static_cast<const int*>(args[0]);
    for (int i = 0; i < count; ++i) fputc('-', stream);
    // The result is added to printf's total, so it must equal the number of characters written, or
    // the measured length would be wrong.
    return count;
}

// Tells glibc that the conversion takes one int. n is the room in the arrays, so nothing is stored
// when it is 0, but the needed count of 1 is returned all the same.
int dashesArgInfo(const struct printf_info*, size_t n, int* argTypes, int* sizes) {
    if (n > 0) {
        argTypes[0] = PA_INT;
        sizes[0] = sizeof(int);
    }
    return 1;
}

TEST(SPrintf, FormatsOnceUpTo255CharactersAndTwiceBeyond) {
    // Registration holds for the whole process, so the static runs it once even if the test is
    // repeated.
    static const bool registered = register_printf_specifier('W', printDashes, dashesArgInfo) == 0;
    ASSERT_TRUE(registered);
    // Kept out of a literal so that the compiler does not check the unknown
    // conversion against the arguments.
    const std::string format = "%W";
    struct Case {
        int length;
        int passes;
    };
    // 255 is the longest text done in one pass; at 256 the first pass only yields the length and a
    // second writes the text.
    for (const Case& c : {Case{1, 1}, Case{255, 1}, Case{256, 2}, Case{4000, 2}}) {
        SCOPED_TRACE(c.length);
        // Reset for each case, since the counter is global and would otherwise add up.
        gFormattingPasses = 0;
        ImmutableString out;
        EXPECT_TRUE(qk::sPrintf(out, format.c_str(), c.length));
        EXPECT_EQ(gFormattingPasses, c.passes);
        EXPECT_EQ(out.view(), std::string(static_cast<size_t>(c.length), '-'));
        EXPECT_EQ(out.data()[c.length], '\0');
    }
}

TEST(SPrintf, FormatsTextThatPointsIntoTheTarget) {
    // 300 digits put the text in out well past the one-pass limit, and the result below has 601
    // characters, so it is formatted twice.
    ImmutableString out = qk::sPrintf("%0300d", 7);
    const std::string before = out.toString();
    // Both arguments point into out's own buffer, so the old text must stay alive and unchanged
    // until the last pass has read it.
    EXPECT_TRUE(qk::sPrintf(out, "%s|%s", out.data(), out.data()));
    EXPECT_EQ(out.view(), before + "|" + before);
}

TEST(SPrintf, EmptyResultMakesStringEmptyAndSucceeds) {
    ImmutableString out("previous");
    // Success with an empty result returns true; only the return value tells it apart from a
    // formatting error, which also leaves the string empty.
    EXPECT_TRUE(qk::sPrintf(out, "%s", ""));
    EXPECT_TRUE(out.empty());
    EXPECT_EQ(out.buffer(), nullptr);
}

TEST(SPrintf, FormattingErrorEmptiesStringAndFails) {
    // A wide character with no encoding in the C locale makes vsnprintf fail.
    const wchar_t unencodable[] = {static_cast<wchar_t>(0x20AC), 0};
    ImmutableString out("previous");
    EXPECT_FALSE(qk::sPrintf(out, "%ls", unencodable));
    EXPECT_TRUE(out.empty());
    // This form has no status to return, so a failure shows only as an empty text, and the "x"
    // before the bad character is not kept.
    EXPECT_TRUE(qk::sPrintf("x%lsy", unencodable).empty());

    char buffer[8] = "keep";
    uint64_t written = 99;
    EXPECT_LT(qk::sPrintf(qk::CharBufTarget{sizeof buffer, &written, buffer}, "%ls", unencodable), 0);
    // On failure the count is left alone, so a caller must look at the negative result before
    // using it.
    EXPECT_EQ(written, 99u);
}

TEST(SPrintf, CharBufTargetReportsWhatLandedInTheBuffer) {
    struct Case {
        uint64_t capacity;
        const char* text;
        int result;
        uint64_t written;
        const char* stored;
    };
    // The result is the full length of the text, while written counts the characters stored,
    // without the NUL. Ten characters into 8 bytes give 10 and 7; a capacity of 1 has room for the
    // NUL alone.
    const Case cases[] = {
        {8, "0123456789", 10, 7, "0123456"},
        {8, "0123456", 7, 7, "0123456"},
        {8, "abc", 3, 3, "abc"},
        {1, "abc", 3, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Larger than the largest capacity, 8, so that the byte just past the limit can be checked
        // for its filler.
        char buffer[16];
        memset(buffer, 'z', sizeof buffer);
        uint64_t written = 99;
        EXPECT_EQ(qk::sPrintf(qk::CharBufTarget{c.capacity, &written, buffer}, "%s", c.text), c.result);
        EXPECT_EQ(written, c.written);
        EXPECT_STREQ(buffer, c.stored);
        EXPECT_EQ(buffer[c.capacity], 'z') << "wrote past the capacity";
    }
    uint64_t written = 99;
    // With capacity 0 the buffer may be null: the call measures the five digits and reports none
    // written.
    EXPECT_EQ(qk::sPrintf(qk::CharBufTarget{0, &written, nullptr}, "%d", 12345), 5);
    EXPECT_EQ(written, 0u);
    char buffer[4];
    // The pointer for the count is optional. Four bytes hold "123" and the NUL.
    EXPECT_EQ(qk::sPrintf(qk::CharBufTarget{sizeof buffer, nullptr, buffer}, "%d", 12345), 5);
    EXPECT_STREQ(buffer, "123");
}

// Truncation is the behaviour under test here.
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
TEST(SnPrintf, BehavesExactlyLikeVsnprintf) {
    char ours[6];
    char theirs[16];
    // Both calls get the limit of 6 although theirs is larger, so both store "42-ab" and return
    // the full length, 9.
    EXPECT_EQ(qk::snPrintf(ours, sizeof ours, "%d-%s", 42, "abcdef"), snprintf(theirs, sizeof ours, "%d-%s", 42, "abcdef"));
    EXPECT_STREQ(ours, theirs);
    // A null buffer with size 0 only measures: "00003" has five characters.
    EXPECT_EQ(qk::snPrintf(nullptr, 0, "%05d", 3), 5);
}
#pragma GCC diagnostic pop

// Number and joining helpers.

TEST(ToString, IntegersHaveNoPaddingAndOneSignForNegatives) {
    struct Case {
        ImmutableString text;
        const char* expected;
    };
    // The smallest values matter because their magnitude does not fit the signed type, so plain
    // negation would overflow.
    const Case cases[] = {
        {qk::toString(0), "0"},
        {qk::toString(-7), "-7"},
        {qk::toString(INT_MIN), "-2147483648"},
        {qk::toString(INT_MAX), "2147483647"},
        {qk::toString(UINT_MAX), "4294967295"},
        {qk::toString(LLONG_MIN), "-9223372036854775808"},
        {qk::toString(ULLONG_MAX), "18446744073709551615"},
        {qk::toString(10u), "10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.text.view(), c.expected);
        EXPECT_EQ(c.text.buffer()->capacity, strlen(c.expected));
    }
}

TEST(ToString, FloatsMatchPrintfGeneralNotation) {
    struct Case {
        ImmutableString text;
        const char* expected;
    };
    // General notation keeps six significant digits, so 1234567 becomes 1.23457e+06, and it
    // switches to an exponent below 0.0001. INFINITY and NAN are floats, hence the casts that pick
    // the overload.
    const Case cases[] = {
        {qk::toString(0.1f), "0.1"},
        {qk::toString(100.0), "100"},
        {qk::toString(1234567.0), "1.23457e+06"},
        {qk::toString(0.0001), "0.0001"},
        {qk::toString(0.00001), "1e-05"},
        {qk::toString(123456.0), "123456"},
        {qk::toString(-2.5f), "-2.5"},
        {qk::toString(1e100), "1e+100"},
        {qk::toString(static_cast<double>(INFINITY)), "inf"},
        {qk::toString(-static_cast<double>(INFINITY)), "-inf"},
        {qk::toString(static_cast<float>(NAN)), "nan"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.text.view(), c.expected);
    }
    // 9.999995e10 is an exact tie at six digits; rounding to even carries through all the nines
    // and gives 1e+11.
    for (double value : {3.14159265, -0.000123456, 9.999995e10, 65536.0, 1.0 / 3}) {
        char expected[64];
        snprintf(expected, sizeof expected, "%g", value);
        EXPECT_EQ(qk::toString(value).view(), expected);
    }
}

TEST(StrConcat, JoinsArraysViewsAndStringsInOrder) {
    // The bounds 7 and 8 include the terminators, which must not reach the result: 6 + 5 + 7
    // characters make 18.
    const char prefix[7] = "prefix";
    const char suffix[8] = "suffix!";
    const ImmutableString joined = qk::strConcat(prefix, std::string_view("-mid-"), suffix);
    EXPECT_EQ(joined.view(), "prefix-mid-suffix!");
    EXPECT_EQ(joined.buffer()->capacity, joined.size());

    const ImmutableString head("head");
    EXPECT_EQ(qk::strConcat(head, std::string_view("/tail")).view(), "head/tail");

    // The arrays have room for 7 and 8 bytes but hold no text, so the joined length must come from
    // the NUL and not from the bound.
    const char empty7[7] = "";
    const char empty8[8] = "";
    const ImmutableString nothing = qk::strConcat(empty7, std::string_view(), empty8);
    EXPECT_TRUE(nothing.empty());
    EXPECT_EQ(nothing.buffer(), nullptr);
}

} // namespace
