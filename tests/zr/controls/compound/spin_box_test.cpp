/*
 * Drives a spin box through button clicks, keys, typed text, focus changes and resource loading,
 * and checks its value, the text of its field and the Changed events it sends. Each test starts
 * with a new box under the fixture's panel, and a handler on that panel records the target of each
 * Changed event passing it. changedFrom(box) is therefore a running total within one test: some
 * tests clear changedTargets before the step they measure, others compare against the growing
 * count. Where the return value matters, events go straight to onEvent(), which tells whether the
 * box took them.
 */
#include "controls_fixture.h"
#include "zr/controls/compound/compound_widget_registrations.h"
#include "zr/controls/compound/zr_spin_box.h"
#include "zr/resource/inflate/reflection_inflater.h"
#include "zr/resource/inflate/widgets_reader.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace zr::test {
namespace {

class SpinBoxTest : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        box = place(new ZRSpinBox(), {10, 10, 120, 24});
        watchChanged(panel);
    }
    // The layout's children, named by what they are.
    std::string order() {
        // The widgets are told apart by address, with "dec" as the fallback for what is neither
        // the field nor the inc button. A space goes in only between names, so a layout without
        // buttons gives plain "edit".
        std::string out;
        for (ZRWidget* c = box->getLayout().getFirstChild(); c != nullptr; c = c->getNextSibling()) {
            if (!out.empty()) out += ' ';
            out += c == &box->getEdit() ? "edit" : c == &box->getIncButton() ? "inc" : "dec";
        }
        return out;
    }
    WidgetEvent key(Key k) {
        WidgetEvent e(EventType::KeyDown);
        e.key = k;
        return e;
    }
    ZRSpinBox* box = nullptr;
};

// Buttons step to the next multiple of the step in either direction, from
// both signs, and saturate instead of overflowing.
TEST_F(SpinBoxTest, ButtonsStepToMultiples) {
    struct Case {
        int value, step;
        ZRID button;
        int expected;
    };
    // From 7 with step 5 the neighbours are 10 and 5, not 12 and 2; from 10, already a multiple, a
    // full step is taken. Negative values round away from the start as well: -3 goes down to -5
    // and up to 0. In the last two cases the next multiple lies outside the int range, so the
    // result is the end of the range.
    const Case cases[] = {
        {7, 5, ZRSpinBox::kIncId, 10},   {7, 5, ZRSpinBox::kDecId, 5},     {10, 5, ZRSpinBox::kIncId, 15},
        {10, 5, ZRSpinBox::kDecId, 5},   {-3, 5, ZRSpinBox::kDecId, -5},   {-3, 5, ZRSpinBox::kIncId, 0},
        {-5, 5, ZRSpinBox::kDecId, -10}, {0, 1, ZRSpinBox::kIncId, 1},     {4, 3, ZRSpinBox::kDecId, 3},
        {INT_MAX - 1, 5, ZRSpinBox::kIncId, INT_MAX}, {INT_MIN + 1, 7, ZRSpinBox::kDecId, INT_MIN},
    };
    // The limits must be widened before the values are set. With the default range of 0 to 100, -3
    // would be clamped to 0 before the click.
    box->setLimits({INT_MIN, INT_MAX});
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " step " + std::to_string(c.step));
        box->setValue(c.value);
        box->setStep(c.step);
        // setValue() sends its own Changed when the value moves, so the record is emptied after it
        // and the count of 1 below belongs to the click alone.
        changedTargets.clear();
        clickOn(c.button == ZRSpinBox::kIncId ? &box->getIncButton() : &box->getDecButton());
        EXPECT_EQ(box->getValue(), c.expected);
        EXPECT_EQ(box->getEdit().getText().view(), std::to_string(c.expected));
        EXPECT_EQ(changedFrom(box), 1);
    }
}

TEST_F(SpinBoxTest, ValuesClampToLimitsAndReportOnlyChanges) {
    box->setValue(150);
    EXPECT_EQ(box->getValue(), 100);
    EXPECT_EQ(box->getEdit().getText().view(), "100");
    EXPECT_EQ(changedFrom(box), 1);
    // The value is already 100, so this call adds nothing; the move to 0 on the next line is the
    // second event.
    box->setValue(100);
    box->setValue(-4);
    EXPECT_EQ(box->getValue(), 0);
    EXPECT_EQ(changedFrom(box), 2) << "an unchanged value sends nothing";

    // The current value 0 lies outside the collapsed range, so setting limits alone moves it to 5
    // and sends the third Changed. With both ends at 5, the click below has nowhere to go.
    box->setLimits({10, 5});
    EXPECT_EQ(box->getLimits(), (qk::RangeT<int>{5, 5})) << "inverted limits collapse to the second number";
    EXPECT_EQ(box->getValue(), 5);
    EXPECT_EQ(changedFrom(box), 3);
    clickOn(&box->getIncButton());
    EXPECT_EQ(box->getValue(), 5);
}

