/*
 * Checks how highlighted byte ranges are merged, found from search terms and painted behind rows,
 * and how a style palette turns a base font into styled ones. Ranges are half-open and collect in
 * Highlighter::ranges. ContextHighlighter fills them from a term, which process() takes from a
 * stack shared by the whole program, so a test that uses the stack has to leave it empty.
 * paintBackground goes through the ranges row after row with an index that the caller keeps
 * between calls.
 */
#include "text_fixture.h"
#include "zr/graphics/font/context_highlighter.h"
#include "zr/graphics/font/syntax_style_highlighter.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/context_highlight_source.h"

namespace zr {
namespace {

using test::TextFixture;

// Pairs can be compared and printed by the test library. The alternate flag is lost here, so tests
// that care check it on the range itself.
std::vector<std::pair<int, int>> spans(const std::vector<TextRange>& ranges) {
    std::vector<std::pair<int, int>> out;
    for (const TextRange& r : ranges)
        out.push_back({r.start(), r.end()});
    return out;
}

using Spans = std::vector<std::pair<int, int>>;

TEST(Highlighter, RangesJoinAtTheSeamAndMergeWhenTheyOverlapOrTouch) {
    Highlighter h;
    h.setRanges(TextRange(0, 10));
    h.appendRanges(std::vector<TextRange>{{10, 20}});
    // Both ranges meet at 10 and become one; the next starts at 21, which leaves byte 20 uncovered
    // and keeps it apart.
    EXPECT_EQ(spans(h.ranges), (Spans{{0, 20}}));
    h.appendRanges(std::vector<TextRange>{{21, 30}});
    EXPECT_EQ(spans(h.ranges), (Spans{{0, 20}, {21, 30}}));
    Highlighter p;
    p.setRanges(TextRange(5, 9, true));
    p.prependRanges(std::vector<TextRange>{{0, 2}, {3, 5}});
    // {3, 5} touches the start of {5, 9}. The joined range has to keep the alternate flag, though
    // the prepended part came without it.
    EXPECT_EQ(spans(p.ranges), (Spans{{0, 2}, {3, 9}}));
    EXPECT_TRUE(p.ranges[1].alternate());

    // {3, 4} lies inside {0, 5} and must not pull its end back to 4, or {5, 9} would no longer
    // touch it.
    std::vector<TextRange> list{{0, 5}, {3, 4}, {5, 9}, {12, 14}};
    Highlighter::mergeOverlaps(list, 0);
    EXPECT_EQ(spans(list), (Spans{{0, 9}, {12, 14}}));
    Highlighter f;
    f.setRanges(std::vector<TextRange>{{0, 3}, {5, 8}, {10, 12}});
    // A position in a gap gives the next range, as 4 does. An end still belongs to its range, so 8
    // gives {5, 8} at index 1, and a position past the last range gives the number of ranges.
    EXPECT_EQ(f.findStartIndex(0), 0);
    EXPECT_EQ(f.findStartIndex(4), 1);
    EXPECT_EQ(f.findStartIndex(8), 1);
    EXPECT_EQ(f.findStartIndex(13), 3);
    // Ends are 31-bit signed values.
    EXPECT_EQ(TextRange(-4, -2).end(), -2);
}

TEST(Highlighter, TermsMatchWithoutCaseWholeFirstThenWordByWord) {
    std::vector<TextRange> ranges;
    EXPECT_TRUE(highlightAppendTerm(ranges, "Find the FIND in find", "find"));
    EXPECT_EQ(spans(ranges), (Spans{{0, 4}, {9, 13}, {17, 21}}));
    EXPECT_FALSE(highlightAppendTerm(ranges, "ab", "abc"));
    EXPECT_FALSE(highlightAppendTerm(ranges, "ab", ""));
    // Matches are added to what the list already holds, so it has to be emptied between terms.
    ranges.clear();
    highlightAppendTerm(ranges, "aaaa", "aa");
    EXPECT_EQ(spans(ranges), (Spans{{0, 4}})); // adjacent matches join

    ContextHighlighter c;
    c.highlight("red green blue green", "blue green");
    // The whole term is found at 10 to 20, so its words are not searched singly and the first
    // green, at 4, stays plain.
    EXPECT_EQ(spans(c.highlighter.ranges), (Spans{{10, 20}}));
    c.highlight("red green blue", "pink blue");
    // The whole term is not in the text, so each word is tried: pink finds nothing and blue stands
    // at 10 to 14.
    EXPECT_EQ(spans(c.highlighter.ranges), (Spans{{10, 14}}));
    c.highlight("red green blue", "grn");
    EXPECT_TRUE(c.highlighter.ranges.empty());
    c.fuzzy = 1;
    c.highlight("red green blue", "grn");
    // Fuzzy matching takes the letters in order with gaps between them: g and r at 4 and 5 join to
    // {4, 6}, and n at 8 stands alone.
    EXPECT_EQ(spans(c.highlighter.ranges), (Spans{{4, 6}, {8, 9}}));
    c.highlight("anything", "");
    EXPECT_TRUE(c.highlighter.ranges.empty());
}

TEST(Highlighter, TheSearchContextIsFollowedOnlyWhenItsIdentityChanges) {
    auto& stack = ContextHighlightSource::contextState();
    stack.clear();
    ContextHighlighter c;
    c.process("one two");
    // With nothing on the stack the identity is -1.
    EXPECT_EQ(c.contextId, -1);
    stack.push_back({qk::ImmutableString("two"), 7});
    c.process("one two");
    EXPECT_EQ(spans(c.highlighter.ranges), (Spans{{4, 7}}));
    // A caller that changes the text under the same identity has to call clear() first, as below,
    // or it keeps ranges that belong to the old text.
    c.process("two one two"); // same identity: the stale ranges stay
    EXPECT_EQ(spans(c.highlighter.ranges), (Spans{{4, 7}}));
    c.clear();
    c.process("two one two");
    EXPECT_EQ(spans(c.highlighter.ranges), (Spans{{0, 3}, {8, 11}}));
    // The identity is still 7, yet the ranges have to go: a replaced term like this one takes
    // effect without a clear().
    stack.back().term = qk::ImmutableString();
    c.process("two");
    EXPECT_TRUE(c.highlighter.ranges.empty());
    stack.clear();
    EXPECT_EQ(c.highlighter.style.background, qk::Color(0xC800FFFFu));
    EXPECT_EQ(c.highlighter.alternateStyle.decoration.flags, uint32_t(TextDecoration::Underline));
}

TEST_F(TextFixture, BackgroundsFollowTheRowAndCarryARangeOverToTheNextRow) {
    makeConfig();
    const std::string_view text = "abcdefgh";
    Highlighter h;
    h.style.background = qk::Color(0x80FF0000u);
    h.alternateStyle.background = qk::Color(0x8000FF00u);
    h.setRanges(std::vector<TextRange>{{1, 3}, {5, 7, true}});
    // Two visual rows of four bytes each, laid out from x = 0.
    DrawList list;
    // index names the first range not yet finished. It is passed by reference and must not be
    // reset between rows of one text.
    int index = 0;
    for (int first : {0, 4}) {
        GlyphRow row;
        // One entry for each of the row's four bytes and one for its end, so a range that reaches
        // the row's end can be looked up too.
        std::vector<int> map(5);
        FontStash::ByteIndexRange range;
        FontStash::makeGlyphRow(row, config, 0.0f, text.substr(size_t(first), 4), map, range);
        h.paintBackground(index, {first, first + 4}, {first, first + 4}, row, map, {100, first * 10}, 12,
                          &list);
    }
    ASSERT_EQ(list.commands.size(), 2u);
    // Glyphs here are 10 pixels wide and the row starts at 100, so {1, 3} spans 110 to 130.
    EXPECT_EQ(list.commands[0].path[0].x, 110.0f);
    EXPECT_EQ(list.commands[0].path[1].x, 130.0f);
    EXPECT_EQ(list.commands[0].color, h.style.background);
    // {5, 7} begins one byte into the row that starts at byte 4, hence 110 again, and y is 4 * 10.
    EXPECT_EQ(list.commands[1].path[0].x, 110.0f);
    EXPECT_EQ(list.commands[1].path[0].y, 40.0f);
    EXPECT_EQ(list.commands[1].color, h.alternateStyle.background);
    EXPECT_EQ(index, 2);

    // A range over both rows is painted on each and stays current after the first.
    h.setRanges(TextRange(2, 6));
    list.reset();
    index = 0;
    GlyphRow row;
    std::vector<int> map(5);
    FontStash::ByteIndexRange range;
    FontStash::makeGlyphRow(row, config, 0.0f, text.substr(0, 4), map, range);
    h.paintBackground(index, {0, 4}, {0, 4}, row, map, {0, 0}, 12, &list);
    // The range ends at 6, past this row's end at 4, so the index must not move on.
    EXPECT_EQ(index, 0);
    EXPECT_EQ(list.commands.size(), 1u);
    // No background and no underline image: nothing.
    h.style.background = qk::Color(0u);
    list.reset();
    // index is still 0 and the range is current, so only the missing colour can be why nothing is
    // painted.
    h.paintBackground(index, {0, 4}, {0, 4}, row, map, {0, 0}, 12, &list);
    EXPECT_TRUE(list.commands.empty());
}

TEST_F(TextFixture, StyleFontsComeFromTheBaseWithTheStylesProperties) {
    makeConfig();
    FaceProperties bold;
    bold.setWeight(FontWeight::Bold);
    const SyntaxStyle styles[] = {{}, {qk::Color(0xFF0000FFu), {}, {}, bold.bits}};
    static const StylePalette* palette = new StylePalette(styles);
    SyntaxStyleHighlighter s;
    s.setPalette(palette);
    // The palette's two styles give two font slots, which getFont fills.
    ASSERT_EQ(s.fonts.size(), 2u);
    const FontSpec base = config.font->spec;
    Font* regular = s.getFont(0, base);
    Font* heavy = s.getFont(1, base);
    ASSERT_NE(heavy, nullptr);
    EXPECT_EQ(regular->spec.weight(), FontWeight::Normal);
    EXPECT_EQ(heavy->spec.weight(), FontWeight::Bold);
    // A style changes only the properties it names; the size comes from the base.
    EXPECT_EQ(heavy->spec.getSize(), base.getSize());
    // Asking again has to return the same font, not make another.
    EXPECT_EQ(s.getFont(1, base), heavy);
    // An index past the palette's last style gives null instead of reading beyond the slots.
    EXPECT_EQ(s.getFont(2, base), nullptr);
    EXPECT_TRUE(palette->isOfTypeId(StylePalette::staticTypeId()));
    s.clear();
    EXPECT_TRUE(s.fonts.empty());
}

} // namespace
} // namespace zr
