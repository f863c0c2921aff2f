/*
 * Pins down the UTF-8 helpers with tables of byte strings and the code points, lengths and
 * positions expected for them. Decoding is tested through a pointer that moves over what was
 * consumed, encoding through the byte count it returns, and stepping through an int position
 * bounded by a length. A rejected sequence gives kInvalid, and only decodeNext then moves on by a
 * byte. The last test covers the case mapping, which works on code points instead of bytes.
 */
#include "qk/string/utf8.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using qk::utf8::kInvalid;

// One row of the decode table. Rejected sequences pair kInvalid with a consumed count of 0, while
// a decoded NUL is code point 0 with one byte consumed, so consumed is what tells it from empty
// text.
struct Utf8Case {
    char const* name;
    std::string bytes;
    unsigned int codePoint;
    int consumed;
};

// The rows sit on both sides of each limit. C3 A9 gives 3 * 64 + 41 = 0xE9, whereas E0 9F BF would
// give 0x7FF, which fits in two bytes, so it is refused as overlong.
TEST(Utf8, DecodeAcceptsWellFormedAndRejectsEveryMalformedSequence) {
    std::vector<Utf8Case> const cases = {
        {"empty text", "", 0, 0},
        {"ascii", "A", 0x41, 1},
        {"nul decodes as zero", std::string(1, '\0'), 0, 1},
        {"two bytes", "\xC3\xA9", 0xE9, 2},
        {"smallest two-byte", "\xC2\x80", 0x80, 2},
        {"largest two-byte", "\xDF\xBF", 0x7FF, 2},
        {"three bytes", "\xE2\x82\xAC", 0x20AC, 3},
        {"smallest three-byte", "\xE0\xA0\x80", 0x800, 3},
        {"just below surrogates", "\xED\x9F\xBF", 0xD7FF, 3},
        {"just above surrogates", "\xEE\x80\x80", 0xE000, 3},
        {"four bytes", "\xF0\x9F\x98\x80", 0x1F600, 4},
        {"largest code point", "\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
        {"lone continuation", "\x80", kInvalid, 0},
        {"last continuation value", "\xBF", kInvalid, 0},
        {"truncated two-byte", "\xC3", kInvalid, 0},
        {"two-byte with bad second", "\xC3\x41", kInvalid, 0},
        {"overlong nul", "\xC0\x80", kInvalid, 0},
        {"overlong ascii via C1", "\xC1\xBF", kInvalid, 0},
        {"overlong three-byte", "\xE0\x80\xAF", kInvalid, 0},
        {"overlong three-byte top", "\xE0\x9F\xBF", kInvalid, 0},
        {"truncated three-byte", "\xE2\x82", kInvalid, 0},
        {"three-byte with bad third", "\xE2\x82\x41", kInvalid, 0},
        {"surrogate low end", "\xED\xA0\x80", kInvalid, 0},
        {"surrogate high end", "\xED\xBF\xBF", kInvalid, 0},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", kInvalid, 0},
        {"above 10FFFF", "\xF4\x90\x80\x80", kInvalid, 0},
        {"lead F5", "\xF5\x80\x80\x80", kInvalid, 0},
        {"lead F8", "\xF8\x88\x80\x80", kInvalid, 0},
        {"lead FF", "\xFF\x80\x80\x80", kInvalid, 0},
        {"truncated four-byte", "\xF0\x9F\x98", kInvalid, 0},
        {"four-byte with bad fourth", "\xF0\x9F\x98\x41", kInvalid, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        char const* p = c.bytes.data();
        // The end comes from the string's size, not from a terminator, which is how the one-byte
        // NUL row differs from the empty one. decode moves p itself, so the distance from the
        // start is the number of bytes consumed.
        unsigned int const got = qk::utf8::decode(p, c.bytes.data() + c.bytes.size());
        EXPECT_EQ(got, c.codePoint);
        EXPECT_EQ(p - c.bytes.data(), c.consumed);
    }
}

TEST(Utf8, DecodeNeverReadsPastTheEndItIsGiven) {
    // The sequence is complete in memory but the end cuts it short.
    char const bytes[] = "\xE2\x82\xAC";
    // With end at 1 or 2 the next byte in memory is still a valid continuation, so a decoder that
    // peeked beyond the end would return 0x20AC here.
    for (int end = 1; end < 3; ++end) {
        SCOPED_TRACE(end);
        char const* p = bytes;
        EXPECT_EQ(qk::utf8::decode(p, bytes + end), kInvalid);
        EXPECT_EQ(p, bytes);
    }
}

struct EncodeCase {
    unsigned int codePoint;
    std::string bytes;
};

// The rows step over each length limit: 0x7F takes one byte and 0x80 two, 0x7FF two and 0x800
// three, 0xFFFF three and 0x10000 four. Values above 0x10FFFF come out as EF BF BF, the same bytes
// as 0xFFFF.
TEST(Utf8, EncodeWritesShortestFormAndReplacesOutOfRange) {
    std::vector<EncodeCase> const cases = {
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0xD800, "\xED\xA0\x80"}, // surrogates are encoded like any value
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0x110000, "\xEF\xBF\xBF"},
        {0xFFFFFFFF, "\xEF\xBF\xBF"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.codePoint);
        char out[8] = {};
        int const n = qk::utf8::encode(c.codePoint, out);
        // Building the string from exactly n bytes checks the returned length together with the
        // content.
        EXPECT_EQ(std::string(out, n), c.bytes);
    }
}

