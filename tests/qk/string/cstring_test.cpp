/*
 * Compares the qk C string helpers with the C library where a counterpart exists, and otherwise
 * with tables or single checks of expected results. Pointer results are compared as addresses or
 * offsets, so a match at the wrong place fails even when the text there looks the same. The tables
 * run in loops that name the current case through SCOPED_TRACE. Nulls, empty texts, embedded NULs
 * and non-ASCII bytes get checks of their own, because the helpers treat them differently from one
 * another.
 */
#include "qk/string/cstring.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(CString, ForwardersMatchTheCLibrary) {
    char const* const texts[] = {"", "a", "abc", "abd", "ab", "\xC3\xA9", "abcabc"};
    for (char const* a : texts) {
        for (char const* b : texts) {
            SCOPED_TRACE(std::string(a) + " / " + b);
            // Only the sign is compared, since C does not fix the magnitude that strcmp returns.
            EXPECT_EQ(qk::strCmp(a, b) < 0, std::strcmp(a, b) < 0);
            EXPECT_EQ(qk::strCmp(a, b) == 0, std::strcmp(a, b) == 0);
            // With n = 2, "abc" and "abd" count as equal although strcmp tells them apart.
            EXPECT_EQ(qk::strnCmp(a, b, 2) == 0, std::strncmp(a, b, 2) == 0);
            EXPECT_EQ(qk::strStr(a, b), std::strstr(a, b));
            EXPECT_EQ(qk::strEquals(a, b), std::strcmp(a, b) == 0);
        }
        EXPECT_EQ(qk::strLen(a), std::strlen(a));
        EXPECT_EQ(qk::strnLen(a, 2), strnlen(a, 2));
        EXPECT_EQ(qk::strChr(a, 'b'), std::strchr(a, 'b'));
        EXPECT_EQ(qk::strRchr(a, 'b'), std::strrchr(a, 'b'));
        // Searching for the terminator must find it, not return null: for "abc" the result is a +
        // 3.
        EXPECT_EQ(qk::strChr(a, '\0'), a + std::strlen(a));
    }
    char dst[6];
    // The filler makes both the padding and an overrun visible: n = 5 writes 'a', 'b' and three
    // NULs, and the sixth byte must still be 'x'.
    std::memset(dst, 'x', sizeof dst);
    EXPECT_EQ(qk::strnCopy(dst, "ab", 5), dst);
    EXPECT_EQ(std::memcmp(dst, "ab\0\0\0x", 6), 0) << "pads with NULs like strncpy";
}

struct StrnStrCase {
    char const* name;
    // A std::string, so that a haystack can hold a NUL in its middle.
    std::string haystack;
    char const* needle;
    size_t n;
    long expected; // offset, or -1 for null
};

