#include "key_press.h"
#include "qk/string/grapheme.h"
#include "recording_listener.h"

#include <gtest/gtest.h>

#include <vector>

// The engine's caret, deletion and hit testing over characters made of
// several code points: emoji sequences, flags, letters with combining
// marks, Indic and Thai syllables, Hangul written as jamo.

namespace zr::test {
namespace {

using namespace modifier;

const std::string kFamily = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7\xE2\x80\x8D"
                            "\xF0\x9F\x91\xA6";               // man, woman, girl, boy joined: 25 bytes
const std::string kThumb = "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"; // thumbs up, medium skin tone
const std::string kNfdE = "e\xCC\x81";                         // e, combining acute
const std::string kJapan = "\xF0\x9F\x87\xAF\xF0\x9F\x87\xB5"; // J, P regional indicators
const std::string kKi = "\xE0\xA4\x95\xE0\xA4\xBF";            // क, vowel sign i
const std::string kNam = "\xE0\xB8\x99\xE0\xB9\x89\xE0\xB8\xB3"; // น, mai tho, sara am
const std::string kHan = "\xE1\x84\x92\xE1\x85\xA1\xE1\x86\xAB"; // 한 as three jamo
const std::string kGeul = "\xE1\x84\x80\xE1\x85\xB3\xE1\x86\xAF"; // 글 as three jamo
const std::string kKeycap = "#\xEF\xB8\x8F\xE2\x83\xA3";          // #, VS16, combining keycap

class StyleEditClusters : public StyleEditFixture {};

TEST_F(StyleEditClusters, KeysStepAndDeleteWholeCharacters) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<KeyPress> keys; // from the end of the text
        std::string after;       // once "x" is typed
    };
    const KeyPress left{Key::Left}, right{Key::Right}, home{Key::Home}, back{Key::Backspace}, del{Key::Delete};
    const Case cases[] = {
        {"Backspace after the family", "a" + kFamily, {back}, "ax"},
        {"Backspace after a toned thumb", kThumb, {back}, "x"},
        {"Backspace after an NFD e", "caf" + kNfdE, {back}, "cafx"},
        {"Backspace after a flag", kJapan + kJapan, {back}, kJapan + "x"},
        {"Backspace after an NFD syllable", kHan + kGeul, {back}, kHan + "x"},
        {"Left over the family", "a" + kFamily + "b", {left, left}, "ax" + kFamily + "b"},
        {"Left over a flag", kJapan + kJapan, {left}, kJapan + "x" + kJapan},
        {"Left over ki", kKi, {left}, "x" + kKi},
        {"Left over nam", kNam + kNam, {left}, kNam + "x" + kNam},
        {"Left over an NFD syllable", kHan + kGeul, {left}, kHan + "x" + kGeul},
        {"Right over the family", kFamily + "b", {home, right}, kFamily + "xb"},
        {"Right over an NFD e", kNfdE + "b", {home, right}, kNfdE + "xb"},
        {"Delete takes the family", kFamily + "b", {home, del}, "xb"},
        {"Delete takes a toned thumb", "a" + kThumb + "b", {home, right, del}, "axb"},
        {"Delete takes ki", kKi + kKi, {home, del}, "x" + kKi},
        {"Shift+Left then typing replaces the family", "a" + kFamily, {{Key::Left, kShift}}, "ax"},
        {"Shift+Right over a flag then typing", kJapan + "b", {home, {Key::Right, kShift}}, "xb"},
        {"Shift+Left twice over nam and ki", kKi + kNam, {{Key::Left, kShift}, {Key::Left, kShift}}, "x"},
        {"a word step ends after a keycap", kKeycap + " ab", {home, {Key::Right, kSuper}}, kKeycap + "x ab"},
        {"Ctrl+Backspace takes a keycap whole", "ab " + kKeycap, {{Key::Backspace, kSuper}}, "ab x"},
        {"Home before a lone mark of no width", "\xCC\x81", {home}, "x\xCC\x81"},
        {"plain text: Left", "abc", {left}, "abxc"},
        {"plain text: Home, Right", "abc", {home, right}, "axbc"},
        {"plain text: Backspace", "abc", {back}, "abx"},
        {"plain text: Home, Delete", "abc", {home, del}, "xbc"},
    };
    edit->setMultiline(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(c.text, CaretPosEnd);
        for (const KeyPress& p : c.keys)
            edit->keyDown(p.key, p.mods, 0);
        edit->keyChar('x', 0);
        EXPECT_EQ(testing::PrintToString(text()), testing::PrintToString(c.after));
    }
}

