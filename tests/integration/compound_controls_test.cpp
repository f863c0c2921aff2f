/*
 * Opens a real window on one text scene, plays clicks and keys on its widgets, and reads back
 * values, focus, open menus and commit events. SetUp registers the compound widgets before it
 * opens the scene that names them, then keeps typed pointers to the three widgets for the tests.
 * The helpers clickOn and typeText let the window settle and store a capture in lastFrame, which
 * the tests' failure messages save under a name. Menus are looked up afresh with openMenuOf after
 * input that may open, refill or close them.
 */
#include "glyph_ink.h"
#include "window_app.h"
#include "zr/containers/message_dialog.h"
#include "zr/containers/zr_message_dialog.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/controls/compound/zr_easing_select.h"
#include "zr/controls/compound/zr_editable_combo_box.h"
#include "zr/controls/compound/zr_spin_box.h"
#include "zr/controls/menu/zr_menu_window.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <string>
#include <vector>

// The spin box, the easing select, the editable combo box and the message
// dialog's input line in a
// real window, driven by XTest clicks and typing.

namespace e2e {
namespace {

// The tests depend on these numbers: the limits 0 to 500 and the step 5 decide the spin box
// results, and the order of the items gives their values, from Apple at 0 to Chestnut at 3.
const char* const kScene = "ZRSpinBox\n"
                           "\tid spin\n"
                           "\tlimits\n\t\tmin 0\n\t\tmax 500\n"
                           "\tstep 5\n"
                           "\tlp\n\t\twidth 160\n\t\theight 28\n"
                           "ZREasingSelect\n"
                           "\tid easing\n"
                           "\tlp\n\t\twidth 300\n\t\theight 28\n"
                           "ZREditableComboBox\n"
                           "\tid fruit\n"
                           "\titems\n"
                           "\t\titem\n\t\t\ttext Apple\n"
                           "\t\titem\n\t\t\ttext Banana\n"
                           "\t\titem\n\t\t\ttext Cherry\n"
                           "\t\titem\n\t\t\ttext Chestnut\n"
                           "\tlp\n\t\twidth 200\n\t\theight 28\n";

const char* const kSheet = "#root { background-color: #ffffff }"
                           "ZREditField { color: #000000; font-family: \"DejaVu Sans\"; font-size: 16px }"
                           "ZRLabel { color: #000000; font-family: \"DejaVu Sans\"; font-size: 16px }"
                           "ZRButton { background-color: #c0c0c0 }"
                           "ZRIcon { width: 16px; height: 16px }"
                           "ZRMenuWindow { background-color: #d0d0d0 }";

class CompoundControlsConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        // A skip or a fatal failure in the base SetUp returns only from that call, so it has to be
        // asked for here before the window is used.
        if (IsSkipped() || HasFatalFailure()) return;
        zr::registerCompoundWidgets();
        fonts.start();
        open(400, 300, kScene, kSheet);
        // The same holds for open: after a fatal failure in it the lines below would work on a
        // window that may not be there.
        if (HasFatalFailure()) return;
        fonts.useAtlasOf(vgContext);
        // The root gets the address of styles, so TearDown takes it away again before the base
        // class ends the window.
        viewport->root->setOwnStyleContext(&styles);
        spin = zr::typedCast<zr::ZRSpinBox>(widget("spin"));
        easing = zr::typedCast<zr::ZREasingSelect>(widget("easing"));
        ASSERT_NE(spin, nullptr);
        ASSERT_NE(easing, nullptr);
        fruit = zr::typedCast<zr::ZREditableComboBox>(widget("fruit"));
        ASSERT_NE(fruit, nullptr);
        fruit->addEventHandler(
            [this](zr::ZRWidget*, const zr::WidgetEvent& e) {
                // Only finished changes of the combo box itself count: events from other targets
                // and changes still in progress are left out. The recorded value tells where the
                // text came from, kListRef or kTextRef.
                if (e.type == zr::EventType::Changed && e.target == fruit && !e.inProgress)
                    commits.push_back(uint32_t(e.value));
                return false;
            },
            1);
        settle();
    }
    void TearDown() override {
        // GoogleTest runs TearDown even after a SetUp that failed or skipped, so the viewport may
        // still be null here.
        if (viewport != nullptr && viewport->root != nullptr) viewport->root->setOwnStyleContext(nullptr);
        WindowApp::TearDown();
        // Fonts stop last, the reverse of SetUp, where they start before the window opens.
        fonts.stop();
    }
    void typeText(std::string_view text) {
        // X keysyms of Latin-1 characters equal their codes, so 'c' (0x63) is already XK_c. The
        // cast through unsigned char keeps a byte above 0x7F from turning into a huge
        // sign-extended number. Each byte is one key tap, so multi-byte UTF-8 text can't be typed
        // this way.
        for (char c : text) tapKey(c == ' ' ? XK_space : (unsigned long)(unsigned char)c);
        settle(2);
        lastFrame = capture();
    }
    // The centre of a widget in window pixels.
    qk::Vec2T<int> centreOf(zr::ZRWidget* w) {
        const qk::RectT<int> r = w->getRectInRoot();
        const qk::RectT<int> content = viewport->root->getContentRoot()->getRectInRoot();
        // Both rectangles are relative to the root, so subtracting the content's origin leaves
        // window pixels. With a content origin of 4, a widget at x 10 and 160 wide has its centre
        // at 10 - 4 + 80 = 86.
        return {r.x - content.x + r.w / 2, r.y - content.y + r.h / 2};
    }
    void clickOn(zr::ZRWidget* w) {
        const qk::Vec2T<int> p = centreOf(w);
        click(p.x, p.y);
        settle(2);
        lastFrame = capture();
    }
    // Steps half a second of frames (30 at 1/60) before it looks, then walks the whole widget tree
    // from the root. A menu that is already dying doesn't count, so null means that the target has
    // no open menu; tests use this to check that a list has closed.
    zr::ZRMenuWindow* openMenuOf(zr::ZRWidget* target) {
        for (int i = 0; i < 30; ++i) step(1.0 / 60);
        settle();
        for (zr::ZRWidget* w = viewport->root; w != nullptr; w = w->findNextDeep(nullptr, 0)) {
            auto* menu = zr::typedCast<zr::ZRMenuWindow>(w);
            if (menu != nullptr && menu->getTarget() == target && !menu->isDying()) return menu;
        }
        return nullptr;
    }

