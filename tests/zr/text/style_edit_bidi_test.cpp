#include "recording_listener.h"

#include <gtest/gtest.h>

// Right-to-left and mixed lines in the text engine: words drawn in display
// order, the caret at its character's place as drawn while it moves in the
// text's order, clicks and selections where the characters are drawn.

namespace zr::test {
namespace {

constexpr qk::Color kBlack{0xFF000000u};

const std::string_view kHebrew = "\xD7\x91\xD7\xA1 \xD7\xA2\xD7\x9E\xD7\x95\xD7\xA7"; // בס עמוק
const std::string_view kFirstWord = "\xD7\x91\xD7\xA1";
const std::string_view kSecondWord = "\xD7\xA2\xD7\x9E\xD7\x95\xD7\xA7";
const std::string_view kArabicMixed = "\xD8\xA8\xD8\xA7\xD8\xB3 Lead 303 \xD9\x82\xD9\x88\xD9\x8A"; // باس Lead 303 قوي

class StyleEditBidi : public StyleEditFixture {
protected:
    void paint() {
        listener.clearPaint();
        edit->paint(nullptr, {0, 0, 400, 300}, spec, kBlack);
    }
    // Where the run of this text was drawn.
    float drawnAt(std::string_view text) const {
        for (const RecordingListener::Run& r : listener.runs)
            if (r.text == text) return r.pos.x;
        ADD_FAILURE() << "not drawn: " << testing::PrintToString(std::string(text));
        return -1.0f;
    }
    int caretX(int ofs) {
        moveTo(ofs);
        return edit->caret.x;
    }
};

TEST_F(StyleEditBidi, HebrewWordsAreDrawnFromTheRightAndTheCaretWalksLeftThroughThem) {
    set(kHebrew);
    paint();
    const float total = width(kHebrew);
    EXPECT_NEAR(drawnAt(kSecondWord), 0.0f, 0.5f);
    EXPECT_NEAR(drawnAt(kFirstWord) + width(kFirstWord), total, 1.0f);
    // Logical steps forward move the caret leftwards, from the right end to the left end.
    int previous = caretX(0);
    EXPECT_NEAR(previous, total, 1.0f);
    for (int ofs : {2, 4, 5, 7, 9, 11, 13}) {
        const int x = caretX(ofs);
        EXPECT_LT(x, previous) << ofs;
        previous = x;
    }
    EXPECT_EQ(previous, 0);
    // Clicks: the right end is the start, the left end the end of the text.
    edit->caretPlace(at(int(total) - 1, 0));
    EXPECT_EQ(caret(), 0);
    edit->caretPlace(at(1, 0));
    EXPECT_EQ(caret(), int(kHebrew.size()));
    edit->caretPlace(at(int(total) + 30, 0));
    EXPECT_EQ(caret(), 0);
}

TEST_F(StyleEditBidi, ArabicWithLatinAndDigitsRunsInDisplayOrder) {
    set(kArabicMixed);
    paint();
    // Read from the right: باس, then "Lead 303" (the digits go with the
    // Latin word before them), then قوي.
    const float first = drawnAt("\xD8\xA8\xD8\xA7\xD8\xB3"), lead = drawnAt("Lead"), digits = drawnAt("303"),
                last = drawnAt("\xD9\x82\xD9\x88\xD9\x8A");
    EXPECT_GT(first, digits);
    EXPECT_GT(digits, lead);
    EXPECT_GT(lead, last);
    EXPECT_NEAR(last, 0.0f, 0.5f);
    // Inside the Latin word the caret goes rightwards, as the word reads.
    EXPECT_NEAR(caretX(8), std::lround(lead + width("L")), 1.0f);
    EXPECT_LT(caretX(8), caretX(9));
    EXPECT_LT(caretX(9), caretX(10));
}

TEST_F(StyleEditBidi, ASelectionIsHighlightedWhereItsCharactersAreDrawn) {
    set(kHebrew);
    edit->selectionSelect(0, 4); // the first word, on the right
    paint();
    const float total = width(kHebrew);
    ASSERT_FALSE(listener.selections.empty());
    int left = 1 << 30, right = -1;
    for (const qk::RectT<int>& r : listener.selections) {
        if (r.w == 0) continue;
        left = std::min(left, r.x);
        right = std::max(right, r.x + r.w);
    }
    EXPECT_NEAR(right, total, 1.0f);
    EXPECT_NEAR(left, total - width(kFirstWord), 1.0f);
    // A selection inside a word covers just its letters.
    edit->selectionSelect(9, 13); // the last two letters of the second word, at its left end
    paint();
    ASSERT_FALSE(listener.selections.empty());
    EXPECT_NEAR(listener.selections[0].x, 0, 1);
    EXPECT_NEAR(listener.selections[0].w, width("\xD7\x95\xD7\xA7"), 1.0f);
}

TEST_F(StyleEditBidi, LeftToRightLinesKeepTheirLayout) {
    set("plain words, no turns");
    paint();
    float x = -1.0f;
    for (const RecordingListener::Run& r : listener.runs) {
        EXPECT_GT(r.pos.x, x) << r.text;
        x = r.pos.x;
    }
    EXPECT_EQ(caretX(5), int(std::lround(width("plain"))));
}

} // namespace
} // namespace zr::test