TEST_F(StyleEditClusters, EveryCaretStopIsACharacterBoundaryBothWays) {
    const std::string line = "a" + kFamily + kThumb + kNfdE + kJapan + kKi + kNam + kHan + kKeycap + "z";
    edit->setMultiline(false);
    set(line);
    std::vector<int> forward{caret()}, backward;
    for (int guard = 0; guard < 100 && caret() < int(line.size()); ++guard) {
        edit->keyDown(Key::Right, 0, 0);
        forward.push_back(caret());
    }
    do {
        backward.insert(backward.begin(), caret());
        edit->keyDown(Key::Left, 0, 0);
    } while (caret() > 0 && backward.size() < 100);
    backward.insert(backward.begin(), caret());
    std::vector<int> want{0};
    for (int pos = 0; pos < int(line.size());) want.push_back(pos = qk::grapheme::next(line, pos));
    EXPECT_EQ(forward, want);
    EXPECT_EQ(backward, want);
    EXPECT_EQ(want.size(), 11u) << "ten characters, eleven places";
}

// A click anywhere over a character puts the caret before or after it,
// never inside; over the family emoji, at its left half before it.
TEST_F(StyleEditClusters, ClicksLandOnCharacterBoundaries) {
    const std::string texts[] = {kFamily, "a" + kFamily + "b", kThumb + kJapan + kNfdE, kKi + kNam + kHan, "abc"};
    edit->setMultiline(false);
    for (const std::string& t : texts) {
        SCOPED_TRACE(testing::PrintToString(t));
        set(t);
        const int w = int(width(t));
        ASSERT_GT(w, 0);
        std::vector<int> landed;
        for (int x = 0; x <= w + 2; ++x) {
            edit->caretPlace(at(x, 0));
            const int ofs = caret();
            if (landed.empty() || landed.back() != ofs) landed.push_back(ofs);
            EXPECT_TRUE(qk::grapheme::isBoundary(t, ofs)) << "x " << x << " put the caret at byte " << ofs;
        }
        EXPECT_EQ(int(landed.size()), qk::grapheme::count(t) + 1) << "each boundary is reached, in order";
    }
    set(kFamily);
    const int w = int(width(kFamily));
    edit->caretPlace(at(w / 2 - 2, 0));
    EXPECT_EQ(caret(), 0);
    edit->caretPlace(at(w / 2 + 2, 0));
    EXPECT_EQ(caret(), int(kFamily.size()));
}

// A double click still takes a word, with its characters whole.
TEST_F(StyleEditClusters, DoubleClickSelectsAWordOfClusters) {
    edit->setMultiline(false);
    const std::string word = "caf" + kNfdE + kKi;
    set("ab " + word + " cd");
    const int x = int(width("ab " + word.substr(0, 2)));
    edit->mouseDown(at(x, 0), 1, 2, 0, false);
    edit->mouseUp(at(x, 0), 1, 0, false);
    EXPECT_EQ(sel(), (std::pair<int, int>{3, 3 + int(word.size())}));
}

// One bullet for each character, and the caret steps over them one by one.
TEST_F(StyleEditClusters, PasswordTextShowsABulletACharacter) {
    edit->setMultiline(false);
    edit->setPassword(true);
    set(kFamily + kNfdE + "a");
    listener.clearPaint();
    edit->paint(nullptr, {0, 0, 400, 300}, spec, qk::Color{0xFF000000u});
    int bullets = 0;
    for (const RecordingListener::Run& r : listener.runs) bullets += r.text == "\xE2\x80\xA2";
    EXPECT_EQ(bullets, 3);
    edit->caretPlace(CaretPosBegin);
    edit->keyDown(Key::Right, 0, 0);
    EXPECT_EQ(caret(), int(kFamily.size()));
}

} // namespace
} // namespace zr::test