    ApplicationFonts fonts;
    zr::ZRSpinBox* spin = nullptr;
    zr::ZREasingSelect* easing = nullptr;
    zr::ZREditableComboBox* fruit = nullptr;
    std::vector<uint32_t> commits;
};

// A click into the number starts typing; Enter goes back to stepping, where
// the arrow keys and the buttons move by the step.
TEST_F(CompoundControlsConcurrent, TypeIntoASpinBoxThenStepIt) {
    clickOn(&spin->getEdit());
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), &spin->getEdit()) << saveLastFrame("spin-click");
    typeText("123");
    // The value follows the typing at once, before Enter.
    EXPECT_EQ(spin->getValue(), 123) << spin->getEdit().getText().view() << saveLastFrame("spin-typed");
    typeText("4");
    EXPECT_EQ(spin->getValue(), 500) << "typing past the limit clamps the value";
    EXPECT_EQ(spin->getEdit().getText().view(), "1234") << "but keeps what was typed";

    tapKey(XK_Return);
    settle(2);
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), spin) << "Enter ends typing";
    EXPECT_FALSE(spin->isEditing());
    // 42 lies between two steps, which shows that the arrows go to multiples of 5: Right gives 45,
    // not 47, and Left then gives 40. The button goes back up to 45.
    spin->setValue(42);
    tapKey(XK_Right);
    settle(2);
    EXPECT_EQ(spin->getValue(), 45);
    tapKey(XK_Left);
    settle(2);
    EXPECT_EQ(spin->getValue(), 40);
    clickOn(&spin->getIncButton());
    EXPECT_EQ(spin->getValue(), 45);
    EXPECT_EQ(spin->getEdit().getText().view(), "45") << saveLastFrame("spin-stepped");
}

// Opens the curve list by a click, picks a row and reads the combined value of curve and
// direction. The row number is not that value: row 3 is expected to give 5, because the direction
// counts too. The direction list must be usable afterwards.
TEST_F(CompoundControlsConcurrent, PickAnEasingFromTheLists) {
    clickOn(&easing->getCurveSelector());
    zr::ZRMenuWindow* menu = openMenuOf(&easing->getCurveSelector());
    ASSERT_NE(menu, nullptr) << saveLastFrame("easing-no-menu");
    zr::ZRWidget* row = menu->getList().getRowWidget(3);
    ASSERT_NE(row, nullptr);
    clickOn(row);
    for (int i = 0; i < 20; ++i) step(1.0 / 60);
    settle();
    EXPECT_EQ(easing->getValue(), 5) << "Quad with the remembered direction Ease Out" << saveLastFrame("easing-quad");
    EXPECT_FALSE(easing->getDirectionSelector().hasState(zr::WidgetState::Disabled));
}

