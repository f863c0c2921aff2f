/*
 * Drives a slider through its setters, simulated mouse and key input, the resource reader and the
 * property table, then checks its value, its child rectangles and the Changed events its parent
 * receives. Mouse input goes through the input system and is followed by a frame, while keys and
 * most wheel steps are handed straight to the slider. The recorded list is shared by the whole
 * test, so tests clear it after preparing a value they don't want to see in the result.
 */
#include "support/property_table.h"
#include "zr/controls/zr_slider.h"
#include "zr/resource/inflate/widgets_reader.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/runtime/context_options.h"

#include "zr/input/input_fixture.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr {
namespace {

struct Change {
    double value;
    bool inProgress;
    bool operator==(const Change&) const = default;
};

// Lets a failed comparison of change lists print readable entries; it sits in the type's own
// namespace so that argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& os, const Change& c) {
    return os << "{" << c.value << (c.inProgress ? ", in progress}" : "}");
}

// A 0..100 slider of 200 x 20 at (10, 10) whose thumb has no size, so the
// travel is the slider's width; its parent records every Changed.
class SliderTest : public test::InputFixture {
protected:
    void SetUp() override {
        InputFixture::SetUp();
        // With no animation time the tests can read the thumb's rectangle right after a setter,
        // without running frames until it arrives.
        ZRSystem::getOptions().thumbAnimationDuration = 0;
        holder = add("holder", {0, 0, 400, 300});
        holder->onEventHook = [this](const WidgetEvent& e) {
            // The value is read from the slider when the event arrives, so each entry also shows
            // that the new value was already stored before the parent was told.
            if (e.type == EventType::Changed) changes.push_back({slider->getValueDouble(), e.inProgress});
        };
        slider = new ZRSlider();
        slider->setRange({0, 100});
        slider->setRect(10, 10, 200, 20);
        holder->addChildRelative(slider, WidgetZRel::Before, nullptr);
        // Drops whatever the setup itself reported, so every test starts with an empty list.
        changes.clear();
    }
    void press(qk::Vec2T<int> at, ModifierKeys mods = 0) {
        io().invokeMouseButton(vp, at, MouseButton::Left, true, mods);
        frame();
    }
    void move(qk::Vec2T<int> at, ModifierKeys mods = 0) {
        io().invokeMouseMove(vp, at, mods);
        frame();
    }
    void release(qk::Vec2T<int> at) {
        io().invokeMouseButton(vp, at, MouseButton::Left, false, 0);
        frame();
    }
    // Returns whether the slider consumed the key, which is what decides if the key is left for
    // other uses such as moving the focus. No frame runs here.
    bool key(Key k, bool down) {
        WidgetEvent e(down ? EventType::KeyDown : EventType::KeyUp);
        e.key = k;
        return slider->invokeEvent(e);
    }
    // The screen x of a value on the track.
    int xOf(double value) const { return 10 + int(value * 2); }

    test::RecWidget* holder = nullptr;
    ZRSlider* slider = nullptr;
    std::vector<Change> changes;
};

// Rectangles are relative to the slider: 25 of 100 on a travel of 200 gives x = 50, not the screen
// position 60. Vertically the same share is measured from the bottom, so the thumb is at 200 - 50
// = 150.
TEST_F(SliderTest, ValuePlacesThumbAndRange) {
    slider->setValueDouble(25);
    EXPECT_EQ(slider->getThumb().getRect().x, 50);
    EXPECT_EQ(slider->getRangeWidget().getRect().w, 50);
    EXPECT_EQ(changes, (std::vector<Change>{{25, false}}));
    slider->setAxis(LayoutAxis::Y);
    slider->setRect(10, 10, 20, 200);
    // Vertical: the value grows upwards, the range runs from the thumb down.
    EXPECT_EQ(slider->getThumb().getRect().y, 150);
    EXPECT_EQ(slider->getRangeWidget().getRect().y, 150);
    EXPECT_EQ(slider->getRangeWidget().getRect().h, 50);
}

