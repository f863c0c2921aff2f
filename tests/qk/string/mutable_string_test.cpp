/*
 * Exercises MutableString as a growable byte string that is the sole owner of its heap block,
 * checking text, length, room and block identity through construction, edits, moves and freezing.
 * Two capacities are kept apart: s.capacity() is the room in the block, while the header's own
 * field follows the text length, so that freeze() can pass the block on to an ImmutableString.
 * Comparisons of buffer() pin down which calls may reallocate and which must stay in place.
 * Queries and transforms are checked against ImmutableString as the reference.
 */
#include "qk/string/mutable_string.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using qk::ImmutableString;
using qk::MutableString;
constexpr size_t kNpos = MutableString::npos;

// The block header's capacity field must track the length after every edit,
// and the text must stay terminated: checked after each step below.
void expectInvariants(MutableString const& s) {
    // No block means an empty string, and c_str() must still give readable empty text. An empty
    // string may also own a block, as after clear(), and then the checks below apply.
    if (!s.buffer()) {
        EXPECT_EQ(s.size(), 0u);
        EXPECT_EQ(s.capacity(), 0u);
        EXPECT_STREQ(s.c_str(), "");
        return;
    }
    EXPECT_EQ(s.buffer()->capacity, s.size());
    EXPECT_EQ(s.buffer()->refCount.load(), 1);
    EXPECT_LE(s.size(), s.capacity());
    EXPECT_EQ(s.c_str()[s.size()], '\0');
}

TEST(MutableString, PushBackGrowsByHalfFromSixteen) {
    MutableString s;
    std::vector<size_t> capacities;
    for (int i = 0; i < 60; ++i) {
        s.push_back(static_cast<char>('a' + i % 26));
        // Records a capacity just when it changes. Growth adds half of the old room with a floor
        // of 16, so the 55th character turns 54 into 54 + 27 = 81, which lasts to the 60th.
        if (capacities.empty() || capacities.back() != s.capacity()) capacities.push_back(s.capacity());
        expectInvariants(s);
    }
    EXPECT_EQ(capacities, (std::vector<size_t>{16, 24, 36, 54, 81}));
    EXPECT_EQ(s.size(), 60u);
}

TEST(MutableString, ReserveIsExactAndLaterGrowthUsesTheRule) {
    MutableString s;
    s.reserve(100);
    EXPECT_EQ(s.capacity(), 100u);
    s.append(std::string(100, 'x'));
    EXPECT_EQ(s.capacity(), 100u);
    s.push_back('y');
    EXPECT_EQ(s.capacity(), 150u);
    s.reserve(10);
    EXPECT_EQ(s.capacity(), 150u) << "reserve never shrinks";
    expectInvariants(s);
}

TEST(MutableString, GrowthTakesTheNeededSizeWhenItExceedsTheRule) {
    MutableString s("abc"); // exact: capacity 3
    EXPECT_EQ(s.capacity(), 3u);
    // Four characters are needed and 3 + 1 is also 4, so the floor of 16 decides.
    s.append("d");
    EXPECT_EQ(s.capacity(), 16u) << "at least 16";
    s.append(std::string(40, 'z'));
    EXPECT_EQ(s.capacity(), 44u) << "max(needed, 16 + 8)";
    // 45 characters are needed, but 44 + 22 = 66 is larger, so the growth rule decides again.
    s.append("!");
    EXPECT_EQ(s.capacity(), 66u);
    expectInvariants(s);
}

