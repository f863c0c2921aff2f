/*
 * Exercises a string that is a pointer and length over either borrowed static characters or a
 * reference-counted heap buffer. Besides the text, the tests look at the buffer address, its
 * capacity and its count, and so tell apart sharing, narrowing, writing in place and copying. The
 * recurring rule is that a buffer may be written only by its sole owner, while trimming just
 * narrows a view and needs no ownership. The last tests run copies, writes and releases on several
 * threads to check that the count stays exact.
 */
#include "qk/string/immutable_string.h"

#include <atomic>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace {

using qk::ImmutableString;
using namespace qk::literals;
constexpr size_t npos = ImmutableString::npos;

// Empty and borrowed strings may have no buffer and report 0. The number is a snapshot, so an
// exact comparison makes sense only while no other thread is copying or releasing the string.
int32_t countOf(ImmutableString const& s) {
    return s.buffer() ? s.buffer()->refCount.load() : 0;
}

TEST(ImmutableString, DefaultAndEmptyConstructionsAllocateNothing) {
    ImmutableString const cases[] = {ImmutableString(), ImmutableString(std::string_view()),
                                     ImmutableString(static_cast<char const*>(nullptr)), ImmutableString(""),
                                     ImmutableString(std::string())};
    for (auto const& s : cases) {
        EXPECT_EQ(s.buffer(), nullptr);
        EXPECT_EQ(s.size(), 0u);
        // Even without a buffer, data() must point at a terminator, so that callers can hand it to
        // C functions without a null check.
        ASSERT_NE(s.data(), nullptr);
        EXPECT_EQ(s.data()[0], '\0');
    }
}

TEST(ImmutableString, LiteralsAreBorrowedAndCopiesShareNothing) {
    // Borrowing stores the address of these characters and copies nothing, so they must outlive
    // the string and its copies; static storage ensures that. The array has four elements, but the
    // size leaves out the terminator.
    static char const kName[] = "Wav";
    ImmutableString const borrowed = ImmutableString::borrowStatic(kName);
    EXPECT_EQ(borrowed.buffer(), nullptr);
    EXPECT_EQ(borrowed.data(), kName);
    EXPECT_EQ(borrowed.size(), 3u);
    ImmutableString const copy = borrowed;
    EXPECT_EQ(copy.buffer(), nullptr);
    EXPECT_EQ(copy.data(), kName);
    auto literal = "Flac"_is;
    EXPECT_EQ(literal.buffer(), nullptr);
    EXPECT_EQ(literal, "Flac");
}

TEST(ImmutableString, CopiesShareOneCountedBuffer) {
    ImmutableString const a("hello");
    ASSERT_NE(a.buffer(), nullptr);
    // Capacity leaves out the terminator: "hello" has capacity 5, yet index 5 is still readable
    // and holds the NUL.
    EXPECT_EQ(a.buffer()->capacity, 5u) << "sized exactly";
    EXPECT_EQ(a.data()[5], '\0');
    EXPECT_EQ(countOf(a), 1);
    {
        // One copy is made by construction and one by assignment, since each has to raise the
        // count. It goes from 1 to 3, and returns to 1 when both go out of scope.
        ImmutableString b = a;
        ImmutableString c;
        c = b;
        EXPECT_EQ(b.buffer(), a.buffer());
        EXPECT_EQ(c.data(), a.data());
        EXPECT_EQ(countOf(a), 3);
    }
    EXPECT_EQ(countOf(a), 1);
}

TEST(ImmutableString, MoveTakesTheBufferAndLeavesSourceEmpty) {
    ImmutableString a("text");
    {
        // The address is kept in advance because the move empties the source. A move hands over
        // the existing reference, so the count stays at 1 instead of rising and falling.
        auto const* buffer = a.buffer();
        ImmutableString b(std::move(a));
        EXPECT_EQ(b.buffer(), buffer);
        EXPECT_EQ(a.buffer(), nullptr);
        EXPECT_TRUE(a.empty());
        EXPECT_EQ(countOf(b), 1);
        // The target already owns a buffer, so the assignment has to let go of "other" as well as
        // take over "text".
        ImmutableString c("other");
        c = std::move(b);
        EXPECT_EQ(c.buffer(), buffer);
        EXPECT_EQ(c, "text");
        EXPECT_TRUE(b.empty());
    }
}

