#include "key_press.h"
#include "platform_key_fixture.h"

#include <gtest/gtest.h>

#include <vector>

// Delete, Backspace and Tab in edit fields as the platform delivers them:
// the plain Delete key arrives as the "delete" shortcut before any key
// event, Ctrl is the Super bit, Tab may be typed or move the focus.

namespace zr::test {
namespace {

using namespace modifier;

class EditFieldKeys : public PlatformKeyFixture {};

TEST_F(EditFieldKeys, DeleteAndBackspaceWithAndWithoutASelection) {
    struct Case {
        const char* name;
        const char* text;
        std::vector<KeyPress> keys; // from the end of the text
        const char* after;
    };
    const KeyPress home{Key::Home}, left{Key::Left}, del{Key::Delete};
    const Case cases[] = {
        {"Home, Delete", "abc", {home, del}, "bc"},
        {"Left, Left, Delete", "abc", {left, left, del}, "ac"},
        {"Delete at the end", "abc", {del}, "abc"},
        {"Delete twice", "abc", {home, del, del}, "c"},
        {"Delete with a selection", "abc", {{Key::Left, kShift}, {Key::Left, kShift}, del}, "a"},
        {"Shift+Home, Delete", "abc", {left, {Key::Home, kShift}, del}, "c"},
        {"Backspace", "abc", {{Key::Backspace}}, "ab"},
        {"Ctrl+Delete takes the word after", "one two", {home, {Key::Delete, kSuper}}, "two"},
        {"Ctrl+Delete takes a selection only", "one two", {{Key::Left, kShift}, {Key::Delete, kSuper}}, "one tw"},
        {"Ctrl+Backspace takes the word before", "one two", {{Key::Backspace, kSuper}}, "one "},
        {"Ctrl+Backspace takes a selection only", "one two", {home, {Key::Right, kShift}, {Key::Backspace, kSuper}},
         "ne two"},
    };
    for (const bool multiline : {false, true}) {
        field->setMultiline(multiline);
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.name << (multiline ? ", multi-line" : ""));
            field->setText(c.text, CaretPosEnd);
            focus();
            for (const KeyPress& p : c.keys)
                press(p.key, p.mods);
            EXPECT_EQ(text(), c.after);
        }
    }
    field->setMultiline(false);
    field->setText("abc", CaretPosBegin);
    field->setReadOnly(true);
    press(Key::Delete);
    EXPECT_EQ(text(), "abc") << "a read-only field keeps its text";
}

// The Delete key's undo record is the character's, as Backspace's is.
TEST_F(EditFieldKeys, DeleteWithoutASelectionIsUndoneByUndo) {
    field->setText("abc", CaretPosBegin);
    focus();
    press(Key::Delete);
    press(Key::Delete);
    EXPECT_EQ(text(), "c");
    press(Key::Z, kSuper);
    EXPECT_EQ(text(), "bc");
    press(Key::Z, kSuper);
    EXPECT_EQ(text(), "abc");
}

// A multi-line field types Tab; Ctrl+Tab and Ctrl+Shift+Tab take the focus
// on and back out of it, and Shift+Tab types nothing: it goes back, unless
// lines are selected, which it takes a tab off.
TEST_F(EditFieldKeys, TabIsTypedInAMultiLineFieldAndTheCommandKeyLeavesIt) {
    ZREditField* before = field;
    auto* notes = makeField({10, 50, 200, 60});
    notes->setMultiline(true);
    ZREditField* after = makeField({10, 120, 200, 30});
    const auto focused = [] { return ZRWidget::getFocusedWidget(); };
    struct Case {
        const char* name;
        KeyPress key;
        ZRWidget* lands;
        const char* text;
    };
    const Case cases[] = {
        {"Tab types a tab", {Key::Tab}, notes, "ab\t"},
        {"Ctrl+Tab goes on", {Key::Tab, kSuper}, after, "ab"},
        {"Ctrl+Shift+Tab goes back", {Key::Tab, kSuper | kShift}, before, "ab"},
        {"Super+Tab goes on too", {Key::Tab, kCtrl}, after, "ab"},
        {"Shift+Tab goes back", {Key::Tab, kShift}, before, "ab"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        notes->setText("ab", CaretPosEnd);
        ZRWidget::setFocusedWidget(notes, 0x02);
        ASSERT_EQ(focused(), notes);
        press(c.key.key, c.key.mods);
        EXPECT_EQ(focused(), c.lands);
        EXPECT_EQ(notes->getText().toString(), c.text);
    }
    notes->setText("\ta\n\tb\n", CaretPosBegin);
    ZRWidget::setFocusedWidget(notes, 0x02);
    notes->engine().selectionSelect(0, 6);
    press(Key::Tab, kShift);
    EXPECT_EQ(focused(), notes) << "selected lines keep Shift+Tab";
    EXPECT_EQ(notes->getText().toString(), "a\nb\n");
    // A one-line field's Tab and Ctrl+Tab both move on.
    ZRWidget::setFocusedWidget(before, 0x02);
    press(Key::Tab);
    EXPECT_EQ(focused(), notes);
    ZRWidget::setFocusedWidget(before, 0x02);
    press(Key::Tab, kSuper);
    EXPECT_EQ(focused(), notes);
    EXPECT_EQ(before->getText().toString(), "");
}

} // namespace
} // namespace zr::test
