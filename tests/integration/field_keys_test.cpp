/*
 * Sends real key presses to editable fields and compares the text that is left. Two fixtures open
 * their own scene in a window: one with five kinds of field side by side, one with a multi-line
 * field on a tab page. The first test runs a table of key sequences against a table of fields, and
 * puts the same "12345" into the field before each sequence. The second checks which of Tab and
 * Ctrl+Tab the field keeps. Input is followed by settle(), so the text is read after the window
 * has handled it.
 */
#include "value_editors_window.h"
#include "zr/containers/tabs/tab_widget_registrations.h"
#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/controls/compound/zr_editable_combo_box.h"
#include "zr/controls/compound/zr_spin_box.h"
#include "zr/controls/value/zr_number_edit.h"
#include "zr/text/zr_edit_field.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <functional>
#include <string>
#include <vector>

// Forward Delete and Cut in every kind of editable field, from the keyboard
// of a real window: XTest presses Delete, the keypad's Delete, Ctrl+Delete,
// Ctrl+Backspace and Ctrl+X, with and without a selection.

namespace e2e {
namespace {

// The limits of 0 to 99999 leave room for "12345" and for what the cases make of it, so clamping
// does not change a result.
const char* const kScene = "ZREditField\n"
                           "\tid line\n"
                           "\tlp\n\t\twidth 200\n\t\theight 28\n"
                           "ZREditField\n"
                           "\tid notes\n"
                           "\tmultiline 1\n"
                           "\tlp\n\t\twidth 200\n\t\theight 56\n"
                           "ZRNumberEditInt\n"
                           "\tid number\n"
                           "\tlimits\n\t\tmin 0\n\t\tmax 99999\n"
                           "\tlp\n\t\twidth 120\n\t\theight 28\n"
                           "ZRSpinBox\n"
                           "\tid spin\n"
                           "\tlimits\n\t\tmin 0\n\t\tmax 99999\n"
                           "\tlp\n\t\twidth 160\n\t\theight 28\n"
                           "ZREditableComboBox\n"
                           "\tid combo\n"
                           "\tlp\n\t\twidth 200\n\t\theight 28\n";

const char* const kSheet = "#root { background-color: #202020 }"
                           "ZREditField, ZRNumberEditInt, ZREditFieldCustom { color: #ffffff;"
                           " background-color: #303030; font-family: \"DejaVu Sans\"; font-size: 14px }";

class FieldKeysWindowConcurrent : public ValueEditorsWindow {
protected:
    void SetUp() override {
        ValueEditorsWindow::SetUp();
        // The base's skip or fatal failure does not stop this function by itself, so it must not
        // go on to open a scene.
        if (IsSkipped() || HasFatalFailure()) return;
        // Both registrations come before openScene, whose text names the widget types.
        zr::registerEditFieldWidgets();
        zr::registerCompoundWidgets();
        openScene(360, 320, kScene, kSheet);
    }
    // Keys in order, each with the modifiers held around it.
    void keys(std::initializer_list<std::pair<unsigned long, unsigned long>> presses) {
        // A modifier of 0 means a bare key. Others are pressed and released around their own key,
        // so two Shift+Left presses in a row are two full strokes and still extend one selection.
        for (const auto& [modifier, key] : presses) {
            if (modifier != 0) holdKey(modifier, true);
            tapKey(key);
            if (modifier != 0) holdKey(modifier, false);
        }
        settle(2);
    }
    void typeDigits(const std::string& digits) {
        // The X keysyms of printable Latin-1 characters equal their codes, '1' being 0x31 in both.
        // The step through unsigned char keeps a negative char from being sign-extended.
        for (char c : digits) tapKey((unsigned long)(unsigned char)c);
        settle(2);
    }
};

// Each field with "12345" typed; the keys, from the end; what is left.
TEST_F(FieldKeysWindowConcurrent, DeleteTakesTheCharacterAfterTheCaretInEveryField) {
    // The edit member is the widget expected to hold the focus and the text; for the spin box that
    // is its inner edit, not the spin box.
    struct Field {
        const char* name;
        zr::ZREditFieldCustom* edit;
        // Clicks the field and makes it take typing.
        std::function<void()> enter;
    };
    auto* line = zr::typedCast<zr::ZREditField>(widget("line"));
    auto* notes = zr::typedCast<zr::ZREditField>(widget("notes"));
    auto* number = zr::typedCast<zr::ZRNumberEditInt>(widget("number"));
    auto* spin = zr::typedCast<zr::ZRSpinBox>(widget("spin"));
    auto* combo = zr::typedCast<zr::ZREditableComboBox>(widget("combo"));
    ASSERT_TRUE(line && notes && number && spin && combo);
    const auto clickInto = [this](zr::ZRWidget* w) {
        // Near the left edge, 8 in, and at half the height of the padding box.
        const qk::Vec2T<int> p = at(w, 8, w->getPaddingRect().h / 2);
        click(p.x, p.y);
        settle(2);
    };
    const Field fields[] = {
        {"edit field", line, [&] { clickInto(line); }},
        {"multi-line edit field", notes, [&] { clickInto(notes); }},
        {"number edit", number,
         [&] {
             clickInto(number);
             // Return is sent only while the number edit is still read-only after the click; the
             // typing that follows needs it writable.
             if (number->getReadOnly()) tapKey(XK_Return);
             settle(1);
         }},
        {"spin box", &spin->getEdit(), [&] { clickInto(&spin->getEdit()); }},
        {"editable combo box", combo, [&] { clickInto(combo); }},
    };
    struct Case {
        const char* name;
        std::vector<std::pair<unsigned long, unsigned long>> presses;
        const char* left;
    };
    // All sequences start with the caret behind the 5. Left, Left puts it between 3 and 4, so
    // Delete takes the 4 and leaves "1235"; two Shift+Left select "45", and Delete leaves "123".
    // The digits form one word, so Ctrl+Delete from the start and Ctrl+Backspace from the end
    // empty the field.
    const Case cases[] = {
        {"Home, Delete", {{0, XK_Home}, {0, XK_Delete}}, "2345"},
        {"Left, Left, Delete", {{0, XK_Left}, {0, XK_Left}, {0, XK_Delete}}, "1235"},
        {"the keypad's Delete", {{0, XK_Home}, {0, XK_KP_Delete}, {0, XK_KP_Delete}}, "345"},
        {"Delete of a selection", {{XK_Shift_L, XK_Left}, {XK_Shift_L, XK_Left}, {0, XK_Delete}}, "123"},
        {"Delete at the end", {{0, XK_Delete}}, "12345"},
        {"Ctrl+Delete from the start", {{0, XK_Home}, {XK_Control_L, XK_Delete}}, ""},
        {"Ctrl+Delete of a selection", {{0, XK_Home}, {XK_Shift_L, XK_Right}, {XK_Control_L, XK_Delete}}, "2345"},
        {"Ctrl+Backspace of a selection", {{XK_Shift_L, XK_Left}, {XK_Control_L, XK_BackSpace}}, "1234"},
        {"Ctrl+Backspace", {{XK_Control_L, XK_BackSpace}}, ""},
        // A cut takes the selection and nothing without one.
        {"Ctrl+X with nothing selected", {{0, XK_Left}, {XK_Control_L, XK_x}}, "12345"},
        {"Ctrl+X at the end", {{XK_Control_L, XK_x}}, "12345"},
        {"Ctrl+X of a selection", {{XK_Shift_L, XK_Left}, {XK_Control_L, XK_x}}, "1234"},
    };
    for (const Field& f : fields) {
        // Five fields times twelve cases make 60 rounds in the same window, so each round has to
        // set up its own text; the trace names the round that failed.
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << f.name << ": " << c.name);
            f.enter();
            // Fatal on purpose: without the focus, the keys of the remaining rounds would go to
            // some other widget.
            ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), f.edit) << saveLastFrame("no-focus");
            // Selecting everything lets the typed digits replace what the previous case left, and
            // the caret ends up behind them.
            keys({{XK_Control_L, XK_a}});
            typeDigits("12345");
            ASSERT_EQ(f.edit->getText().view(), "12345") << saveLastFrame("typed");
            // The presses are in a vector, which does not convert to the initializer list keys()
            // takes, so they go one by one, with a settle after each.
            for (const auto& [modifier, key] : c.presses) keys({{modifier, key}});
            EXPECT_EQ(f.edit->getText().view(), c.left) << saveLastFrame("deleted");
            keys({{0, XK_Escape}});
        }
    }
}

