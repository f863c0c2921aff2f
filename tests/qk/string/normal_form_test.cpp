#include "qk/string/normal_form.h"

#include "qk/string/utf8.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <random>
#include <string>
#include <vector>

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
        EXPECT_EQ(qk::unicode::equalFolded(c.a, c.b), c.same);
        std::string inPlace = c.a;
        qk::unicode::foldInPlace(inPlace);
        EXPECT_EQ(inPlace, qk::unicode::foldForCompare(c.a));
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

// Every character of the first planes alone and before the marks that
// compose or reorder most: the folded text is in NFC, and folding it again
// changes nothing.
TEST(NormalForm, FoldedTextIsComposedAndFoldsToItself) {
    const unsigned marks[] = {0, 0x301, 0x307, 0x308, 0x323, 0x345, 0x3099};
    for (unsigned cp = 1; cp < 0x20000; ++cp) {
        if (cp >= 0xD800 && cp < 0xE000) continue;
        for (unsigned mark : marks) {
            char bytes[8];
            int n = qk::utf8::encode(cp, bytes);
            if (mark != 0) n += qk::utf8::encode(mark, bytes + n);
            const std::string folded = qk::unicode::foldForCompare(std::string_view(bytes, size_t(n)));
            ASSERT_EQ(qk::unicode::toNFC(folded), folded) << std::hex << cp << " " << mark;
            ASSERT_EQ(qk::unicode::foldForCompare(folded), folded) << std::hex << cp << " " << mark;
        }
    }
}

int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(NormalForm, NaturalFoldedOrderReadsAsAPersonExpects) {
    // Shuffled, then sorted: names beyond ASCII stand among the Latin ones,
    // numbers go by value, twins of one folded name keep a fixed order.
    const std::vector<std::string> expected = {
        "Alpha 2",
        "alpha 10",
        "Bass",
        "bass",
        "cafe",
        kCafeNfd,
        kCafeNfc,
        "\303\211cho", // Écho
        "ince Pad",
        "\xC4\xB0nce Pad", // İnce Pad
        "Pad 007",
        "Pad 07",
        "Pad 7",
        "Zebra",
        "\xCE\xB1\xCE\xBB\xCF\x86\xCE\xB1", // αλφα
        "\xD0\xB1\xD0\xB0\xD1\x81",         // бас
        "\xE3\x83\x91\xE3\x83\x83\xE3\x83\x89", // パッド
    };
    std::vector<std::string> names = expected;
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        std::shuffle(names.begin(), names.end(), random);
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            return qk::unicode::compareFoldedNatural(a, b) < 0;
        });
        ASSERT_EQ(names, expected);
    }
}

// Random names of the pieces that decide the order (digits with and without
// padding, both cases, accents precomposed and combining, also on digits,
// marks of other scripts, letters that fold to two, bytes that start no
// character): the quick walk over ASCII, the
// keys and the folded texts all tell one order.
TEST(NormalForm, NaturalFoldedOrderAgreesWithItsKeys) {
    const std::vector<std::string> pieces = {
        "a", "A", "e", "E", "z", "0", "00", "1", "9", " ", "-", "_", std::string(1, '\0'), "\x01",
        "\xC3\xA9", "\xC3\x89", "\xCC\x81", "\xC4\xB0", "i", "\xC3\x9F", "s", "\xE2\x84\xAA", "k", "\xFF",
        "\xCE\xB1", "\xE3\x83\x8F", "\xE3\x82\x99", "\xCC\xA3", "\xCC\xB8", "\xE0\xA4\x95", "\xE0\xA4\xBF",
    };
    std::mt19937 random(4242);
    auto name = [&] {
        std::string out;
        for (size_t n = std::uniform_int_distribution<size_t>(0, 6)(random); n > 0; --n)
            out += pieces[std::uniform_int_distribution<size_t>(0, pieces.size() - 1)(random)];
        return out;
    };
    using qk::unicode::ZeroPadding;
    for (int round = 0; round < 20000; ++round) {
        const std::string a = name(), b = name();
        const ZeroPadding padding = round % 2 == 0 ? ZeroPadding::LongerFirst : ZeroPadding::ShorterFirst;
        SCOPED_TRACE(testing::PrintToString(a) + " / " + testing::PrintToString(b));
        const std::string ka = qk::unicode::naturalFoldedKey(a, padding);
        const std::string kb = qk::unicode::naturalFoldedKey(b, padding);
        const int byKeys = ka != kb ? (ka < kb ? -1 : 1) : sign(a.compare(b));
        ASSERT_EQ(qk::unicode::compareFoldedNatural(a, b, padding), byKeys);
        ASSERT_EQ(qk::unicode::compareFoldedNatural(b, a, padding), -byKeys);
        ASSERT_EQ(ka == kb, qk::unicode::foldForCompare(a) == qk::unicode::foldForCompare(b));
        ASSERT_EQ(qk::unicode::compareFolded(a, b) == 0, a == b);
    }
}

} // namespace