TEST(ImmutableString, SelfAssignmentKeepsTheText) {
    ImmutableString a("self");
    ImmutableString& alias = a;
    // The count is 1 here, so releasing the old buffer before taking the new reference would free
    // the very text being assigned.
    a = alias;
    EXPECT_EQ(a, "self");
    EXPECT_EQ(countOf(a), 1);
    // A move normally empties its source, but when source and target are the same object the text
    // has to survive with its count still 1.
    a = std::move(alias);
    EXPECT_EQ(a, "self");
    EXPECT_EQ(countOf(a), 1);
}

TEST(ImmutableString, CopyFromArrayStopsAtNulOrArrayEnd) {
    char withNul[8] = "abc";
    EXPECT_EQ(ImmutableString::copyFromArray(withNul), "abc");
    // This array has no terminator, so the length must be bounded by its extent of 4; a plain
    // search for a NUL would run past the end.
    char full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(ImmutableString::copyFromArray(full), "wxyz");
}

TEST(ImmutableString, TrimReturnsViewOfSameBuffer) {
    ImmutableString const s("  a b \t");
    // The source has two leading spaces, so the view starts at offset 2 with size 3. Index 3 of
    // the view is the source's trailing space, which is why a trimmed string cannot be passed on
    // as a C string.
    ImmutableString const t = s.trim();
    EXPECT_EQ(t, "a b");
    EXPECT_EQ(t.buffer(), s.buffer());
    EXPECT_EQ(t.data(), s.data() + 2);
    EXPECT_EQ(t.data()[3], ' ') << "a narrowed view is not terminated";
    EXPECT_EQ(countOf(s), 2);

    EXPECT_EQ(s.trimStart(), "a b \t");
    EXPECT_EQ(s.trimStart().buffer(), s.buffer());
    EXPECT_EQ(s.trimEnd(), "  a b");
    EXPECT_EQ(s.trimEnd().data(), s.data());
}

TEST(ImmutableString, TrimEdgeStates) {
    ImmutableString const blank("\t \n\v\f\r");
    // When nothing is left, the result lets go of the buffer and does not keep a zero-length view
    // that would hold the memory alive.
    EXPECT_EQ(blank.trim().buffer(), nullptr);
    EXPECT_TRUE(blank.trim().empty());
    EXPECT_EQ(blank.trimCopy().buffer(), nullptr);

    ImmutableString const clean("abc");
    // With nothing to trim, the result is just another reference to the same characters, which
    // raises the count to 2.
    ImmutableString const same = clean.trim();
    EXPECT_EQ(same.data(), clean.data());
    EXPECT_EQ(countOf(clean), 2);

    auto const borrowed = " lit "_is;
    // Trimming borrowed text moves the pointer within the literal, so the result has no buffer and
    // still depends on the literal's storage.
    ImmutableString const trimmedLiteral = borrowed.trim();
    EXPECT_EQ(trimmedLiteral.buffer(), nullptr);
    EXPECT_EQ(trimmedLiteral.data(), borrowed.data() + 1);

    // Bytes outside 9-13 and 32 are not whitespace.
    ImmutableString const other("\x1C\xA0x\x00", 4);
    // The length of 4 is passed explicitly because the last byte is a NUL. That byte neither ends
    // the text nor counts as whitespace.
    EXPECT_EQ(other.trim().size(), 4u);
}

