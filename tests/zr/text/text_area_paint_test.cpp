/*
 * Checks what the text area paints, by reading the runs, fills and ellipses that the recording
 * area keeps. The helper paint() lays out one frame at scroll zero, empties the record and paints
 * without a draw list. Expected positions come from the fixture's width(), which measures with the
 * same font and pixel snap, so the tests hold no fixed pixel positions for text. Tolerances of
 * about a pixel leave room for snapping.
 */
#include "text_area_fixture.h"
#include "zr/graphics/render/draw_list.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

constexpr qk::Color kBlack{0xFF000000u};

class TextAreaPaint : public TextAreaFixture {
protected:
    // The frame must come first, as painting uses the rows it lays out. Clearing in between leaves
    // just this paint in the record.
    void paint(int w, int h) {
        frame(w, h);
        area->clearPaint();
        PaintProps props;
        props.textColor = kBlack.value;
        props.pixelSnap = uint32_t(area->textPixelSnap());
        area->onPaint(nullptr, props, {0, 0, w, h});
    }
    // Turns each run into its text followed by what differs from the plain style, always in the
    // order colour, bold, italic, underline, strike. A bold red "x" becomes "x #ff0000 bold".
    std::vector<std::string> runs() const {
        std::vector<std::string> out;
        for (const RecordingTextArea::Run& r : area->runs) {
            std::string s = r.text;
            if (r.color.value != kBlack.value) {
                char hex[16];
                snprintf(hex, sizeof hex, " #%02x%02x%02x", r.color.r(), r.color.g(), r.color.b());
                s += hex;
            }
            // A run in the base font gets no style words, so just fonts chosen by markup are
            // described.
            if (r.font != f16.get() && r.font != nullptr) {
                if (uint32_t(r.font->spec.weight()) >= uint32_t(FontWeight::Bold)) s += " bold";
                if (r.font->spec.style() == FontStyle::Italic) s += " italic";
            }
            if ((r.lines & 2) != 0) s += " underline";
            if ((r.lines & 8) != 0) s += " strike";
            out.push_back(s);
        }
        return out;
    }
};

