/*
 * Checks the scoring of a pattern against a text, the plain subsequence test, the folding of ASCII
 * capitals and a table that ranks ids by recent use. The scorer takes both strings as written and
 * folded, finds matches without regard to case and rates exact case higher. It works in a scratch
 * buffer that can be kept between calls, whose old contents must not affect a result.
 */
#include "zr/model/zr_fuzzy_score.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zr {
namespace {

// Folds both strings and scores them with a new scratch, which makes it the reference for the
// reuse test below.
int score(std::string_view pattern, std::string_view text, std::vector<uint16_t>* positions = nullptr) {
    qk::ImmutableString patternFolded;
    qk::ImmutableString textFolded;
    foldAsciiLower(pattern, patternFolded);
    foldAsciiLower(text, textFolded);
    FuzzyScratch scratch;
    return fuzzyScoreUtf8(pattern, patternFolded.view(), text, textFolded.view(), scratch, positions);
}

TEST(FuzzyScore, WorkedValuesOfScoresAndPositions) {
    struct Case {
        const char* pattern;
        const char* text;
        int score;
        std::vector<uint16_t> positions;
    };
    // The best placement wins, not the first: in "xa_a" the later a scores 6 after the underscore
    // against 2 inside a word. Likewise "fb" gets 10 + 6 = 16 in "foo_bar" but 10 + 2 = 12 in
    // "foobar". Positions are byte offsets, so the two-byte letter at the end of the last text
    // reports 3 and 4.
    const Case cases[] = {
        {"a", "a", 10, {0}},
        {"a", "A", 9, {0}},
        {"a", "ba", 2, {1}},
        {"a", "aa", 10, {0}},
        {"a", "xa_a", 6, {3}},
        {"ab", "ab", 18, {0, 1}},
        {"AB", "ab", 16, {0, 1}},
        {"ab", "a_b", 16, {0, 2}},
        {"ab", "aXb", 12, {0, 2}},
        {"fb", "FooBar", 12, {0, 3}},
        {"fb", "foobar", 12, {0, 3}},
        {"fb", "foo_bar", 16, {0, 4}},
        {"abcd", "abcd", 52, {0, 1, 2, 3}},
        {"abcde", "abcde", 75, {0, 1, 2, 3, 4}},
        {"abc", "xabc", 24, {1, 2, 3}},
        {"abc", "x abc", 28, {2, 3, 4}},
        {"b", "a/b", 7, {2}},
        {"\xc3\xa9", "caf\xc3\xa9", 10, {3, 4}},
    };
    for (const Case& c : cases) {
        std::vector<uint16_t> positions;
        // Scored without and with positions, as asking for them must not change the score.
        EXPECT_EQ(score(c.pattern, c.text), c.score) << c.pattern << " in " << c.text;
        EXPECT_EQ(score(c.pattern, c.text, &positions), c.score) << c.pattern << " in " << c.text;
        EXPECT_EQ(positions, c.positions) << c.pattern << " in " << c.text;
    }
}

TEST(FuzzyScore, MissesScoreZeroAndLeavePositionsAlone) {
    struct Case {
        const char* pattern;
        const char* text;
    };
    const Case cases[] = {{"ba", "ab"}, {"", "ab"}, {"abc", "ab"}, {"a", ""}, {"x", "abc"}};
    for (const Case& c : cases) {
        // Values no case could produce show whether a miss writes to the vector.
        std::vector<uint16_t> positions{7, 8};
        EXPECT_EQ(score(c.pattern, c.text, &positions), 0) << c.pattern << " in " << c.text;
        EXPECT_EQ(positions, (std::vector<uint16_t>{7, 8}));
    }
}

TEST(FuzzyScore, ScratchGrowsOnceAndIsReused) {
    FuzzyScratch scratch;
    // 3 by 10 needs 30 cells. The later request for 2 by 4 needs 8 and fits in them.
    scratch.ensureCapacity(3, 10);
    EXPECT_EQ(scratch.score.size(), 30u);
    scratch.ensureCapacity(2, 4);
    EXPECT_EQ(scratch.run.size(), 30u) << "never shrinks";
    // A second, shorter scoring with stale cells left behind gives the same.
    EXPECT_EQ(score("abc", "xabc"), fuzzyScoreUtf8("abc", "abc", "xabc", "xabc", scratch, nullptr));
    EXPECT_EQ(fuzzyScoreUtf8("a", "a", "ba", "ba", scratch, nullptr), 2);
}

TEST(FuzzyScore, SubsequenceMatchComparesBytesExactly) {
    struct Case {
        const char* pattern;
        const char* text;
        bool match;
    };
    // There is no folding here, so "A" misses "abc". An empty pattern matches anything, although
    // the scorer gives it 0. A text byte is used up once, so "aa" needs two of them.
    const Case cases[] = {{"", "", true},   {"", "x", true},      {"ac", "abc", true}, {"ca", "abc", false},
                          {"A", "abc", false}, {"abcd", "abc", false}, {"aa", "a", false}, {"aa", "aba", true}};
    for (const Case& c : cases)
        EXPECT_EQ(fuzzySubsequenceMatch(c.pattern, c.text), c.match) << c.pattern << " in " << c.text;
}

TEST(FuzzyScore, FoldingTouchesOnlyAsciiCapitals) {
    qk::ImmutableString out("stale");
    // The two bytes after the z are a capital letter outside ASCII and stay as they are. Old
    // contents of the output are replaced, even by an empty input.
    foldAsciiLower("Ab-Z\xc3\x89", out);
    EXPECT_EQ(out.view(), "ab-z\xc3\x89");
    foldAsciiLower("", out);
    EXPECT_TRUE(out.empty());
}

TEST(FuzzyMruTable, LaterUsesRankHigherUntilCleared) {
    FuzzyMruTable table;
    const ZRID a = makeZRID("a");
    const ZRID b = makeZRID("b");
    table.noteUse(a);
    table.noteUse(b);
    table.noteUse(a);
    // The score is the number of the latest use, not how often an id was used: a came first and
    // third, so it has 3, and b came second. Ids never used score 0.
    EXPECT_EQ(table.score(a), 3u);
    EXPECT_EQ(table.score(b), 2u);
    EXPECT_EQ(table.score(makeZRID("never")), 0u);
    EXPECT_EQ(table.size(), 2u);
    const uint64_t changes = table.getChangeCount();
    table.clear();
    EXPECT_EQ(table.getChangeCount(), changes + 1);
    EXPECT_EQ(table.score(a), 0u);
    EXPECT_EQ(table.size(), 0u);
    table.noteUse(b);
    // Clearing also restarts the numbering, so the next use is 1 again.
    EXPECT_EQ(table.score(b), 1u);
}

} // namespace
} // namespace zr
