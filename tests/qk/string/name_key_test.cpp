/*
 * Checks when two spellings count as one file name, by comparing nameKey() results and sameName()
 * over a table of pairs, and checks simpleFold() against Unicode's case folding data. Both name
 * functions must agree on a pair, and a key must stay the same when it is turned into a key again.
 * The second test needs the Unicode table installed on the machine and fails without it.
 */
#include "qk/string/name_key.h"

#include "qk/string/normal_form.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utf8proc.h>

namespace {

struct NameCase {
    const char* what;
    std::string a;
    std::string b;
    bool same;
};

// One name or two, as a file system that ignores case would tell them.
TEST(NameKey, NamesAreOneWhereSimpleFoldingAndNormalFormJoinThem) {
    // Simple folding maps one code point to one, so ß cannot become "ss" and ligatures stay whole.
    // J with caron shows why composing only before folding falls short: the capital has no
    // composed form, but the small letter has one, U+01F0.
    const NameCase cases[] = {
        {"case", "Pad", "pAD", true},
        {"NFC and NFD", "Caf\xC3\xA9", "Cafe\xCC\x81", true},
        {"NFD in capitals", "CAF\xC3\x89", "cafe\xCC\x81", true},
        {"sharp s is no ss", "Ma\xC3\x9F" "e", "Masse", false},
        {"sharp s is no SS", "Bu\xC3\x9F" "e", "BUSSE", false},
        {"capital sharp s", "MA\xE1\xBA\x9E" "E", "ma\xC3\x9F" "e", true},
        {"final and medial sigma", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true},
        {"medial sigma at the end", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x83", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82", true},
        {"dotted capital I is no i", "\xC4\xB0nce", "ince", false},
        {"dotted capital I is no I", "\xC4\xB0nce", "Ince", false},
        {"dotless i is no i", "\xC4\xB1nce", "ince", false},
        {"dotless i is no I", "\xC4\xB1nce", "INCE", false},
        {"dotted capital I in NFD", "\xC4\xB0nce", "I\xCC\x87nce", true},
        {"Kelvin sign", "\xE2\x84\xAA" "elvin", "kelvin", true},
        {"ligature fi", "\xEF\xAC\x81le", "file", false},
        {"ligature ff", "\xEF\xAC\x80", "FF", false},
        {"long s", "\xC5\xBFun", "sun", true},
        {"Greek capital with prosgegrammeni", "\xE1\xBE\xBC", "\xE1\xBE\xB3", true},
        {"prosgegrammeni is no iota", "\xE1\xBE\xB3", "\xCE\xB1\xCE\xB9", false},
        {"small j with caron from its capital", "J\xCC\x8C", "\xC7\xB0", true},
        {"Cyrillic", "\xD0\x91\xD0\x90\xD0\xA1", "\xD0\xB1\xD0\xB0\xD1\x81", true},
        {"Cherokee", "\xE1\x8E\xA0", "\xEA\xAD\xB0", true},
        {"Deseret beyond the plane", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8", true},
        {"broken bytes stay", "\xFF" "A", "\xFF" "a", true},
        {"broken bytes differ", "\xFF", "\xFE", false},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(qk::unicode::sameName(c.a, c.b), c.same);
        EXPECT_EQ(qk::unicode::nameKey(c.a) == qk::unicode::nameKey(c.b), c.same);
        for (const std::string& text : {c.a, c.b}) {
            const std::string key = qk::unicode::nameKey(text);
            EXPECT_EQ(qk::unicode::nameKey(key), key) << "a key is its own key";
            EXPECT_EQ(qk::unicode::nameKey(qk::unicode::toNFD(text)), key) << "either normal form";
            EXPECT_TRUE(qk::unicode::sameName(text, key));
        }
    }
}

// The per-code-point folding against Unicode's own table of it: every code
// point with a C or S line maps there, every other one to itself.
TEST(NameKey, SimpleFoldingIsUnicodesCAndSMappings) {
    const char* const kTable = "/usr/share/unicode/CaseFolding.txt";
    std::ifstream in(kTable);
    ASSERT_TRUE(in) << kTable << " is missing (Debian's unicode-data)";
    std::map<unsigned int, unsigned int> simple;
    std::string line;
    while (std::getline(in, line)) {
        unsigned int from = 0, to = 0;
        char status = 0;
        // A line such as "0041; C; 0061;" gives simple[0x41] = 0x61, and comment lines fail at the
        // first %x. Full foldings (F) with several targets also yield 3 fields, so the status test
        // is what keeps them out, along with the Turkic T lines.
        if (std::sscanf(line.c_str(), "%x; %c; %x;", &from, &status, &to) == 3 && (status == 'C' || status == 'S'))
            simple[from] = to;
    }
    // Guards against a file that opens but parses to little, where nearly every code point would
    // be expected to map to itself.
    ASSERT_GT(simple.size(), 1400u);
    size_t checked = 0;
    // Surrogates are included, since their category is not CN, and must map to themselves.
    for (unsigned int cp = 0; cp <= 0x10FFFF; ++cp) {
        // Code points the library's Unicode does not know yet.
        if (utf8proc_category(utf8proc_int32_t(cp)) == UTF8PROC_CATEGORY_CN) continue;
        const auto it = simple.find(cp);
        const unsigned int expected = it == simple.end() ? cp : it->second;
        ASSERT_EQ(qk::unicode::simpleFold(cp), expected) << std::hex << "U+" << cp;
        ++checked;
    }
    EXPECT_GT(checked, 100000u);
}

} // namespace