TEST_F(TextAreaPaint, MarkupRunsCarryTheirStyles) {
    struct Case {
        TextFormatType format;
        std::string text;
        std::vector<std::string> runs;
    };
    // Some literals are split in two because a hex escape takes in each hex digit that follows:
    // "\xA7" directly before "4red" would read the 4 as part of the escape. In the Minecraft case
    // the bold code keeps the colour set before it.
    const Case cases[] = {
        {TextFormatType::None, "plain [b]text[/b]", {"plain [b]text[/b]"}},
        {TextFormatType::BBCode, "a[b]b[/b][color=red]c[/color][u]d[/u][s]e", {"a", "b bold", "c #ff0000", "d underline", "e strike"}},
        {TextFormatType::Discord, "x *i* **b**", {"x ", "i italic", " ", "b bold"}},
        {TextFormatType::Minecraft, "\xC2\xA7" "4red\xC2\xA7lbold", {"red #aa0000", "bold #aa0000 bold"}},
        {TextFormatType::Ansi, "\x1B[32mgreen\x1B[0m\nplain", {"green #00aa00", "plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        area->setTextFormatType(c.format);
        set(c.text);
        paint(600, 200);
        EXPECT_EQ(runs(), c.runs);
    }
}

TEST_F(TextAreaPaint, RunsFollowEachOtherOnOneBaseline) {
    area->setTextFormatType(TextFormatType::BBCode);
    set("ab[color=red]cd[/color]ef\nnext");
    paint(600, 200);
    ASSERT_EQ(area->runs.size(), 4u);
    EXPECT_FLOAT_EQ(area->runs[0].pos.y, area->runs[1].pos.y);
    // Glyph positions count from the start of the line, not of the run, so the second run begins
    // at the width of the text before it.
    EXPECT_NEAR(area->runs[1].firstGlyphX, width("ab"), 1.0f);
    EXPECT_NEAR(area->runs[2].firstGlyphX, width("abcd"), 1.0f);
    EXPECT_FLOAT_EQ(area->runs[3].pos.y - area->runs[0].pos.y, float(lineH()));
}

TEST_F(TextAreaPaint, SelectionShowsTheSelectedLineBreak) {
    set("ab\n\ncd");
    // The bytes are a, b, break, break, c, d, so 1 to 5 selects "b", both breaks and "c".
    area->setSelection(1, 5);
    paint(600, 200);
    // A selected line break shows as a block 0.3 of the font size wide: 16 * 0.3 = 4.8, rounded to
    // 5, and at least one pixel.
    const int block = std::max(1, int(std::lround(16.0f * 0.3f)));
    ASSERT_EQ(area->fills.size(), 2u) << "the empty line in between shows no block";
    const qk::RectT<int> first = area->fills[0].rect;
    EXPECT_EQ(first.x, int(std::round(width("a"))));
    // Both edges are rounded before they are subtracted. Rounding the difference instead could be
    // off by a pixel.
    EXPECT_EQ(first.w, int(std::lround(width("ab"))) - int(std::round(width("a"))) + block);
    EXPECT_EQ(first.y, 0);
    EXPECT_EQ(first.h, lineH());
    const qk::RectT<int> last = area->fills[1].rect;
    EXPECT_EQ(last.y, 2 * lineH());
    EXPECT_EQ(last.x, 0);
    EXPECT_EQ(last.w, int(std::lround(width("c")))) << "no block: the selection ends inside the line";
    // Without a selection colour in the style sheet: the text colour at 30 %.
    EXPECT_EQ(area->fills[0].color.value & 0xFFFFFF, kBlack.value & 0xFFFFFF);
    // 30 % of 255 is 76.5, rounded up to 77.
    EXPECT_EQ(area->fills[0].color.a(), 77);
}

TEST_F(TextAreaPaint, EllipsisCutsTheEndOrTheStart) {
    area->setOverflowEllipsis(true);
    set("alpha beta gamma");
    const int full = int(width("alpha beta gamma"));
    // Room for "alpha beta ", the dots and two pixels more, which is too little for the "g" that
    // follows.
    const int avail = int(width("alpha beta ") + width("...") + 2);
    ASSERT_LT(avail, full);
    paint(avail, 100);
    ASSERT_EQ(area->ellipses.size(), 1u);
    ASSERT_EQ(area->runs.size(), 1u);
    EXPECT_EQ(area->runs[0].text, "alpha beta") << "cut before the glyph that does not fit, without the space";
    EXPECT_NEAR(area->ellipses[0].x, width("alpha beta"), 1.0f);
    area->setEllipsisMode(TextEllipsisMode::Start);
    // Now the room is counted from the end of the line. The space before "beta" would fit but is
    // dropped, so the kept text starts with a letter.
    paint(int(width(" beta gamma") + width("...") + 2), 100);
    ASSERT_EQ(area->ellipses.size(), 1u);
    ASSERT_EQ(area->runs.size(), 1u);
    EXPECT_EQ(area->runs[0].text, "beta gamma") << "the end is kept";
    EXPECT_NEAR(area->ellipses[0].x + width("..."), area->runs[0].pos.x + area->runs[0].firstGlyphX, 1.0f)
        << "the kept text follows the dots";
    // An ellipsis wider than the widget leaves the line whole.
    paint(int(width("..")), 100);
    EXPECT_TRUE(area->ellipses.empty());
    EXPECT_EQ(area->runs.size(), 1u);
    // A line that fits has no ellipsis.
    paint(full + 40, 100);
    EXPECT_TRUE(area->ellipses.empty());
}

// Hebrew, four words: read from the right.
constexpr std::string_view kHebrewWords = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D "
                                          "\xD7\x99\xD7\xA4\xD7\x94 \xD7\x9E\xD7\x90\xD7\x95\xD7\x93";
// Each Hebrew letter takes two bytes: four letters, a space and four letters give 8 + 1 + 8 = 17.
constexpr size_t kTwoWords = 17; // bytes of the first two words, without the space after

// Cut at its end, a right-to-left line keeps its first words (drawn at the
// right) and the dots stand where it ends, at the left.
TEST_F(TextAreaPaint, ARightToLeftLineKeepsItsStartAndShowsTheDotsAtItsLeft) {
    area->setOverflowEllipsis(true);
    set(kHebrewWords);
    const std::string_view kept = kHebrewWords.substr(0, kTwoWords);
    // Leaves room for the two words, the space after them and the dots, but not for the third
    // word.
    const int avail = int(width(kept) + width(" ") + width("...") + 1);
    ASSERT_LT(avail, int(width(kHebrewWords)));
    paint(avail, 100);
    ASSERT_EQ(area->ellipses.size(), 1u);
    ASSERT_EQ(area->runs.size(), 1u);
    EXPECT_EQ(area->runs[0].text, kept) << "the logical start is kept, without the space";
    EXPECT_NEAR(area->ellipses[0].x, 0.0f, 1.0f);
    // The first letter, drawn rightmost, ends the kept text after the dots.
    EXPECT_GT(area->runs[0].pos.x + area->runs[0].firstGlyphX, width("...") + width(kept) / 2);
    // The kept text starts no further right than the end of the dots, so there is no gap between
    // them.
    EXPECT_LE(area->runs[0].pos.x, width("...") + 1.0f);
}

// A search highlight over a right-to-left line's first word covers that
// word where it is drawn, at the line's right end.
TEST_F(TextAreaPaint, ASearchHighlightCoversItsCharactersWhereARightToLeftLineDrawsThem) {
    // The recording area drops highlight backgrounds, and paint() passes no draw list. This
    // subclass calls the real painting with a list of its own, so the path can be read.
    struct Painting : RecordingTextArea {
        DrawList list;
        void paintHighlightBackground(const Highlighter& h, int& index, FontStash::ByteIndexRange line,
                                      FontStash::ByteIndexRange visible, const GlyphRow& row,
                                      std::span<const int> map, qk::Vec2T<int> pos, int height, DrawList*) override {
            ZRTextArea::paintHighlightBackground(h, index, line, visible, row, map, pos, height, &list);
        }
    };
    auto painting = std::make_unique<Painting>();
    // Kept because the area member has the base type and does not show the list. The pointer stays
    // valid while the area owns the object.
    Painting* p = painting.get();
    area = std::move(painting);
    // The new area replaces the one from the setup, so the font and snap have to be given again.
    area->updateFont(f16, false);
    area->syncPixelSnap(uint32_t(area->textPixelSnap()));
    set(kHebrewWords);
    area->getSearchHighlighter().style.background = qk::Color(0x80FF0000u);
    area->getSearchHighlighter().setRanges(TextRange(0, 8)); // the first word
    paint(400, 100);
    ASSERT_EQ(p->list.commands.size(), 1u);
    const auto& path = p->list.commands[0].path;
    ASSERT_GE(path.size(), 2u);
    // The path is reduced to its left and right ends, so the test does not depend on the order or
    // number of its points.
    float left = path[0].x, right = path[0].x;
    for (const auto& point : path) {
        left = std::min(left, point.x);
        right = std::max(right, point.x);
    }
    const float line = width(kHebrewWords), word = width(kHebrewWords.substr(0, 8));
    // The first word ends at the right edge of the line, so its highlight runs from the line width
    // minus the word width up to the line width.
    EXPECT_NEAR(right, line, 1.5f);
    EXPECT_NEAR(right - left, word, 1.5f);
}

TEST_F(TextAreaPaint, OnlyVisibleLinesArePainted) {
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "row " + std::to_string(i) + "\n";
    set(text);
    // Calls frame() directly because paint() stays at scroll zero.
    frame(300, 5 * lineH(), 500 * lineH());
    area->clearPaint();
    PaintProps props;
    props.textColor = kBlack.value;
    props.pixelSnap = uint32_t(area->textPixelSnap());
    area->onPaint(nullptr, props, {0, 500 * lineH(), 300, 5 * lineH()});
    ASSERT_FALSE(area->runs.empty());
    // Five lines fill the view, and one more on either side is allowed.
    EXPECT_LE(area->runs.size(), 7u);
    // The first run is the line just above the view, so the top visible line is at index 1.
    EXPECT_EQ(area->runs[1].text, "row 500");
}

// A long line is laid out in pieces; a letter with its mark across the end
// of one is still shaped whole, as the same text on a short line is.
TEST_F(TextAreaPaint, ALongLineIsShapedWholeAcrossItsPieces) {
    // An "e" with a combining acute accent, three bytes, then a "b". The literal is split so that
    // the "b" is not read as part of the hex escape.
    const std::string mark = "e\xCC\x81" "b";
    GlyphRow alone;
    // Shapes the same text alone on a short row to learn which glyphs to expect.
    FontStash::makeGlyphRow(alone, config(), 0.0f, mark);
    std::vector<uint32_t> expected;
    for (const PositionedGlyph& g : alone.glyphs)
        expected.push_back(uint32_t(g.glyph));
    // Moves the three bytes of the accented letter over the bytes 4096 and 8192. After 4094
    // letters it covers bytes 4094 to 4096, after 4095 just its "e" lies before 4096, and after
    // 4096 it starts right there.
    for (const size_t before : {4094u, 4095u, 4096u, 8190u}) {
        SCOPED_TRACE(before);
        set(std::string(before, 'a') + mark);
        // Wide enough for the whole line to be in view, as the glyph count below needs each letter
        // drawn.
        paint(200000, 100);
        std::vector<uint32_t> drawn;
        for (const RecordingTextArea::Run& r : area->runs)
            drawn.insert(drawn.end(), r.glyphs.begin(), r.glyphs.end());
        ASSERT_GE(drawn.size(), expected.size());
        EXPECT_EQ(std::vector<uint32_t>(drawn.end() - std::ptrdiff_t(expected.size()), drawn.end()), expected);
        // One glyph for each "a" before the mark, so no glyph is lost or drawn twice where pieces
        // meet.
        EXPECT_EQ(drawn.size(), before + expected.size());
    }
}

TEST_F(TextAreaPaint, StyleChangesCombineLayers) {
    set("abcdefghij");
    area->validateRows();
    StyleChange base;
    base.font = f16.get();
    base.color = kBlack;
    // The same two vectors are passed to each call, so every result is checked before the next
    // call reuses them.
    std::vector<StyleChange> out, scratch;
    EXPECT_EQ(area->generateStyleChanges({}, 2, 8, out, scratch, base).size(), 1u) << "plain: one change";
    // The change starts at the beginning of the asked range, not at the start of the text.
    EXPECT_EQ(out[0].start, 2);

    Highlighter backgroundOnly;
    backgroundOnly.style.background = qk::Color(0xFF00FFFFu);
    backgroundOnly.setRanges(TextRange(3, 5));
    const HighlightAndStart bg[] = {{&backgroundOnly, 0}};
    std::vector<StyleChange>& onlyBg = area->generateStyleChanges(bg, 0, 10, out, scratch, base);
    ASSERT_EQ(onlyBg.size(), 1u) << "a background leaves the text colour alone";
    EXPECT_EQ(onlyBg[0].color.value, kBlack.value);

    Highlighter red;
    red.style.color = qk::Color(0xFF0000FFu);
    // The first range ends where the second starts, at 4, which is where a change of length zero
    // could slip in.
    const TextRange touching[] = {TextRange(2, 4), TextRange(4, 6)};
    red.setRanges(std::span<const TextRange>(touching));
    const HighlightAndStart layer[] = {{&red, 0}};
    std::vector<StyleChange>& list = area->generateStyleChanges(layer, 0, 10, out, scratch, base);
    std::string colours;
    for (size_t i = 0; i < list.size(); ++i) {
        if (i > 0) {
            EXPECT_LT(list[i - 1].start, list[i].start) << "touching ranges make no zero-length change";
        }
        // A change holds until the next one starts, and the last one until 10. Writing one letter
        // per byte compares the colours alone, whether or not the touching ranges were joined: two
        // black, four red, four black.
        const int end = i + 1 < list.size() ? list[i + 1].start : 10;
        colours += std::string(size_t(end - list[i].start), list[i].color.value == kBlack.value ? 'k' : 'r');
    }
    EXPECT_EQ(colours, "kkrrrrkkkk");
}

} // namespace
} // namespace zr::test
