/*
 * Checks how a rotary control turns values into angles and pointer input into values, first on a
 * bare KnobControl and then on the widget that holds one. The bare tests call the handlers
 * directly, while the widget tests send gestures through the fixture in window coordinates. The
 * two drag at different rates: 100 pixels cross a 0..1 range on the bare control and 500 on the
 * widget.
 */
#include "gesture_fixture.h"
#include "zraudio/widgets/zr_knob_control.h"

#include <gtest/gtest.h>

namespace zr::test {
namespace {

TEST(KnobControlMapping, AnglesOfValues) {
    struct Case {
        float min, max, value, angle;
    };
    // The sweep is 280 degrees centred on 0, so -0.5 in -1..1 is a quarter of the way: -140 + 0.25
    // * 280 = -70. A range of zero width has no fraction to compute and gives the start angle.
    const Case cases[] = {{0, 1, 0, -140}, {0, 1, 0.5f, 0}, {0, 1, 1, 140}, {-1, 1, -0.5f, -70}, {2, 2, 2, -140}};
    for (const Case& c : cases) {
        KnobControl k;
        k.setRange(c.min, c.max);
        k.setValue(c.value);
        EXPECT_FLOAT_EQ(k.getAngle(), c.angle) << c.min << ".." << c.max << " at " << c.value;
        EXPECT_FLOAT_EQ(k.angleToValue(c.angle), c.min == c.max ? c.min : c.value);
    }
}

TEST(KnobControlMapping, OwnHandlersStepAndDrag) {
    KnobControl k;
    int calls = 0;
    k.setValueChangedCallback([&calls](float) { ++calls; });
    k.setValue(0.5f);
    k.handleMouseWheel(0);
    EXPECT_FLOAT_EQ(k.getValue(), 0.49f);
    ASSERT_TRUE(k.handleMouseDown(16, 16));
    // 30 right and 40 up: 50 pixels of distance, upwards.
    k.handleMouseMove(46, -24);
    EXPECT_FLOAT_EQ(k.getValue(), 0.99f);
    EXPECT_TRUE(k.handleMouseUp(0, 0));
    EXPECT_FALSE(k.handleMouseMove(0, 0));
    EXPECT_FALSE(k.handleDoubleClick(40, 40));
    EXPECT_TRUE(k.handleDoubleClick(16, 16));
    EXPECT_FLOAT_EQ(k.getValue(), 0);
    // Four changes so far: the first setValue, the wheel step, the drag and the double-click
    // reset.
    EXPECT_EQ(calls, 4);
    k.setRange(-1, 1);
    // A balance knob resets to 0, the middle of -1..1, rather than to the minimum.
    k.setIsBalanceKnob(true);
    k.setValue(0.7f);
    k.handleDoubleClick(16, 16);
    EXPECT_FLOAT_EQ(k.getValue(), 0);
}

class KnobControlWidgetTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        widget = place(new ZRKnobControl(), {100, 100, 100, 40});
    }
    ZRKnobControl* widget = nullptr;
};

TEST_F(KnobControlWidgetTest, SizesItsKnobToTheShortSide) {
    EXPECT_FLOAT_EQ(widget->getControl().getRadius(), 20);
    EXPECT_FLOAT_EQ(widget->getControl().getX(), 0);
    widget->setValueDouble(2);
    widget->setValueDouble(2);
    EXPECT_DOUBLE_EQ(widget->getValueDouble(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(KnobControlWidgetTest, DragsUpAndFinerWithCtrlOrShift) {
    struct Case {
        ModifierKeys modifiers;
        double value;
    };
    // 50 pixels are 0.1 of the range; either modifier divides that by four.
    const Case cases[] = {{0, 0.1}, {modifier::kCtrl, 0.025}, {modifier::kShift, 0.025}};
    for (const Case& c : cases) {
        widget->setValueDouble(0);
        press({120, 120}, c.modifiers);
        moveTo({120, 70}, c.modifiers);
        EXPECT_NEAR(widget->getValueDouble(), c.value, 1e-6) << c.modifiers;
        release({120, 70}, c.modifiers);
        pause();
    }
    // Far below the bottom the value stays at 0 and the distance restarts,
    // so the way back up counts from there.
    press({120, 120});
    moveTo({120, 280});
    moveTo({120, 290});
    EXPECT_DOUBLE_EQ(widget->getValueDouble(), 0);
    moveTo({120, 240});
    EXPECT_NEAR(widget->getValueDouble(), 0.1, 1e-6);
    release({120, 240});
}

} // namespace
} // namespace zr::test