// Typed text sets the value without the field being rewritten.
TEST_F(SpinBoxTest, TypedTextIsReadAsAClampedInteger) {
    struct Case {
        const char* text;
        int parsed;
    };
    // Reading skips leading spaces, takes one sign and stops at the first character that is no
    // digit, so "3.9" gives 3. Without a digit right after the sign the result is 0, as for "- 4".
    // Numbers too large for an int end at INT_MAX or INT_MIN.
    const Case cases[] = {{"42", 42},         {"  -12abc", -12}, {"+7", 7},   {"abc", 0},
                          {"", 0},            {"3.9", 3},        {"- 4", 0},  {"99999999999", INT_MAX},
                          {"-99999999999", INT_MIN}};
    for (const Case& c : cases) EXPECT_EQ(ZRSpinBox::parseInteger(c.text), c.parsed) << c.text;

    // The value is clamped to 100 while the field keeps "250", so the field's text and the box's
    // value may differ after typing. The text "300" below clamps to the same 100 and so sends no
    // second event.
    box->getEdit().setText(qk::ImmutableString("250"));
    EXPECT_EQ(box->getValue(), 100);
    EXPECT_EQ(box->getEdit().getText().view(), "250");
    EXPECT_EQ(changedFrom(box), 1);
    box->getEdit().setText(qk::ImmutableString("300"));
    EXPECT_EQ(changedFrom(box), 1) << "still 100 after clamping";
}

TEST_F(SpinBoxTest, StepZeroLeavesButtonsAndKeysInert) {
    box->setStep(0);
    box->setValue(5);
    changedTargets.clear();
    // Built by hand and passed to the box with the button as its target, because clickOn() drops
    // the result that this test has to read.
    WidgetEvent click = WidgetEvent::at(EventType::Click, 1, 1, 0);
    click.button = MouseButton::Left;
    click.target = &box->getIncButton();
    EXPECT_FALSE(box->onEvent(click)) << "the click passes on";
    ZRWidget::setFocusedWidget(box, 0);
    EXPECT_FALSE(box->onEvent(key(Key::Right)));
    EXPECT_EQ(box->getValue(), 5);
    EXPECT_EQ(changedFrom(box), 0);
}

// Arrow keys of the box's axis step it; Enter switches between stepping and
// typing by moving the focus into the field and back.
TEST_F(SpinBoxTest, KeysStepAlongTheAxisAndEnterSwitchesEditing) {
    ZRWidget::setFocusVisible(false);
    ASSERT_TRUE(ZRWidget::setFocusedWidget(box, 0));
    struct Case {
        LayoutAxis axis;
        Key key;
        bool taken;
        int delta;
    };
    // On the X axis right adds and left subtracts; on the Y axis up adds and down subtracts. A key
    // of the other axis returns false and leaves the value alone.
    const Case cases[] = {{LayoutAxis::X, Key::Right, true, 1},        {LayoutAxis::X, Key::Left, true, -1},
                          {LayoutAxis::X, Key::Up, false, 0},          {LayoutAxis::X, Key::GamepadRight, true, 1},
                          {LayoutAxis::Y, Key::Up, true, 1},           {LayoutAxis::Y, Key::GamepadDown, true, -1},
                          {LayoutAxis::Y, Key::Right, false, 0}};
    for (const Case& c : cases) {
        box->setAxis(c.axis);
        // Starting each case at 50 keeps both limits out of reach, so a step always shows as 51 or
        // 49.
        box->setValue(50);
        EXPECT_EQ(box->onEvent(key(c.key)), c.taken) << int(c.key);
        EXPECT_EQ(box->getValue(), 50 + c.delta) << int(c.key);
    }
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(box->onEvent(key(Key::Enter)));
    EXPECT_TRUE(box->isEditing());
    EXPECT_EQ(ZRWidget::getFocusedWidget(), &box->getEdit());
    // This Enter is handed to the box although the field has the focus; the box ends the editing
    // and takes the focus back.
    EXPECT_TRUE(box->onEvent(key(Key::Enter)));
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(ZRWidget::getFocusedWidget(), box);
}

