#include "text_format_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <span>

namespace zr::test {
namespace {

// A run as its text, then #rrggbb when it has a colour and b i u s for its
// styles, e.g. "Bold #ff5555 b".
std::string describe(std::string_view out, const TextFormatRun& run) {
    std::string s(out.substr(size_t(run.start), size_t(run.end - run.start)));
    if (run.hasColor) {
        char hex[16];
        snprintf(hex, sizeof hex, " #%02x%02x%02x", run.color.r(), run.color.g(), run.color.b());
        s += hex;
        if (run.color.a() != 255) s += " translucent";
    }
    if (run.bold) s += " b";
    if (run.italic) s += " i";
    if (run.underline) s += " u";
    if (run.strikethrough) s += " s";
    return s;
}

struct Case {
    std::string input;
    std::string text;
    std::vector<std::string> runs;
};

void expectCases(TextFormatParser parse, std::span<const Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        qk::ImmutableString out("previous");
        std::vector<TextFormatRun> runs(3);
        parse(c.input, out, runs);
        EXPECT_EQ(std::string(out.view()), c.text);
        std::vector<std::string> got;
        for (const TextFormatRun& r : runs)
            got.push_back(describe(out.view(), r));
        EXPECT_EQ(got, c.runs);
        EXPECT_EQ(checkTextFormatParse(parse, c.input), "");
    }
}

const std::string kSection = "\xC2\xA7";
const std::string kEsc = "\x1B";

TEST(TextFormatMinecraft, CodesTable) {
    const std::string S = kSection;
    const Case cases[] = {
        {"", "", {}},
        {"plain", "plain", {"plain"}},
        {S + "cRed " + S + "lBold" + S + "r plain", "Red Bold plain", {"Red  #ff5555", "Bold #ff5555 b", " plain"}},
        {S + "x", S + "x", {S + "x"}},
        {"a" + S, "a" + S, {"a" + S}},
        {S + "l" + "b" + S + "4r", "br", {"b b", "r #aa0000"}}, // a colour switches the styles off
        {S + "C" + "x" + S + "F" + "y", "xy", {"x #ff5555", "y #ffffff"}}, // upper-case codes
        {S + "1a" + S + "2b" + S + "3c" + S + "5d" + S + "6e" + S + "7f" + S + "8g" + S + "9h",
         "abcdefgh",
         {"a #0000aa", "b #00aa00", "c #00aaaa", "d #aa00aa", "e #ffaa00", "f #aaaaaa", "g #555555", "h #5555ff"}},
        {S + "0a" + S + "ab" + S + "bc" + S + "dd" + S + "ee",
         "abcde",
         {"a #000000", "b #55ff55", "c #55ffff", "d #ff55ff", "e #ffff55"}},
        {S + "ea" + S + "ob" + S + "nc" + S + "md", "abcd",
         {"a #ffff55", "b #ffff55 i", "c #ffff55 i u", "d #ffff55 i u s"}},
        {"a" + S + "kb", "ab", {"a", "b"}}, // k changes nothing but still breaks the run
        {S + "l" + S + "o" + S + "r", "", {}}, // markup alone gives no run
        {"\xC2" "x" "\xA7", "\xC2" "x" "\xA7", {"\xC2" "x" "\xA7"}},
        {S + S + "c", S, {S}}, // a marker is not a code character; the second one is
        {S + "\xC3\xA9", S + "\xC3\xA9", {S + "\xC3\xA9"}},
    };
    expectCases(parseMinecraftFormatting, cases);
}

TEST(TextFormatBBCode, TagsTable) {
    const Case cases[] = {
        {"", "", {}},
        {"[b]a[i]b[/b]c", "abc", {"a b", "b b i", "c"}},
        {"[b]a[i]b[/b]c[/i]d", "abcd", {"a b", "b b i", "c", "d"}}, // the italic went with the bold
        {"[i]a[/b]b[/i]c", "abc", {"a i", "b i", "c"}}, // a close that matches nothing is dropped
        {"[i][b]a[/i]b[i]c[/i]d[/b]e", "abcde", {"a b i", "b", "c i", "d", "e"}},
        {"[b][b]a[/b]b[/b]c", "abc", {"a b", "b b", "c"}},
        {"[color=#FF0000]x[/color]", "x", {"x #ff0000"}},
        {"[color=#00ff80]x", "x", {"x #00ff80"}},
        {"[color=Light_Gray]x", "x", {"x #c0c0c0"}},
        {"[COLOR=darkgray]x[/COLOR]y", "xy", {"x #404040", "y"}},
        {"[colour=red]x", "[colour=red]x", {"[colour=red]x"}},
        {"[url]x", "[url]x", {"[url]x"}},
        {"[b", "[b", {"[b"}},
        {"[", "[", {"["}},
        {"a[]b", "a[]b", {"a[]b"}},
        {"[/]x", "[/]x", {"[/]x"}},
        {"[bb]x", "[bb]x", {"[bb]x"}},
        {"[color]x[color=]y", "[color]x[color=]y", {"[color]x[color=]y"}},
        {"[color=#12345]x[color=#1234567]y[color=#12345g]z",
         "[color=#12345]x[color=#1234567]y[color=#12345g]z",
         {"[color=#12345]x[color=#1234567]y[color=#12345g]z"}},
        {"[color=nope]x", "[color=nope]x", {"[color=nope]x"}},
        {"[[b]x", "[x", {"[", "x b"}}, // a later '[' inside bracket text still opens a tag
        {"[x[b]y]", "[xy]", {"[x", "y] b"}},
        {"[U]a[/u][S]b[/s]", "ab", {"a u", "b s"}},
        {"[/b]a", "a", {"a"}},
        {"[i][color=red]a[/i]b", "ab", {"a #ff0000 i", "b"}}, // closing removes the entries above too
        {"[color=red][b]a[/color]b", "ab", {"a #ff0000 b", "b"}},
        {"[color=blue][color=lime]a", "[color=lime]a", {"[color=lime]a #0000ff"}},
        {"[color=red][color=green]a[/color]b[/color]c", "abc", {"a #00ff00", "b #ff0000", "c"}},
        {"[color=#abcdef x]y", "[color=#abcdef x]y", {"[color=#abcdef x]y"}},
    };
    expectCases(parseBBCodeFormatting, cases);
    // Every named colour.
    const std::pair<const char*, const char*> names[] = {
        {"black", "#000000"},   {"white", "#ffffff"},      {"red", "#ff0000"},      {"green", "#00ff00"},
        {"blue", "#0000ff"},    {"yellow", "#ffff00"},     {"orange", "#ffa500"},   {"purple", "#800080"},
        {"magenta", "#ff00ff"}, {"cyan", "#00ffff"},       {"aqua", "#00ffff"},     {"gray", "#808080"},
        {"grey", "#808080"},    {"darkgray", "#404040"},   {"dark_gray", "#404040"}, {"lightgray", "#c0c0c0"},
        {"light_gray", "#c0c0c0"},
    };
    for (const auto& [name, rgb] : names) {
        const Case c{std::string("[color=") + name + "]x", "x", {std::string("x ") + rgb}};
        expectCases(parseBBCodeFormatting, std::span<const Case>(&c, 1));
    }
}

TEST(TextFormatBBCode, LongRunsOfOpeningBracketsStayLinear) {
    // Bracket text that is no tag is re-read from the byte after '['; a
    // fresh search for ']' at each of them would take hours here.
    for (const std::string tail : {"", "]"}) {
        const std::string input = std::string(4'000'000, '[') + tail;
        qk::ImmutableString out;
        std::vector<TextFormatRun> runs;
        const auto start = std::chrono::steady_clock::now();
        parseBBCodeFormatting(input, out, runs);
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(std::string_view(out.view()), input);
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_LT(seconds, 2.0);
    }
}

TEST(TextFormatDiscord, MarkersTable) {
    const Case cases[] = {
        {"", "", {}},
        {"**bold** *it* __u__ ~~s~~ ***bi***", "bold it u s bi",
         {"bold b", " ", "it i", " ", "u u", " ", "s s", " ", "bi b i"}},
        {"\\*not\\*", "*not*", {"*not*"}},
        {"a~b", "a~b", {"a~b"}},
        {"a\\b\\\\c\\_d\\~e", "a\\b\\c_d~e", {"a\\b\\c_d~e"}},
        {"x\\", "x\\", {"x\\"}},
        {"*a_", "a", {"a i"}}, // an underscore closes an italic opened with an asterisk
        {"_a*b", "ab", {"a i", "b"}},
        {"**a", "a", {"a b"}}, // unmatched markers run to the end
        {"a*", "a", {"a"}},    // the last byte may still be a marker
        {"a~", "a~", {"a~"}},
        {"**a*b**c*d", "abcd", {"a b", "b b i", "c", "d i"}}, // closing the bold drops the italic above it
        {"*a**b*c", "abc", {"a i", "b b i", "c"}}, // closing the italic drops the bold above it
        {"***a*b**", "ab", {"a b i", "b b i"}}, // kind 5 is its own marker; '*' opens a second italic
        {"__a_b___", "ab", {"a u", "b i u"}},
        {"~~~a~~", "~a", {"~a s"}},
    };
    expectCases(parseDiscordFormatting, cases);
}

TEST(TextFormatAnsi, SequencesTable) {
    const std::string E = kEsc;
    const Case cases[] = {
        {"", "", {}},
        {E + "[1;31mX " + E + "[0mY", "X Y", {"X  #aa0000 b", "Y"}},
        {E + "[2J", E + "[2J", {E + "[2J"}},
        {E + "[1mA" + E + "[mB", "AB", {"A b", "B"}},
        {E + "x", E + "x", {E + "x"}},
        {"a" + E, "a" + E, {"a" + E}},
        {"a" + E + "[1;3", "a" + E + "[1;3", {"a" + E + "[1;3"}}, // cut off: copied in full
        {E + "[3;4;9mA" + E + "[23;24;29;22mB", "AB", {"A i u s", "B"}},
        {E + "[1;3mA" + E + "[22mB", "AB", {"A b i", "B i"}},
        {E + "[32mA" + E + "[39mB" + E + "[mC", "ABC", {"A #00aa00", "B", "C"}},
        {E + "[30ma" + E + "[33mb" + E + "[34mc" + E + "[35md" + E + "[36me" + E + "[37mf",
         "abcdef",
         {"a #000000", "b #aaaa00", "c #0000aa", "d #aa00aa", "e #00aaaa", "f #aaaaaa"}},
        {E + "[90ma" + E + "[91mb" + E + "[92mc" + E + "[93md" + E + "[94me" + E + "[95mf" + E + "[96mg" + E +
             "[97mh",
         "abcdefgh",
         {"a #555555", "b #ff5555", "c #55ff55", "d #ffff55", "e #5555ff", "f #ff55ff", "g #55ffff", "h #ffffff"}},
        {E + "[38;5;1mX", "X", {"X b"}}, // extended forms are read as separate codes
        {E + "[;1mX", "X", {"X b"}},     // an empty parameter is 0
        {E + "[0;0;0;0;0;0;0;0;1mX", "X", {"X"}}, // the ninth parameter is dropped
        {E + "[99999999999999999999mX", "X", {"X"}},
        {"a" + E + "[5mb", "ab", {"a", "b"}},
        {E + "[1" + E + "[31mX", E + "[1" + E + "[31mX", {E + "[1" + E + "[31mX"}},
    };
    expectCases(parseAnsiFormatting, cases);
}

TEST(TextFormat, EveryParserKeepsRunsWholeOnHostileText) {
    // Short inputs over the bytes that matter to some dialect, all of them.
    const char alphabet[] = {'[', ']', '/', 'b', '*', '_', '~', '\\', '\x1B', 'm', ';', '1', '\xC2', '\xA7', 'l', 'x'};
    std::string input;
    for (uint32_t n = 0; n < 65536; ++n) {
        input.clear();
        for (uint32_t k = n; k != 0; k >>= 4)
            input += alphabet[k & 15];
        for (TextFormatParser parse : kTextFormatParsers)
            ASSERT_EQ(checkTextFormatParse(parse, input), "") << n;
    }
}

} // namespace
} // namespace zr::test
