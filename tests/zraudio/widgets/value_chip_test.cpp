/*
 * Tests the value chip, first as a bare object and then under simulated mouse, wheel and key
 * input. The model tests call stepping, dragging and menu picking directly. The fixture tests send
 * the same actions as gestures, where timing matters: clicks are spaced by a pause unless a double
 * click is wanted, and a closed menu needs time to go away. A theme shared by both is the menu
 * preview, which changes the value at once but is undone on closing unless a pick commits it.
 */
#include "zr/controls/value/zr_gradient_editor.h"
#include "gesture_fixture.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/list/zr_list_view_virtual.h"
#include "zr/model/menu_item.h"
#include "zraudio/widgets/zr_value_chip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace zr::test {
namespace {

TEST(ValueChipModel, ValuesSnapToSteps) {
    ZRValueChip chip;
    // Five steps over 0 to 1 lie at 0, 0.25, 0.5, 0.75 and 1.
    chip.setSteps(5);
    int changes = 0;
    chip.addEventHandler(
        [&changes](ZRWidget*, const WidgetEvent& e) {
            changes += e.type == EventType::Changed;
            return false;
        },
        1);
    chip.setValueDouble(0.3);
    EXPECT_EQ(chip.getValueDouble(), 0.25);
    // 0.375 is exactly between two steps, 1.5 steps up, and goes to the higher one.
    chip.setValueDouble(0.375);
    EXPECT_EQ(chip.getValueDouble(), 0.5);
    // Setting the current value again and setting NaN both leave the value alone and send no
    // event, so the count stays at 2.
    chip.setValueDouble(0.5);
    chip.setValueDouble(std::nan(""));
    EXPECT_EQ(changes, 2);
    // A single step offers no choice and is stored as 0, meaning a continuous chip.
    chip.setSteps(1);
    EXPECT_EQ(chip.steps(), 0);
    // A maximum below the minimum is raised to it, and the value is pulled into the resulting
    // range of just 5.
    chip.setRange(5, 2);
    EXPECT_EQ(chip.maximum(), 5);
    EXPECT_EQ(chip.getValueDouble(), 5);
}

TEST(ValueChipModel, ChoicesMakeASteppedMenuChip) {
    const char* const texts[] = {"Low", "Mid", "High"};
    ZRValueChip chip;
    chip.setChoices(texts, 3);
    EXPECT_EQ(chip.maximum(), 2);
    EXPECT_EQ(chip.steps(), 3);
    EXPECT_TRUE(chip.menuMode);
    char text[64];
    // 1.4 is nearest to index 1.
    chip.format(1.4, text, sizeof(text));
    EXPECT_STREQ(text, "Mid");
    // A null list clears the choices whatever the count says, and formatting goes back to plain
    // numbers. A list with a count of 0 differs: its text is empty.
    chip.setChoices(nullptr, 3);
    EXPECT_EQ(chip.maximum(), 0);
    EXPECT_EQ(chip.steps(), 0);
    EXPECT_FALSE(chip.menuMode);
    chip.format(0.5, text, sizeof(text));
    EXPECT_STREQ(text, "0.5");
    chip.setChoices(texts, 0);
    chip.format(0.5, text, sizeof(text));
    EXPECT_STREQ(text, "");
}

TEST(ValueChipModel, StepsWrapOnClicksAndClampOtherwise) {
    struct Case {
        int start, delta;
        bool wrap;
        int index;
    };
    // With four steps the indices run from 0 to 3. Wrapping turns 3 + 1 into 0 and 0 - 1 into 3;
    // without it, 0 - 2 stops at 0.
    const Case cases[] = {{3, 1, true, 0}, {0, -1, true, 3}, {3, 1, false, 3}, {0, -2, false, 0}, {1, 2, false, 3}};
    for (const Case& c : cases) {
        ZRValueChip chip;
        chip.setSteps(4);
        chip.setValueDouble(chip.stepValue(c.start));
        chip.stepBy(c.delta, c.wrap);
        EXPECT_EQ(chip.stepIndex(), c.index) << c.start << " by " << c.delta;
    }
}

TEST(ValueChipModel, DragDistancesPerStep) {
    struct Case {
        int steps;
        bool fine;
        float uiScale;
        int pixels;
    };
    // The plain figures match 200 pixels shared among the steps, held between 4 and 16: 200 / 20
    // is 10, 200 / 100 is raised to 4 and 200 / 5 is cut to 16. Fine dragging doubles the
    // distance, and the UI scale multiplies it.
    const Case cases[] = {{100, false, 1, 4}, {5, false, 1, 16}, {20, false, 1, 10},
                          {20, true, 1, 20},  {5, true, 1, 32},  {20, false, 2, 20}};
    for (const Case& c : cases) {
        ZRValueChip chip;
        chip.invokeUIScaleUpdate(c.uiScale, true);
        chip.setSteps(c.steps);
        EXPECT_EQ(chip.pixelsPerStep(c.fine), c.pixels) << c.steps << " " << c.fine << " " << c.uiScale;
    }
    ZRValueChip chip;
    chip.dragBy(100, false);
    EXPECT_DOUBLE_EQ(chip.getValueDouble(), 0.5);
    // On a continuous chip fine dragging moves a tenth as far: 100 pixels add 0.05 instead of 0.5.
    chip.dragBy(100, true);
    EXPECT_DOUBLE_EQ(chip.getValueDouble(), 0.55);
    chip.setSteps(20);
    chip.setValueDouble(0);
    chip.dragBy(9, false);
    EXPECT_EQ(chip.stepIndex(), 0);
    // At 10 pixels a step the 9 pixels from before are still held: 9 + 12 = 21 makes two steps
    // with 1 pixel left over.
    chip.dragBy(12, false);
    EXPECT_EQ(chip.stepIndex(), 2);
    EXPECT_FLOAT_EQ(chip.dragRemainder(), 1);
}

TEST(ValueChipModel, MenuPreviewIsRevertedUnlessCommitted) {
    ZRValueChip chip;
    chip.setSteps(5);
    chip.setValueDouble(0.25);
    chip.openMenu();
    ASSERT_NE(chip.menuItems(), nullptr);
    EXPECT_EQ(chip.menuItems()->getNumChildren(chip.menuItems()->getRootIndex()), 5);
    // Item ids are the base plus the step index; false marks the pick as a preview, so closing the
    // menu brings 0.25 back.
    chip.pickFromMenu(ZRValueChip::kItemIdBase + 3, false);
    EXPECT_EQ(chip.getValueDouble(), 0.75);
    EXPECT_TRUE(chip.previewPending());
    chip.onMenuClosed();
    EXPECT_EQ(chip.getValueDouble(), 0.25);
    chip.openMenu();
    chip.pickFromMenu(ZRValueChip::kItemIdBase + 3, false);
    chip.pickFromMenu(ZRValueChip::kItemIdBase + 4, true);
    // Index 9 is beyond the five steps and is ignored, even as a commit.
    chip.pickFromMenu(ZRValueChip::kItemIdBase + 9, true);
    chip.onMenuClosed();
    EXPECT_EQ(chip.getValueDouble(), 1.0);
}

TEST(ValueChipModel, MenuRowsShowTheirGradientsWhenAsked) {
    ZRValueChip chip;
    chip.setSteps(3);
    chip.openMenu();
    ColumnParameters params;
    chip.menuItems()->getColumnParams(2, params);
    EXPECT_TRUE(params.flags & ColumnParameters::Hidden) << "no gradients: the shortcut column stays hidden";
    static qk::Gradient ramps[3];
    // Red values of 0, 100 and 200 tell the three ramps apart, so a swatch showing the wrong row's
    // gradient is noticed.
    for (int i = 0; i < 3; ++i) ramps[i].addStop(0.0f, qk::Color(uint8_t(i * 100), 0, 0), 0.5f);
    // The callback returns references into the array behind the user pointer, so that array has to
    // outlive their use.
    chip.setMenuGradients([](void* user, int index) -> const qk::Gradient& {
        return static_cast<qk::Gradient*>(user)[index];
    }, ramps);
    // A second, fresh object, so the hidden flag from the first query cannot linger.
    ColumnParameters shown;
    chip.menuItems()->getColumnParams(2, shown);
    EXPECT_FALSE(shown.flags & ColumnParameters::Hidden);
    const ItemIndex row = chip.menuItems()->getIndexChild(2, chip.menuItems()->getRootIndex());
    int span = 1;
    std::unique_ptr<ZRWidget> widget(chip.menuItems()->createItemWidget(row, 2, nullptr, nullptr, span));
    auto* swatch = typedCast<ZRGradientSwatch>(widget.get());
    ASSERT_NE(swatch, nullptr);
    EXPECT_TRUE(swatch->getIgnoreInput());
    EXPECT_EQ(swatch->getGradient().stops[0].color.value, ramps[2].stops[0].color.value);
    // Passing the existing widget in returns that same pointer, so the unique_ptr above remains
    // its one owner.
    EXPECT_EQ(chip.menuItems()->createItemWidget(row, 2, swatch, nullptr, span), swatch) << "the swatch is reused";
}

class ValueChipTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        chip = place(new ZRValueChip(), {100, 100, 120, 20});
    }
    void clickAt(ModifierKeys m = 0) {
        press(kAt, m);
        release(kAt, m);
        // The pause separates this click from the next, which would otherwise count as a double
        // click.
        pause();
    }
    static constexpr qk::Vec2T<int> kAt{150, 110};
    ZRValueChip* chip = nullptr;
};