TEST_F(SpinBoxTest, LosingTheFocusEndsEditing) {
    ZRWidget::setFocusedWidget(box, 0);
    box->onEvent(key(Key::Enter));
    ASSERT_EQ(ZRWidget::getFocusedWidget(), &box->getEdit());
    // A second focusable widget gives the focus somewhere to go outside the box, so editing ends
    // here without another Enter.
    auto* other = place(new ZRWidget(), {200, 10, 20, 20});
    other->setIsFocusable(true);
    ZRWidget::setFocusedWidget(other, 0);
    EXPECT_FALSE(box->isEditing());
}

TEST_F(SpinBoxTest, ButtonLayoutsPlaceButtonsAndArrows) {
    struct Case {
        SpinButtonLayout layout;
        LayoutAxis axis;
        bool rotate;
        const char* order;
        const char* decArrow;
        const char* incArrow;
    };
    // On the X axis dec comes before inc, on the Y axis inc comes first. Arrows point along the
    // axis, and rotation swaps them to the other one, so X with rotation uses down and up. The
    // cases share one box: the last repeats the first to show that the buttons return to their
    // places after Gone removed them.
    const Case cases[] = {
        {SpinButtonLayout::Both, LayoutAxis::X, false, "dec edit inc", "arrow-left", "arrow-right"},
        {SpinButtonLayout::Before, LayoutAxis::X, false, "dec inc edit", "arrow-left", "arrow-right"},
        {SpinButtonLayout::After, LayoutAxis::X, true, "edit dec inc", "arrow-down", "arrow-up"},
        {SpinButtonLayout::Both, LayoutAxis::Y, false, "inc edit dec", "arrow-down", "arrow-up"},
        {SpinButtonLayout::Both, LayoutAxis::Y, true, "inc edit dec", "arrow-left", "arrow-right"},
        {SpinButtonLayout::Gone, LayoutAxis::Y, false, "edit", "arrow-down", "arrow-up"},
        {SpinButtonLayout::Both, LayoutAxis::X, false, "dec edit inc", "arrow-left", "arrow-right"},
    };
    const ZRID arrows[] = {makeZRID("arrow-left"), makeZRID("arrow-right"), makeZRID("arrow-up"),
                           makeZRID("arrow-down")};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        box->setButtonLayout(c.layout);
        box->setAxis(c.axis);
        box->setRotateArrows(c.rotate);
        EXPECT_EQ(order(), c.order);
        // All four classes are tested on both icons, so an arrow class left over from the previous
        // case fails as surely as a missing one.
        for (ZRID a : arrows) {
            EXPECT_EQ(box->getDecIcon().getCSSNode().hasClass(a), a == makeZRID(c.decArrow));
            EXPECT_EQ(box->getIncIcon().getCSSNode().hasClass(a), a == makeZRID(c.incArrow));
        }
    }
}

// Both ways of building from resources: the class's keys and its
// reflected properties.
TEST_F(SpinBoxTest, ResourcesSetLimitsStepAndLayout) {
    // The class has to be registered before either loader meets its name in the text.
    registerCompoundWidgets();
    const char* tree = "ZRSpinBox\n"
                       "\tlimits\n\t\tmin -20\n\t\tmax 40\n"
                       "\tstep 4\n\tbuttons after\n\trotate-arrows true\n";
    for (bool reflection : {false, true}) {
        SCOPED_TRACE(reflection ? "reflection" : "keywords");
        // This root has no parent, so the test deletes it itself, and each round starts from an
        // empty tree.
        auto* root = new ZRWidget();
        ASSERT_TRUE(reflection ? autowidgetLoadStringData(root, tree)
                               : ZRSystem::getWidgetsReader()->loadStringData(root, tree));
        auto* s = typedCast<ZRSpinBox>(root->getFirstChild());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getLimits(), (qk::RangeT<int>{-20, 40}));
        EXPECT_EQ(s->getStep(), 4);
        EXPECT_EQ(s->getButtonLayout(), SpinButtonLayout::After);
        EXPECT_TRUE(s->getRotateArrows());
        delete root;
    }
}

} // namespace
} // namespace zr::test