TEST(CString, StrnStrFindsOnlyMatchesInsideTheFirstNBytes) {
    constexpr size_t npos = static_cast<size_t>(-1);
    // "cd" fills bytes 2 and 3 of "abcdef", so n = 4 finds it at 2 and n = 3 does not. The
    // haystacks with a NUL pass their length, 5, or the constructor would stop at "ab".
    std::vector<StrnStrCase> const cases = {
        {"fits", "abcdef", "cd", 4, 2},
        {"ends past n", "abcdef", "cd", 3, -1},
        {"needle longer than n", "abcdef", "cd", 1, -1},
        {"empty needle", "abcdef", "", 0, 0},
        {"unbounded n", "abcdef", "ef", npos, 4},
        {"unbounded n stops at the haystack's end", "abcdef", "xy", npos, -1},
        {"unbounded n with empty needle", "abcdef", "", npos, 0},
        {"nul does not end the search", std::string("ab\0cd", 5), "cd", 5, 3},
        {"nul fails a match", std::string("ab\0cd", 5), "b", 5, 1},
        {"not found", "abcdef", "xy", 6, -1},
        {"whole range", "abcdef", "abcdef", 6, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        char const* found = qk::strnStr(c.haystack.data(), c.needle, c.n);
        long const offset = found ? static_cast<long>(found - c.haystack.data()) : -1;
        EXPECT_EQ(offset, c.expected);
    }
}

TEST(CString, StrnStrWithSmallNReadsNoMoreOfALongNeedle) {
    // The needle has no terminator: only n + 1 bytes may be read to know that
    // it does not fit (the address sanitizer catches a longer read).
    char const needle[3] = {'c', 'd', 'e'};
    std::string const haystack = "abcdef";
    // With n = 1 two bytes of the needle may be read, and with n = 2 all three.
    EXPECT_EQ(qk::strnStr(haystack.data(), needle, 1), nullptr);
    EXPECT_EQ(qk::strnStr(haystack.data(), needle, 2), nullptr);
}

TEST(CString, StriStrIgnoresAsciiCaseOnly) {
    char const* hay = "Hello World";
    EXPECT_EQ(qk::striStr(hay, "WORLD"), hay + 6);
    EXPECT_EQ(qk::striStr(hay, ""), hay);
    EXPECT_EQ(qk::striStr(hay, nullptr), hay);
    EXPECT_EQ(qk::striStr(nullptr, "a"), nullptr);
    EXPECT_EQ(qk::striStr(hay, "worlds"), nullptr);
    // The second bytes, 84 and A4, differ by hex 20 just as ASCII cases do, so folding must check
    // for letters first.
    EXPECT_EQ(qk::striStr("\xC3\x84pfel", "\xC3\xA4"), nullptr) << "Ä and ä are not ASCII";
    // At offset 0 "aa" matches and then 'A' fails against 'b'; offset 1 gives "aAB", which
    // matches.
    char const* overlapping = "aaAB";
    EXPECT_EQ(qk::striStr(overlapping, "aab"), overlapping + 1)
        << "a failed partial match restarts one byte on";
}

struct EqualsCase {
    char const* a;
    char const* b;
    bool equal;
};

TEST(CString, StrEqualsIgnoreCaseOnCStringsAndViews) {
    std::vector<EqualsCase> const cases = {
        {"Hello", "hELLO", true}, {"\xC3\x84", "\xC3\xA4", false},
        {"", "", true},           {"abc", "ab", false},
        {"ab", "abc", false},     {"[", "{", false}, // neighbours of the letter ranges are not letters
        {"@", "`", false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        EXPECT_EQ(qk::strEqualsIgnoreCase(c.a, c.b), c.equal);
        EXPECT_EQ(qk::strEqualsIgnoreCase(std::string_view(c.a), std::string_view(c.b)), c.equal);
    }
    EXPECT_TRUE(
        qk::strEqualsIgnoreCase(static_cast<char const*>(nullptr), static_cast<char const*>(nullptr)));
    // Null equals null but not the empty string, in either position.
    EXPECT_FALSE(qk::strEqualsIgnoreCase(nullptr, ""));
    EXPECT_FALSE(qk::strEqualsIgnoreCase("", nullptr));
    EXPECT_FALSE(qk::strEquals(std::string_view("ab"), std::string_view("abc")));
    // The explicit length 3 keeps the NUL and the 'b' after it inside the compared views.
    EXPECT_TRUE(qk::strEquals(std::string_view("a\0b", 3), std::string_view("a\0b", 3)));
}

TEST(CString, EndsWithVariants) {
    std::string_view const text = "image.PNG";
    EXPECT_TRUE(qk::strEndsWith(text, ".PNG"));
    EXPECT_FALSE(qk::strEndsWith(text, ".png"));
    // A null suffix never matches here, whereas an empty view is a suffix of the text.
    EXPECT_FALSE(qk::strEndsWith(text, static_cast<char const*>(nullptr)));
    EXPECT_TRUE(qk::strEndsWith(text, std::string_view()));
    EXPECT_FALSE(qk::strEndsWith(std::string_view("PNG"), std::string_view(".PNG")));
    EXPECT_TRUE(qk::strEndsWithIgnoreCase(text, ".png"));
    EXPECT_TRUE(qk::strEndsWithIgnoreCase(text, ""));
    EXPECT_FALSE(qk::strEndsWithIgnoreCase(std::string_view("png"), ".png"));
    EXPECT_FALSE(qk::strEndsWithIgnoreCase(text, ".jpg"));
}

TEST(CString, TrimSpacesRemovesOnlyByte32) {
    struct Case {
        // Trimming stops at the first byte that is not a space: "\ty " loses its last byte but
        // keeps the tab, and the inner space of "a b" stays.
        std::string_view in, out;
    } const cases[] = {
        {"  a b  ", "a b"}, {"\ty ", "\ty"}, {"", ""}, {"    ", ""}, {"x", "x"}, {"\n x\n", "\n x\n"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.in));
        EXPECT_EQ(qk::strTrimSpaces(c.in), c.out);
    }
}

} // namespace
