/*
 * Checks the conversions between UTF-8 and UTF-16 and the cutting of UTF-8 text, above all that a
 * size limit never leaves half a character behind. Text that is malformed on input gives U+FFFD in
 * its place, while a character that does not fit the output is dropped whole. Output sizes include
 * the terminator and returned lengths do not.
 */
#include "qk/string/utf16.h"
#include "qk/string/utf8.h"

#include <gtest/gtest.h>
#include <string>

namespace {

using namespace qk;

TEST(Utf16, FromUtf8KeepsWholeCharacters) {
    struct Case {
        const char* text;
        int capacity;
        std::u16string want;
    };
    const Case cases[] = {
        {"Кларнет", 128, u"Кларнет"},
        {"音色", 128, u"音色"},
        {"a🎹b", 128, u"a🎹b"},
        {"a🎹b", 3, u"a"}, // the pair needs two units and the terminator one
        {"a🎹b", 4, u"a🎹"},
        {"ab", 1, u""},
        {"a\xFF" "b", 128, u"a\uFFFDb"},  // a byte that starts nothing
        {"a\xE9\x9F", 128, u"a\uFFFD\uFFFD"}, // a cut sequence
        {"\xED\xA0\x80", 128, u"\uFFFD\uFFFD\uFFFD"}, // an encoded surrogate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char16_t out[128];
        // The length -1 reads up to the terminator. The capacity counts UTF-16 units, so in the
        // cases above 3 has room for two units beside the terminator, too few for 'a' and a
        // surrogate pair.
        const int n = utf16::fromUtf8(c.text, -1, out, c.capacity);
        EXPECT_EQ(std::u16string(out), c.want);
        EXPECT_EQ(n, static_cast<int>(c.want.size()));
    }
    char16_t out[4] = {u'x', u'x', u'x', u'x'};
    EXPECT_EQ(utf16::fromUtf8("abc", 2, out, 4), 2) << "a length stops early";
    EXPECT_EQ(std::u16string(out), u"ab");
    // A null text yields length 0 and still writes the terminator, so the output is a valid empty
    // string.
    EXPECT_EQ(utf16::fromUtf8(nullptr, -1, out, 4), 0);
    EXPECT_EQ(out[0], 0);
}

TEST(Utf16, ToUtf8KeepsWholeCharacters) {
    // A high surrogate with no low one after it, and below a low one with no high one before it.
    // They are built from numbers because a string literal may not name a surrogate.
    const std::u16string lone = std::u16string(u"a") + char16_t(0xD83C) + u"b";
    const std::u16string lowFirst = std::u16string(1, char16_t(0xDFB9)) + u"a";
    struct Case {
        std::u16string text;
        // `maxUnits` limits the UTF-16 units read and `size` the bytes written, terminator
        // included. "Кл" needs four bytes and a terminator, so a size of 4 keeps only the first
        // letter.
        int maxUnits, size;
        std::string want;
    };
    const Case cases[] = {
        {u"Кларнет", 127, 128, "Кларнет"},
        {u"音色", 127, 128, "音色"},
        {u"a🎹b", 127, 128, "a🎹b"},
        {u"a🎹b", 127, 5, "a"},        // four bytes do not fit in four
        {u"a🎹b", 2, 128, "a\uFFFD"},  // the unit limit splits the pair
        {u"Кл", 127, 4, "К"},
        {lone, 127, 128, "a\uFFFDb"},
        {lowFirst, 127, 128, "\uFFFDa"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.want);
        char out[128];
        const int n = utf16::toUtf8(c.text.c_str(), c.maxUnits, out, c.size);
        EXPECT_EQ(std::string(out), c.want);
        EXPECT_EQ(n, static_cast<int>(c.want.size()));
    }
}

TEST(Utf8, CutsBeforeAPartialLastCharacter) {
    struct Case {
        const char* text;
        int length;
        int want;
    };
    // "a音" is one byte and then three: the lengths 2 and 3 both end inside the second character
    // and go back to 1, while 4 holds it whole.
    const Case cases[] = {
        {"abc", 3, 3},
        {"К", 1, 0},        {"К", 2, 2},
        {"a音", 2, 1},      {"a音", 3, 1}, {"a音", 4, 4},
        {"a🎹", 4, 1},      {"a🎹", 5, 5},
        {"\x80\x80\x80\x80\x80", 5, 5}, // no lead byte at all: left alone
        {"", 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(utf8::wholeLength(c.text, c.length), c.want) << c.text << " " << c.length;
    // Six bytes leave five beside the terminator; "ab" and the four-byte character need six, so
    // that character is dropped whole.
    char out[6];
    utf8::copyWhole("ab🎹", out, sizeof(out));
    EXPECT_STREQ(out, "ab");
    // The last byte of a four-byte character is missing. This is an array and not a pointer to a
    // literal, because trimCut shortens the text in place.
    char cut[] = "x\xF0\x9F\x8E";
    utf8::trimCut(cut);
    EXPECT_STREQ(cut, "x");
}

} // namespace
