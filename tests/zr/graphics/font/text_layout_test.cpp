/*
 * Checks line breaking, alignment, clipping and decoration with a fake font whose characters are
 * 10 px wide, so the expected numbers can be worked out by hand. LineBreakTest calls
 * textBreakLines again and again to gather a text's rows, while the drawing tests record into a
 * DrawList and inspect its commands. Fixture tests call makeConfig first, as it creates the font
 * and replaces the whole config. Flags, colour or clip set before that call would be lost.
 */
#include "text_fixture.h"
#include "zr/graphics/render/draw_list.h"

#include <gmock/gmock.h>
#include <string>

namespace zr {
namespace {

using test::TextFixture;

// One expected or actual row. next is a byte offset from the start of the whole text, not of the
// piece given to one call. Widths are compared exactly, which works because they are multiples of
// 10.
struct RowText {
    std::string text;
    float width;
    int next;
    bool operator==(const RowText&) const = default;
};

// GoogleTest finds this operator by argument-dependent lookup and prints readable rows when a
// comparison fails.
std::ostream& operator<<(std::ostream& os, const RowText& r) {
    return os << "{\"" << r.text << "\", " << r.width << ", " << r.next << "}";
}

class LineBreakTest : public TextFixture {
protected:
    // Breaks the whole text the way a text box does: continuing each call
    // from the last row's next.
    std::vector<RowText> breakAll(std::string_view text, float width, int maxRows = 8) {
        std::vector<RowText> out;
        size_t from = 0;
        while (from < text.size()) {
            FontStash::TextBreakRow rows[8];
            // The array has eight slots, so maxRows must not go above 8.
            const int n = FontStash::textBreakLines(config, text.substr(from), width, rows, maxRows);
            // Without rows there is no next to continue from, and the loop would repeat the same
            // call for ever.
            if (n == 0) break;
            for (int i = 0; i < n; ++i) {
                // A null start marks a row without text, such as the one after a trailing line
                // feed; no string can be built from it.
                const std::string t = rows[i].start ? std::string(rows[i].start, rows[i].end) : "<none>";
                // substr points into the same storage, so subtracting text.data() gives an offset
                // in the whole text even on later calls.
                out.push_back({t, rows[i].width, int(rows[i].next - text.data())});
            }
            // For "abc def" at width 45 the first call gives one row with next 4. The second call
            // then starts at "def" and ends at 7.
            from = size_t(rows[n - 1].next - text.data());
        }
        return out;
    }
};

TEST_F(LineBreakTest, ParagraphsBreakAtTheirOpportunities) {
    makeConfig(); // every character 10 px
    // In "abc def" the d would reach 50, past 45, so the row ends before the space: width 30, and
    // next 4 steps over the space.
    const struct {
        const char* name;
        std::string_view text;
        float width;
        std::vector<RowText> rows;
    } cases[] = {
        {"two words", "abc def", 45, {{"abc", 30, 4}, {"def", 30, 7}}},
        {"word longer than the row", "abcdefgh", 35, {{"abc", 30, 3}, {"def", 30, 6}, {"gh", 20, 8}}},
        {"trailing line feed", "abc\n", 100, {{"abc", 30, 4}, {"<none>", 0, 4}}},
        {"CR LF is one break", "a\r\nb", 100, {{"a", 10, 3}, {"b", 10, 4}}},
        {"lone CR breaks", "a\rb", 100, {{"a", 10, 2}, {"b", 10, 3}}},
        {"no-break space breaks",
         "ab\xC2\xA0"
         "cd",
         35,
         {{"ab", 20, 4}, {"cd", 20, 6}}},
        {"each ideograph",
         "\xE4\xB8\x80\xE4\xB8\x80\xE4\xB8\x80",
         25,
         {{"\xE4\xB8\x80\xE4\xB8\x80", 20, 6}, {"\xE4\xB8\x80", 10, 9}}},
        {"leading spaces kept", "  ab", 100, {{"  ab", 40, 4}}},
        {"spaces end a row", "ab   cd", 45, {{"ab", 20, 5}, {"cd", 20, 7}}},
        // Rows break between characters, never inside one.
        {"decomposed Hangul between syllables, not jamo",
         "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xAE\xE1\x86\xA8",
         25,
         {{"\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB", 30, 9}, {"\xE1\x84\x80\xE1\x85\xAE\xE1\x86\xA8", 30, 18}}},
        {"a long word cut before a letter with its mark",
         "e\xCC\x81"
         "e\xCC\x81"
         "e\xCC\x81",
         35,
         {{"e\xCC\x81", 20, 3}, {"e\xCC\x81", 20, 6}, {"e\xCC\x81", 20, 9}}},
        {"an emoji family wider than the row stays whole",
         "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7"
         "ab",
         35,
         {{"\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7", 50, 18},
          {"ab", 20, 20}}},
        {"a flag's two halves stay together",
         "ab\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5",
         35,
         {{"ab", 20, 2}, {"\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5", 20, 10}}},
    };
    // Combining marks and joiners also advance 10 px. A letter with its mark is 20 wide, so at 35
    // a second letter would fit by itself but moves down with its mark. The family has five code
    // points and stays one row of 50.
    for (const auto& c : cases)
        EXPECT_EQ(breakAll(c.text, c.width), c.rows) << c.name;
}

TEST_F(LineBreakTest, OneCallHoldsBackTheOpenRowAndStopsAtMaxRows) {
    makeConfig();
    FontStash::TextBreakRow rows[8];
    const std::string_view text = "abc def";
    // "def" still fits when the text ends, so the call leaves it out and the caller must pass it
    // in again. A lone open row, like "  ab" further down, is returned all the same.
    ASSERT_EQ(FontStash::textBreakLines(config, text, 45, rows, 8), 1);
    EXPECT_EQ(rows[0].end - text.data(), 3);
    EXPECT_EQ(rows[0].maxX, 30.0f);
    EXPECT_EQ(FontStash::textBreakLines(config, "a\nb\nc", 100, rows, 2), 2);
    EXPECT_EQ(FontStash::textBreakLines(config, "abc", 100, rows, 0), 0);
    EXPECT_EQ(FontStash::textBreakLines(config, "", 100, rows, 8), 0);
    // A word cut inside keeps the cut character in maxX but not in the width.
    ASSERT_GE(FontStash::textBreakLines(config, "abcdefgh", 35, rows, 8), 1);
    EXPECT_EQ(rows[0].width, 30.0f);
    // The d ends at 40, past the limit of 35, so it counts here while the width stops at 30.
    EXPECT_EQ(rows[0].maxX, 40.0f);
    // Without this flag the same text keeps its spaces, as "leading spaces kept" in the case table
    // shows.
    config.flags |= TrimLeadingSpace;
    ASSERT_EQ(FontStash::textBreakLines(config, "  ab", 100, rows, 8), 1);
    EXPECT_EQ(std::string(rows[0].start, rows[0].end), "ab");
}

TEST_F(TextFixture, DrawTextAlignsRowsAndCullsLinesOutsideTheClip) {
    makeConfig(10.0f, AlignRight | AlignBaseline);
    DrawList list;
    FontStash::drawText(&list, config, {100.0f, 50.0f}, "ab c");
    ASSERT_EQ(list.commands.size(), 1u);
    const DrawList::Command& c = list.commands[0];
    // Right alignment is carried by the command, not the glyphs. The first glyph keeps x = 100 and
    // the command shifts by -40, the width of four characters, so the row ends at 100.
    EXPECT_EQ(c.x, -40.0f);
    EXPECT_EQ(c.y, 50.0f);
    ASSERT_EQ(c.glyphs.size(), 4u);
    EXPECT_EQ(c.glyphs[0].x, 100.0f);
    EXPECT_EQ(c.glyphs[2].glyph, kInvalidGlyph); // the space only advances
    EXPECT_EQ(c.font.get(), config.font.get());
    // The clip starts at y 80, below a line with its baseline at 50, so the second draw adds no
    // command.
    config.clipRect = {0.0f, 80.0f, 100.0f, 100.0f};
    FontStash::drawText(&list, config, {100.0f, 50.0f}, "ab c");
    EXPECT_EQ(list.commands.size(), 1u);
}

TEST_F(TextFixture, DecorationsTakeTheirThicknessAndColourFromTheFontAndText) {
    makeConfig(10.0f, AlignLeft | AlignBaseline);
    config.color = qk::Color(0xFF123456u);
    config.decoration.flags =
        TextDecoration::Underline | TextDecoration::Overline | TextDecoration::LineThrough;
    Font* font = config.font.get();
    const struct { float ascender, descender, thickness; } cases[] = {{14, -4, 1}, {30, -6, 2}};
    for (const auto& c : cases) {
        font->ascender = c.ascender;
        font->descender = c.descender;
        // A new list for each case keeps indices 0 to 2 pointing at this case's lines.
        DrawList list;
        GlyphRow row;
        FontStash::makeGlyphRow(row, config, 0.0f, "ab");
        FontStash::drawTextDecoration(&list, {5.0f, 100.0f}, config, row.glyphs);
        ASSERT_EQ(list.commands.size(), 3u);
        // Lines arrive as underline, line-through, overline, whatever the order of the flags. With
        // ascender 14 and descender -4 they sit at 103, 93 and 86. In the second case the
        // underline's 104.5 rounds to 105; the overline is not rounded.
        const float ys[3] = {roundHalfAway(100 - 0.75f * c.descender), roundHalfAway(100 - 0.5f * c.ascender),
                             100 - c.ascender};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list.commands[size_t(i)].h, c.thickness);
            EXPECT_EQ(list.commands[size_t(i)].y, ys[i]);
            EXPECT_EQ(list.commands[size_t(i)].x, 5.0f);
            EXPECT_EQ(list.commands[size_t(i)].w, 20.0f);
            EXPECT_EQ(list.commands[size_t(i)].color, config.color);
        }
    }
}

