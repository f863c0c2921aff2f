/*
 * Checks how toggle buttons, radio buttons and check boxes switch each other within a group, and
 * how a labeled control passes clicks, hover and press on to its mark. The controls sit in fixed
 * rows under one box, which the tests turn into a group root where they need one. Changed events
 * below that box are recorded by target, so a test can tell a control's own event from that of its
 * mark. Several tests change the value of one control and then look at the others, since the group
 * update runs as part of that change.
 */
#include "controls_fixture.h"
#include "zr/controls/zr_check_box.h"
#include "zr/controls/zr_toggle_button.h"
#include "zr/layout/zr_box_layout.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

class ToggleGroups : public ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // Rows stay where the tests put them: the group root lays nothing out.
        box = place(new ZRWidget(), {0, 0, 400, 300});
        watchChanged(box);
    }
    // Row n covers x 10 to 210 and y 10 + 40n to 40 + 40n, so the literal points (150, 25) and
    // (150, 65) used below fall in rows 0 and 1, well right of the mark.
    template <typename W> W* add(W* w, int row) { return place(w, {10, 10 + 40 * row, 200, 30}, box); }
    ZRWidget* box = nullptr;
};

TEST_F(ToggleGroups, BareToggleOnlyLeavesAGroupByItsGroup) {
    auto* free = add(new ZRToggleButton(), 0);
    auto* grouped = add(new ZRToggleButton(), 1);
    grouped->setGroupID(makeZRID("g"));
    for (ZRToggleButton* t : {free, grouped}) {
        clickOn(t);
        clickOn(t);
    }
    EXPECT_EQ(free->getValue(), 0);
    // The second click on a grouped toggle does nothing: it stays on and sends no second Changed,
    // whereas the free one goes on and off again.
    EXPECT_EQ(grouped->getValue(), 1);
    EXPECT_EQ(changedFrom(free), 2);
    EXPECT_EQ(changedFrom(grouped), 1);
}

TEST_F(ToggleGroups, RadioButtonClicksGiveValuesAndChangedCounts) {
    struct Case {
        const char* name;
        bool groupRoot;
        std::vector<int> clicks; // radio index per click
        std::vector<int> values;
        std::vector<int> changed; // Changed with each radio button as target
    };
    const Case cases[] = {
        {"one of three under a group root", true, {0, 1, 1}, {0, 1, 0}, {2, 1, 0}},
        {"without a group root nothing switches off", false, {0, 1, 2}, {1, 1, 1}, {1, 1, 1}},
        {"a selected radio stays on", true, {2, 2, 2}, {0, 0, 1}, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        box->setIsGroupRoot(c.groupRoot);
        // The record belongs to the fixture and would otherwise carry counts over from the
        // previous case.
        changedTargets.clear();
        ZRRadioButton* r[3];
        for (int i = 0; i < 3; ++i) r[i] = add(new ZRRadioButton(), i);
        for (int i : c.clicks) clickOn(&r[i]->getCheckmark());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r[i]->getValue(), c.values[size_t(i)]) << i;
            EXPECT_EQ(changedFrom(r[i]), c.changed[size_t(i)]) << i;
        }
        // The box outlives the loop, so radios left behind would share rows and group with those
        // of the next case.
        for (ZRRadioButton* b : r) delete b;
    }
}

TEST_F(ToggleGroups, ClickOnTheLabelBodyReachesTheMark) {
    box->setIsGroupRoot(true);
    auto* a = add(new ZRRadioButton(), 0);
    auto* b = add(new ZRRadioButton(), 1);
    a->setText("first");
    b->setText("second");
    click({150, 25});
    EXPECT_EQ(a->getValue(), 1);
    click({150, 65});
    EXPECT_EQ(a->getValue(), 0);
    EXPECT_EQ(b->getValue(), 1);
    EXPECT_EQ(changedFrom(b), 1);
}

TEST_F(ToggleGroups, CheckBoxAndRadioOfOneNamedGroup) {
    box->setIsGroupRoot(true);
    auto* check = add(new ZRCheckBox(), 0);
    auto* radio = add(new ZRRadioButton(), 1);
    auto* other = add(new ZRCheckBox(), 2);
    // The list type is spelled out because the pointers have different types and nothing could be
    // deduced from them.
    for (ZRWidget* w : std::initializer_list<ZRWidget*>{check, radio, other}) w->setGroupID(makeZRID("opts"));
    // This box is on before the radio is clicked, to show that the radio clears neither it nor any
    // other check box of the group.
    other->setValue(1);
    clickOn(&radio->getCheckmark());
    EXPECT_EQ(radio->getValue(), 1);
    EXPECT_EQ(check->getValue(), 0);
    EXPECT_EQ(other->getValue(), 1) << "a radio leaves check boxes of its group alone";
    clickOn(&check->getCheckmark());
    EXPECT_EQ(check->getValue(), 1);
    EXPECT_EQ(radio->getValue(), 0) << "checking the box switched the radio off";
    EXPECT_EQ(other->getValue(), 1) << "other check boxes stay";
    clickOn(&check->getCheckmark());
    EXPECT_EQ(check->getValue(), 0) << "a check box can still be clicked off";
}