TEST(Utf8, EncodeThenDecodeRoundTripsEveryScalarValue) {
    for (unsigned int cp = 0; cp <= 0x10FFFF; ++cp) {
        // Surrogates cannot make the round trip: encode writes them as three bytes, but decode
        // rejects those bytes.
        if (cp >= 0xD800 && cp <= 0xDFFF) continue;
        char out[4];
        int const n = qk::utf8::encode(cp, out);
        char const* p = out;
        // ASSERT ends the test at the first mismatch, so one broken range doesn't report a failure
        // for each of its many thousand values.
        ASSERT_EQ(qk::utf8::decode(p, out + n), cp);
        ASSERT_EQ(p, out + n);
    }
}

TEST(Utf8, DecodeNextSkipsAnInvalidByteAndThenReadsTheNext) {
    // The literal is split because A is a hex digit and would otherwise be read as part of the
    // \x80 escape.
    std::string const text = "\x80"
                             "A\xC3\xA9";
    int const length = static_cast<int>(text.size());
    int pos = 0;
    // Unlike decode, which leaves its pointer in place on bad input, decodeNext steps over the
    // stray byte. The positions run 0, 1, 2, 4 as it passes one bad byte, one ASCII byte and a
    // two-byte character.
    EXPECT_EQ(qk::utf8::decodeNext(text.data(), &pos, length), kInvalid);
    EXPECT_EQ(pos, 1);
    EXPECT_EQ(qk::utf8::decodeNext(text.data(), &pos, length), 0x41u);
    EXPECT_EQ(pos, 2);
    EXPECT_EQ(qk::utf8::decodeNext(text.data(), &pos, length), 0xE9u);
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(qk::utf8::decodeNext(text.data(), &pos, length), 0u);
    EXPECT_EQ(pos, 5) << "even at the end the position advances, so loops bounded by length end";
}

TEST(Utf8, DecodeNextLoopsContinuePastNul) {
    std::string const text("a\0b", 3);
    std::vector<unsigned int> seen;
    // The loop has no increment of its own and relies on decodeNext to advance pos. It must end on
    // the length and not on a returned 0, since the middle byte is a real NUL.
    for (int pos = 0; pos < 3;)
        seen.push_back(qk::utf8::decodeNext(text.data(), &pos, 3));
    EXPECT_EQ(seen, (std::vector<unsigned int>{'a', 0, 'b'}));
}

TEST(Utf8, MoveIncAndMoveDecStepOverWholeSequences) {
    std::string const text = "\xE2\x82\xAC"
                             "A\xF0\x9F\x98\x80";
    int const length = static_cast<int>(text.size());
    std::vector<int> forward;
    for (int pos = 0; pos < length;) {
        qk::utf8::moveInc(text.data(), &pos, length);
        forward.push_back(pos);
    }
    // The sequences are 3, 1 and 4 bytes long, so the stops are 3, 3 + 1 = 4 and 4 + 4 = 8. Going
    // back from 8 visits the same boundaries and finishes at 0.
    EXPECT_EQ(forward, (std::vector<int>{3, 4, 8}));

    std::vector<int> backward;
    for (int pos = length; pos > 0;) {
        // moveDec takes no length: it only looks at bytes before pos, and the start of the text is
        // its limit.
        qk::utf8::moveDec(text.data(), &pos);
        backward.push_back(pos);
    }
    EXPECT_EQ(backward, (std::vector<int>{4, 3, 0}));
}