TEST(TextDecorationLine, ZigzagPeriodsShortenAtTheEnd) {
    DrawList list;
    FontStash::drawDecorationLine(&list, 10.0f, 20.0f, 10.0f, 2.0f, qk::Color(0xFF000000u),
                                  TextDecoration::Zigzag);
    ASSERT_EQ(list.commands.size(), 1u);
    const auto& path = list.commands[0].path;
    // A full period is two steps of 3 px. The 4 px left after x = 16 become two steps of 2, so the
    // path ends at 20, exactly x plus width. The y values swing 3 px to either side of the start
    // at 21.
    const float xs[] = {10, 13, 16, 18, 20};
    const float ys[] = {21, 24, 18, 24, 18};
    ASSERT_EQ(path.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(path[i].x, xs[i]);
        EXPECT_EQ(path[i].y, ys[i]);
    }
    EXPECT_EQ(list.commands[0].width, 1.0f);

    list.reset();
    FontStash::drawDecorationLine(&list, 0, 0, 50, 5, qk::Color(0xFF000000u), TextDecoration::Double);
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[1].y, 2.0f + 1.0f);
    // The list still holds the double line's two commands, so the dotted one is read from the
    // back.
    FontStash::drawDecorationLine(&list, 0, 0, 50, 2, qk::Color(0xFF000000u), TextDecoration::Dotted);
    EXPECT_EQ(list.commands.back().kind, DrawList::Kind::StrokeDashed);
    EXPECT_EQ(list.commands.back().dash.dashLength, 4.0f);
    EXPECT_EQ(list.commands.back().flags, 0x15u);
}