TEST_F(ValueChipTest, ClicksStepForwardAndShiftClicksBack) {
    chip->setSteps(4);
    clickAt();
    EXPECT_EQ(chip->stepIndex(), 1);
    clickAt(modifier::kShift);
    // From step 1 the two shift clicks go to 0 and then wrap round to 3.
    clickAt(modifier::kShift);
    EXPECT_EQ(chip->stepIndex(), 3);
    chip->setSteps(0);
    const double before = chip->getValueDouble();
    clickAt();
    EXPECT_EQ(chip->getValueDouble(), before);
}

TEST_F(ValueChipTest, DoubleClickRestoresTheDefaultWithoutAStep) {
    chip->setSteps(5);
    chip->defaultValue = 0.5;
    chip->setValueDouble(1);
    // Pressed and released without clickAt(), because its pause would break up the double click.
    // The first click wraps from the last step to 0; the second restores 0.5 instead of stepping
    // to 0.25.
    press(kAt);
    release(kAt);
    EXPECT_EQ(chip->stepIndex(), 0);
    press(kAt);
    release(kAt);
    EXPECT_EQ(chip->getValueDouble(), 0.5);
}

TEST_F(ValueChipTest, DragsRightOrUpRaiseTheValue) {
    press(kAt);
    moveTo({kAt.x + 50, kAt.y});
    EXPECT_DOUBLE_EQ(chip->getValueDouble(), 0.25);
    moveTo({kAt.x + 50, kAt.y - 50});
    EXPECT_DOUBLE_EQ(chip->getValueDouble(), 0.5);
    // Moving 20 pixels back down with shift held is fine dragging: 20 / 200 of the range, and a
    // tenth of that, takes off 0.01.
    moveTo({kAt.x + 50, kAt.y - 30}, modifier::kShift);
    EXPECT_NEAR(chip->getValueDouble(), 0.49, 1e-6);
    release({kAt.x + 50, kAt.y - 30});
    // The press dragged, so its click does not step.
    EXPECT_NEAR(chip->getValueDouble(), 0.49, 1e-6);
}