TEST(Utf8, MovesStopAtTheEnds) {
    std::string const text = "\xE2\x82\xAC";
    int pos = 0;
    qk::utf8::moveDec(text.data(), &pos);
    EXPECT_EQ(pos, 0);
    pos = 3;
    qk::utf8::moveInc(text.data(), &pos, 3);
    EXPECT_EQ(pos, 3);
    // A truncated sequence: never past the length.
    pos = 0;
    qk::utf8::moveInc(text.data(), &pos, 2);
    EXPECT_EQ(pos, 2);
    // A run of continuation bytes moves over at most three of them.
    std::string const run = "A\x80\x80\x80\x80\x80";
    pos = 0;
    qk::utf8::moveInc(run.data(), &pos, static_cast<int>(run.size()));
    // The step takes the A and three continuation bytes, 1 + 3 = 4, and leaves the other two for
    // the next call.
    EXPECT_EQ(pos, 4);
    pos = static_cast<int>(run.size());
    qk::utf8::moveDec(run.data(), &pos);
    // Going back from 6, one byte is stepped over and then at most three more continuation bytes,
    // 6 - 1 - 3 = 2, so the A is not reached.
    EXPECT_EQ(pos, 2);
}

// length is kept apart from bytes so that a row can pass less than the string holds, or a negative
// value, which counts as nothing.
struct CountCase {
    char const* name;
    std::string bytes;
    int length;
    int count;
};

// Counting ends at the length or at a NUL, whichever comes first. In C3 A9 C3 the first two bytes
// make one character and the cut-off lead byte counts as another, giving 2.
TEST(Utf8, CountCharactersCountsInvalidBytesSingly) {
    std::vector<CountCase> const cases = {
        {"stops at nul", std::string("A\0B", 3), 3, 1},
        {"truncated tail counts once", "\xC3\xA9\xC3", 3, 2},
        {"mixed widths", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", 10, 4},
        {"each stray continuation", "\x80\x80\x80", 3, 3},
        {"length limits", "abcdef", 2, 2},
        {"zero length", "abc", 0, 0},
        {"negative length", "abc", -4, 0},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qk::utf8::countCharacters(c.bytes.data(), c.length), c.count);
    }
}

TEST(Utf8, CaseTablesMapTheListedPairsBothWaysAndNothingElse) {
    struct Pair {
        unsigned int upper, lower;
    };
    Pair const pairs[] = {{0xC0, 0xE0}, {0xC9, 0xE9},   {0xD8, 0xF8},
                          {0xDC, 0xFC}, {0x152, 0x153}, {0x178, 0xFF}};
    // Each pair is checked in four ways, because mapping a letter that already has the wanted case
    // must return it unchanged. 0x178 and 0xFF show that the lower-case value can be the smaller
    // number, so no fixed offset fits all pairs.
    for (auto const& p : pairs) {
        SCOPED_TRACE(p.upper);
        EXPECT_EQ(qk::utf8::mapLowerCase(p.upper), p.lower);
        EXPECT_EQ(qk::utf8::mapUpperCase(p.lower), p.upper);
        EXPECT_EQ(qk::utf8::mapLowerCase(p.lower), p.lower);
        EXPECT_EQ(qk::utf8::mapUpperCase(p.upper), p.upper);
    }
    // ASCII letters are in this list too: these functions leave 'A' and 'a' alone. kInvalid also
    // has to pass through unchanged.
    unsigned int const unmapped[] = {'A',  'a',  0xC3, 0xE3, 0xCC, 0xEC, 0xD0, 0xF0,  0xD2,  0xF2,
                                     0xD5, 0xF5, 0xDD, 0xFD, 0xDE, 0xFE, 0xDF, 0x100, 0x101, kInvalid};
    for (unsigned int cp : unmapped) {
        SCOPED_TRACE(cp);
        EXPECT_EQ(qk::utf8::mapLowerCase(cp), cp);
        EXPECT_EQ(qk::utf8::mapUpperCase(cp), cp);
    }
    int mapped = 0;
    for (unsigned int cp = 0; cp < 0x400; ++cp) {
        unsigned int const lower = qk::utf8::mapLowerCase(cp);
        if (lower == cp) continue;
        ++mapped;
        EXPECT_EQ(qk::utf8::mapUpperCase(lower), cp) << "the tables are exact inverses";
    }
    // The fixed total makes a pair added to or dropped from the tables below 0x400 fail here, even
    // if it is consistent in both directions. Changing the tables means changing this number.
    EXPECT_EQ(mapped, 25);
}

} // namespace