// 250 is limited to 100 and reported once; setting 100 again is silent, and NaN becomes the
// minimum, which is a real change to 0.
TEST_F(SliderTest, SettersLimitAndIgnoreRepeats) {
    slider->setValueDouble(250);
    slider->setValueDouble(100);
    slider->setValueDouble(std::nan(""));
    EXPECT_EQ(changes, (std::vector<Change>{{100, false}, {0, false}}));
    slider->setValueDouble(3);
    changes.clear();
    // With the ends reversed the minimum is pulled down to the maximum, leaving 1..1, and the
    // current value 3 follows it to 1 with its own event.
    slider->setRange({5, 1});
    EXPECT_DOUBLE_EQ(slider->getRange().min, 1);
    EXPECT_DOUBLE_EQ(slider->getRange().max, 1);
    EXPECT_EQ(changes, (std::vector<Change>{{1, false}}));
    slider->setValue(7);
    EXPECT_EQ(slider->getValue(), 1);
}

TEST_F(SliderTest, TrackPressJumpsThenDragsAndEndsWithOneFinalChange) {
    press({xOf(75), 20});
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 75);
    // Although the press hit the track, the thumb takes the capture, so the following moves
    // continue as an ordinary thumb drag.
    EXPECT_EQ(ZRWidget::getCapturedWidget(), &slider->getThumb());
    EXPECT_TRUE(slider->getThumb().hasState(WidgetState::Pressed));
    // 20 pixels on a travel of 200 are 10 units, hence 85. The release then repeats 85 with the
    // in-progress flag off, telling listeners the edit is complete.
    move({xOf(75) + 20, 20});
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 85);
    release({xOf(75) + 20, 20});
    EXPECT_EQ(changes, (std::vector<Change>{{75, true}, {85, true}, {85, false}}));
    EXPECT_FALSE(slider->getThumb().hasState(WidgetState::Pressed));
}

TEST_F(SliderTest, FineDragIsTwentyTimesSlower) {
    struct Case {
        const char* name;
        ModifierKeys mods;
        double moved;
    };
    // Physical Ctrl arrives as the Super bit; Shift is the Linux habit.
    const Case cases[] = {{"plain", 0, 20},
                          {"ctrl", modifier::kSuper, 1},
                          {"shift", modifier::kShift, 1},
                          {"design ctrl bit", modifier::kCtrl, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting each case from 50 makes the press land exactly on the thumb, so only the move
        // counts: 40 pixels are 20 units, or 20 / 20 = 1 with a modifier held.
        slider->setValueDouble(50);
        press({xOf(50), 20}, c.mods);
        move({xOf(50) + 40, 20}, c.mods);
        EXPECT_NEAR(slider->getValueDouble(), 50 + c.moved, 1e-9);
        release({xOf(50) + 40, 20});
    }
}

TEST_F(SliderTest, DragThatChangesNothingSendsNoChange) {
    slider->setValueDouble(40);
    changes.clear();
    press({xOf(40), 20});
    // Only y differs, which is across the slider's axis. The closing event depends on the value
    // having changed during the drag, so the release stays silent too.
    move({xOf(40), 25});
    release({xOf(40), 25});
    EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, TrackPressWithoutDragFromAnywhereLeavesValue) {
    slider->setDragFromAnywhere(false);
    // The thumb is still at value 0, so this press hits bare track, well away from it.
    press({xOf(60), 20});
    release({xOf(60), 20});
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 0);
    EXPECT_TRUE(changes.empty());
}

