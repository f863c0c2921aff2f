#include "file_browser/file_name_order.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(FileNameOrder, NaturalComparison) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"a2", "a10", -1},
        {"file2", "file10", -1},
        {"a1", "a01", -1},
        {"a01", "a001", -1},
        // Equal to the eye: the bytes decide, so no two names are equal.
        {"B", "b", -1},
        {"README", "readme", -1},
        {"a01B", "a01b", -1},
        {"b", "b", 0},
        {"abc", "abcd", -1},
        {"", "a", -1},
        {"", "", 0},
        {"x", "x1", -1},
        {"9", "a", -1},
        {"a b", "a1", -1},
        {"a-b", "a0", -1},
        {"a.b", "a1", -1},
        {"a_b", "ab", -1},
        {"Zeta", "alpha", 1},
        {"a007", "a7", 1},
        {"a10b", "a10a", 1},
        {"a0", "a", 1},
        {"00", "0", 1},
        // Folded: letters beyond ASCII among the Latin ones, one name in
        // either normal form, the bytes deciding between its forms.
        {"\xC3\xA9", "z", -1},
        {"\xC3\x89" "cho", "Fade", -1},
        {"e", "\xC3\xA9", -1},
        {"Cafe\xCC\x81", "Caf\xC3\xA9", -1},
        {"Caf\xC3\xA9 2", "Cafe\xCC\x81 10", -1},
        {"ince", "\xC4\xB0nce", -1},
        {"\xC4\xB0nce", "j", -1},
        {"\xCE\xB1", "\xCE\x92", -1}, // α before Β
        {"track 9.wav", "track 10.wav", -1},
        {"v1.2.10", "v1.2.9", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareFileNamesNatural(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(compareFileNamesNatural(c.b, c.a), -c.expected) << c.b << " vs " << c.a;
    }
}

TEST(FileNameOrder, ExtensionStartsAtTheLastDotThatIsNotFirst) {
    struct Case {
        const char* name;
        const char* ext;
    } cases[] = {{"a.txt", ".txt"}, {".bashrc", ""},     {"a.", "."},
                 {"noext", ""},     {"a.tar.gz", ".gz"}, {".cfg.bak", ".bak"}};
    for (const Case& c : cases)
        EXPECT_EQ(fileNameExtension(c.name), c.ext) << c.name;
}

} // namespace
} // namespace zr