TEST(ImmutableString, TrimCopiesOwnTheirText) {
    ImmutableString const s("  a b  ");
    struct Case {
        ImmutableString got;
        char const* expected;
    } const cases[] = {{s.trimCopy(), "a b"}, {s.trimStartCopy(), "a b  "}, {s.trimEndCopy(), "  a b"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(c.got, c.expected);
        // Unlike a trimmed view, a copy has its own buffer of exactly its size. It is therefore
        // terminated and does not keep the longer source alive.
        EXPECT_NE(c.got.buffer(), s.buffer());
        EXPECT_EQ(c.got.buffer()->capacity, c.got.size());
        EXPECT_EQ(c.got.data()[c.got.size()], '\0');
    }
}

TEST(ImmutableString, InPlaceTrimsNarrowWithoutWritingOrCopying) {
    ImmutableString const other("  shared  ");
    ImmutableString s = other;
    // Only the start and length held by s change, so this is allowed although two strings share
    // the buffer; other still sees its full text.
    s.trimInPlace();
    EXPECT_EQ(s, "shared");
    EXPECT_EQ(s.buffer(), other.buffer()) << "narrowing needs no copy";
    EXPECT_EQ(other, "  shared  ");

    ImmutableString sole("  x ");
    auto const* buffer = sole.buffer();
    sole.trimStartInPlace();
    EXPECT_EQ(sole, "x ");
    sole.trimEndInPlace();
    EXPECT_EQ(sole, "x");
    EXPECT_EQ(sole.buffer(), buffer);
    // The buffer holds two spaces, the x and one more space. The view starts at offset 2 with
    // length 1, so index 1 reads that last, untouched space.
    EXPECT_EQ(sole.data()[1], ' ') << "the buffer is never written by a trim";

    ImmutableString blank("   ");
    // Trimming to nothing drops the buffer even for a sole owner, whereas clear() keeps it for
    // reuse.
    blank.trimInPlace();
    EXPECT_EQ(blank.buffer(), nullptr);
}

TEST(ImmutableString, ChangeOnSharedStringCopies) {
    ImmutableString const original("MiXeD");
    ImmutableString s = original;
    // The count is 2 at this point, so writing directly would change original too. The string
    // moves to a buffer of its own first, which leaves each with a count of 1.
    s.toLowerInPlace();
    EXPECT_EQ(s, "mixed");
    EXPECT_EQ(original, "MiXeD");
    EXPECT_NE(s.buffer(), original.buffer());
    EXPECT_EQ(countOf(original), 1);
    EXPECT_EQ(countOf(s), 1);

    auto borrowed = "MiXeD"_is;
    // A borrowed string has no count that could prove ownership, so a change must first copy the
    // literal into a new buffer.
    borrowed.toUpperInPlace();
    EXPECT_EQ(borrowed, "MIXED");
    EXPECT_NE(borrowed.buffer(), nullptr) << "literal text is never written";
}

TEST(ImmutableString, SoleOwnerChangesInPlace) {
    ImmutableString s("  MiXeD text");
    auto const* buffer = s.buffer();
    s.trimStartInPlace();
    // The text now starts at offset 2 of the buffer. Being narrowed does not prevent a sole owner
    // from writing in place.
    s.toUpperUtf8InPlace();
    EXPECT_EQ(s, "MIXED TEXT");
    EXPECT_EQ(s.buffer(), buffer);
    s.toTitleCaseInPlace();
    EXPECT_EQ(s, "Mixed Text");
    EXPECT_EQ(s.buffer(), buffer);
}

TEST(ImmutableString, InPlaceCaseOnNarrowedSoleOwnerTerminatesAfterText) {
    ImmutableString s("abc   ");
    s.trimEndInPlace();
    // After the trim, index 3 still holds a space. The case change already writes to the buffer,
    // and it also puts a terminator right after the shortened text.
    s.toUpperInPlace();
    EXPECT_EQ(s, "ABC");
    EXPECT_EQ(s.data()[3], '\0');
}

TEST(ImmutableString, ClearBySoleOwnerKeepsBufferForAppends) {
    ImmutableString s(std::string(100, 'x'));
    auto const* buffer = s.buffer();
    // The capacity of 100 survives the clear, so the 50 characters appended below fit without a
    // new allocation.
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.buffer(), buffer);
    EXPECT_EQ(s.data()[0], '\0');
    s.appendView(std::string(50, 'y'));
    EXPECT_EQ(s.buffer(), buffer) << "no allocation";
    EXPECT_EQ(s, std::string(50, 'y'));
    EXPECT_EQ(s.data()[50], '\0');
}

TEST(ImmutableString, ClearOfSharedStringLeavesTheOtherUntouched) {
    ImmutableString const other(std::string(100, 'x'));
    ImmutableString s = other;
    // The shared buffer cannot be emptied without changing other, so s detaches from it. The later
    // append then starts from nothing and allocates exactly 50.
    s.clear();
    EXPECT_EQ(s.buffer(), nullptr);
    s.appendView(std::string(50, 'y'));
    EXPECT_NE(s.buffer(), other.buffer());
    EXPECT_EQ(s.buffer()->capacity, 50u);
    EXPECT_EQ(other, std::string(100, 'x'));
}

