#include "recording_listener.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class StyleEditCaret : public StyleEditFixture {};

TEST_F(StyleEditCaret, PlacementNormalisesAcrossBlocksAndAvoidsBreaks) {
    set("abcd\nefg\n");
    TextBlock* first = edit->firstBlock();
    TextBlock* second = first->nextBlock();
    TextBlock* last = second->nextBlock();
    struct Case {
        TextBlock* block;
        int ofs;
        bool snap, preferNext;
        TextBlock* wantBlock;
        int wantOfs;
    };
    const Case cases[] = {
        {first, 7, false, false, second, 2},   // past the end of the first block
        {second, -1, false, false, first, 4},  // before the start of the second
        {first, 5, true, false, first, 4},     // after the LF: back before it
        {first, 5, true, true, second, 0},     // or on to the next line
        {second, 4, true, false, second, 3},   // behind the LF: back before it
        {last, 99, true, false, last, 0},      // clamped to the text's end
        {first, -10, false, false, first, 0},
    };
    for (const Case& c : cases) {
        edit->caretPlace(c.block, c.ofs, c.snap, c.preferNext);
        EXPECT_EQ(edit->caret.pos.block, c.wantBlock) << c.ofs;
        EXPECT_EQ(edit->caret.pos.ofs, c.wantOfs) << c.ofs;
    }
}

TEST_F(StyleEditCaret, CharacterAndWordMovement) {
    struct Case {
        std::string text;
        int from;
        bool forward, word;
        int want;
    };
    const Case cases[] = {
        {"ab\ncd", 2, true, false, 3},             // before the LF: to the next line in one step
        {"ab\ncd", 3, false, false, 2},            // line start: before the previous LF
        {"ab\r\ncd", 2, true, false, 4},           // CR LF is one step
        {"one two", 1, true, true, 4},             // to the next word's start
        {"a...b", 1, true, true, 4},               // over a run of punctuation
        {"one  two", 5, false, true, 0},           // back over spaces and the word
        {"x \xC3\xA9t\xC3\xA9", 2, true, false, 4},  // one whole two-byte character
        {"\xE2\x82\xAC", 3, false, false, 0},      // one whole three-byte character
        {"a\xFF\xFE", 1, true, false, 2},          // stray bytes step one at a time
        {"abc", 3, true, true, 3},                 // at the very end nothing moves
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text) + " from " + std::to_string(c.from));
        set(c.text);
        edit->caretSetGlobalOfs(c.from, false, false);
        edit->caretMove(c.forward, c.word);
        EXPECT_EQ(caret(), c.want);
    }
    edit->setPassword(true);
    set("one two");
    edit->caretSetGlobalOfs(0, false, false);
    edit->caretMove(true, true);
    EXPECT_EQ(caret(), 1) << "password text moves by characters";
}

TEST_F(StyleEditCaret, CaretRectangleFollowsGlyphAdvances) {
    set("Wavy text");
    for (int ofs : {0, 1, 3, 4, 5, 9}) {
        moveTo(ofs);
        EXPECT_EQ(edit->caret.x, int(std::lround(width(std::string_view("Wavy text").substr(0, size_t(ofs))))))
            << ofs;
        EXPECT_EQ(edit->caret.height, edit->calculateLineHeight(edit->font.get()));
    }
    // The line caret is dpi / 48 wide unless tall lines make it wider.
    EXPECT_EQ(edit->caret.width, 2);
    edit->caret.style = CaretStyle::Block;
    moveTo(1);
    EXPECT_EQ(edit->caret.width, int(std::lround(width("a"))));
    moveTo(9);
    EXPECT_EQ(edit->caret.width, int(std::lround(width("-"))));
}

TEST_F(StyleEditCaret, HitTestsPickTheNearestCharacterBoundary) {
    set("Wavy text\n\tq");
    const std::string line = "Wavy text";
    for (size_t i = 0; i < line.size(); ++i) {
        const float left = width(line.substr(0, i)), right = width(line.substr(0, i + 1));
        const int justLeft = int(std::floor((left + right) / 2.0f - 0.5f));
        const int justRight = int(std::ceil((left + right) / 2.0f + 0.5f));
        EXPECT_EQ(edit->caretGetTextOfs(at(justLeft, 0)).ofs, int(i)) << i;
        EXPECT_EQ(edit->caretGetTextOfs(at(justRight, 0)).ofs, int(i + 1)) << i;
    }
    // Right of the line's end: before its break.
    edit->caretPlace(at(390, 0));
    EXPECT_EQ(caret(), 9);
    // Tabs: the right half places after the tab.
    const float tab = 4.0f * std::round(width(" "));
    EXPECT_EQ(edit->caretGetTextOfs(at(int(tab * 0.25f), 1)).ofs, 0);
    EXPECT_EQ(edit->caretGetTextOfs(at(int(tab * 0.75f), 1)).ofs, 1);
}

TEST_F(StyleEditCaret, ScrollingKeepsTheCaretInView) {
    edit->setMultiline(false);
    edit->setLayoutSize(100, 30);
    edit->paddingLeft = 4;
    set("a fairly long single line of text that does not fit");
    listener.scrolls.clear();
    edit->caretPlace(CaretPosEnd);
    edit->scrollIfNeeded(true, true, false);
    ASSERT_EQ(listener.scrolls.size(), 1u);
    EXPECT_LT(listener.scrolls[0].x, 0);
    EXPECT_EQ(listener.scrolls[0].y, 0);
    edit->scrollX = -listener.scrolls[0].x;
    listener.scrolls.clear();
    edit->caretPlace(edit->firstBlock(), 0, true, false);
    edit->scrollIfNeeded(true, true, false);
    ASSERT_EQ(listener.scrolls.size(), 1u);
    EXPECT_EQ(listener.scrolls[0].x, edit->scrollX) << "back to 0 inside the padding";
}

} // namespace
} // namespace zr::test
