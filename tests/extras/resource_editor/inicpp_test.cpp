/*
 * Checks reading ini text into sections and keys, and changing one key inside such a text. The
 * helpers parse first, because rewriteText takes the original text together with its parsed form
 * and hands back the complete new text. The tables then compare whole outputs byte for byte, or
 * look up single values after parsing.
 */
#include "resource_editor/inicpp.h"

#include <gtest/gtest.h>

#include <string>

namespace inicpp {
namespace {

// The empty braces pass no comment for the key. A refused rewrite is reported with the input text
// but does not stop the test, so the caller then compares whatever out holds.
std::string rewrite(const std::string& text, const char* sec, const char* key, const char* value) {
    ini parsed;
    IniManager::parseText(text, parsed);
    std::string out;
    EXPECT_TRUE(IniManager::rewriteText(text, parsed, sec, key, value, {}, out)) << text;
    return out;
}

std::string valueOf(const std::string& text, const char* sec, const char* key) {
    ini parsed;
    IniManager::parseText(text, parsed);
    const section* s = parsed.find(sec);
    const ValueNode* node = s != nullptr ? s->find(key) : nullptr;
    return node != nullptr ? node->value : "<none>";
}

TEST(IniText, WritingOneKeyKeepsEveryOtherByte) {
    // Makes a line of 100005 characters with its "long=", which has to come through uncut while a
    // key below it changes.
    const std::string longValue(100000, 'x');
    struct Case {
        const char* name;
        std::string text;
        const char* sec;
        const char* key;
        std::string expected;
    };
    // The written line is built anew: "file01 = /a" becomes "file01=/z" without the spaces, yet
    // keeps its own CRLF. A new key goes right below the last key of its section, ahead of the
    // blank line that follows. A missing section is set off by a blank line when the text already
    // has sections; after the lone "a=1" only the absent line break is added.
    const Case cases[] = {
        {"replace", "[recent]\nfile01=/a\nfile03=/c\n", "recent", "file01", "[recent]\nfile01=/z\nfile03=/c\n"},
        {"crlf", "[recent]\r\nfile01 = /a\r\n# c\r\n", "recent", "file01", "[recent]\r\nfile01=/z\r\n# c\r\n"},
        {"bom", "\xEF\xBB\xBF[recent]\nfile01=/a\n", "recent", "file01", "\xEF\xBB\xBF[recent]\nfile01=/z\n"},
        {"duplicate sections: the first one's key", "[recent]\nfile01=/a\n[x]\nk=1\n[recent]\nfile01=/b\n",
         "recent", "file01", "[recent]\nfile01=/z\n[x]\nk=1\n[recent]\nfile01=/b\n"},
        {"duplicate keys: the last one", "[recent]\nfile01=/a\nfile01=/b\n", "recent", "file01",
         "[recent]\nfile01=/a\nfile01=/z\n"},
        {"key before any section", "top=1\n[recent]\nfile01=/a\n", "", "top", "top=/z\n[recent]\nfile01=/a\n"},
        {"new key before any section", "\xEF\xBB\xBF[recent]\n", "", "top", "\xEF\xBB\xBFtop=/z\n[recent]\n"},
        {"empty value", "[recent]\nfile01=\n", "recent", "file01", "[recent]\nfile01=/z\n"},
        {"new key after the section's last key", "[recent]\nfile01=/a\n\n[other]\nq=1\n", "recent", "file02",
         "[recent]\nfile01=/a\nfile02=/z\n\n[other]\nq=1\n"},
        {"new key in a section without keys", "[recent]\n# c\n[other]\nq=1\n", "recent", "file01",
         "[recent]\nfile01=/z\n# c\n[other]\nq=1\n"},
        // A last header without keys is not read as a section.
        {"new key under a last header without keys", "[recent]\n", "recent", "file01",
         "[recent]\n[recent]\nfile01=/z\n"},
        {"missing section", "[other]\nq=1\n", "recent", "file01", "[other]\nq=1\n\n[recent]\nfile01=/z\n"},
        {"missing section, no sections yet", "a=1", "recent", "file01", "a=1\n[recent]\nfile01=/z\n"},
        {"empty file", "", "recent", "file01", "[recent]\nfile01=/z\n"},
        {"last line without line break", "[recent]\nfile01=/a", "recent", "file01", "[recent]\nfile01=/z"},
        {"very long line", "[recent]\nlong=" + longValue + "\nfile01=/a\n", "recent", "file01",
         "[recent]\nlong=" + longValue + "\nfile01=/z\n"},
        {"section name not fit for a header", "k=1\n", "a=b", "file01", "k=1\nfile01=/z\n"},
        // The reader drops one mark from the first line, so a key that
        // starts with one gets a second there.
        {"key starting with the mark on the first line", "\r\xEF\xBB\xBFxn=8", "", "\xEF\xBB\xBFxn",
         "\xEF\xBB\xBF\xEF\xBB\xBFxn=/z"},
        {"new key starting with the mark before any section", "[recent]\n", "", "\xEF\xBB\xBFk",
         "\xEF\xBB\xBF\xEF\xBB\xBFk=/z\n[recent]\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(rewrite(c.text, c.sec, c.key, "/z"), c.expected) << c.name;
}

TEST(IniText, ReadingRules) {
    // Keys above the first header belong to the section with the empty name. Since "[sec" opens
    // nothing, "after" still lands there as well.
    const std::string text = "#k=1\n"
                             "  #x = 1\n"
                             "  # no equals sign\n"
                             ";c=2\n"
                             "  spaced key  =  spaced value  \n"
                             "[sec\n"
                             "after=bad header\n"
                             "[a]\n"
                             "k=first\n"
                             "[a]\n"
                             "k=second\n"
                             "extra=3\n"
                             "[empty]\n";
    struct Case {
        const char* sec;
        const char* key;
        const char* expected;
    };
    // For "a" the two blocks merge: k stays "first" although "k=second" follows, and "extra" is
    // taken from the second block. This differs from a key repeated within one block, where the
    // rewrite above changes the last one.
    const Case cases[] = {
        {"", "#k", "<none>"},                 // a comment even with "="
        {"", "#x", "1"},                      // after spaces "#" is no comment
        {"", ";c", "<none>"},
        {"", "spaced key", "spaced value"},   // trimmed
        {"", "after", "bad header"},          // a header without "]" is skipped
        {"a", "k", "first"},                  // the first section of a name wins
        {"a", "extra", "3"},                  // ...and gains the keys it lacks
    };
    for (const Case& c : cases) EXPECT_EQ(valueOf(text, c.sec, c.key), c.expected) << c.key;
    ini parsed;
    IniManager::parseText(text, parsed);
    EXPECT_FALSE(parsed.isSectionExists("empty")); // a last header without keys
    // The header without a closing bracket leaves no section behind, not even an empty one.
    EXPECT_FALSE(parsed.isSectionExists("sec"));
}

TEST(IniText, KeysThatWouldNotReadBackAreRefused) {
    // Both the text and its parsed form are empty, so a refusal can only come from the key or the
    // value.
    ini parsed;
    std::string out;
    struct Case {
        const char* key;
        const char* value;
    };
    // Blank keys and values would be trimmed to nothing. A key starting with ";", "#" or "[" would
    // read as a comment or a header, and "a=b=v" would not give back the key "a=b". A line break,
    // "\r" included, would start another line: the value "v\n[x]" would smuggle in a header.
    const Case cases[] = {{"  ", "v"}, {"k", "  "}, {";k", "v"}, {"#k", "v"}, {"[k", "v"},
                          {"a=b", "v"}, {"k\nx", "v"}, {"k", "v\n[x]"}, {"k", "v\rw"}};
    for (const Case& c : cases) EXPECT_FALSE(IniManager::rewriteText("", parsed, "s", c.key, c.value, {}, out)) << c.key;
}

TEST(IniText, ACommentReplacesTheOneAboveTheKey) {
    const std::string text = "[recent]\n;old\nfile01=/a\n";
    ini parsed;
    IniManager::parseText(text, parsed);
    std::string out;
    // The comment is passed without its mark; the ";" is added in the output. The old comment line
    // goes, so repeated writes do not pile up comments.
    ASSERT_TRUE(IniManager::rewriteText(text, parsed, "recent", "file01", "/z", "new", out));
    EXPECT_EQ(out, "[recent]\n;new\nfile01=/z\n");
}

TEST(IniText, TrimEdges) {
    // Tabs and line breaks are trimmed like spaces, while the blanks inside the text stay. Text
    // made of blanks alone ends up empty.
    EXPECT_EQ(IniManager::trimEdges(" \t a b \r\n"), "a b");
    EXPECT_EQ(IniManager::trimEdges("   "), "");
}

} // namespace
} // namespace inicpp
