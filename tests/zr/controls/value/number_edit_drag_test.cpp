/*
 * Checks how number fields turn pointer movement and keys into values, from the response curve up
 * to whole gestures through the viewport. A drag of some pixels moves a normalised position along
 * the effective range, the curve turns it back into a value, and rounding follows where it
 * applies. The first tests ask for steps directly on fields that stand alone; the later ones drive
 * a field in the panel and compare the recorded changes. There a gesture is a run of steps closed
 * by one final change, and a field is read-only except while text is being typed.
 */
#include "number_edit_fixture.h"
#include "zr/controls/value/slider_response.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zr::test {
namespace {

using namespace modifier;
using Strings = std::vector<std::string>;

class NumberEditDrag : public NumberEditFixture {};

TEST(SliderResponse, PowerCurvesAndLinearExtension) {
    const qk::RangeT<double> r(0, 100);
    struct Case {
        double power;
        bool clamp;
        double value, t;
    };
    // The position is the share of the range raised to 1 / power: 25 of 100 gives 0.5 for power 2
    // and 0.0625 for power 0.5. Powers of 0 and below act as 1. Outside the range an unclamped
    // curve goes on linearly, so 150 gives 1.5 even with power 2.
    const Case cases[] = {
        {1, true, 25, 0.25},  {2, true, 25, 0.5},    {0.5, true, 25, 0.0625}, {0, true, 25, 0.25},
        {-3, true, 25, 0.25}, {1, false, 150, 1.5},  {1, false, -50, -0.5},   {2, false, 150, 1.5},
        {2, true, 150, 1.0},  {2, true, -10, 0.0},
    };
    for (const Case& c : cases) {
        const SliderResponse::Spec spec{c.power, c.clamp};
        EXPECT_NEAR(SliderResponse::normalizedFromValue(c.value, r, spec), c.t, 1e-12) << c.power << " " << c.value;
        const double back = SliderResponse::valueFromNormalized(c.t, r, spec);
        const double expected = c.clamp ? std::min(100.0, std::max(0.0, c.value)) : c.value;
        EXPECT_NEAR(back, expected, 1e-9) << c.power << " " << c.value;
    }
    // A range without width would divide by zero; it gives position 0 and, on the way back, its
    // single value.
    EXPECT_EQ(SliderResponse::normalizedFromValue(5, {3, 3}, {}), 0.0);
    EXPECT_EQ(SliderResponse::valueFromNormalized(0.7, {3, 3}, {}), 3.0);
    // NaN falls back to the start of the range, with and without clamping.
    EXPECT_EQ(SliderResponse::valueFromNormalized(std::nan(""), r, {1, false}), 0.0);
    EXPECT_EQ(SliderResponse::valueFromNormalized(std::nan(""), r, {2, true}), 0.0);
}

TEST_F(NumberEditDrag, PixelsAndModifiersToValues) {
    struct Case {
        bool isInt;
        double start;
        std::optional<double> low, high;
        double power;
        bool dragClamp;
        int pixels;
        ModifierKeys modifiers;
        double expected;
    };
    // Without limits the range is 0 to 100 and 300 pixels cover it, so 30 pixels are worth 10. Alt
    // makes 30 pixels worth 0.5, which rounds to 1, and 29 worth 0.48, which rounds to 0. With
    // power 2, 25 sits at position 0.5; 30 pixels add 0.1, and 0.6 squared gives 36. In the last
    // row 0.7071 + 0.01 squared gives 0.5142.
    const Case cases[] = {
        {true, 0, {}, {}, 1, true, 1, 0, 0},              // 0.33 rounds to nothing
        {true, 0, {}, {}, 1, true, 2, 0, 1},
        {true, 0, {}, {}, 1, true, 29, kAlt, 0},          // twenty times finer
        {true, 0, {}, {}, 1, true, 30, kAlt, 1},
        {true, 0, {}, {}, 1, true, 2, kShift | kAlt, 1},  // mixed modifiers change nothing
        {true, 0, {}, {}, 1, true, 3, kShift, 10},        // ten times coarser
        {true, 50, {}, {}, 1, true, -30, 0, 40},
        {true, 25, {}, {}, 2, true, 30, 0, 36},           // through the power curve
        {true, 100, {}, {}, 1, true, 30, 0, 100},         // stops at the end
        {true, 100, {}, {}, 1, false, 30, 0, 110},        // continues linearly
        {true, 0, {}, {}, 1, false, -30, 0, -10},
        {false, 0, {}, {}, 1, true, 1, kShift, 3},        // 3.33 rounded to 1
        {false, 0, {}, {}, 1, true, 1, 0, 0.3},
        {false, 0, 0.0, 1.0, 1, true, 1, 0, 0.003},       // rounded to 0.001
        {false, 0, 0.0, 1.0, 2, true, 30, 0, 0.01},       // (0.1)^2, not rounded
        {false, 0.5, 0.0, 1.0, 2, true, 3, 0, 0.514242136},
    };
    for (const Case& c : cases) {
        double got;
        if (c.isInt) {
            ZRNumberEditInt e;
            e.setValueT(int(c.start));
            e.setPower(c.power);
            e.setDragClamp(c.dragClamp);
            // The step is a difference to be added to the current value, not the new value itself.
            got = e.getValueT() + e.getStep(c.pixels, c.modifiers);
        } else {
            ZRNumberEditFloat e;
            e.setClamp({c.low, c.high});
            e.setValueT(c.start);
            e.setPower(c.power);
            e.setDragClamp(c.dragClamp);
            got = e.getValueT() + e.getStep(c.pixels, c.modifiers);
        }
        EXPECT_NEAR(got, c.expected, 1e-6) << (c.isInt ? "int" : "double") << " from " << c.start << " by "
                                           << c.pixels << " px, modifiers " << c.modifiers;
    }
}

TEST_F(NumberEditDrag, SpeedScalesAndDegenerateRangesStay) {
    ZRNumberEditInt e;
    e.setSpeed(2.0f);
    // 3 pixels at double speed are 6 / 300 of the range 0 to 100, which is 2.
    EXPECT_EQ(e.getStep(3, 0), 2);
    e.setSpeed(0.0f);
    // Speed has a small positive floor, so it never becomes zero.
    EXPECT_FLOAT_EQ(e.getSpeed(), 0.0001f);
    e.setClamp({5, 5});
    // Setting the limits already pulls the value to 5, before any step is taken.
    EXPECT_EQ(e.getValueT(), 5);
    EXPECT_EQ(e.getStep(100, 0), 0) << "a range of one value maps every step to it";
}

TEST_F(NumberEditDrag, KeySteps) {
    struct Case {
        bool isInt;
        std::optional<double> low, high;
        double step;
    };
    // A key step is a hundredth of the range but at most 1, so 0 to 1000 gives 1 and not 10.
    // Integer fields round it: 0 to 10 gives 0.1 and thus 0, 0 to 49 gives 0.49 and still 0, and 0
    // to 50 gives 0.5 and thus 1.
    const Case cases[] = {
        {true, 0.0, 10.0, 0}, {false, 0.0, 10.0, 0.1}, {true, 0.0, 1000.0, 1}, {false, 0.0, 1000.0, 1},
        {true, {}, {}, 1},    {true, 0.0, 49.0, 0},    {true, 0.0, 50.0, 1},
    };
    for (const Case& c : cases) {
        if (c.isInt) {
            ZRNumberEditInt e;
            e.setClamp({c.low ? std::optional<int>(int(*c.low)) : std::nullopt,
                        c.high ? std::optional<int>(int(*c.high)) : std::nullopt});
            EXPECT_EQ(e.getKeyStep(Key::Right, 0), int(c.step));
            EXPECT_EQ(e.getKeyStep(Key::GamepadLeft, 0), -int(c.step));
            // Vertical arrows do not step the value; the gamepad's left and right act like the
            // arrow keys.
            EXPECT_EQ(e.getKeyStep(Key::Up, 0), 0);
        } else {
            ZRNumberEditFloat e;
            e.setClamp({c.low, c.high});
            EXPECT_DOUBLE_EQ(e.getKeyStep(Key::GamepadRight, 0), c.step);
            EXPECT_DOUBLE_EQ(e.getKeyStep(Key::Left, 0), -c.step);
        }
    }
}

TEST_F(NumberEditDrag, EffectiveDragRanges) {
    using R = qk::RangeT<int>;
    struct Case {
        std::optional<R> range;
        std::optional<int> low, high;
        R expected;
    };
    // Without a range of its own a field gets 0 to 100, cut by its limits. A lower limit alone
    // shifts this to 10 to 110, and an upper limit below 0 to -120 to -20. A reversed range is
    // sorted, crossed limits collapse onto the lower one, and a range wholly outside a limit
    // collapses onto that limit, as -50 to -20 does onto 0.
    const Case cases[] = {
        {{}, {}, {}, {0, 100}},
        {{}, 10, {}, {10, 110}},
        {{}, {}, 50, {0, 50}},
        {{}, {}, 500, {0, 100}},
        {{}, {}, -20, {-120, -20}},
        {{}, 10, 20, {10, 20}},
        {{}, 20, 10, {20, 20}},
        {R(80, 30), {}, {}, {30, 80}},
        {R(-50, 150), 0, 100, {0, 100}},
        {R(-50, 150), 100, 0, {100, 100}},
        {R(-50, 150), 0, {}, {0, 150}},
        {R(-50, -20), 0, {}, {0, 0}},
        {R(-50, 150), {}, 100, {-50, 100}},
        {R(120, 150), {}, 100, {100, 100}},
    };
    for (const Case& c : cases) {
        const R got = ZRNumberEditInt::getEffectiveDragRange(c.range, {c.low, c.high});
        EXPECT_EQ(got, c.expected) << (c.range ? c.range->min : -999) << ".." << (c.range ? c.range->max : -999)
                                   << " clamp " << c.low.value_or(-999) << ".." << c.high.value_or(-999);
    }
}

TEST_F(NumberEditDrag, KeyStepsAreAGestureEndedByTheRelease) {
    auto* e = makeEdit<ZRNumberEditInt>();
    focus();
    ZRWidget::setFocusedWidget(e, 0x02);
    // Lets the focus change take effect before the keys arrive.
    runMessages();
    WidgetEvent down(EventType::KeyDown);
    down.key = Key::Right;
    e->invokeEvent(down);
    e->invokeEvent(down);
    EXPECT_EQ(e->getValueT(), 2);
    // Changing direction without a release continues the same gesture, so no final change is
    // recorded between the steps.
    WidgetEvent left = down;
    left.key = Key::Left;
    e->invokeEvent(left);
    EXPECT_EQ(e->getValueT(), 1);
    WidgetEvent up(EventType::KeyUp);
    up.key = Key::Left;
    e->invokeEvent(up);
    // The first release has already ended the gesture; a second one must not report another final
    // change.
    e->invokeEvent(up);
    EXPECT_EQ(changes, (Strings{"step", "step", "step", "final"}));
}

TEST_F(NumberEditDrag, EnterTogglesTypingAndCloseDropsIt) {
    auto* e = makeEdit<ZRNumberEditInt>();
    ZRWidget::setFocusedWidget(e, 0x02);
    runMessages();
    WidgetEvent enter(EventType::KeyDown);
    enter.key = Key::Enter;
    // The first Enter opens the field for typing and the next one commits. The selection from 0 to
    // 1 covers the single character of the text 0, so typing would replace it.
    e->invokeEvent(enter);
    EXPECT_FALSE(e->getReadOnly());
    int a = -1, b = -1;
    e->textSelectGet(a, b);
    EXPECT_EQ(std::make_pair(a, b), std::make_pair(0, 1)) << "all text selected for typing";
    e->setText(qk::ImmutableString("12"));
    e->invokeEvent(enter);
    EXPECT_TRUE(e->getReadOnly());
    EXPECT_EQ(e->getValueT(), 12);
    // Opens the field again to show that closing, unlike Enter, drops the typed 99. The list of
    // changes therefore still holds the one final entry from committing 12.
    e->invokeEvent(enter);
    e->setText(qk::ImmutableString("99"));
    WidgetEvent close(EventType::Shortcut);
    close.value = int32_t(makeZRID("close"));
    EXPECT_TRUE(e->invokeEvent(close));
    EXPECT_TRUE(e->getReadOnly());
    EXPECT_EQ(textOf(e), "12");
    EXPECT_EQ(changes, (Strings{"final"}));
}

TEST_F(NumberEditDrag, PointerDragThroughTheViewport) {
    auto* e = makeEdit<ZRNumberEditInt>();
    PlatformIO& io = ZRSystem::getIO();
    const qk::Vec2T<int> press{60, 75};
    io.invokeMouseMove(vp, press, 0);
    io.invokeMouseButton(vp, press, MouseButton::Left, true, 0);
    frameInput();
    // Everything after this depends on the field holding the pointer, so the test stops here if it
    // does not.
    ASSERT_EQ(ZRWidget::getCapturedWidget(), e);
    EXPECT_TRUE(e->isDragging());
    io.invokeMouseMove(vp, {press.x + 1, press.y}, 0);
    frameInput();
    EXPECT_EQ(e->getValueT(), 0) << "one pixel is too little and adds up";
    io.invokeMouseMove(vp, {press.x + 2, press.y}, 0);
    frameInput();
    // Two pixels together are worth 0.67, which rounds to 1. Small moves must therefore be summed
    // and not rounded one at a time.
    EXPECT_EQ(e->getValueT(), 1);
    io.invokeMouseMove(vp, {press.x + 32, press.y}, 0);
    frameInput();
    EXPECT_EQ(e->getValueT(), 11);
    // Three moves but two steps: the first move left the value at 0 and reported nothing. At 32
    // pixels the sum is 10.67, hence 11.
    EXPECT_EQ(changes, (Strings{"step", "step"}));
    io.invokeMouseButton(vp, {press.x + 32, press.y}, MouseButton::Left, false, 0);
    frameInput();
    EXPECT_EQ(changes, (Strings{"step", "step", "final"})) << "one final event on release";
    EXPECT_TRUE(e->getReadOnly()) << "a drag does not enter typing";
    EXPECT_FALSE(e->isDragging());

    // Press and release are queued together and processed in one go, which must still count as a
    // click. It opens typing without changing the value, so the list keeps its three entries.
    io.invokeMouseButton(vp, press, MouseButton::Left, true, 0);
    io.invokeMouseButton(vp, press, MouseButton::Left, false, 0);
    frameInput();
    EXPECT_FALSE(e->getReadOnly()) << "a click without movement enters typing";
    EXPECT_EQ(changes.size(), 3u);
}

TEST_F(NumberEditDrag, DragFromTheEmptyDisplayStartsInsideTheRange) {
    PlatformIO& io = ZRSystem::getIO();
    const qk::Vec2T<int> press{60, 75};
    // Off the range's clamp the value -1 lies left of it: a small step right
    // only reaches 0 after 3 px, a step left jumps there by the reset rule.
    const std::pair<int, bool> cases[] = {{1, true}, {-1, true}, {3, false}, {-6, false}};
    // With clamping on, one pixel either way is enough to bring -1 to 0. With it off, 3 pixels
    // right add 1 and reach 0, while 6 pixels left would lead to -3, below the range, and the
    // value jumps to 0 instead.
    for (auto [pixels, clamp] : cases) {
        {
            auto* e = makeEdit<ZRNumberEditInt>();
            e->setEmptyValue(-1);
            e->setValueT(-1);
            e->setDragClamp(clamp);
            // The value equals the empty value, so the field counts as empty; without that the
            // drag would test an ordinary start.
            ASSERT_TRUE(e->isValueEmpty());
            io.invokeMouseMove(vp, press, 0);
            io.invokeMouseButton(vp, press, MouseButton::Left, true, 0);
            frameInput();
            io.invokeMouseMove(vp, {press.x + pixels, press.y}, 0);
            frameInput();
            EXPECT_EQ(e->getValueT(), 0) << pixels << " px, clamp " << clamp;
            EXPECT_EQ(textOf(e), "0");
            // The drag is finished and the field removed before the next case presses at the same
            // point on a new field.
            io.invokeMouseButton(vp, {press.x + pixels, press.y}, MouseButton::Left, false, 0);
            frameInput();
            e->die();
            frameInput();
        }
    }
}

} // namespace
} // namespace zr::test