TEST_F(SliderTest, ArrowsNeedKeyEditingEnteredWithEnter) {
    ZRSystem::getOptions().arrowKeysChangeFocus = true;
    slider->setValueDouble(25);
    ASSERT_TRUE(ZRWidget::setFocusedWidget(slider, 0));
    changes.clear();
    // An unconsumed arrow leaves the value alone; key editing has to be entered first.
    EXPECT_FALSE(key(Key::Right, true)); // moves the focus instead
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 25);
    EXPECT_TRUE(key(Key::Enter, true));
    EXPECT_TRUE(slider->hasState(WidgetState::KeyEdit));
    EXPECT_TRUE(key(Key::Right, true));
    EXPECT_TRUE(key(Key::Right, true));
    // Each key press steps by 1 and reports it as in progress; letting go sends the final entry,
    // {27, false}.
    EXPECT_TRUE(key(Key::Right, false));
    EXPECT_FALSE(key(Key::Up, true)); // not this axis
    EXPECT_FALSE(key(Key::Tab, true));
    EXPECT_EQ(changes, (std::vector<Change>{{26, true}, {27, true}, {27, false}}));
    changes.clear();
    EXPECT_TRUE(key(Key::Enter, true));
    EXPECT_FALSE(slider->hasState(WidgetState::KeyEdit));
    EXPECT_FALSE(key(Key::Left, true));
    EXPECT_FALSE(key(Key::GamepadLeft, true));
    // With this option on, Left is accepted although key editing has just been left.
    ZRSystem::getOptions().sliderArrowKeysDirect = true;
    EXPECT_TRUE(key(Key::Left, true));
    ZRSystem::getOptions().sliderArrowKeysDirect = false;
    // Enters key editing again, so that losing the focus below has a state to end.
    key(Key::Enter, true);
    ZRWidget::setFocusedWidget(nullptr, 0);
    EXPECT_FALSE(slider->hasState(WidgetState::KeyEdit)); // leaving the focus ends it
}

TEST_F(SliderTest, WheelStepsWhenOnAndPassesOnAtTheEnd) {
    slider->setValueDouble(50);
    changes.clear();
    EXPECT_TRUE(slider->onWheelEvent({0, 2}));
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 52);
    // -3 outweighs 1 in size, so the step is -3 and 52 becomes 49; the two components are not
    // added.
    EXPECT_TRUE(slider->onWheelEvent({-3, 1})); // the larger component
    EXPECT_DOUBLE_EQ(slider->getValueDouble(), 49);
    EXPECT_EQ(changes, (std::vector<Change>{{52, false}, {49, false}}));
    slider->setValueDouble(100);
    // At the maximum a step up can change nothing, so the event is reported as unhandled and can
    // go on to another widget.
    EXPECT_FALSE(slider->onWheelEvent({0, 1}));
    // Moves away from the end, so the refusal below comes from the wheel setting and not from the
    // limit.
    slider->setValueDouble(50);
    slider->setWheel(false);
    WidgetEvent wheel(EventType::Wheel);
    wheel.wheelDeltaY = 1;
    EXPECT_FALSE(slider->onEvent(wheel));
}

TEST_F(SliderTest, MouseLockHoldsThePointerAndWarpsItBackToTheThumb) {
    slider->setLockMouse(true);
    press({xOf(30), 20});
    EXPECT_EQ(io().mouseLockViewport, vp);
    move({xOf(30) + 40, 20});
    release({xOf(30) + 40, 20});
    EXPECT_EQ(io().mouseLockViewport, nullptr);
    // The lock is released together with the drag, and the warp is requested in root coordinates
    // at the thumb's centre. The drag went from 30 by 40 pixels, or 20 units, so the thumb stands
    // at 50.
    ASSERT_TRUE(io().pointerWarpRequested);
    const qk::RectT<int> thumb = slider->getThumb().getRectInRoot();
    EXPECT_EQ(io().pointerWarpRootPos, (qk::Vec2T<int>{thumb.x + thumb.w / 2, thumb.y + thumb.h / 2}));
    EXPECT_EQ(thumb.x, xOf(50));
}

