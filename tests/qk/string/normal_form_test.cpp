#include "qk/string/normal_form.h"

#include <gtest/gtest.h>
#include <string>

namespace {

const std::string kCafeNfc = "Caf\xC3\xA9";
const std::string kCafeNfd = "Cafe\xCC\x81";

TEST(NormalForm, ComposesAndDecomposesAndKeepsBrokenBytes) {
    EXPECT_EQ(qk::unicode::toNFC(kCafeNfd), kCafeNfc);
    EXPECT_EQ(qk::unicode::toNFD(kCafeNfc), kCafeNfd);
    EXPECT_EQ(qk::unicode::toNFC("plain"), "plain");
    // Hangul jamo compose into the syllable a keyboard types.
    EXPECT_EQ(qk::unicode::toNFC("\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"), "\xED\x95\x9C");
    EXPECT_EQ(qk::unicode::toNFC("e\xCC\x81\xFF" "e\xCC\x81"), "\xC3\xA9\xFF\xC3\xA9");
}

struct FoldCase {
    std::string a;
    std::string b;
    bool same;
};

TEST(NormalForm, FoldedNamesMatchHoweverTheyWereWritten) {
    const FoldCase cases[] = {
        {kCafeNfc, kCafeNfd, true},
        {kCafeNfc, "cafe\xCC\x81", true},
        {"BASS", "bass", true},
        {"\xCE\x91\xCE\x9B\xCE\xA6\xCE\x91", "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", true}, // ΑΛΦΑ, αλφα
        {"Stra\xC3\x9F" "e", "STRASSE", true},
        {"cafe", kCafeNfc, false},
        {"\xFF", "\xFE", false},
        {"\xFF" "A", "\xFF" "a", true},
    };
    for (const FoldCase& c : cases) {
        SCOPED_TRACE(c.a + " / " + c.b);
        EXPECT_EQ(qk::unicode::foldForCompare(c.a) == qk::unicode::foldForCompare(c.b), c.same);
    }
}

TEST(NormalForm, FoldedOrderPutsLettersBeyondAsciiAmongTheirLatinKin) {
    // "İnce" folds next to "ince", not before every Latin name.
    EXPECT_LT(qk::unicode::compareFolded("apple", "\xC4\xB0nce"), 0);
    EXPECT_LT(qk::unicode::compareFolded("\xC4\xB0nce", "zebra"), 0);
    EXPECT_LT(qk::unicode::compareFolded("\xC3\x89" "cho", "Fade"), 0);
    // Different texts never tie.
    EXPECT_NE(qk::unicode::compareFolded(kCafeNfc, kCafeNfd), 0);
    EXPECT_EQ(qk::unicode::compareFolded(kCafeNfc, kCafeNfc), 0);
}

} // namespace
