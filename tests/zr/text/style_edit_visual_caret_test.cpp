#include "pango_cursor.h"
#include "qk/string/grapheme.h"
#include "recording_listener.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

// The arrows in lines that mix directions, against Pango's caret over the
// same text: Left and Right step to the neighbouring place on the screen
// from every place in the line, Home and End go to its logical ends, and
// the caret is drawn where Pango draws its strong caret.

namespace zr::test {
namespace {

using namespace modifier;

struct Mixed {
    const char* name;
    std::string text;
};

const Mixed kMixed[] = {
    {"Hebrew around Latin", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D"},
    {"Arabic with Latin and digits", "\xD8\xA8\xD8\xA7\xD8\xB3 Lead 303 \xD9\x82\xD9\x88\xD9\x8A"},
    {"Hebrew inside Latin", "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def"},
    {"two Hebrew words inside Latin", "Bass \xD7\x91\xD7\xA1 \xD7\xA2\xD7\x9E\xD7\x95\xD7\xA7 lead"},
    {"Arabic with Arabic-Indic digits", "\xD8\xB3\xD8\xB9\xD8\xB1 \xD9\xA1\xD9\xA2\xD9\xA3 \xD8\xAF\xD9\x8A"},
    {"Arabic with European digits", "\xD8\xB3\xD8\xB9\xD8\xB1 123 \xD8\xAF\xD9\x8A"},
    {"pointed Hebrew", "\xD7\xA9\xD7\x81\xD6\xB8\xD7\x9C\xD7\x95\xD6\xB9\xD7\x9D x"},
    {"NFD Latin in Hebrew", "\xD7\x90\xD7\x91 cafe\xCC\x81 \xD7\x92"},
    {"emoji in Hebrew", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D \xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD \xD7\xA2\xD7\x95"},
    {"family emoji beside Hebrew", "ab \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 \xD7\x90\xD7\x91"},
    {"brackets in Hebrew", "\xD7\x90 (\xD7\x91\xD7\x92) c"},
    {"Latin then Arabic, no space", "abc\xD8\xA8\xD8\xA7\xD8\xB3 x"},
};

class StyleEditVisualCaret : public StyleEditFixture {
protected:
    void SetUp() override {
        StyleEditFixture::SetUp();
        edit->setMultiline(false);
    }
    int press(Key k, ModifierKeys m = 0) {
        edit->keyDown(k, m, 0);
        return caret();
    }
    // Grapheme boundaries of the text, the places a caret may stand.
    static std::vector<int> places(const std::string& text) {
        std::vector<int> out{0};
        for (int p = 0; p < int(text.size());)
            out.push_back(p = qk::grapheme::next(text, p));
        return out;
    }
    PangoCursor pango;
};

TEST_F(StyleEditVisualCaret, TheArrowsStepToTheNeighbouringPlaceOnTheScreenAsPangoDoes) {
    for (const Mixed& m : kMixed) {
        SCOPED_TRACE(m.name);
        set(m.text);
        pango.setText(m.text);
        EXPECT_EQ(places(m.text), pango.cursorPositions()) << "the caret's places differ from Pango's";
        for (int from : places(m.text)) {
            for (const int direction : {-1, 1}) {
                moveTo(from);
                const int got = press(direction < 0 ? Key::Left : Key::Right);
                EXPECT_EQ(got, pango.moveVisually(from, direction))
                    << (direction < 0 ? "Left" : "Right") << " from " << from;
            }
        }
    }
}

TEST_F(StyleEditVisualCaret, WalkingAcrossTheLineVisitsEveryPlaceOnceInScreenOrder) {
    for (const Mixed& m : kMixed) {
        SCOPED_TRACE(m.name);
        set(m.text);
        pango.setText(m.text);
        // From the left end all the way right: Pango's walk, each place once.
        press(pango.rightToLeft() ? Key::End : Key::Home);
        std::vector<int> ours{caret()}, theirs{caret()};
        for (size_t i = 0; i < places(m.text).size() + 2; ++i) {
            ours.push_back(press(Key::Right));
            theirs.push_back(pango.moveVisually(theirs.back(), 1));
        }
        EXPECT_EQ(ours, theirs);
        std::vector<int> seen(ours.begin(), std::unique(ours.begin(), ours.end()));
        std::sort(seen.begin(), seen.end());
        EXPECT_EQ(seen, places(m.text));
    }
}

TEST_F(StyleEditVisualCaret, HomeAndEndGoToTheLogicalEndsWithShiftSelectingToThem) {
    for (const Mixed& m : kMixed) {
        SCOPED_TRACE(m.name);
        set(m.text);
        const int end = int(m.text.size());
        moveTo(places(m.text)[2]);
        EXPECT_EQ(press(Key::Home), 0);
        EXPECT_EQ(press(Key::End), end);
        moveTo(places(m.text)[2]);
        press(Key::End, kShift);
        EXPECT_EQ(sel(), std::make_pair(places(m.text)[2], end));
        press(Key::Home, kShift);
        EXPECT_EQ(sel(), std::make_pair(0, places(m.text)[2]));
    }
}

// Where the caret is drawn at each place, ranked from left to right, is
// where Pango draws its strong caret: at a turn, by the text that runs the
// paragraph's way.
TEST_F(StyleEditVisualCaret, TheCaretIsDrawnWherePangosStrongCaretIs) {
    const auto rank = [](const std::vector<int>& xs, int tolerance) {
        std::vector<int> order(xs.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return xs[size_t(a)] + tolerance < xs[size_t(b)]; });
        return order;
    };
    for (const Mixed& m : kMixed) {
        SCOPED_TRACE(m.name);
        set(m.text);
        pango.setText(m.text);
        std::vector<int> ours, theirs;
        for (int at : places(m.text)) {
            moveTo(at);
            ours.push_back(edit->caret.x);
            theirs.push_back(pango.strongX(at));
        }
        EXPECT_EQ(rank(ours, 0), rank(theirs, 0)) << testing::PrintToString(ours) << " / " << testing::PrintToString(theirs);
    }
}

// Ctrl+Left goes to the word on the left: back in a left-to-right
// paragraph, on in a right-to-left one, to Pango's word starts.
TEST_F(StyleEditVisualCaret, WordMovesGoTheParagraphsWayToWordStarts) {
    const std::string texts[] = {
        "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D abc \xD7\xA2\xD7\x95\xD7\x9C\xD7\x9D",
        "\xD8\xA8\xD8\xA7\xD8\xB3 Lead 303 \xD9\x82\xD9\x88\xD9\x8A",
        "abc \xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D def",
        "one two  three",
    };
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        set(text);
        pango.setText(text);
        std::vector<int> starts = pango.wordStarts();
        const int end = int(text.size());
        const Key onward = pango.rightToLeft() ? Key::Left : Key::Right;
        const Key back = pango.rightToLeft() ? Key::Right : Key::Left;
        for (int from : places(text)) {
            const auto after = std::upper_bound(starts.begin(), starts.end(), from);
            const int next = after == starts.end() ? end : *after;
            const auto before = std::lower_bound(starts.begin(), starts.end(), from);
            const int previous = before == starts.begin() ? 0 : *(before - 1);
            moveTo(from);
            EXPECT_EQ(press(onward, kSuper), next) << "onward from " << from;
            moveTo(from);
            EXPECT_EQ(press(back, kSuper), previous) << "back from " << from;
        }
    }
}

// A caret put inside a character by offset (between a letter and its
// point) leaves it for the character's side the key points to: in a
// right-to-left line its end on the left, its start on the right.
TEST_F(StyleEditVisualCaret, FromInsideACharacterTheArrowsGoToItsSides) {
    const std::string pointed = "\xD7\xA9\xD6\xB8"; // shin with qamats, one character
    set("\xD7\x90 " + pointed + "\xD7\x9C");
    const int start = 3, end = 3 + int(pointed.size());
    for (const auto& [key, want] : {std::pair{Key::Left, end}, std::pair{Key::Right, start}}) {
        edit->caretPlace(edit->firstBlock(), start + 2, false, false);
        ASSERT_EQ(caret(), start + 2);
        EXPECT_EQ(press(key), want) << (key == Key::Left ? "Left" : "Right");
    }
}

// In a wrapped right-to-left paragraph Left goes on through the text into
// the next line, entering it at its right end.
TEST_F(StyleEditVisualCaret, LeftRunsOnIntoTheNextLineOfAWrappedParagraph) {
    edit->setMultiline(true);
    edit->setWrapping(true);
    edit->setLayoutSize(90, 300);
    const std::string word = "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D";
    set(word + " " + word + " " + word + " " + word);
    const TextBlock* block = edit->firstBlock();
    ASSERT_GT(block->fragments.back().lineY, 0) << "the paragraph did not wrap";
    press(Key::Home);
    std::vector<int> walk{caret()};
    for (int i = 0; i < 40 && walk.back() < int(text().size()); ++i)
        walk.push_back(press(Key::Left));
    // Every place once, in the text's order.
    std::vector<int> want = places(text());
    EXPECT_EQ(walk, want);
    // And back again with Right.
    std::vector<int> back{caret()};
    for (int i = 0; i < 40 && back.back() > 0; ++i)
        back.push_back(press(Key::Right));
    std::reverse(want.begin(), want.end());
    EXPECT_EQ(back, want);
}

} // namespace
} // namespace zr::test
