/*
 * Tests the text scanner that reads gradients and text runs straight from SVG markup, without a
 * parsed document. Two low-level helpers, for attributes and numbers, are tested alone; the rest
 * goes through Scan, which runs both passes and turns pool offsets back into strings. Many cases
 * feed malformed or unusual markup, where the scanner must keep what it has already found.
 */
#include "zr/controls/zr_svg_text_runs.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zr {
namespace {

// Runs both passes over one piece of markup and owns the results. The gradients must come first,
// since a fill such as url(#lin) is resolved while the runs are extracted.
struct Scan {
    std::vector<SvgGradient> gradients;
    std::vector<SvgTextRun> runs;
    SvgTextPool pool;

    explicit Scan(std::string_view svg) {
        parseSvgGradients(svg.data(), int(svg.size()), gradients);
        extractSvgTextRuns(svg.data(), int(svg.size()), runs, pool, gradients);
    }
    // A run stores an offset and a length into the shared pool, not a string of its own, so its
    // text is read together with that pool.
    std::string text(size_t i) const {
        return std::string(svgPoolText(pool, runs[i].textOffset, runs[i].textLength));
    }
    std::string classes(size_t i) const {
        return std::string(svgPoolText(pool, runs[i].classOffset, runs[i].classLength));
    }
    std::string family(size_t i) const {
        return std::string(svgPoolText(pool, runs[i].familyOffset, runs[i].familyLength));
    }
};

TEST(SvgTextScan, AttributeNeedsBoundaryEqualsAndQuote) {
    struct Case {
        std::string_view tag, name, expected;
        bool present;
    };
    const Case cases[] = {
        {" x=\"5\"", "x", "5", true},
        {" dx='3' x = '7'", "x", "7", true},   // "dx" does not count as x
        {" x=5 x=\"6\"", "x", "6", true},      // unquoted skipped
        {" y=\"1", "y", "1", true},             // runs to the range end
        {" fill=\"\"", "fill", "", true},
        {" stroke=\"red\"", "fill", "", false},
    };
    for (const Case& c : cases) {
        const std::string_view v = svgtext::attr(c.tag.data(), c.tag.data() + c.tag.size(), c.name);
        // A null data pointer means the attribute is absent. An empty but present one, such as
        // fill="", has a non-null pointer and length 0, so comparing the text alone could not tell
        // them apart.
        EXPECT_EQ(v.data() != nullptr, c.present) << c.tag;
        EXPECT_EQ(v, c.expected) << c.tag;
    }
}

TEST(SvgTextScan, NumbersReadDigitsAndFractionOnly) {
    struct Case {
        std::string_view text;
        float expected;
    };
    const Case cases[] = {{"5px", 5},  {".5", 0.5f}, {"-3", -3},    {"1e3", 1},   {" +2.25", 2.25f},
                          {"", 99},    {"-", 99},    {"abc", 99},   {"5.", 5},    {"-.5", -0.5f},
                          {std::string_view("1000000000000000000000000000000000000000000000000"), 3.40282347e38f}};
    // 99 is the fallback, returned when no digit is found. Reading stops at the first character
    // that does not fit, so "5px" gives 5 and "1e3" gives 1, as exponents are not read. A number
    // too large for a float becomes the largest finite float.
    for (const Case& c : cases) EXPECT_FLOAT_EQ(svgtext::parseFloat(c.text, 99), c.expected) << c.text;
}

TEST(SvgTextScan, GradientsKeepIdStopsAndGeometry) {
    const Scan s(R"~(<linearGradient id="a" x2="50%" y1="0.25"><stop offset="50%" stop-color="#f00"/>
        <stop offset="0.5" stop-color="#00ff00" stop-opacity="0.5"/><stop offset="1"/></linearGradient>
        <radialGradient id="r" gradientUnits="userSpaceOnUse"><stop offset="1" stop-color="#00f"/></radialGradient>
        <linearGradient gradientUnits="userSpaceOnUse" id="u"/>
        <linearGradient><stop offset="0" stop-color="#fff"/></linearGradient>)~");
    // The kept gradients stay in document order: a, r, u.
    ASSERT_EQ(s.gradients.size(), 3u); // the one without an id is dropped
    const SvgGradient& a = s.gradients[0];
    EXPECT_STREQ(a.id, "a");
    EXPECT_FALSE(a.radial);
    // Percentages and plain fractions end up on the same scale: 50% becomes 0.5, and 0.25 stays as
    // written.
    EXPECT_FLOAT_EQ(a.x2, 0.5f);
    EXPECT_FLOAT_EQ(a.y1, 0.25f);
    ASSERT_EQ(a.stopCount, 3);
    EXPECT_FLOAT_EQ(a.stops[0].offset, 0.5f);
    EXPECT_EQ(a.stops[0].color, qk::Color(255, 0, 0, 255));
    EXPECT_FLOAT_EQ(a.stops[1].offset, 0.5f);
    // An opacity of 0.5 gives 127.5 of 255, rounded up to 128.
    EXPECT_EQ(a.stops[1].color, qk::Color(0, 255, 0, 128));
    EXPECT_EQ(a.stops[2].color.value & 0xFFFFFFu, 0u); // no colour: transparent black, alpha from opacity
    const SvgGradient& r = s.gradients[1];
    EXPECT_TRUE(r.radial && r.userSpace);
    // The user-space default of 0 applies to the linear gradient below; a radial one keeps 1 here.
    EXPECT_FLOAT_EQ(r.x2, 1.0f);
    EXPECT_EQ(r.stopCount, 1);
    EXPECT_FLOAT_EQ(s.gradients[2].x2, 0.0f); // user space: x2 defaults to 0
    EXPECT_EQ(s.gradients[2].stopCount, 0);
}

TEST(SvgTextScan, GradientKeepsEightStopsAndCutsLongIds) {
    std::string svg = "<linearGradient id=\"" + std::string(60, 'k') + "\">";
    // Nine stops are written with offsets 0 to 8. The ninth is dropped, so the last one kept has
    // offset 7, which also shows that offsets above 1 are not clamped.
    for (int i = 0; i < 9; ++i) svg += "<stop offset=\"" + std::to_string(i) + "\"/>";
    svg += "</linearGradient>";
    const Scan s(svg);
    ASSERT_EQ(s.gradients.size(), 1u);
    // An id of 60 characters is cut to its first 39.
    EXPECT_EQ(std::string(s.gradients[0].id), std::string(39, 'k'));
    EXPECT_EQ(s.gradients[0].stopCount, 8);
    EXPECT_FLOAT_EQ(s.gradients[0].stops[7].offset, 7.0f);
}

TEST(SvgTextScan, EntitiesAreDecodedOthersCopied) {
    const Scan s("<text>Hi &amp; bye &#x263A; &#65;&lt;&nope; &#xD800; &#1114112; &#;</text>");
    ASSERT_EQ(s.runs.size(), 1u);
    // The hex reference becomes the three UTF-8 bytes of U+263A, and 65 becomes "A". Copied as
    // written are an unknown name, a surrogate (D800), 1114112, which is one past the last code
    // point 10FFFF, and a reference without digits.
    EXPECT_EQ(s.text(0), "Hi & bye \xE2\x98\xBA A<&nope; &#xD800; &#1114112; &#;");
}

TEST(SvgTextScan, ContainersHideTheirText) {
    const char* names[] = {"defs", "symbol", "clipPath", "mask", "pattern"};
    for (const char* name : names) {
        // Three places are tried: inside the container, after its closing tag and after a
        // self-closing one. A self-closing container has no end tag, so it must not start hiding
        // the text that follows.
        const std::string svg = std::string("<") + name + " id=\"q\"><text>in</text></" + name +
                                "><text>out</text><" + name + "/><text>after</text>";
        const Scan s(svg);
        ASSERT_EQ(s.runs.size(), 2u) << name;
        EXPECT_EQ(s.text(0), "out");
        EXPECT_EQ(s.text(1), "after");
    }
}

TEST(SvgTextScan, GroupClassesOuterFirstSkippingEmpty) {
    const Scan s(R"~(<g class="a"><g><g class="b"><text class="own">t</text></g></g></g><text>u</text>)~"
                 R"~(<g class="c"/><text>v</text>)~");
    ASSERT_EQ(s.runs.size(), 3u);
    // Group classes are joined with one space. The group without a class adds nothing, not even a
    // space, and the text's own class is not part of the list.
    EXPECT_EQ(s.classes(0), "a b");
    EXPECT_EQ(s.classes(1), "");
    EXPECT_EQ(s.runs[1].classLength, 0u);
    EXPECT_EQ(s.classes(2), ""); // a self-closing group pushes nothing
}

TEST(SvgTextScan, TspansStartFromTheTextElement) {
    const Scan s(R"~(<text x="10" y="20" fill="#f00">skipped<tspan dx="2">a</tspan> <tspan x="50" dy="1">b</tspan>)~"
                 R"~(<tspanx>c</tspanx></text>)~");
    // Once there are tspans, the text lying directly in the element makes no run, and neither does
    // the space between them. <tspanx> merely begins with the same letters and is not taken for a
    // tspan.
    ASSERT_EQ(s.runs.size(), 2u);
    EXPECT_EQ(s.text(0), "a");
    // Offsets add to the text element's position: 10 + 2 = 12. The second tspan starts again from
    // the element, so it gets y = 20 + 1 = 21 and its own x, with nothing carried over from the
    // first.
    EXPECT_FLOAT_EQ(s.runs[0].x, 12.0f);
    EXPECT_EQ(s.text(1), "b");
    EXPECT_FLOAT_EQ(s.runs[1].x, 50.0f);
    EXPECT_FLOAT_EQ(s.runs[1].y, 21.0f);
    EXPECT_EQ(s.runs[1].fill, qk::Color(255, 0, 0, 255));
}

TEST(SvgTextScan, RunAttributesAndFills) {
    const Scan s(R"~(<linearGradient id="lin"><stop offset="0" stop-color="#123456"/></linearGradient>)~"
                 R"~(<radialGradient id="rad"><stop offset="0" stop-color="#654321"/></radialGradient>)~"
                 R"~(<text font-size="20px" letter-spacing="2" text-anchor="middle" font-style="oblique")~"
                 R"~( font-weight="bold" font-family="DejaVu Sans" fill="url(#lin)">a</text>)~"
                 R"~(<text text-anchor="end" font-weight="65536" fill="url(#rad)">b</text>)~"
                 R"~(<text fill="red">c</text><text fill="#f00" font-weight="300">d</text>)~"
                 R"~(<text fill="none">e</text><text fill="url(#missing)">f</text>)~");
    // Six texts give five runs, because fill="none" makes none. From there on the run index is one
    // behind: run 4 is the sixth text, "f".
    ASSERT_EQ(s.runs.size(), 5u);
    const SvgTextRun& a = s.runs[0];
    EXPECT_FLOAT_EQ(a.fontSize, 20);
    EXPECT_FLOAT_EQ(a.letterSpacing, 2);
    EXPECT_EQ(a.anchor, 1);
    EXPECT_EQ(a.italic, 1);
    EXPECT_EQ(a.fontWeight, 700);
    EXPECT_EQ(s.family(0), "DejaVu Sans");
    // A linear gradient is kept by index, and its first stop also becomes the plain fill colour.
    EXPECT_EQ(a.gradientIndex, 0);
    EXPECT_EQ(a.fill, qk::Color(0x12, 0x34, 0x56, 255));
    const SvgTextRun& b = s.runs[1];
    EXPECT_EQ(b.anchor, 2);
    // 65536 is 0x10000, so nothing is left in 16 bits, and a weight of 0 falls back to 400.
    EXPECT_EQ(b.fontWeight, 400); // low 16 bits 0
    EXPECT_EQ(b.gradientIndex, -1); // radial: its first colour only
    EXPECT_EQ(b.fill, qk::Color(0x65, 0x43, 0x21, 255));
    EXPECT_EQ(s.runs[2].fill, qk::Color(0)); // colour names are not read
    EXPECT_EQ(s.runs[3].fill, qk::Color(255, 0, 0, 255));
    EXPECT_EQ(s.runs[3].fontWeight, 300);
    EXPECT_EQ(s.text(4), "f");
    EXPECT_EQ(s.runs[4].fill, qk::Color(0xFF000000u)); // unknown reference keeps the default
}

TEST(SvgTextScan, UnclosedTagsEndTheScanWithWhatWasFound) {
    // The cut comes inside a start tag, after one complete text. The scan must stop at the end of
    // the range and keep the run it already has.
    const char* cases[] = {"<text>a</text><text x=\"1\"", "<text>a</text><g class=\"x\"", "<text>a</text><defs",
                           "<text>a</text><linearGradient id=\"z\""};
    for (const char* svg : cases) {
        const Scan s(svg);
        ASSERT_EQ(s.runs.size(), 1u) << svg;
        EXPECT_EQ(s.text(0), "a");
    }
    const Scan unterminated("<text>open to the end");
    ASSERT_EQ(unterminated.runs.size(), 1u);
    EXPECT_EQ(unterminated.text(0), "open to the end");
}

TEST(SvgTextScan, MissingTextEmptiesTheResults) {
    Scan s("<linearGradient id=\"a\"/><text>x</text>");
    ASSERT_EQ(s.runs.size(), 1u);
    // A null pointer with a length and a valid pointer with length 0 both count as no text. The
    // results filled by the first scan must be emptied, not left standing.
    parseSvgGradients(nullptr, 10, s.gradients);
    extractSvgTextRuns("<text>x</text>", 0, s.runs, s.pool, s.gradients);
    EXPECT_TRUE(s.gradients.empty());
    EXPECT_TRUE(s.runs.empty());
    EXPECT_TRUE(s.pool.empty());
}

} // namespace
} // namespace zr