TEST(ImmutableString, AppendReallocatesExactlyWhenThereIsNoRoom) {
    ImmutableString s("abc");
    // The buffer was sized for three characters, so two more need a new one, again sized exactly
    // at 3 + 2 = 5.
    s.appendView("de");
    EXPECT_EQ(s, "abcde");
    EXPECT_EQ(s.buffer()->capacity, 5u);
    ImmutableString const shared = s;
    // The buffer is both full and shared here, so the append has to build a new one and leave the
    // text of shared alone.
    s.appendView("f");
    EXPECT_EQ(s, "abcdef");
    EXPECT_EQ(shared, "abcde");
    s.appendView("");
    EXPECT_EQ(s, "abcdef");
}

TEST(ImmutableString, AppendMovesTextDownWhenRoomIsBeforeIt) {
    ImmutableString s("    abcd");
    auto const* buffer = s.buffer();
    s.trimStartInPlace(); // text at offset 4, room 4 before it
    // The capacity is 8 and the text fills offsets 4 to 7, so nothing fits behind it. Moved to the
    // start, 4 + 4 characters fit exactly, and data() becomes the first character of the buffer.
    s.appendView("wxyz");
    EXPECT_EQ(s, "abcdwxyz");
    EXPECT_EQ(s.buffer(), buffer);
    EXPECT_EQ(s.data(), buffer->chars());
}

TEST(ImmutableString, AppendOfOwnTextWorksInPlaceAndReallocating) {
    ImmutableString reallocating("abcdef");
    // The argument points into the string's own buffer, so the old buffer must stay alive until
    // the appended part has been copied out of it.
    reallocating.appendView(reallocating.view().substr(0, 3));
    EXPECT_EQ(reallocating, "abcdefabc");

    // In place, with the text moved down over the bytes being appended.
    ImmutableString inPlace("      abcdef");
    inPlace.trimStartInPlace();
    auto const* buffer = inPlace.buffer();
    // The capacity is 12 and the text fills offsets 6 to 11. The 6 + 3 characters fit only after a
    // move to the start, and the new ones then belong at offsets 6 to 8, where the argument was
    // pointing.
    inPlace.appendView(inPlace.view().substr(0, 3));
    EXPECT_EQ(inPlace, "abcdefabc");
    EXPECT_EQ(inPlace.buffer(), buffer);

    ImmutableString cleared(std::string(20, 'q'));
    cleared.clear();
    cleared.appendView("hello");
    // Clearing kept room for 20 characters, so the 5 + 5 here fit in the buffer that the argument
    // itself points into.
    cleared.appendView(cleared.view());
    EXPECT_EQ(cleared, "hellohello");
}

TEST(ImmutableString, AssignFromViewReusesASoleBufferAndCopiesOwnText) {
    ImmutableString s("0123456789");
    auto const* buffer = s.buffer();
    // The source lies inside the buffer being reused, so the copy has to tolerate overlap. The
    // terminator checked below shows that the buffer was written: narrowing alone would leave the
    // old '7' at index 4.
    s.assignFromView(s.view().substr(3, 4));
    EXPECT_EQ(s, "3456");
    EXPECT_EQ(s.buffer(), buffer);
    EXPECT_EQ(s.data()[4], '\0');

    // These 23 characters do not fit in the 10 available, so a new buffer of exactly that size
    // replaces the old one.
    s.assignFromView("a longer text than fits");
    EXPECT_EQ(s, "a longer text than fits");
    EXPECT_EQ(s.buffer()->capacity, s.size());

    ImmutableString const shared = s;
    // The source is again the string's own text, but the buffer now has a second owner. It must
    // not be overwritten, so the six characters go to a different buffer.
    s.assignFromView(s.view().substr(2, 6));
    EXPECT_EQ(s, "longer");
    EXPECT_EQ(shared, "a longer text than fits");

    // Assigning empty text releases the buffer even though s is its sole owner, so it cannot stand
    // in for clear() when the memory is to be reused.
    s.assignFromView("");
    EXPECT_EQ(s.buffer(), nullptr);
}