// Page A holds the field and page B is a bare widget; counted from 0 they are pages 0 and 1.
const char* const kPages = "ZRTabContainer\n"
                           "\tid tabs\n"
                           "\tlp\n\t\twidth 300\n\t\theight 160\n"
                           "\tZREditField\n"
                           "\t\tid notes\n"
                           "\t\tmultiline 1\n"
                           "\t\ttab-title A\n"
                           "\tZRWidget\n"
                           "\t\tid pageB\n"
                           "\t\ttab-title B\n";

class FieldInPagesWindowConcurrent : public ValueEditorsWindow {
protected:
    void SetUp() override {
        ValueEditorsWindow::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::registerEditFieldWidgets();
        zr::registerTabWidgets();
        openScene(320, 200, kPages, kSheet);
    }
};

// Ctrl+Tab in a multi-line field on a page goes to the tab container, which
// shows the next page; Tab alone stays the field's.
TEST_F(FieldInPagesWindowConcurrent, CtrlTabInAFieldTurnsThePage) {
    auto* tabs = zr::typedCast<zr::ZRTabContainer>(widget("tabs"));
    auto* notes = zr::typedCast<zr::ZREditField>(widget("notes"));
    ASSERT_TRUE(tabs && notes);
    for (int i = 0; i < 40; ++i) step(1.0 / 60);
    settle();
    const qk::Vec2T<int> p = at(notes, 20, 20);
    click(p.x, p.y);
    settle(2);
    // Checked before Tab is pressed, since the test is about keys that arrive at the focused field
    // first.
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), notes) << saveLastFrame("no-focus");
    tapKey(XK_Tab);
    settle(2);
    // The tab character in the text shows that the field consumed the key itself.
    EXPECT_EQ(notes->getText().view(), "\t");
    // Control stays down around the whole Tab stroke, so the press arrives with the modifier set.
    holdKey(XK_Control_L, true);
    tapKey(XK_Tab);
    holdKey(XK_Control_L, false);
    settle(2);
    // Turning from page 0 to page 1 shows that the container got the key; the text check after it
    // shows that the field did not type it as well.
    EXPECT_EQ(tabs->getCurrentPage(), 1) << saveLastFrame("page");
    EXPECT_EQ(notes->getText().view(), "\t") << "Ctrl+Tab typed nothing";
}

} // namespace
} // namespace e2e