TEST_F(ValueChipTest, WheelNotchesCarryTheirRemainder) {
    chip->setSteps(11);
    wheel(kAt, -0.4f);
    wheel(kAt, -0.4f);
    EXPECT_EQ(chip->stepIndex(), 0);
    // Three turns of 0.4 add up to 1.2 notches: one step, with 0.2 kept for later. A negative turn
    // raises the value.
    wheel(kAt, -0.4f);
    EXPECT_EQ(chip->stepIndex(), 1);
    EXPECT_NEAR(chip->wheelRemainder(), 0.2, 1e-6);
    // The wheel stops at the first step and does not wrap as clicks do.
    wheel(kAt, 5);
    EXPECT_EQ(chip->stepIndex(), 0);
}

TEST_F(ValueChipTest, TwoStepMenuChipTogglesOnPress) {
    const char* const texts[] = {"Off", "On"};
    chip->setChoices(texts, 2);
    // With just two choices a press switches straight to the other one, and no menu has to be
    // opened.
    clickAt();
    EXPECT_EQ(chip->getValueDouble(), 1);
    clickAt();
    EXPECT_EQ(chip->getValueDouble(), 0);
}

TEST_F(ValueChipTest, AHostedWidgetTakesNoInput) {
    chip->setSteps(4);
    chip->setValueWidget(new ZRWidget());
    clickAt();
    wheel(kAt, -3);
    EXPECT_EQ(chip->stepIndex(), 0);
}