// A press into the field opens the list; typing filters it, the arrow keys
// pick a match and Enter takes it. Typed text outside the list is kept and
// reported as typed; a click on a row takes it from the list.
TEST_F(CompoundControlsConcurrent, TypeIntoAnEditableComboBoxAndPickFromItsList) {
    clickOn(fruit);
    ASSERT_EQ(zr::ZRWidget::getFocusedWidget(), fruit) << saveLastFrame("fruit-click");
    ASSERT_NE(openMenuOf(fruit), nullptr) << "a press opens the list" << saveLastFrame("fruit-no-menu");
    typeText("che");
    // Looked up again, since typing may have changed or replaced the menu found above.
    zr::ZRMenuWindow* menu = openMenuOf(fruit);
    ASSERT_NE(menu, nullptr) << saveLastFrame("fruit-typed");
    EXPECT_EQ(menu->getNumItems(), 2) << "Cherry and Chestnut match" << saveLastFrame("fruit-filtered");
    EXPECT_EQ(zr::ZRWidget::getFocusedWidget(), fruit) << "the keyboard stays in the field";
    // The first Down reaches Cherry and the second Chestnut. The value checked below is 3, the
    // place in the full list, not 1, the place among the two matches.
    tapKey(XK_Down);
    tapKey(XK_Down);
    tapKey(XK_Return);
    settle(3);
    EXPECT_EQ(openMenuOf(fruit), nullptr);
    EXPECT_EQ(fruit->getText().view(), "Chestnut") << saveLastFrame("fruit-picked");
    EXPECT_EQ(fruit->getValue(), 3);
    ASSERT_FALSE(commits.empty());
    EXPECT_EQ(commits.back(), uint32_t(zr::ZREditableComboBox::kListRef));

    // Free text: Enter opens the list again, the typed text matches no
    // item, and the next Enter commits it as typed.
    tapKey(XK_Return);
    // Puts the caret behind the text, so the typed letter is appended: "Chestnut" becomes
    // "Chestnuts".
    tapKey(XK_End);
    typeText("s");
    tapKey(XK_Return);
    settle(3);
    EXPECT_EQ(fruit->getText().view(), "Chestnuts") << saveLastFrame("fruit-free");
    EXPECT_EQ(commits.back(), uint32_t(zr::ZREditableComboBox::kTextRef));

    clickOn(&fruit->getButton());
    menu = openMenuOf(fruit);
    ASSERT_NE(menu, nullptr) << saveLastFrame("fruit-button");
    // The field still holds "Chestnuts", which matches no item, so a count of 4 proves that the
    // button ignores the typed text as a filter.
    EXPECT_EQ(menu->getNumItems(), 4) << "the button shows the whole list";
    zr::ZRWidget* row = menu->getList().getRowWidget(1);
    ASSERT_NE(row, nullptr);
    clickOn(row);
    settle(3);
    EXPECT_EQ(openMenuOf(fruit), nullptr);
    EXPECT_EQ(fruit->getText().view(), "Banana") << saveLastFrame("fruit-row");
    EXPECT_EQ(fruit->getValue(), 1);
    EXPECT_EQ(commits.back(), uint32_t(zr::ZREditableComboBox::kListRef));
}

// The dialog's input line is a real field: the user types into it and the
// answer carries the typed text.
TEST_F(CompoundControlsConcurrent, TypeIntoTheMessageDialogsInputLine) {
    std::vector<std::string> answers;
    zr::MessageDialog request(zr::MessageDialogKind::OkCancel);
    request.title = qk::ImmutableString("Preset name");
    request.hasInput = true;
    request.inputText = qk::ImmutableString("Lead");
    // Makes OK the button that the Enter below is meant to press.
    request.defaultButton = zr::message_button::kOk;
    request.show(root, [&](zr::ZRID, zr::ZRMessageDialog* d) { answers.push_back(d->getText().toString()); });
    settle(4);
    step(0.3);
    settle(2);
    // No click comes first, so the dialog itself must have given its input line the keyboard. End
    // moves the caret behind "Lead"; the typed " 2" then yields "Lead 2".
    tapKey(XK_End);
    typeText(" 2");
    lastFrame = capture();
    tapKey(XK_Return);
    settle(3);
    // One Enter must give exactly one answer; the assert also guards the access to the first
    // element.
    ASSERT_EQ(answers.size(), 1u) << saveLastFrame("dialog");
    EXPECT_EQ(answers[0], "Lead 2");
}

} // namespace
} // namespace e2e