TEST(ImmutableString, CompareIsUnsignedBytewiseThenByLength) {
    struct Case {
        char const* a;
        char const* b;
        int sign;
    } const cases[] = {
        {"ab", "abc", -1}, {"abc", "ab", 1}, {"abd", "abc", 1}, {"abc", "abc", 0},
        {"", "", 0},       {"", "a", -1},    {"\xC3", "z", 1}, // 0xC3 above 'z' as unsigned
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        int const got = ImmutableString(c.a).compare(ImmutableString(c.b));
        // Only the sign of compare() is relied on, so a result such as -7 is reduced to -1 before
        // the comparison.
        EXPECT_EQ((got > 0) - (got < 0), c.sign);
        EXPECT_EQ(ImmutableString(c.a) < ImmutableString(c.b), c.sign < 0);
    }
}

TEST(ImmutableString, EqualityWithNullCStringMeansEmpty) {
    // A null pointer has to be treated as empty text before its length is measured, since
    // measuring a null C string is undefined.
    EXPECT_TRUE(ImmutableString() == static_cast<char const*>(nullptr));
    EXPECT_FALSE(ImmutableString("a") == static_cast<char const*>(nullptr));
    EXPECT_TRUE(ImmutableString("a\0b", 3) == std::string_view("a\0b", 3));
    EXPECT_FALSE(ImmutableString("a\0b", 3) == "a") << "length counts, not the NUL";
}

TEST(ImmutableString, SearchesMatchStringView) {
    std::string_view const texts[] = {"", "ab", "abc", "abcabc", "aXbXc"};
    std::string_view const needles[] = {"", "a", "bc", "abc", "X", "zz", "abcabcd"};
    // The list holds offsets inside the texts, at their ends and beyond them. For the backward
    // searches npos means starting from the end.
    size_t const positions[] = {0, 1, 2, 3, 4, 10, npos};
    for (auto text : texts) {
        ImmutableString const s(text);
        for (auto needle : needles) {
            for (size_t pos : positions) {
                SCOPED_TRACE(std::string(text) + " / " + std::string(needle) + " @" + std::to_string(pos));
                EXPECT_EQ(s.find(needle, pos), text.find(needle, pos));
                EXPECT_EQ(s.rfind(needle, pos), text.rfind(needle, pos));
                EXPECT_EQ(s.find_first_of(needle, pos), text.find_first_of(needle, pos));
                EXPECT_EQ(s.find_first_not_of(needle, pos), text.find_first_not_of(needle, pos));
                EXPECT_EQ(s.find_last_of(needle, pos), text.find_last_of(needle, pos));
                EXPECT_EQ(s.find_last_not_of(needle, pos), text.find_last_not_of(needle, pos));
                // The single-character overloads are tried only for non-empty needles, because
                // reading index 0 of an empty view is undefined.
                if (!needle.empty()) {
                    EXPECT_EQ(s.find(needle[0], pos), text.find(needle[0], pos));
                    EXPECT_EQ(s.rfind(needle[0], pos), text.rfind(needle[0], pos));
                }
            }
            EXPECT_EQ(s.contains(needle), text.find(needle) != npos);
            EXPECT_EQ(s.starts_with(needle), text.starts_with(needle));
            EXPECT_EQ(s.ends_with(needle), text.ends_with(needle));
        }
    }
    ImmutableString const abc("abc");
    // An empty needle is found at any offset up to and including the size, so offset 3 matches in
    // "abc" but not in "ab". A backward search clamps its start, so 10 becomes 3.
    EXPECT_EQ(abc.find("", 3), 3u);
    EXPECT_EQ(ImmutableString("ab").find("", 3), npos);
    EXPECT_EQ(abc.rfind("", 10), 3u);
    EXPECT_TRUE(abc.contains('b'));
    // The terminator can be read through data(), but it is not part of the text and must not be
    // found.
    EXPECT_FALSE(abc.contains('\0'));
}

