/*
 * Feeds keys, typed characters and mouse events to the editor and checks the text, caret and
 * selection they leave behind. The usual round is to load a text, place the caret by byte offset,
 * send events and compare with literal offsets, where a selection of {-1, -1} stands for none.
 * Return values are checked too, as they tell the caller whether an event was taken. Settings such
 * as read-only stay in force for the rest of a test body, so the order of its statements matters.
 */
#include "recording_listener.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

using namespace modifier;

class StyleEditInput : public StyleEditFixture {};

// The command key is the Super bit (physical Ctrl on this platform).
TEST_F(StyleEditInput, NavigationKeys) {
    // Both from and caret are byte offsets into text. Rows that name no text run on the default
    // string, whose words start at 0, 6, 11 and 17.
    struct Case {
        const char* name;
        Key key;
        ModifierKeys mods;
        int from;
        int caret;
        std::pair<int, int> selection;
        const char* text = "alpha beta\ngamma delta\n";
    };
    // "alpha beta\ngamma delta\n": line 2 starts at 11, the final break
    // is byte 22.
    const Case cases[] = {
        {"Ctrl+Right moves by word", Key::Right, kSuper, 0, 6, {-1, -1}},
        {"Ctrl+Left moves by word", Key::Left, kSuper, 8, 6, {-1, -1}},
        {"Alt+Right moves by word", Key::Right, kAlt, 0, 6, {-1, -1}},
        {"Right moves a character", Key::Right, kNone, 0, 1, {-1, -1}},
        {"Home goes to the line start", Key::Home, kNone, 14, 11, {-1, -1}},
        {"End goes to the line end", Key::End, kNone, 12, 22, {-1, -1}},
        {"Ctrl+Home goes to the text start", Key::Home, kSuper, 14, 0, {-1, -1}},
        {"Ctrl+End goes behind the final break", Key::End, kSuper, 2, 23, {-1, -1}},
        {"Ctrl+Down goes behind the final break", Key::Down, kSuper, 2, 23, {-1, -1}},
        {"Shift+Ctrl+End extends over the final break", Key::End, kShift | kSuper, 2, 23, {2, 23}},
        {"Ctrl+End without a final break", Key::End, kSuper, 2, 9, {-1, -1}, "one\ntwo x"},
        {"Ctrl+End behind a final CR LF", Key::End, kSuper, 0, 10, {-1, -1}, "one\r\ntwo\r\n"},
        {"Ctrl+Up goes to the text start", Key::Up, kSuper, 14, 0, {-1, -1}},
        {"Shift+End extends", Key::End, kShift, 2, 10, {2, 10}},
        {"Shift+Ctrl+Right extends by word", Key::Right, kShift | kSuper, 0, 6, {0, 6}},
        {"Down goes to the nearest column", Key::Down, kNone, 2, 12, {-1, -1}},
        {"Up on the first line stays", Key::Up, kNone, 3, 3, {-1, -1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set(c.text);
        moveTo(c.from);
        // Up and Down steer by a remembered x. Taking it from the new caret place keeps the
        // vertical rows independent of the rows before them.
        edit->caretUpdateWantedX();
        // Every row expects true, even Up on the first line, where the caret stays at 3.
        EXPECT_TRUE(edit->keyDown(c.key, c.mods, 0));
        EXPECT_EQ(caret(), c.caret);
        EXPECT_EQ(sel(), c.selection);
    }
}

// What is typed after Ctrl+End lands behind the text's final break.
TEST_F(StyleEditInput, TypingAfterCtrlEndAppendsToTheText) {
    set("one\ntwo\n");
    // The caret goes to 8, on the empty line that the final break opens, so the x becomes byte 8
    // and the caret ends at 9.
    EXPECT_TRUE(edit->keyDown(Key::End, kSuper, 0));
    EXPECT_TRUE(edit->keyChar('x', 0));
    qk::ImmutableString text;
    edit->getText(text);
    EXPECT_EQ(text.view(), "one\ntwo\nx");
    EXPECT_EQ(caret(), 9);
}

TEST_F(StyleEditInput, VerticalMovesHoldTheirColumnThroughShortLines) {
    set("a long first line\nx\na long first line");
    // The lines start at 0, 18 and 20. From column 10 the first Down is held at 19, the end of the
    // one-character line, the second reaches 20 + 10 = 30, and two Ups return to 10.
    moveTo(10);
    // The column is taken once, before the first move. If a vertical move replaced it, the second
    // Down would go on from the short line's column 1 and miss 30.
    edit->caretUpdateWantedX();
    edit->keyDown(Key::Down, 0, 0);
    EXPECT_EQ(caret(), 19);
    edit->keyDown(Key::Down, 0, 0);
    EXPECT_EQ(caret(), 30);
    edit->keyDown(Key::Up, 0, 0);
    edit->keyDown(Key::Up, 0, 0);
    EXPECT_EQ(caret(), 10);
}

TEST_F(StyleEditInput, DeletionKeys) {
    struct Case {
        const char* name;
        Key key;
        ModifierKeys mods;
        int from;
        std::string text;
    };
    // The words start at 0, 4 and 8. Deleting a word backward from 7 removes bytes 4 to 6 and
    // leaves both spaces, while deleting forward from 4 takes the space after the word as well.
    // Backspace at 0 has nothing to remove, but keyDown still returns true.
    const Case cases[] = {
        {"Backspace", Key::Backspace, kNone, 9, "one two hree"},
        {"Delete", Key::Delete, kNone, 8, "one two hree"},
        {"Ctrl+Backspace deletes a word", Key::Backspace, kSuper, 7, "one  three"},
        {"Ctrl+Delete deletes a word", Key::Delete, kSuper, 4, "one three"},
        {"Alt+Delete deletes a word", Key::Delete, kAlt, 4, "one three"},
        {"Backspace joins lines", Key::Backspace, kNone, 0, "one two three"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set("one two three");
        moveTo(c.from);
        EXPECT_TRUE(edit->keyDown(c.key, c.mods, 0));
        EXPECT_EQ(text(), c.text);
    }
    set("ab\r\ncd");
    // Byte 4 is the start of "cd", behind both the CR and the LF.
    moveTo(4);
    edit->keyDown(Key::Backspace, 0, 0);
    EXPECT_EQ(text(), "abcd") << "a CR LF goes in one step";
    set("one two");
    moveTo(7);
    edit->keyDown(Key::Backspace, kSuper, 0);
    EXPECT_EQ(text(), "one ");
    // Setting the text empties the history, so the count covers this one key press.
    EXPECT_EQ(edit->undoRedo.undos.size(), 1u) << "one record for the whole word";
}

TEST_F(StyleEditInput, SingleLineAndReadOnlyHandling) {
    edit->setMultiline(false);
    set("abc");
    // With a single line there is nowhere to go vertically, so both keys are reported as not
    // handled.
    EXPECT_FALSE(edit->keyDown(Key::Up, 0, 0));
    EXPECT_FALSE(edit->keyDown(Key::Down, 0, 0));
    EXPECT_TRUE(edit->keyDown(Key::Left, 0, 0));
    // Enter inserts nothing here and its result follows the listener: false at first, true once
    // enterResult is set.
    EXPECT_FALSE(edit->keyDown(Key::Enter, 0, 0));
    listener.enterResult = true;
    EXPECT_TRUE(edit->keyDown(Key::Enter, 0, 0));
    edit->setReadOnly(true);
    moveTo(1);
    // Read-only refuses plain caret moves and deletion but still lets Shift+Right extend a
    // selection. The caret stands at 1, so neither Right runs into the end of the text.
    EXPECT_FALSE(edit->keyDown(Key::Right, 0, 0));
    EXPECT_TRUE(edit->keyDown(Key::Right, kShift, 0));
    EXPECT_FALSE(edit->keyDown(Key::Backspace, 0, 0));
    EXPECT_EQ(text(), "abc");
}

TEST_F(StyleEditInput, TypedCharacters) {
    set("");
    EXPECT_FALSE(edit->keyChar(0, 0));
    EXPECT_FALSE(edit->keyChar('c', kSuper)) << "a shortcut";
    // Super alone inserts nothing, but Super together with Alt types the character.
    EXPECT_TRUE(edit->keyChar('a', kSuper | kAlt));
    EXPECT_TRUE(edit->keyChar(0x20AC, 0));
    // The highest Unicode code point is 0x10FFFF, so this value is one too high and goes in as
    // U+FFFD, the bytes EF BF BD.
    EXPECT_TRUE(edit->keyChar(0x110000, 0));
    EXPECT_EQ(text(), "a\xE2\x82\xAC\xEF\xBF\xBD");
    edit->selectionSelect(0, 1);
    edit->keyChar('z', 0);
    EXPECT_EQ(text(), "z\xE2\x82\xAC\xEF\xBF\xBD");
}

TEST_F(StyleEditInput, DoubleClickSelectsTheWordUnderThePress) {
    struct Case {
        const char* before; // the text left of the press
        std::pair<int, int> want;
    };
    // In "foo  bar" the words cover bytes 0 to 3 and 5 to 8. The last row presses on the second of
    // the two spaces and gets the word before the gap, not the one after it.
    const Case cases[] = {
        {"", {0, 3}},        {"f", {0, 3}},        {"foo  ", {5, 8}},
        {"foo  b", {5, 8}},  {"foo  ba", {5, 8}},  {"foo ", {0, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        set("foo  bar");
        // One pixel past the measured text puts the press just inside the next character rather
        // than on the edge between two.
        const qk::Vec2T<int> p = at(int(width(c.before)) + 1, 0);
        edit->mouseDown(p, 1, 2, 0, false);
        edit->mouseUp(p, 1, 0, false);
        EXPECT_EQ(sel(), c.want);
    }
    // Dragging from a word's first byte keeps that word as the start.
    set("foo  bar baz");
    edit->mouseDown(at(int(width("foo  ")) + 1, 0), 1, 2, 0, false);
    // The pointer is only inside "baz", yet the selection reaches 12, the end of that word: a drag
    // begun by a double click grows by whole words.
    edit->mouseMove(at(int(width("foo  bar b")) + 1, 0));
    EXPECT_EQ(sel(), std::make_pair(5, 12));
}

TEST_F(StyleEditInput, ClicksSelectCharactersWordsAndLines) {
    set("one two  three\nnext line");
    const int x = int(width("one tw"));
    for (int clicks : {1, 2, 3, 4}) {
        SCOPED_TRACE(clicks);
        edit->mouseDown(at(x, 0), 1, clicks, 0, false);
        edit->mouseUp(at(x, 0), 1, 0, false);
        // The press falls at byte 6, inside "two". Two clicks take the word, 4 to 7, three take
        // the line without its break, 0 to 14, and one or four leave nothing selected.
        const std::pair<int, int> want = clicks == 2 ? std::pair(4, 7) : clicks == 3 ? std::pair(0, 14)
                                                                                      : std::pair(-1, -1);
        EXPECT_EQ(sel(), want);
    }
    // Dragging selects between the press and the pointer, either way round.
    edit->mouseDown(at(x, 1), 1, 1, 0, false);
    edit->mouseMove(at(2, 0));
    edit->mouseUp(at(2, 0), 1, 0, false);
    // The drag ran backward, but the selection is kept with its lower end first, so both its start
    // and the caret are 0.
    EXPECT_EQ(sel().first, 0);
    EXPECT_EQ(caret(), 0);
    // Shift-click extends from the anchor.
    moveTo(2);
    edit->selectionSelectNothing();
    edit->mouseDown(at(int(width("one two  th")), 0), 1, 1, kShift, false);
    // The release is far from the press on purpose: without a mouseMove it must not change the
    // selection of 2 to 11.
    edit->mouseUp(at(0, 0), 1, 0, false);
    EXPECT_EQ(sel(), std::make_pair(2, 11));
    // With selection off a press does nothing at all.
    edit->setSelection(false);
    edit->selectionSelectNothing();
    moveTo(1);
    edit->mouseDown(at(x, 0), 1, 1, 0, false);
    EXPECT_EQ(caret(), 1);
    // A state of 0 shows that the press began no drag either.
    EXPECT_EQ(edit->selectState, 0);
}

} // namespace
} // namespace zr::test
