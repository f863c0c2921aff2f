/*
 * Tests SubstringMatcher, which looks for one fixed pattern and can ignore the case of ASCII
 * letters. Its results are compared with hand-written cases and with a brute-force search over
 * generated text. Both sides resume at the end of each match, so their lists of starts can be
 * compared directly.
 */
#include "text_editor/substring_matcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zr::test {
namespace {

// The matches without overlaps, stepping from each match's end.
std::vector<size_t> matchesOf(const SubstringMatcher& matcher, std::string_view text) {
    std::vector<size_t> out;
    // This ends for an empty pattern only because find returns npos for it. With a size of 0 a
    // reported match would be found again forever.
    for (size_t at = matcher.find(text, 0); at != SubstringMatcher::npos; at = matcher.find(text, at + matcher.size()))
        out.push_back(at);
    return out;
}

char foldedByte(char c, bool matchCase) { return !matchCase && c >= 'A' && c <= 'Z' ? char(c + 32) : c; }

// Trying every start: what the matcher must agree with.
std::vector<size_t> naiveMatches(std::string_view text, std::string_view pattern, bool matchCase) {
    std::vector<size_t> out;
    // An empty pattern would match at once and advance by 0, so it has to leave before the loop.
    if (pattern.empty()) return out;
    // Written as a sum because the sizes are unsigned: text.size() - pattern.size() would wrap
    // around for a pattern longer than the text.
    for (size_t at = 0; at + pattern.size() <= text.size();) {
        size_t k = 0;
        while (k < pattern.size() && foldedByte(text[at + k], matchCase) == foldedByte(pattern[k], matchCase))
            ++k;
        if (k < pattern.size()) {
            ++at;
            continue;
        }
        out.push_back(at);
        at += pattern.size();
    }
    return out;
}

TEST(SubstringMatcher, FindsEveryMatchWithoutOverlaps) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        const char* pattern;
        bool matchCase;
        std::vector<size_t> want;
    };
    // '@' and '`' are 32 apart, just like 'A' and 'a', so folding without a range check would
    // report 4 as well as 3. The text with a zero byte is a std::string literal, which keeps all
    // five bytes and so has a second match at 4.
    const Case cases[] = {
        {"aaaa", "aa", false, {0, 2}},
        {"abababab", "abab", false, {0, 4}},
        // A partial match that falls back onto a shorter border of itself.
        {"aabaabaaab", "aaab", false, {6}},
        {"abcabdabcabc", "abcabc", false, {6}},
        {"xAbAB", "ab", false, {1, 3}},
        {"xAbAB", "ab", true, {}},
        {"xAbAB", "AB", true, {3}},
        {"[a]@`{", "@", false, {3}}, // the bytes beside the letters fold to nothing
        {"\xC3\x84pfel \xC3\xA4pfel", "\xC3\xA4pfel", false, {7}},
        {"ab\0ab"s, "b", false, {1, 4}},
        {"short", "shorter", false, {}},
        {"exact", "EXACT", false, {0}},
        {"", "a", false, {}},
        {"abc", "", false, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesOf(SubstringMatcher(c.pattern, c.matchCase), c.text), c.want)
            << c.text << " / " << c.pattern << (c.matchCase ? " (match case)" : "");
    }
}

TEST(SubstringMatcher, AgreesWithTryingEveryStart) {
    // Few distinct bytes, so partial matches and fallbacks are everywhere.
    const char alphabet[] = {'a', 'A', 'b', '\n'};
    // The fixed seed makes every run generate the same cases. It must not be 0, since these shifts
    // and xors would then give 0 forever.
    uint32_t x = 2463534242u;
    const auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        return x;
    };
    for (int round = 0; round < 3000; ++round) {
        // Texts are 0 to 39 bytes long and patterns 1 to 5, so empty texts and patterns longer
        // than the text come up too.
        std::string text(next() % 40, ' '), pattern(1 + next() % 5, ' ');
        for (char& c : text) c = alphabet[next() % 4];
        for (char& c : pattern) c = alphabet[next() % 4];
        const bool matchCase = (round & 1) != 0;
        ASSERT_EQ(matchesOf(SubstringMatcher(pattern, matchCase), text), naiveMatches(text, pattern, matchCase))
            << "text \"" << text << "\" pattern \"" << pattern << "\"" << (matchCase ? " (match case)" : "");
    }
}

TEST(SubstringMatcher, SearchesFromTheGivenOffset) {
    const SubstringMatcher matcher("ab", false);
    EXPECT_EQ(matcher.find("ab ab", 1), 3u);
    // From offset 4 just the "b" is left. Offsets at the end of the text and beyond it are allowed
    // and find nothing.
    EXPECT_EQ(matcher.find("ab ab", 4), SubstringMatcher::npos);
    EXPECT_EQ(matcher.find("ab ab", 5), SubstringMatcher::npos);
    EXPECT_EQ(matcher.find("ab ab", 99), SubstringMatcher::npos);
}

} // namespace
} // namespace zr::test