TEST_F(SliderTest, ResourceKeysMakeAVerticalCurvedSlider) {
    // The reader needs the widget types registered before it can create one from its name in the
    // text.
    registerDefaultWidgets();
    WidgetsReader reader;
    ASSERT_TRUE(reader.loadStringData(holder, "ZRSlider\n"
                                              "\taxis y\n"
                                              "\trange\n"
                                              "\t\tmin -10\n"
                                              "\t\tmax 10\n"
                                              "\tpower 2\n"
                                              "\tdrag-direct false\n"
                                              "\twheel false\n"
                                              "\tmouse-lock true\n"
                                              "\tvalue 5\n"));
    // The holder already contains the fixture's slider, so the loaded one is taken as the last
    // child. The recorded changes are of no use here, because the hook reads the fixture's slider.
    auto* made = typedCast<ZRSlider>(holder->getLastChild());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getAxis(), LayoutAxis::Y);
    EXPECT_EQ(made->getGravity(), Gravity::TopBottom);
    EXPECT_DOUBLE_EQ(made->getRange().min, -10);
    EXPECT_DOUBLE_EQ(made->getRange().max, 10);
    EXPECT_DOUBLE_EQ(made->getPower(), 2);
    EXPECT_FALSE(made->getDragFromAnywhere());
    EXPECT_FALSE(made->getWheel());
    EXPECT_TRUE(made->lockMouse());
    EXPECT_DOUBLE_EQ(made->getValueDouble(), 5);
    EXPECT_TRUE(made->getCSSNode().hasClass(makeZRID("axis-y")));
    EXPECT_FALSE(made->getCSSNode().hasClass(makeZRID("axis-x")));
}

TEST_F(SliderTest, PropertyTableAndTheRangeWrittenMemberByMember) {
    const WidgetTypeProperties& props = ZRSlider::staticTypeProperties();
    test::expectPropertyTable(
        props, ZRWidget::staticTypeProperties(),
        {{"range", "Range", "Min and max range.", PropertyKind::Multi},
         {"power", "Power", "Response curve. 1 for linear, >1 for logarithmic.", PropertyKind::Float},
         {"drag-direct", "Drag from Anywhere", "Drag the thumb by clicking anywhere in the slider.",
          PropertyKind::Bool},
         {"wheel", "Wheel", "React to mouse wheel.", PropertyKind::Bool},
         {"mouse-lock", "Mouse Lock", "Lock the mouse cursor while dragging.", PropertyKind::Bool}},
        "ZRSlider");
    EXPECT_EQ(props.valueKind, WidgetTypeProperties::Double);
    const PropertyBase* range = props.ownProps.getProp("range");
    test::expectSubProperties(range, {{"min", PropertyKind::Float}, {"max", PropertyKind::Float}}, "qk::RangeD");

    slider->setRange({0, 1});
    slider->setValueDouble(0.5);
    const PropertyContext rangeCtx(static_cast<ZRWidget*>(slider), range, 0);
    // The range as a whole refuses text; it is written through its min and max members instead.
    EXPECT_FALSE(range->setFromVariant(rangeCtx, test::textValue("0 1")));
    const PropertyBase* min = typedCast<MultiPropertyBase>(range)->getSubProps()->getProp("min");
    ZRValue five;
    five.setDouble(5);
    // Writing min = 5 into 0..1 makes the reversed range {5, 1}, which gets the same treatment as
    // in the setter: it collapses to 1..1 and lifts the value from 0.5 to 1.
    EXPECT_TRUE(min->setFromVariant(rangeCtx.getChildContext(min, 0), five));
    EXPECT_EQ(slider->getRange().min, 1.0);
    EXPECT_EQ(slider->getRange().max, 1.0);
    EXPECT_EQ(slider->getValueDouble(), 1.0);

    const PropertyBase* power = props.ownProps.getProp("power");
    const PropertyContext powerCtx(static_cast<ZRWidget*>(slider), power, 0);
    // A float property also accepts an integer value.
    EXPECT_TRUE(power->setFromVariant(powerCtx, test::intValue(2)));
    EXPECT_EQ(slider->getPower(), 2.0);
    slider->setPower(1.0 / 3.0);
    // The text form is rounded to four decimals, so it doesn't carry the full stored value of one
    // third.
    EXPECT_EQ(power->getString(powerCtx, false).view(), "0.3333");
}

} // namespace
} // namespace zr