// A five-choice chip at "Two" whose press opens the menu.
class ValueChipMenuTest : public ValueChipTest {
protected:
    void SetUp() override {
        ValueChipTest::SetUp();
        chip->setChoices(kTexts, 5);
        chip->setValueDouble(1);
        // The set-up itself changes the value, and that must not count in the tests' totals.
        changes = 0;
    }
    // May return null, for instance when the click closed an open menu, so the tests check the
    // result before using it.
    ZRMenuWindow* open() {
        clickAt();
        return chip->menuWindow();
    }
    qk::Vec2T<int> rowAt(ZRMenuWindow* menu, int row) {
        ZRWidget* w = menu->getList().getRowWidget(row);
        // The helper returns a value, which rules out ASSERT_NE; a missing row is reported and the
        // corner point returned instead.
        EXPECT_NE(w, nullptr);
        return w != nullptr ? centreOf(w) : qk::Vec2T<int>{0, 0};
    }
    static constexpr const char* kTexts[] = {"One", "Two", "Three", "Four", "Five"};
};

TEST_F(ValueChipMenuTest, OpensUnderTheChipWithTheCurrentChoiceSelected) {
    ZRMenuWindow* menu = open();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getNumItems(), 5);
    EXPECT_EQ(menu->getSelectedRowIdx(), 1);
    EXPECT_EQ(menu->getSelectedItemText().view(), "Two");
    // The chip starts at y = 100 and is 20 high, so a menu below it begins at 120 or lower.
    EXPECT_GE(menu->convertToRoot(qk::Vec2T<int>{0, 0}).y, 120);
    EXPECT_EQ(chip->getValueDouble(), 1);
}

TEST_F(ValueChipMenuTest, KeyMovesPreviewAndClosingRestoresTheValue) {
    ASSERT_NE(open(), nullptr);
    key(Key::Down);
    key(Key::Down);
    EXPECT_EQ(chip->getValueDouble(), 3);
    EXPECT_TRUE(chip->previewPending());
    key(Key::Esc);
    // Lets the menu finish closing before the test checks that its window is gone.
    advance(1.0);
    EXPECT_EQ(chip->menuWindow(), nullptr);
    EXPECT_EQ(chip->getValueDouble(), 1);
    EXPECT_FALSE(chip->previewPending());
    // Two previews and the return to the old value each send one event.
    EXPECT_EQ(changes, 3);
}

TEST_F(ValueChipMenuTest, HoverAloneChangesNothingAndAClickCommits) {
    ZRMenuWindow* menu = open();
    ASSERT_NE(menu, nullptr);
    const qk::Vec2T<int> four = rowAt(menu, 3);
    moveTo(four);
    EXPECT_EQ(menu->getSelectedRowIdx(), 3);
    // The pointer moves the selection but does not preview it, unlike the arrow keys.
    EXPECT_EQ(chip->getValueDouble(), 1);
    press(four);
    release(four);
    advance(1.0);
    EXPECT_EQ(chip->menuWindow(), nullptr);
    EXPECT_EQ(chip->getValueDouble(), 3);
    EXPECT_FALSE(chip->previewPending());
}

TEST_F(ValueChipMenuTest, ASecondPressClosesTheMenuAndRevertsItsPreview) {
    ASSERT_NE(open(), nullptr);
    key(Key::Up);
    EXPECT_EQ(chip->getValueDouble(), 0);
    // With the menu open, the same click closes it instead of opening another.
    clickAt();
    advance(1.0);
    EXPECT_EQ(chip->menuWindow(), nullptr);
    EXPECT_EQ(chip->getValueDouble(), 1);
    ZRMenuWindow* again = open();
    ASSERT_NE(again, nullptr);
    // The reopened menu selects row 1 from the restored value, not row 0 from the dropped preview.
    EXPECT_EQ(again->getSelectedRowIdx(), 1);
}

} // namespace
} // namespace zr::test
