/*
 * Edits a StyleEdit by typing, key presses and clipboard commands, undoes and redoes the edits,
 * and compares text, caret, selection and the records on the undo stack. set() gives a case its
 * starting text without leaving a record, so undoRedo holds just what the case did. undoTexts()
 * prints those records, and checkInvariants() returns an empty string when it finds nothing wrong.
 * The clipboard is reached through ZRSystem, outside the fixture, so tests that use it put their
 * own text there first.
 */
#include "recording_listener.h"

#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <functional>

namespace zr::test {
namespace {

class StyleEditUndo : public StyleEditFixture {
protected:
    // Oldest record first: + for inserted or - for removed text, the byte offset, the text, and ~
    // if the record is chained to the one after it. "-2:\t" is a tab taken out at offset 2.
    std::vector<std::string> undoTexts() const {
        std::vector<std::string> out;
        for (const UndoEvent& e : edit->undoRedo.undos)
            out.push_back(std::string(e.insert ? "+" : "-") + std::to_string(e.gofs) + ":" + e.text.toString() +
                          (e.chained ? "~" : ""));
        return out;
    }
};

TEST_F(StyleEditUndo, TypingMergesIntoRecordsByWord) {
    struct Case {
        const char* typed;
        std::vector<std::string> records;
    };
    // A record takes in a word and the spaces or the one break after it, then a new record starts.
    // In "a\n\nb" the first break closes "a\n", so the second is a record of its own at offset 2.
    const Case cases[] = {
        {"one two", {"+0:one ", "+4:two"}},
        {"ab  cd", {"+0:ab  ", "+4:cd"}},
        {"ab\ncd", {"+0:ab\n", "+3:cd"}},
        {"\xC3\xA9t\xC3\xA9", {"+0:\xC3\xA9t\xC3\xA9"}}, // characters, not bytes
        {"a\n\nb", {"+0:a\n", "+2:\n", "+3:b"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        set("");
        type(c.typed);
        EXPECT_EQ(undoTexts(), c.records);
        EXPECT_EQ(text(), c.typed);
    }
}

// Typing or pasting over a selection, and what is typed right after it,
// come back in one undo: the selection's text, selected again.
TEST_F(StyleEditUndo, ReplacingASelectionIsOneStep) {
    struct Case {
        const char* name;
        std::function<void(StyleEdit&)> replace;
        const char* replaced;
    };
    const Case cases[] = {
        {"typing", [this](StyleEdit&) { type("X"); }, "abc X"},
        {"typing on", [this](StyleEdit&) { type("XY"); }, "abc XY"},
        {"pasting", [](StyleEdit& e) {
             ZRSystem::setClipboardText("pasted");
             e.paste();
         }, "abc pasted"},
        {"Enter", [](StyleEdit& e) { e.keyDown(Key::Enter, 0, 0); }, "abc \n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        edit->setMultiline(true);
        set("abc def");
        edit->selectionSelect(4, 7);
        c.replace(*edit);
        EXPECT_EQ(text(), c.replaced);
        // Replacing is a removal and an insertion, yet a single undo has to take back both and
        // select 4 to 7 again.
        edit->undo();
        EXPECT_EQ(text(), "abc def");
        EXPECT_EQ(sel(), (std::pair<int, int>{4, 7}));
        edit->redo();
        EXPECT_EQ(text(), c.replaced);
        EXPECT_EQ(checkInvariants(*edit), "");
    }
    ZRSystem::setClipboardText("");
}

TEST_F(StyleEditUndo, UndoRedoOfMergedTypingAndNewEditsDropRedo) {
    type("one two");
    edit->undo();
    EXPECT_EQ(text(), "one ");
    edit->undo();
    EXPECT_EQ(text(), "");
    edit->redo();
    EXPECT_EQ(text(), "one ");
    EXPECT_EQ(caret(), 4);
    edit->undo();
    edit->redo();
    edit->redo();
    EXPECT_EQ(text(), "one two");
    edit->undo();
    type("x");
    edit->redo();
    EXPECT_EQ(text(), "one x") << "a new edit empties the redo stack";
    // Moving away and typing starts a new record even inside a word.
    set("");
    type("ab");
    moveTo(0);
    type("c");
    EXPECT_EQ(undoTexts(), (std::vector<std::string>{"+0:ab", "+0:c"}));
}

TEST_F(StyleEditUndo, RemovalsRestoreAndSelectLongerText) {
    set("hello world");
    moveTo(5);
    edit->keyDown(Key::Backspace, 0, 0);
    edit->undo();
    EXPECT_EQ(text(), "hello world");
    EXPECT_FALSE(edit->selectionIsSelected()) << "a single restored byte is not selected";
    // Six bytes come back selected, unlike the single one above: undo selects 0 to 6, the range it
    // restored.
    edit->selectionSelect(0, 6);
    edit->del();
    EXPECT_EQ(text(), "world");
    edit->undo();
    EXPECT_EQ(text(), "hello world");
    EXPECT_EQ(sel(), std::make_pair(0, 6));
}

TEST_F(StyleEditUndo, RemovingAcrossLinesKeepsHeadAndTailAndOneRecord) {
    set("line one\nline two\nline three\n");
    // The first two lines take 9 bytes each, so offset 24 lies 6 bytes into "line three". The head
    // "line " and the tail "hree" join in one block; the empty second block is there because the
    // text ends with a break.
    edit->selectionSelect(5, 24);
    edit->del();
    EXPECT_EQ(blocks(), (std::vector<std::string>{"line hree\n", ""}));
    ASSERT_EQ(edit->undoRedo.undos.size(), 1u);
    EXPECT_EQ(edit->undoRedo.undos[0].text.toString(), "one\nline two\nline t");
    EXPECT_EQ(edit->undoRedo.undos[0].gofs, 5);
    edit->undo();
    EXPECT_EQ(text(), "line one\nline two\nline three\n");
    EXPECT_EQ(checkInvariants(*edit), "");
    edit->selectionSelectAll();
    edit->del();
    EXPECT_EQ(blocks(), std::vector<std::string>{""});
    EXPECT_EQ(caret(), 0);
}

TEST_F(StyleEditUndo, GroupsUndoAsOneUnit) {
    set("");
    edit->beginUndoGroup();
    type("a ");
    edit->beginUndoGroup();
    type("b ");
    // Ends the inner group only; the Enter that follows still belongs to the outer one, so a, b
    // and the break are undone together.
    edit->endUndoGroup();
    edit->keyDown(Key::Enter, 0, 0);
    edit->endUndoGroup();
    type("c");
    edit->undo();
    EXPECT_EQ(text(), "a b \n");
    edit->undo();
    EXPECT_EQ(text(), "");
    edit->redo();
    EXPECT_EQ(text(), "a b \n");
    // A group with one record behaves as a plain edit.
    edit->beginUndoGroup();
    type("x");
    edit->endUndoGroup();
    EXPECT_FALSE(edit->undoRedo.undos.back().chained);
}

TEST_F(StyleEditUndo, UndoFindsEachRecordFromTheLastOneNotFromTheTop) {
    // Records that add and remove lines far down a long document: finding
    // each one's offset costs about the distance from the last, not the
    // number of lines above it.
    std::string doc;
    for (int i = 0; i < 3000; ++i)
        doc += "line\n";
    struct Case {
        const char* name;
        bool downwards; // each record below the last one, or above it
    };
    for (const Case& c : {Case{"downwards", true}, Case{"upwards", false}}) {
        SCOPED_TRACE(c.name);
        set(doc);
        const int records = 200;
        for (int i = 0; i < records; ++i) {
            // doc.size() is the untouched size, 15000. Downwards the offsets are 14000, 14007,
            // 14014 and so on, beyond the 3 bytes typed just before; upwards they are 15000,
            // 14995, 14990, above the earlier insertions. No insertion touches the one before it,
            // so they stay separate records.
            moveTo(c.downwards ? int(doc.size()) - 5 * records + 7 * i : int(doc.size()) - 5 * i);
            type("ab\n");
        }
        ASSERT_EQ(int(edit->undoRedo.undos.size()), records);
        edit->gofsBlocksWalked = 0;
        while (!edit->undoRedo.undos.empty())
            edit->undo();
        EXPECT_EQ(text(), doc);
        // Allows 20 blocks a record, 4000 in all. Counting from the top would pass some 2800 lines
        // for a record near offset 14000, over half a million for 200 records.
        EXPECT_LT(edit->gofsBlocksWalked, 20 * records);
        edit->gofsBlocksWalked = 0;
        while (!edit->undoRedo.redos.empty())
            edit->redo();
        EXPECT_LT(edit->gofsBlocksWalked, 20 * records);
    }
}

TEST_F(StyleEditUndo, ReadOnlyEnginesRecordNothing) {
    set("abc");
    edit->setReadOnly(true);
    EXPECT_FALSE(edit->keyChar('x', 0));
    edit->selectionSelect(0, 1);
    // del() edits even a read-only engine, whereas keyChar() refuses; the removal leaves no
    // record.
    edit->del();
    EXPECT_EQ(text(), "bc");
    EXPECT_TRUE(edit->undoRedo.undos.empty());
}

TEST_F(StyleEditUndo, EnterKeepsIndentationAndUsesTheConfiguredBreak) {
    struct Case {
        std::string text;
        int caret;
        bool crlf;
        std::string want;
        int wantCaret;
    };
    // The new line copies the indentation left of the caret, and the caret ends up after it. From
    // offset 5 of "\t\tab cd" it moves over a break and two tabs to 8. From offset 1 of "\t\tab"
    // one tab is copied and the other pushed down, which gives two tabs again and caret 3. A CR LF
    // break moves the caret by two bytes.
    const Case cases[] = {
        // At the text's end one break, and the caret on the line it opens.
        {"last", 4, false, "last\n", 5},
        {"", 0, false, "\n", 1},
        {"\t\tab cd", 5, false, "\t\tab \n\t\tcd", 8},
        {"\t\tab", 1, false, "\t\n\t\tab", 3},
        {"ab", 1, true, "a\r\nb", 3},
        {"ab\n", 1, false, "a\nb\n", 2},
        // At the end of a middle line the caret lands on the new empty line.
        {"abc\ndef", 3, false, "abc\n\ndef", 4},
        {"abc\r\ndef", 3, true, "abc\r\n\r\ndef", 5},
        {"a\nb\nc", 1, false, "a\n\nb\nc", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        edit->crlfLineBreaks = c.crlf;
        set(c.text);
        moveTo(c.caret);
        EXPECT_TRUE(edit->keyDown(Key::Enter, 0, 0));
        EXPECT_EQ(text(), c.want);
        EXPECT_EQ(caret(), c.wantCaret);
        EXPECT_EQ(checkInvariants(*edit), "");
    }
    edit->crlfLineBreaks = true;
    set("ab");
    moveTo(1);
    edit->keyDown(Key::Enter, 0, 0);
    EXPECT_EQ(edit->undoRedo.undos.back().text.toString(), "\r\n");
}

TEST_F(StyleEditUndo, TabIndentsWholeLinesAsOneUnit) {
    set("a\n\tb\nc\n");
    edit->selectionSelect(0, 6);
    edit->keyDown(Key::Tab, modifier::kShift, 0);
    EXPECT_EQ(text(), "a\nb\nc\n");
    EXPECT_EQ(undoTexts(), std::vector<std::string>{"-2:\t"});
    set("a\nb\nc\n");
    edit->selectionSelect(0, 5);
    edit->keyDown(Key::Tab, 0, 0);
    EXPECT_EQ(text(), "\ta\n\tb\n\tc\n");
    // Offsets count the text as it stood at that step: the first tab makes line one three bytes
    // long, so line two starts at 3 and line three at 6. The ~ ties the three together for one
    // undo.
    EXPECT_EQ(undoTexts(), (std::vector<std::string>{"+0:\t~", "+3:\t~", "+6:\t"}));
    edit->undo();
    EXPECT_EQ(text(), "a\nb\nc\n");
    edit->redo();
    EXPECT_EQ(text(), "\ta\n\tb\n\tc\n");
    // Inside one line and not from its start: the selection becomes a tab.
    set("abcd");
    edit->selectionSelect(1, 3);
    edit->keyDown(Key::Tab, 0, 0);
    EXPECT_EQ(text(), "a\td");
}

TEST_F(StyleEditUndo, DuplicatingALineKeepsTheCaretOnTheOriginal) {
    set("one\ntwo\n");
    moveTo(5);
    EXPECT_TRUE(edit->keyDown(Key::D, modifier::kSuper, 'd'));
    EXPECT_EQ(text(), "one\ntwo\ntwo\n");
    // The copy goes in above, 4 bytes with its break, and moves the caret from 5 to 9. Further
    // down, "last" is copied with a break added, so 2 becomes 7.
    EXPECT_EQ(caret(), 9);
    set("last");
    moveTo(2);
    edit->keyDown(Key::D, modifier::kSuper, 'd');
    EXPECT_EQ(text(), "last\nlast") << "a last line without a break still gets its own copy";
    EXPECT_EQ(caret(), 7);
    edit->undo();
    EXPECT_EQ(text(), "last");
}

TEST_F(StyleEditUndo, DuplicatingSelectedLinesKeepsCaretAndSelectionTogether) {
    // The copy goes above; the caret stays at its end of the selection on
    // the original lines, whichever end that is.
    for (int caretAt : {1, 6}) {
        SCOPED_TRACE(caretAt);
        set("one\ntwo\nx");
        moveTo(caretAt);
        // selectionSelect leaves the caret where moveTo put it, which is how both ends get tested.
        // The copy of the two lines is 8 bytes long, so 1 to 6 becomes 9 to 14.
        edit->selectionSelect(1, 6);
        edit->keyDown(Key::D, modifier::kSuper, 'd');
        EXPECT_EQ(text(), "one\ntwo\none\ntwo\nx");
        EXPECT_EQ(sel(), std::make_pair(9, 14));
        EXPECT_EQ(caret(), caretAt + 8);
    }
}

TEST_F(StyleEditUndo, ClipboardCommands) {
    set("alpha\nbeta");
    // Offsets 2 to 8 hold "pha", the break and "be", six bytes; pasting them at 4 puts the caret
    // at 10.
    edit->selectionSelect(2, 8);
    edit->cut();
    EXPECT_EQ(text(), "alta");
    EXPECT_EQ(ZRSystem::getClipboardText().toString(), "pha\nbe");
    moveTo(4);
    edit->paste();
    EXPECT_EQ(text(), "altapha\nbe");
    EXPECT_EQ(caret(), 10);
    // CR LF pasted into LF text is kept as it came.
    set("x\ny");
    moveTo(1);
    ZRSystem::setClipboardText("1\r\n2");
    edit->paste();
    EXPECT_EQ(text(), "x1\r\n2\ny");
    EXPECT_EQ(blocks(), (std::vector<std::string>{"x1\r\n", "2\n", "y"}));
    edit->undo();
    EXPECT_EQ(text(), "x\ny");
    // Single-line engines take the first line only.
    edit->setMultiline(false);
    set("ab");
    ZRSystem::setClipboardText("cd\nef");
    edit->caretPlace(CaretPosEnd);
    edit->paste();
    EXPECT_EQ(text(), "abcd");
    // Password text is never copied or cut.
    edit->setPassword(true);
    ZRSystem::setClipboardText("kept");
    edit->selectionSelectAll();
    edit->cut();
    edit->copy();
    EXPECT_EQ(text(), "abcd");
    EXPECT_EQ(ZRSystem::getClipboardText().toString(), "kept");
}

TEST_F(StyleEditUndo, PastingAfterATrailingBreakKeepsLinesInOrder) {
    set("ab");
    edit->caretPlace(CaretPosEnd);
    ZRSystem::setClipboardText("c\n");
    edit->paste();
    ZRSystem::setClipboardText("L1\nL2");
    // The caret now stands on the empty block after the break; this text has to go into that
    // block, not before it.
    edit->paste();
    EXPECT_EQ(text(), "abc\nL1\nL2");
    EXPECT_EQ(checkInvariants(*edit), "");
    edit->undo();
    edit->undo();
    EXPECT_EQ(text(), "ab");
    edit->redo();
    edit->redo();
    EXPECT_EQ(text(), "abc\nL1\nL2");
}

} // namespace
} // namespace zr::test
