/*
 * Checks byte-offset grapheme helpers against fixed cluster counts and against a boundary list
 * built by walking the whole text with utf8proc. One helper here builds that reference list and
 * another gathers the offsets that repeated calls to next return, so the two can be compared as
 * vectors. Hand-picked sequences come first, then offsets inside a single joined emoji, then
 * seeded random mixtures queried at each byte offset, including offsets within a code point.
 */
#include "qk/string/grapheme.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utf8proc.h>
#include <vector>

namespace {

// Every boundary of the text, walked from its start with utf8proc alone: the
// reference the library's local walks must agree with.
std::vector<int> referenceBoundaries(const std::string& text) {
    // The result is strictly ascending and ends with the text size. Non-empty text starts with 0,
    // and empty text gives just {0}, so the list has one entry more than there are clusters.
    std::vector<int> out;
    utf8proc_int32_t state = 0, previous = -1;
    utf8proc_ssize_t pos = 0;
    const auto* bytes = reinterpret_cast<const utf8proc_uint8_t*>(text.data());
    const auto size = static_cast<utf8proc_ssize_t>(text.size());
    while (pos < size) {
        utf8proc_int32_t cp = -1;
        utf8proc_ssize_t length = utf8proc_iterate(bytes + pos, size - pos, &cp);
        // An undecodable byte forms a cluster of its own. Setting previous to -1 also forces a
        // boundary after it, so FF CC 81 gives 0, 1 and 3: the mark does not attach to the bad
        // byte.
        if (length < 0) {
            out.push_back(static_cast<int>(pos));
            previous = -1;
            state = 0;
            ++pos;
            continue;
        }
        // The state has to survive between iterations because utf8proc uses it to pair regional
        // indicators: four of them, 16 bytes, give boundaries 0, 8 and 16. The test on previous
        // comes first so that -1 is not passed on as a code point.
        if (previous < 0 || utf8proc_grapheme_break_stateful(previous, cp, &state))
            out.push_back(static_cast<int>(pos));
        previous = cp;
        pos += length;
    }
    out.push_back(static_cast<int>(size));
    return out;
}

std::vector<int> boundariesByNext(const std::string& text) {
    std::vector<int> out{0};
    // The loop ends only if next returns an offset beyond pos whenever pos is before the end.
    for (int pos = 0; pos < static_cast<int>(text.size());) {
        pos = qk::grapheme::next(text, pos);
        out.push_back(pos);
    }
    return out;
}

struct ClusterCase {
    const char* name;
    std::string text;
    int clusters;
};

TEST(Grapheme, SequencesPeopleSeeAsOneCharacterAreOneCluster) {
    const ClusterCase cases[] = {
        {"ascii", "abc", 3},
        {"empty", "", 0},
        {"family emoji", "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
                         "\xF0\x9F\x91\xA6", 1},
        {"thumb with skin tone", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", 1},
        {"NFD e acute", "e\xCC\x81", 1},
        {"flag of Japan", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 1},
        {"two flags", "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA", 2},
        {"devanagari ki", "\xE0\xA4\x95\xE0\xA4\xBF", 1},
        {"thai nam", "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3", 1},
        {"NFD hangul han", "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 1},
        {"CR LF", "\r\n", 1},
        {"invalid bytes stand alone", "a\xFF\xFE" "b", 4},
        {"mark after invalid byte", "\xFF\xCC\x81", 2},
    };
    for (const ClusterCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qk::grapheme::count(c.text), c.clusters);
        EXPECT_EQ(boundariesByNext(c.text), referenceBoundaries(c.text));
    }
}

TEST(Grapheme, StepsAndSnapsAroundAClusterInTheMiddle) {
    const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7";
    const std::string text = "a" + family + "b";
    // The family takes 4 + 3 + 4 + 3 + 4 = 18 bytes, so its cluster covers offsets 1 to 18 and
    // after is 19.
    const int after = 1 + static_cast<int>(family.size());
    EXPECT_EQ(qk::grapheme::next(text, 1), after);
    EXPECT_EQ(qk::grapheme::previous(text, after), 1);
    for (int inside = 2; inside < after; ++inside) {
        SCOPED_TRACE(inside);
        EXPECT_FALSE(qk::grapheme::isBoundary(text, inside));
        EXPECT_EQ(qk::grapheme::floor(text, inside), 1);
        EXPECT_EQ(qk::grapheme::ceil(text, inside), after);
        EXPECT_EQ(qk::grapheme::next(text, inside), after);
        EXPECT_EQ(qk::grapheme::previous(text, inside), 1);
    }
    EXPECT_EQ(qk::grapheme::previous(text, 0), 0);
    EXPECT_EQ(qk::grapheme::next(text, static_cast<int>(text.size())), static_cast<int>(text.size()));
    // Five bytes would hold the letter and the first emoji, but that cuts the cluster, so the fit
    // falls back to 1.
    EXPECT_EQ(qk::grapheme::fitBytes(text, 5), 1);
    EXPECT_EQ(qk::grapheme::fitBytes(text, after), after);
}

// Random mixes of plain letters, spaces, marks, joiners, regional indicators
// and emoji: a walk from any point must find the boundaries a walk from the
// start finds, which is what starting locally relies on.
TEST(Grapheme, LocalWalksAgreeWithAWalkFromTheStart) {
    const std::string pieces[] = {"a", " ", "\xCC\x81", "\xE2\x80\x8D", "\xF0\x9F\x87\xAF", "\xF0\x9F\x91\xA8",
                                  "\xF0\x9F\x8F\xBD", "\xE0\xA4\x95", "\xE0\xA5\x8D", "\xE1\x84\x92",
                                  "\xE1\x85\xA1", "\xEA\xB0\x80", "\xE4\xB8\xAD", "\r", "\n", "\xFF",
                                  "\xD8\xA8", "\xE0\xB9\x89"};
    // The fixed seed makes each run produce the same texts, so a failing round can be repeated.
    std::mt19937 random(1234);
    for (int round = 0; round < 400; ++round) {
        std::string text;
        int length = 1 + static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % std::size(pieces)];
        SCOPED_TRACE(text);
        const std::vector<int> reference = referenceBoundaries(text);
        ASSERT_EQ(boundariesByNext(text), reference);
        for (int pos = 0; pos <= static_cast<int>(text.size()); ++pos) {
            // The entry before the first boundary above pos is the greatest one not above it. With
            // boundaries {0, 4, 5}, pos 4 gives 4. The leading 0 guarantees that such an entry
            // exists.
            auto above = std::upper_bound(reference.begin(), reference.end(), pos);
            int floorExpected = *(above - 1);
            ASSERT_EQ(qk::grapheme::floor(text, pos), floorExpected) << pos;
            if (pos > 0) {
                // Here the boundary must lie strictly below pos, so with {0, 4, 5} pos 4 gives 0.
                // At pos 0 there would be no entry to step back to, hence the guard.
                auto atOrAbove = std::lower_bound(reference.begin(), reference.end(), pos);
                ASSERT_EQ(qk::grapheme::previous(text, pos), *(atOrAbove - 1)) << pos;
            }
        }
    }
}

} // namespace