TEST(ImmutableString, SearchesOfANarrowedViewStayInsideIt) {
    // The temporary is gone after this line, but the trimmed view holds its own reference to the
    // buffer. The spaces still lie on either side of the view, so a search that ignored its bounds
    // would find them.
    ImmutableString const middle = ImmutableString(" abc ").trim();
    EXPECT_EQ(middle.find(' '), npos);
    EXPECT_EQ(middle.find_first_of(" "), npos);
    EXPECT_EQ(middle.rfind(' '), npos);
    // Results are relative to the view: 'b' is at 1 here, although it is at 2 in the buffer.
    EXPECT_EQ(middle.find_last_not_of("c"), 1u);
}

TEST(ImmutableString, SubstrCopyClampsAndCopies) {
    ImmutableString const s("abcdef");
    // A count beyond the end is cut, so position 4 with count 100 gives "ef". A start beyond the
    // end gives an empty string, where std::string::substr would throw.
    struct Case {
        size_t pos, n;
        char const* expected;
    } const cases[] = {{0, npos, "abcdef"}, {2, 3, "cde"}, {4, 100, "ef"},
                       {6, 1, ""},          {9, 1, ""},    {1, 0, ""}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        ImmutableString const sub = s.substrCopy(c.pos, c.n);
        EXPECT_EQ(sub, c.expected);
        EXPECT_NE(sub.buffer(), s.buffer());
        // An empty copy has no buffer at all, so the inequality above holds for it through null
        // and not through a separate allocation.
        if (sub.empty()) {
            EXPECT_EQ(sub.buffer(), nullptr);
        }
    }
}

struct CaseTransformCase {
    char const* name;
    ImmutableString (ImmutableString::*transform)() const;
    char const* input;
    char const* expected;
};

TEST(ImmutableString, CaseTransformsFollowAsciiAndTableRules) {
    // A word starts at the beginning of the text or after whitespace, and only its first character
    // can be raised. Hence "1ABC" becomes "1abc" and "hello-world" becomes "Hello-world". The
    // UTF-8 variants change ASCII and the accented pairs they know; in the pairs used here both
    // forms take two bytes, so the length stays the same.
    CaseTransformCase const cases[] = {
        {"ascii lower leaves high bytes", &ImmutableString::toLower, "ÉLAN Vital", "Élan vital"},
        {"ascii upper", &ImmutableString::toUpper, "élan vital", "éLAN VITAL"},
        {"ascii title", &ImmutableString::toTitleCase, "hello  wORLD\tagain", "Hello  World\tAgain"},
        {"ascii title skips high bytes", &ImmutableString::toTitleCase, "élan vital", "élan Vital"},
        {"title keeps digit-led words lower", &ImmutableString::toTitleCase, "1ABC hello-world",
         "1abc Hello-world"},
        {"utf8 upper", &ImmutableString::toUpperUtf8, "élan", "ÉLAN"},
        {"utf8 upper leaves sharp s", &ImmutableString::toUpperUtf8, "straße", "STRAßE"},
        {"utf8 lower y diaeresis", &ImmutableString::toLowerUtf8, "Ÿ", "ÿ"},
        {"utf8 upper y diaeresis", &ImmutableString::toUpperUtf8, "ÿ", "Ÿ"},
        {"utf8 ligature", &ImmutableString::toLowerUtf8, "ŒUVRE", "œuvre"},
        {"a tilde not in table", &ImmutableString::toUpperUtf8, "ã", "ã"},
        {"A tilde not in table", &ImmutableString::toLowerUtf8, "Ã", "Ã"},
        {"utf8 title", &ImmutableString::toTitleCaseUtf8, "élan VITAL äpfel", "Élan Vital Äpfel"},
        {"invalid bytes stay", &ImmutableString::toUpperUtf8, "a\xFF\xC3z", "A\xFF\xC3Z"},
        {"empty", &ImmutableString::toUpperUtf8, "", ""},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        ImmutableString const input(c.input);
        ImmutableString const got = (input.*c.transform)();
        EXPECT_EQ(got, c.expected);
        EXPECT_EQ(input, c.input) << "the receiver is unchanged";
        // An empty result may have no buffer, so its capacity must not be read.
        if (!got.empty()) {
            EXPECT_EQ(got.buffer()->capacity, got.size());
            EXPECT_EQ(got.data()[got.size()], '\0');
        }
    }
}