TEST(MutableString, ConstructionAndAssignmentSizeExactly) {
    // The rows with a null pointer must give empty text, even with a length of 5, and a row with
    // empty text must own no block.
    struct Case {
        char const* name;
        MutableString s;
        std::string expected;
    };
    Case cases[] = {
        {"view", MutableString(std::string_view("hello")), "hello"},
        {"immutable", MutableString(ImmutableString("imm")), "imm"},
        {"c string", MutableString("cstr"), "cstr"},
        {"pointer and length", MutableString("abcdef", 4), "abcd"},
        {"init list", MutableString({'x', 'y'}), "xy"},
        {"fill", MutableString(3, 'q'), "qqq"},
        {"nul fill", MutableString(static_cast<size_t>(2)), std::string(2, '\0')},
        {"null c string", MutableString(static_cast<char const*>(nullptr)), ""},
        {"null pointer with length", MutableString(nullptr, 5), ""},
        {"empty view", MutableString(std::string_view()), ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing by length matters for the nul fill row, whose two NUL characters would vanish
        // in a C string comparison.
        EXPECT_EQ(std::string(c.s.view()), c.expected);
        EXPECT_EQ(c.s.capacity(), c.expected.size());
        EXPECT_EQ(c.s.buffer() == nullptr, c.expected.empty());
        expectInvariants(c.s);
    }

    MutableString s(std::string(50, 'a'));
    s = "bb";
    EXPECT_EQ(s.capacity(), 2u) << "assignment frees and allocates exactly";
    s = 'c';
    EXPECT_EQ(s, "c");
    EXPECT_EQ(s.capacity(), 1u);
    // Assigning empty text releases the block, unlike clear(), which keeps it. The assign() that
    // follows therefore starts without one.
    s = "";
    EXPECT_EQ(s.buffer(), nullptr);
    s.assign(4, '-');
    EXPECT_EQ(s, "----");
    expectInvariants(s);
}

TEST(MutableString, AssignmentFromOwnTextIsSafe) {
    MutableString s("0123456789");
    // The source view points into the block that the assignment replaces, so characters 2 to 6
    // must be read before that block is released.
    s.assign(s.view().substr(2, 5));
    EXPECT_EQ(s, "23456");
    MutableString& alias = s;
    s = alias;
    EXPECT_EQ(s, "23456");
    // A self-move must leave the text intact; releasing the target's block first would lose the
    // only copy.
    s = std::move(alias);
    EXPECT_EQ(s, "23456");
    expectInvariants(s);
}

TEST(MutableString, CopyAndMove) {
    MutableString a("text");
    a.reserve(40);
    // The copy gets its own block for 4 characters and drops the reserve of 40. The later move
    // passes the block itself, so its address and its room go along and the source is left without
    // one.
    MutableString b = a;
    EXPECT_EQ(b, "text");
    EXPECT_EQ(b.capacity(), 4u) << "a copy is exact";
    EXPECT_NE(b.buffer(), a.buffer());
    auto const* buffer = a.buffer();
    MutableString c = std::move(a);
    EXPECT_EQ(c.buffer(), buffer);
    EXPECT_EQ(c.capacity(), 40u);
    EXPECT_EQ(a.buffer(), nullptr);
    expectInvariants(a);
    // The block b held before must not turn up in c, which ends with none. The swap below then has
    // to work with one side empty.
    b = std::move(c);
    EXPECT_EQ(b.buffer(), buffer);
    EXPECT_EQ(c.buffer(), nullptr);
    b.swap(c);
    EXPECT_EQ(c.buffer(), buffer);
    EXPECT_EQ(b.buffer(), nullptr);
}

TEST(MutableString, AppendOfOwnFirstHalfWithAndWithoutGrowth) {
    MutableString growing("abcdef"); // exact capacity: the append reallocates
    // Nine characters do not fit in 6, and the view points into the old block, so its bytes must
    // be read before that block goes.
    growing.append(growing.view().substr(0, 3));
    EXPECT_EQ(growing, "abcdefabc");
    expectInvariants(growing);

    MutableString roomy("abcdef");
    roomy.reserve(64);
    auto const* buffer = roomy.buffer();
    roomy.append(roomy.view().substr(0, 3));
    EXPECT_EQ(roomy, "abcdefabc");
    EXPECT_EQ(roomy.buffer(), buffer);

    MutableString whole("xy");
    whole += whole.view();
    // The text is now "xyxy" with room for 16, so this append stays in place. The source's
    // terminator at index 4 is the first byte overwritten, so the length must be measured before
    // copying.
    whole.append(whole.c_str());
    EXPECT_EQ(whole, "xyxyxyxy");
    expectInvariants(whole);
}

TEST(MutableString, AppendOverloads) {
    MutableString s;
    s.append("ab").append(nullptr).append("").append("cdef", 2).append(nullptr, 3);
    // Position and count are clamped to the source: 5 characters from position 1 give "YZ", and
    // position 3, equal to the size, gives nothing.
    s.append(ImmutableString("XYZ"), 1, 5).append(ImmutableString("XYZ"), 3, 1).append(ImmutableString("!"));
    s.append({'-', '-'}).append(2, '=').append(static_cast<size_t>(0), '?');
    s += 'c';
    s += "d";
    s += std::string_view("e");
    s += ImmutableString("f");
    EXPECT_EQ(s, "abcdYZ!--==cdef");
    expectInvariants(s);
}

TEST(MutableString, PopBackAndClearKeepTheBlock) {
    MutableString s("abc");
    s.pop_back();
    EXPECT_EQ(s, "ab");
    auto const* buffer = s.buffer();
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_EQ(s.buffer(), buffer);
    EXPECT_EQ(s.capacity(), 3u);
    // On empty text pop_back() must do nothing, since lowering an unsigned size of 0 would wrap
    // round.
    s.pop_back();
    EXPECT_TRUE(s.empty());
    expectInvariants(s);
    s.shrink_to_fit();
    EXPECT_EQ(s.buffer(), nullptr) << "shrinking empty text frees the block";
}

TEST(MutableString, ShrinkToFitMovesToAnExactBlock) {
    MutableString s;
    s.reserve(32);
    s.append("hello");
    s.shrink_to_fit();
    EXPECT_EQ(s.capacity(), 5u);
    EXPECT_EQ(s, "hello");
    auto const* buffer = s.buffer();
    // The block already fits exactly, so a second call must not reallocate.
    s.shrink_to_fit();
    EXPECT_EQ(s.buffer(), buffer);
    expectInvariants(s);
}

TEST(MutableString, ResizeFillsOrTruncates) {
    MutableString s("ab");
    s.resize(5, '.');
    EXPECT_EQ(s, "ab...");
    EXPECT_EQ(s.capacity(), 16u);
    s.resize(1);
    EXPECT_EQ(s, "a");
    // Growing again must write NULs over whatever the truncation left behind, such as the earlier
    // dots. The expected view carries its length because a plain literal would end at the first
    // NUL.
    s.resize(3);
    EXPECT_EQ(s.view(), std::string_view("a\0\0", 3));
    expectInvariants(s);
}

TEST(MutableString, InsertAtEveryPlaceIncludingOwnText) {
    // Position 4 equals the size and must act as an append.
    struct Case {
        size_t pos;
        char const* text;
        char const* expected;
    } const cases[] = {{0, "XY", "XYabcd"}, {2, "XY", "abXYcd"}, {4, "XY", "abcdXY"}, {2, "", "abcd"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        MutableString s("abcd");
        s.insert(c.pos, c.text);
        EXPECT_EQ(s, c.expected);
        expectInvariants(s);
    }
    MutableString self("abcd");
    // The inserted "bcd" is also the tail that has to move, and 7 characters outgrow the room of
    // 4, so the source must outlive the change of block.
    self.insert(1, self.view().substr(1, 3));
    EXPECT_EQ(self, "abcdbcd");
    MutableString roomy("abcd");
    roomy.reserve(50);
    // With room for 50 the insert stays in place. Opening the gap moves the source itself by 4, so
    // the copy has to allow for that shift.
    roomy.insert(0, roomy.view());
    EXPECT_EQ(roomy, "abcdabcd");
    // A literal 0 also converts to a pointer and could be ambiguous beside the iterator overloads;
    // a size_t variable fits only an index.
    size_t const start = 0;
    roomy.insert(2, 3, '_').insert(start, {'<'}).insert(start, static_cast<char const*>(nullptr));
    roomy.insert(roomy.size(), ImmutableString(">")).insert(1, "12345", 2);
    EXPECT_EQ(roomy, "<12ab___cdabcd>");
    expectInvariants(roomy);
}

TEST(MutableString, IteratorInsertAndEraseReturnThePosition) {
    MutableString s("ace");
    auto it = s.insert(s.begin() + 1, 'b');
    EXPECT_EQ(*it, 'b');
    // Each call takes a fresh begin() or end(), as an insert may move the text to a new block and
    // leave older iterators dangling. The result points at the first inserted character.
    it = s.insert(s.begin() + 3, 2, 'd');
    EXPECT_EQ(it - s.begin(), 3);
    it = s.insert(s.end(), {'f', 'g'});
    EXPECT_EQ(s, "abcddefg");
    EXPECT_EQ(*it, 'f');
    // Erase returns the place where the remaining text continues: the second 'd' has moved down to
    // index 3.
    it = s.erase(s.begin() + 3);
    EXPECT_EQ(s, "abcdefg");
    EXPECT_EQ(*it, 'd');
    it = s.erase(s.begin() + 1, s.begin() + 3);
    EXPECT_EQ(s, "adefg");
    EXPECT_EQ(*it, 'd');
    expectInvariants(s);

    MutableString empty;
    it = empty.insert(empty.begin(), 'z');
    EXPECT_EQ(empty, "z");
    EXPECT_EQ(it, empty.data());
}

TEST(MutableString, EraseClampsItsRange) {
    struct Case {
        // A position at or past the end erases nothing, and the count is cut to what follows the
        // position. Summing pos + n to find the end could overflow for a count such as kNpos.
        size_t pos, n;
        char const* expected;
    } const cases[] = {{10, 1, "abcde"}, {5, 1, "abcde"}, {2, kNpos, "ab"}, {1, 2, "ade"}, {0, 0, "abcde"}};
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        MutableString s("abcde");
        s.erase(c.pos, c.n);
        EXPECT_EQ(s, c.expected);
        expectInvariants(s);
    }
}

TEST(MutableString, ReplaceOfEqualLengthWritesInPlace) {
    MutableString s("abcdef");
    auto const* buffer = s.buffer();
    s.replace(1, 3, "XYZ");
    EXPECT_EQ(s, "aXYZef");
    EXPECT_EQ(s.size(), 6u);
    EXPECT_EQ(s.buffer(), buffer) << "no allocation";
}

TEST(MutableString, ReplaceShorterLongerAndClamped) {
    // The count is cut at the end of the text: {4, kNpos} replaces 2 characters, while {6, 5}
    // replaces none and so appends. A count of 0 makes a plain insert.
    struct Case {
        size_t pos, n;
        char const* text;
        char const* expected;
    } const cases[] = {
        {1, 3, "XY", "aXYef"}, {1, 3, "WXYZ", "aWXYZef"}, {4, kNpos, "!", "abcd!"}, {6, 5, "+", "abcdef+"},
        {0, 6, "", ""},        {2, 0, "--", "ab--cdef"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.expected);
        MutableString s("abcdef");
        s.replace(c.pos, c.n, c.text);
        EXPECT_EQ(s, c.expected);
        expectInvariants(s);
    }
    MutableString s("abcdef");
    // A null replacement acts as empty text, which leaves just the erase.
    s.replace(0, 2, static_cast<char const*>(nullptr));
    EXPECT_EQ(s, "cdef");
    s.replace(1, 1, "xyz", 2);
    EXPECT_EQ(s, "cxyef");
    s.replace(0, 1, 3, '*');
    EXPECT_EQ(s, "***xyef");
    s.replace(s.begin(), s.begin() + 3, "S");
    s.replace(s.end() - 2, s.end(), 1, '#');
    EXPECT_EQ(s, "Sxy#");
    // The source "Sx" overlaps the replaced range. A plain forward copy would write S over the x
    // at index 1 and then copy that S on, giving "SSS".
    s.replace(1, 3, s.view().substr(0, 2));
    EXPECT_EQ(s, "SSx") << "replacement by own text";
    expectInvariants(s);
}

TEST(MutableString, FreezeHandsOverTheBlockWithoutCopying) {
    MutableString s;
    for (int i = 0; i < 20; ++i)
        s.push_back(static_cast<char>('a' + i));
    EXPECT_EQ(s.capacity(), 24u);
    auto const* block = s.buffer();
    ImmutableString const frozen = s.freeze();
    EXPECT_EQ(frozen.size(), 20u);
    EXPECT_EQ(frozen, "abcdefghijklmnopqrst");
    EXPECT_EQ(frozen.buffer(), block);
    // The header says 20, not the 24 of real room, because its field followed the length during
    // the edits.
    EXPECT_EQ(frozen.buffer()->capacity, 20u);
    EXPECT_EQ(frozen.buffer()->refCount.load(), 1);
    EXPECT_EQ(s.buffer(), nullptr);
    EXPECT_EQ(s.size(), 0u);
    EXPECT_EQ(s.capacity(), 0u);

    // The frozen string never appends into the spare room.
    ImmutableString grown = frozen;
    grown = ImmutableString();
    // After the hand-over s is an ordinary empty string, and freezing it again yields a string
    // without a block.
    ImmutableString appended = s.freeze();
    EXPECT_EQ(appended.buffer(), nullptr);
}

TEST(MutableString, FrozenStringDoesNotUseTheSpareRoom) {
    MutableString s;
    s.reserve(64);
    s.append("abc");
    ImmutableString frozen = s.freeze();
    auto const* block = frozen.buffer();
    // The block was reserved for 64 and has a single owner, but its header says 3, so the append
    // sees no room and takes a new block.
    frozen.appendView("d");
    EXPECT_EQ(frozen, "abcd");
    EXPECT_NE(frozen.buffer(), block) << "capacity reads as the length";
}

TEST(MutableString, WritableAccessorsCreateATinyBlockConstOnesDoNot) {
    MutableString const constEmpty;
    EXPECT_EQ(constEmpty.at(0), '\0');
    EXPECT_EQ(constEmpty.front(), '\0');
    EXPECT_EQ(constEmpty.buffer(), nullptr);

    MutableString s;
    // A writable pointer needs a real byte behind it, so non-const access allocates room for one
    // character, while the const accessors above read '\0' without a block.
    char* p = s.data();
    ASSERT_NE(s.buffer(), nullptr);
    EXPECT_EQ(s.capacity(), 1u);
    EXPECT_EQ(*p, '\0');
    *p = '\0'; // writable
    expectInvariants(s);
}

TEST(MutableString, CopyOutClampsAndRefusesNull) {
    MutableString const s("abcdef");
    char out[8] = {};
    EXPECT_EQ(s.copy(nullptr, 3, 0), 0u);
    EXPECT_EQ(s.copy(out, 3, 6), 0u);
    // Arguments are destination, count and position. Two characters follow position 4, so the
    // count is cut to 2. The output is read by the returned length, not up to a terminator.
    EXPECT_EQ(s.copy(out, kNpos, 4), 2u);
    EXPECT_EQ(std::string(out, 2), "ef");
    EXPECT_EQ(s.copy(out, 3, 1), 3u);
    EXPECT_EQ(std::string(out, 3), "bcd");
}

TEST(MutableString, SubstrAndSubstrUtf8AreExactCopies) {
    // Six bytes but five characters, with é in bytes 1 and 2. The literal is split because a b
    // straight after \xA9 would be read as part of the hex escape.
    MutableString const s("a\xC3\xA9"
                          "b c");
    MutableString const sub = s.substr(1, 3);
    EXPECT_EQ(sub, "\xC3\xA9"
                   "b");
    EXPECT_EQ(sub.capacity(), 3u);
    EXPECT_EQ(s.substr(9).buffer(), nullptr);
    EXPECT_EQ(s.substr(2, 0).buffer(), nullptr);
    EXPECT_EQ(s.substrUtf8(1, 2), "\xC3\xA9"
                                  "b");
    EXPECT_EQ(s.substrUtf8(10), "");
}

TEST(MutableString, QueriesAgreeWithImmutableString) {
    char const* const texts[] = {"", "abcabc", "a\xC3\xA9\xE2\x82\xAC\x80z", "x\0y"};
    for (char const* text : texts) {
        SCOPED_TRACE(text);
        MutableString const m(text);
        ImmutableString const i(text);
        for (std::string_view needle : {"", "a", "bc", "\xC3\xA9"}) {
            EXPECT_EQ(m.find(needle), i.find(needle));
            EXPECT_EQ(m.rfind(needle), i.rfind(needle));
            EXPECT_EQ(m.find_first_of(needle), i.find_first_of(needle));
            EXPECT_EQ(m.find_last_not_of(needle), i.find_last_not_of(needle));
            EXPECT_EQ(m.contains(needle), i.contains(needle));
            EXPECT_EQ(m.starts_with(needle), i.starts_with(needle));
            EXPECT_EQ(m.ends_with(needle), i.ends_with(needle));
            EXPECT_EQ(m.compare(needle), i.compare(needle));
        }
        EXPECT_EQ(m.lengthUtf8(), i.lengthUtf8());
        // The third text has 8 bytes, so n reaches each of its byte indexes, including those
        // inside a character and the lone continuation byte 0x80. For the shorter texts n runs
        // past the end.
        for (size_t n = 0; n < 8; ++n) {
            EXPECT_EQ(m.atUtf8(n), i.atUtf8(n));
            EXPECT_EQ(m.utf8ToByteIndex(n), i.utf8ToByteIndex(n));
            EXPECT_EQ(m.byteToUtf8Index(n), i.byteToUtf8Index(n));
            EXPECT_EQ(m.findUtf8(0x20AC, n), i.findUtf8(0x20AC, n));
        }
    }
    EXPECT_LT(MutableString("ab").compare(MutableString("abc")), 0);
    EXPECT_GT(MutableString("abd").compare(ImmutableString("abc")), 0);
}

TEST(MutableString, InPlaceTransformsMatchImmutableString) {
    using MutableOp = MutableString& (MutableString::*)();
    using ImmutableOp = ImmutableString& (ImmutableString::*)();
    // Both pointers name the same transform, so one row can run on either class and the results be
    // compared.
    struct Pair {
        MutableOp m;
        ImmutableOp i;
    } const pairs[] = {
        {&MutableString::toLowerInPlace, &ImmutableString::toLowerInPlace},
        {&MutableString::toUpperInPlace, &ImmutableString::toUpperInPlace},
        {&MutableString::toTitleCaseInPlace, &ImmutableString::toTitleCaseInPlace},
        {&MutableString::toLowerUtf8InPlace, &ImmutableString::toLowerUtf8InPlace},
        {&MutableString::toUpperUtf8InPlace, &ImmutableString::toUpperUtf8InPlace},
        {&MutableString::toTitleCaseUtf8InPlace, &ImmutableString::toTitleCaseUtf8InPlace},
        {&MutableString::trimInPlace, &ImmutableString::trimInPlace},
        {&MutableString::trimStartInPlace, &ImmutableString::trimStartInPlace},
        {&MutableString::trimEndInPlace, &ImmutableString::trimEndInPlace},
    };
    char const* const inputs[] = {" \télan VITAL äpfel\n", "ŸÿŒœ straße", "   ", "", "x"};
    for (auto const& p : pairs) {
        for (char const* in : inputs) {
            SCOPED_TRACE(in);
            MutableString m(in);
            ImmutableString i(in);
            (m.*p.m)();
            (i.*p.i)();
            EXPECT_EQ(m.view(), i.view());
            expectInvariants(m);
        }
    }
}

TEST(MutableString, TrimStartMovesTextToTheStartOfTheBlock) {
    MutableString s("   abc");
    auto const* buffer = s.buffer();
    s.trimStartInPlace();
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(s.buffer(), buffer);
    // Trimming the front moves the characters down instead of advancing a start pointer, so data()
    // still equals the block's chars().
    EXPECT_EQ(s.data(), buffer->chars());
    expectInvariants(s);
}

} // namespace