TEST_F(ToggleGroups, CheckBoxSendsItsMarksChangedAsItsOwn) {
    auto* check = add(new ZRCheckBox(), 0);
    check->setValue(1);
    EXPECT_EQ(changedFrom(check), 1);
    // The check box reports first under its own name; as long as nobody handles that event, the
    // mark's event also travels up to the box.
    EXPECT_EQ(changedFrom(&check->getCheckmark()), 1) << "unhandled, the mark's own Changed goes on too";
    changedTargets.clear();
    // Returning true for Changed marks the event as handled. The recorder still sees the check
    // box's event, but the mark's own no longer arrives.
    box->addEventHandler([](ZRWidget*, const WidgetEvent& e) { return e.type == EventType::Changed; }, 7);
    check->setValue(0);
    EXPECT_EQ(changedFrom(check), 1);
    EXPECT_EQ(changedFrom(&check->getCheckmark()), 0) << "handled as the check box's, it stops";
}

TEST_F(ToggleGroups, LabeledControlWithoutControlHasNoValue) {
    auto* only = add(new ZRLabeledControl(), 0);
    only->setText("alone");
    only->setValue(1);
    // With no control inside there is nowhere to keep the value, so setValue() has no effect and
    // reads back as 0.
    EXPECT_EQ(only->getValue(), 0);
    EXPECT_EQ(only->getClickTarget(), nullptr);
    auto* nested = add(new ZRLabeledControl(), 1);
    nested->getContentRoot()->addChildRelative(new ZRCheckBox(), WidgetZRel::Before, nullptr);
    EXPECT_EQ(nested->getClickTarget(), nullptr) << "a nested labeled control is no control";
}

TEST_F(ToggleGroups, PressOnTheLabelShowsTheMarkPressedUntilRelease) {
    auto* check = add(new ZRCheckBox(), 0);
    check->setText("press me");
    io().invokeMouseButton(vp, {150, 25}, MouseButton::Left, true, 0);
    frame();
    EXPECT_TRUE(check->getCheckmark().hasState(WidgetState::Pressed));
    // Focus goes to the mark as well, not to the labeled control that was actually hit.
    EXPECT_EQ(ZRWidget::getFocusedWidget(), &check->getCheckmark());
    io().invokeMouseButton(vp, {150, 25}, MouseButton::Left, false, 0);
    frame();
    EXPECT_FALSE(check->getCheckmark().hasState(WidgetState::Pressed));
    EXPECT_EQ(check->getValue(), 1);
}

TEST_F(ToggleGroups, HoveringTheLabelShowsTheMarkHovered) {
    auto* check = add(new ZRCheckBox(), 0);
    check->setText("hover me");
    io().invokeMouseMove(vp, {150, 25}, 0);
    frame();
    EXPECT_TRUE(check->hasState(WidgetState::Hovered));
    EXPECT_TRUE(check->getCheckmark().hasState(WidgetState::Hovered));
    // This point lies outside the row, so both the label and its mark must lose the hover state.
    io().invokeMouseMove(vp, {300, 250}, 0);
    frame();
    EXPECT_FALSE(check->getCheckmark().hasState(WidgetState::Hovered));
    EXPECT_FALSE(check->hasState(WidgetState::Hovered));
}

// The Changed handler runs in the middle of the group update started by r[1]->setValue(1). The
// update must not touch the deleted radio afterwards, yet r[0] stays off and r[1] on.
TEST_F(ToggleGroups, OwnerDeletingWidgetsDuringTheGroupUpdateEndsIt) {
    box->setIsGroupRoot(true);
    ZRRadioButton* r[3];
    for (int i = 0; i < 3; ++i) r[i] = add(new ZRRadioButton(), i);
    r[0]->setValue(1);
    // Switching r[1] on turns r[0] off; its owner then deletes the last one.
    ZRRadioButton* victim = r[2];
    r[0]->addEventHandler(
        [&victim](ZRWidget*, const WidgetEvent& e) {
            if (e.type == EventType::Changed && victim != nullptr) {
                delete victim;
                victim = nullptr;
            }
            return false;
        },
        3);
    r[1]->setValue(1);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(r[0]->getValue(), 0);
    EXPECT_EQ(r[1]->getValue(), 1);
}

} // namespace
} // namespace zr::test