TEST_F(TextFixture, TextBoxesRoundCentredRowsButNotRightAlignedOnes) {
    makeConfig(10.0f, AlignCenter | AlignBaseline);
    DrawList list;
    FontStash::drawTextBox(&list, config, {0.0f, 0.0f}, 45.0f, "abc de");
    ASSERT_EQ(list.commands.size(), 2u);
    EXPECT_EQ(list.commands[0].glyphs[0].x, 8.0f); // round(7.5)
    EXPECT_EQ(list.commands[1].y, 12.0f);
    // Right-aligned rows keep their fraction: 0.5 + 45 - 30 gives 15.5, where centring rounded 7.5
    // up to 8.
    config.flags = AlignRight | AlignBaseline;
    list.reset();
    FontStash::drawTextBox(&list, config, {0.5f, 0.0f}, 45.0f, "abc de");
    EXPECT_EQ(list.commands[0].glyphs[0].x, 15.5f);
    qk::RectT<float> bounds;
    FontStash::textBoxBounds(config, {0.0f, 0.0f}, 45.0f, "abc de", bounds);
    // The longest row starts at x = 15, yet the bounds reach back to the origin and so span the
    // full 45. Two lines of 12 px give the height of 24, from -8 to 16.
    EXPECT_EQ(bounds.x, 0.0f); // the box's origin stays inside its bounds
    EXPECT_EQ(bounds.w, 45.0f);
    EXPECT_EQ(bounds.y, -8.0f);
    EXPECT_EQ(bounds.h, 24.0f);
}

} // namespace
} // namespace zr
