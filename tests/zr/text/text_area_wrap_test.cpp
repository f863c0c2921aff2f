/*
 * Compares the area's incremental word wrap with a plain reference that breaks each document line
 * completely. The area keeps wrapped pieces just for a window around the view and estimates the
 * rest, so its row count and scroll position can change as further lines get wrapped. The tests
 * therefore run frames at chosen widths and offsets, then check the pieces, the row count, the
 * scroll correction and the mapping from bytes to rows.
 */
#include "qk/string/grapheme.h"
#include "text_area_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace zr::test {
namespace {

using Lines = std::vector<std::string>;

// Applied to both sides of each comparison, so it does not matter whether a row keeps the blanks
// at which it was broken.
std::string trimEnd(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}

class TextAreaWrap : public TextAreaFixture {
protected:
    // Every document line broken whole by the line breaker, with no window,
    // no estimate and no count tree.
    std::vector<Lines> bruteForce(int width) {
        // One entry per document line, each holding its rows in order. The index is the document
        // line number, which the window test uses for its lookup.
        std::vector<Lines> out;
        std::vector<FontStash::TextBreakRow> rows(100000);
        for (const std::string& line : docLines()) {
            Lines pieces;
            // The loop below never runs for an empty line, yet such a line still takes one row.
            if (line.empty()) pieces.emplace_back();
            // The breaker keeps a final open row for the next call when it
            // returned others, so it is called until it has nothing left.
            std::string_view rest = line;
            while (!rest.empty()) {
                const int n = FontStash::textBreakLines(config(), rest, float(width), rows.data(), int(rows.size()));
                // Without this a call that returns no rows would leave rest unchanged and loop
                // forever.
                if (n <= 0) break;
                for (int i = 0; i < n; ++i) {
                    const FontStash::TextBreakRow& r = rows[size_t(i)];
                    // A row without a start pointer stands for an empty piece; building a string
                    // from null pointers is avoided.
                    pieces.push_back(r.start == nullptr ? std::string() : trimEnd(std::string(r.start, r.end)));
                }
                // Continues at the last row's next pointer. It points into the same text as rest,
                // so the difference is the number of bytes used up.
                rest = rest.substr(size_t(rows[size_t(n) - 1].next - rest.data()));
            }
            out.push_back(pieces);
        }
        return out;
    }
    static Lines flatten(const std::vector<Lines>& byDoc) {
        Lines out;
        for (const Lines& l : byDoc)
            out.insert(out.end(), l.begin(), l.end());
        return out;
    }
    Lines shown() {
        Lines out;
        for (const std::string& s : displayLines())
            out.push_back(trimEnd(s));
        return out;
    }
    // The window's pieces grouped by document line.
    std::map<int, Lines> windowPieces() {
        std::map<int, Lines> out;
        for (const ZRTextArea::WrapLine& w : area->getWrapWindow())
            out[w.docLine].push_back(trimEnd(std::string(area->layoutText().substr(size_t(w.start), size_t(w.length)))));
        return out;
    }
};

TEST_F(TextAreaWrap, BreaksWhereTheWholeLineBreakerDoes) {
    const std::string texts[] = {
        "The quick brown fox jumps over the lazy dog",
        "short\n\nalso short\nand a much longer line that needs to be wrapped several times over",
        "Averyveryverylongwordwithoutanyspacesinitatall and then some",
        "tabs\tbetween\twords\tand   runs   of   spaces",
        "trailing spaces    \n   leading spaces",
        "\xC3\xA9t\xC3\xA9 caf\xC3\xA9 na\xC3\xAFve r\xC3\xA9sum\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xAE\xE6\x96\x87",
    };
    for (const std::string& text : texts) {
        // From narrower than many words, which forces breaks inside the long one, to wide enough
        // for whole lines.
        for (const int width : {30, 57, 80, 123, 200, 1000}) {
            SCOPED_TRACE(text + " @" + std::to_string(width));
            area->setWordWrap(true);
            set(text);
            // The height is far beyond the text, so all rows are in view and the result can be
            // compared in full.
            frame(width, 100000, 0);
            EXPECT_EQ(shown(), flatten(bruteForce(width)));
            EXPECT_EQ(area->getWrapWidth(), width);
        }
    }
}

// However narrow the area, a display line starts and ends between
// characters: jamo stay in their syllable, marks on their letter, an emoji
// sequence or a flag whole.
TEST_F(TextAreaWrap, DisplayLinesStartAndEndBetweenCharacters) {
    // The literals are split before some letters e, because a hex escape would take the letter as
    // a further digit.
    const std::string texts[] = {
        "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB\xE1\x84\x80\xE1\x85\xAE\xE1\x86\xA8"
        "\xE1\x84\x8B\xE1\x85\xA5 \xE1\x84\x89\xE1\x85\xA9\xE1\x84\x85\xE1\x85\xB5",
        "Cafe\xCC\x81 re\xCC\x81sume\xCC\x81 nai\xCC\x88ve\xCC\x81" "e\xCC\x81" "e\xCC\x81" "e\xCC\x81",
        "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D\xF0\x9F\x91\xA6"
        "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7",
        "\xE0\xA4\xB9\xE0\xA4\xBF\xE0\xA4\xA8\xE0\xA5\x8D\xE0\xA4\xA6\xE0\xA5\x80 "
        "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3",
    };
    for (const std::string& text : texts) {
        for (const int width : {8, 20, 33, 50}) {
            SCOPED_TRACE(text + " @" + std::to_string(width));
            area->setWordWrap(true);
            set(text);
            frame(width, 100000, 0);
            const std::string_view all = area->layoutText();
            // An empty window would let the loop below pass without checking a single row.
            ASSERT_FALSE(area->getWrapWindow().empty());
            for (const ZRTextArea::WrapLine& w : area->getWrapWindow()) {
                EXPECT_TRUE(qk::grapheme::isBoundary(all, w.start)) << "starts at " << w.start;
                EXPECT_TRUE(qk::grapheme::isBoundary(all, w.start + w.length)) << "ends at " << w.start + w.length;
            }
        }
    }
}

TEST_F(TextAreaWrap, TheWindowFollowsScrollingAndMatchesTheBreaker) {
    std::string text;
    // Every third line is long and the others are short, so the number of rows per line varies and
    // cannot be guessed from the line number.
    for (int i = 0; i < 400; ++i)
        text += "line " + std::to_string(i) + (i % 3 == 0 ? " with enough words to wrap into a few rows here\n" : "\n");
    area->setWordWrap(true);
    set(text);
    const int width = 150, view = 8 * lineH();
    // No frame has run for this text yet, so the rows are brought up to date before the reference
    // reads the document lines.
    area->validateRows();
    const std::vector<Lines> expected = bruteForce(width);
    size_t windowMax = 0;
    // Half a view per step makes consecutive views overlap, so no line is skipped. The bound is
    // merely a backstop; the loop normally ends at the break below, once the view reaches the last
    // row.
    for (int y = 0; y < 2000 * lineH(); y += view / 2) {
        frame(width, view, y);
        for (const auto& [doc, pieces] : windowPieces()) {
            ASSERT_LT(size_t(doc), expected.size());
            // The lists must match as a whole, so a document line in the window has to be there
            // with all its rows.
            ASSERT_EQ(pieces, expected[size_t(doc)]) << "line " << doc << " at y " << y;
        }
        windowMax = std::max(windowMax, area->getWrapWindow().size());
        if (area->getVisibleRect().y + view >= area->getNumDisplayLines() * lineH()) break;
    }
    EXPECT_EQ(area->getNumDisplayLines(), int(flatten(expected).size())) << "every line has been wrapped by now";
    // The view shows 8 rows, so the limit leaves room for lines around it but not for the whole
    // text.
    EXPECT_LT(windowMax, 30u) << "only the lines around the view are kept";
}

TEST_F(TextAreaWrap, LinesThatClearlyFitAreNotBroken) {
    area->setWordWrap(true);
    set("tiny\nalso tiny");
    frame(500, 100, 0);
    ASSERT_EQ(area->getWrapWindow().size(), 2u);
    int glyphs = 0;
    const float unscaled = FontStash::textWidthUnscaled(config(), "also tiny", &glyphs);
    // The estimate adds a quarter pixel for each of the 9 characters of "also tiny", 2.25 px in
    // all, to the scaled width and rounds up. A line still narrower than the area after this
    // addition needs no breaking.
    EXPECT_EQ(area->getWrapWindow()[1].width, int(std::ceil(unscaled * f16->scale + 9 * 0.25f)))
        << "the width is the estimate, not the breaker's";
}

TEST_F(TextAreaWrap, NarrowingAtTheEndKeepsTheEndInView) {
    attachScroller();
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "some words on line " + std::to_string(i) + "\n";
    area->setWordWrap(true);
    set(text);
    const int view = 10 * lineH();
    frame(400, view, 0);
    // The scroll offset at which the last row touches the bottom of the view.
    const int end = area->getNumDisplayLines() * lineH() - view;
    frame(400, view, end);
    const int before = area->getNumDisplayLines();
    frame(120, view, end);
    const int added = area->getNumDisplayLines() - before;
    ASSERT_GT(added, 0);
    // Each added row pushes the end down by one row height, so three more rows, for example, need
    // a correction of three row heights. It stays pending until it can be handed on.
    EXPECT_EQ(area->getPendingScrollCorrection(), added * lineH());
    // The container learns of it at the next resize.
    scroller->corrections.clear();
    // One pixel more in height makes this a real resize, which delivers the pending correction
    // once and resets it to 0.
    area->setRect(0, 0, 120, area->getRect().h + 1);
    ASSERT_EQ(scroller->corrections.size(), 1u);
    EXPECT_EQ(scroller->corrections[0].y, added * lineH());
    EXPECT_EQ(area->getPendingScrollCorrection(), 0);
}

TEST_F(TextAreaWrap, DisplayLineOfAByte) {
    set("first\nsecond line");
    frame(400, 100, 0);
    EXPECT_EQ(area->displayLineFromByte(0), 0);
    // "second" starts at byte 6, after the five letters and the break.
    EXPECT_EQ(area->displayLineFromByte(7), 1);
    EXPECT_EQ(area->displayLineFromByte(1000), 1) << "past the end: the last line";
    area->setWordWrap(true);
    // The wrap has been switched on but no frame has built the window, so there is no row to name.
    EXPECT_EQ(area->displayLineFromByte(3), -1) << "not wrapped yet";
    frame(int(width("second")) + 4, 100, 0);
    // The width fits "second" but not the whole line, so "line", bytes 13 to 17, moves to the
    // third row.
    EXPECT_EQ(area->displayLineFromByte(15), 2);
    int from = -1, to = -1;
    area->visibleLinesByteRange(from, to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 17);
}

TEST_F(TextAreaWrap, SwitchingWrapOnAnEmptyAreaOnlyStoresTheFlag) {
    // Clears what the setup left pending, so a level of 0 afterwards shows that the switch asked
    // for no layout.
    area->clearPendingLayoutLevel();
    area->setWordWrap(true);
    EXPECT_TRUE(area->getWordWrap());
    EXPECT_EQ(area->getPendingLayoutLevel(), 0);
}

TEST_F(TextAreaWrap, SwitchingWrapKeepsTheTopDocumentLine) {
    attachScroller();
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "a line of several words number " + std::to_string(i) + "\n";
    set(text);
    const int view = 10 * lineH();
    frame(120, view, 40 * lineH());
    area->setWordWrap(true);
    // The offset is read back from the area, not computed as 40 rows, since the lines above now
    // take more rows and the top has moved with them.
    frame(120, view, area->getVisibleRect().y);
    EXPECT_EQ(area->displayLineToDocLine(area->getVisibleRect().y / lineH()), 40);
    area->setWordWrap(false);
    EXPECT_EQ(area->getVisibleRect().y, 40 * lineH()) << "document line 40 is at the top again";
}

} // namespace
} // namespace zr::test