TEST(ImmutableString, InPlaceCaseTransformsMatchTheCopies) {
    using Copy = ImmutableString (ImmutableString::*)() const;
    using InPlace = ImmutableString& (ImmutableString::*)();
    struct Pair {
        Copy copy;
        InPlace inPlace;
    } const pairs[] = {
        {&ImmutableString::toLower, &ImmutableString::toLowerInPlace},
        {&ImmutableString::toUpper, &ImmutableString::toUpperInPlace},
        {&ImmutableString::toTitleCase, &ImmutableString::toTitleCaseInPlace},
        {&ImmutableString::toLowerUtf8, &ImmutableString::toLowerUtf8InPlace},
        {&ImmutableString::toUpperUtf8, &ImmutableString::toUpperUtf8InPlace},
        {&ImmutableString::toTitleCaseUtf8, &ImmutableString::toTitleCaseUtf8InPlace},
    };
    char const* const inputs[] = {"élan VITAL äpfel", "ŸÿŒœ", "a\tb c\n\xE2\x82\xAC", "\x80x"};
    for (auto const& p : pairs) {
        for (char const* in : inputs) {
            SCOPED_TRACE(in);
            ImmutableString const source(in);
            // The sole string may be written directly, while the shared one must copy first
            // because source holds the same buffer. Both paths have to give the same text.
            ImmutableString sole(in);
            ImmutableString shared = source;
            (sole.*p.inPlace)();
            (shared.*p.inPlace)();
            ImmutableString const expected = (source.*p.copy)();
            EXPECT_EQ(sole, expected);
            EXPECT_EQ(shared, expected);
            // This check is needed separately: had the shared string written through, expected
            // would come from already changed text and could still match.
            EXPECT_EQ(source, in);
        }
    }
}

TEST(ImmutableString, CodePointQueries) {
    ImmutableString const nul("a\0b", 3);
    EXPECT_EQ(nul.lengthUtf8(), 1u) << "counting stops at NUL";
    EXPECT_EQ(nul.atUtf8(2), static_cast<unsigned>('b')) << "indexing does not";

    ImmutableString const abc("abc");
    // Index 5 is past the end. The same 0xFFFF comes back for an invalid byte, so the value alone
    // does not tell the two apart.
    EXPECT_EQ(abc.atUtf8(5), 0xFFFFu);
    // The conversions differ at the end of the text: code point index 3 has no byte offset, but
    // byte offset 3, the size, maps to the code point count.
    EXPECT_EQ(abc.utf8ToByteIndex(3), npos);
    EXPECT_EQ(abc.byteToUtf8Index(3), 3u);
    EXPECT_EQ(abc.byteToUtf8Index(4), npos);

    ImmutableString const accent("\xC3\xA9!");
    EXPECT_EQ(accent.byteToUtf8Index(1), 1u) << "an offset inside a sequence counts it";
    EXPECT_EQ(accent.byteToUtf8Index(0), 0u);
    EXPECT_EQ(accent.lengthUtf8(), 2u);

    ImmutableString const mixed("a\xC3\xA9\xE2\x82\xAC\x80z"); // a é € <bad> z
    EXPECT_EQ(mixed.lengthUtf8(), 5u);
    unsigned int const points[] = {'a', 0xE9, 0x20AC, 0xFFFF, 'z'};
    // The bytes are laid out as 'a' at 0, the two-byte letter at 1, the three-byte sign at 3, the
    // stray byte at 6 and 'z' at 7. The stray byte counts as one code point, which makes five in
    // eight bytes.
    size_t const offsets[] = {0, 1, 3, 6, 7};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mixed.atUtf8(i), points[i]);
        EXPECT_EQ(mixed.utf8ToByteIndex(i), offsets[i]);
        EXPECT_EQ(mixed.byteToUtf8Index(offsets[i]), i);
    }
    EXPECT_EQ(mixed.byteToUtf8Index(8), 5u);
    // Both the start and the result are code point indexes: the sign is the third code point, so
    // it is found at 2, and a search from 3 misses it.
    EXPECT_EQ(mixed.findUtf8(0x20AC, 0), 2u);
    EXPECT_EQ(mixed.findUtf8(0x20AC, 3), npos);
    EXPECT_EQ(mixed.findUtf8(0xFFFF, 0), 3u);
    EXPECT_EQ(mixed.findUtf8('q', 0), npos);
}

TEST(ImmutableString, SubstrUtf8CountsCodePoints) {
    // Both start and count are in code points: 1 and 2 on the first row select three bytes, the
    // two-byte letter and 'b'. A start at or past the end gives empty text, and an excessive count
    // is cut.
    struct Case {
        char const* text;
        size_t start, count;
        char const* expected;
    } const cases[] = {
        {"a\xC3\xA9"
         "b c",
         1, 2,
         "\xC3\xA9"
         "b"},
        {"abc", 5, npos, ""},
        {"abc", 3, npos, ""},
        {"abc", 1, npos, "bc"},
        {"abc", 0, 0, ""},
        {"\xE2\x82\xAC\xE2\x82\xAC", 1, 10, "\xE2\x82\xAC"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ImmutableString(c.text).substrUtf8(c.start, c.count), c.expected);
    }
}

TEST(ImmutableString, AllocateGivesATerminatedBufferToFill) {
    ImmutableString s("old");
    // The old text is given up and the string has size 4 at once, so the caller has to fill all
    // four characters through the pointer. The terminator is already in place.
    char* chars = s.allocate(4);
    EXPECT_EQ(chars[4], '\0');
    chars[0] = 'n', chars[1] = 'e', chars[2] = 'w', chars[3] = '!';
    EXPECT_EQ(s, "new!");
    EXPECT_EQ(countOf(s), 1);
}

TEST(ImmutableStringConcurrent, CopiesOnManyThreadsKeepTheCountExact) {
    ImmutableString const shared("shared between threads");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            for (int i = 0; i < 20000; ++i) {
                ImmutableString copy = shared;
                // The text has no outer whitespace, so trim shares it whole. Each round thus takes
                // two references and releases two, and a count that was not atomic would lose
                // updates.
                ImmutableString narrowed = copy.trim();
                if (narrowed.size() != shared.size()) std::abort();
            }
        });
    }
    // The threads use shared by reference, so they have to finish before it is destroyed and
    // before its count can be compared exactly.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(countOf(shared), 1);
}

TEST(ImmutableStringConcurrent, SoleOwnerWritesOnlyAfterOtherThreadsCopyIsGone) {
    for (int round = 0; round < 50; ++round) {
        ImmutableString s(std::string(256, 'a'));
        std::atomic<size_t> seen{0};
        // The capture copies s on this thread before the reader starts, so the count is already 2
        // when the change below may run. The lambda is mutable so that it can drop its copy
        // itself.
        std::thread reader([copy = s, &seen]() mutable {
            size_t count = 0;
            for (char c : copy.view())
                count += c == 'a';
            // This release may make s the sole owner while the main thread is deciding whether to
            // write in place. The count has to order the reads above before those writes,
            // otherwise they would race.
            copy = ImmutableString();
            seen.store(count, std::memory_order_relaxed);
        });
        // Whether the reader has dropped its copy yet or not, the change must
        // not disturb what it reads: in place only once it is gone.
        s.toUpperInPlace();
        EXPECT_EQ(s, std::string(256, 'A'));
        // Joining makes the reader's store visible here, which is why relaxed ordering is enough
        // for seen.
        reader.join();
        EXPECT_EQ(seen.load(), 256u);
    }
}

TEST(ImmutableStringConcurrent, LastReleaseOnAnotherThreadFreesTheBuffer) {
    // Under the sanitizers a lost or doubled release shows up as a leak or a
    // double free.
    for (int round = 0; round < 200; ++round) {
        ImmutableString original(std::string(64, 'z'));
        ImmutableString a = original;
        ImmutableString b = original;
        // The main thread gives up its reference first, leaving exactly two. Moving them into the
        // lambdas does not change the count, so whichever thread releases last must free the
        // buffer, and only that one.
        original = ImmutableString();
        std::thread ta([s = std::move(a)]() mutable { s = ImmutableString(); });
        std::thread tb([s = std::move(b)]() mutable { s = ImmutableString(); });
        ta.join();
        tb.join();
    }
    SUCCEED();
}

} // namespace
