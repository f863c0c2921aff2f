/*
 * Drives a 240 pixel slider with real pointer, key and wheel input and checks its value, plus the
 * painted range after a drag. Each test calls openSlider first, which fills the slider pointer
 * that dragThumb relies on. Input is followed by settle before the value or geometry is read.
 */
#include "window_app.h"
#include "zr/controls/zr_slider.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/platform_io.h"
#include "zr/runtime/zr_system.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

// A slider in a real window, dragged and wheeled through XTest: the thumb
// follows the pointer's movement, twenty times more slowly with Ctrl held,
// and the wheel steps the value.

namespace e2e {
namespace {

const char* const kSlider = "ZRSlider\n"
                            "\tid slider\n"
                            "\trange\n"
                            "\t\tmin 0\n"
                            "\t\tmax 100\n"
                            "\tlp\n"
                            "\t\twidth 240\n"
                            "\t\theight 24\n";

const char* const kSliderSheet = "#root { background-color: #202020 }"
                                 "ZRSlider { background-color: #404040 }"
                                 "ZRSliderRange { background-color: #4080ff }"
                                 "ZRSliderThumb { width: 20px; height: 20px; background-color: #f0f0f0 }";

class SliderWindowConcurrent : public WindowApp {
protected:
    // A failed ASSERT leaves only this helper, so callers must check HasFatalFailure before they
    // use the slider.
    void openSlider() {
        open(300, 80, kSlider, kSliderSheet);
        if (HasFatalFailure()) return;
        zr::ZRSystem::getOptions().thumbAnimationDuration = 0;
        settle();
        slider = zr::typedCast<zr::ZRSlider>(widget("slider"));
        ASSERT_NE(slider, nullptr);
    }
    // Presses on the thumb, moves the pointer by dx in steps and lets go.
    void dragThumb(int dx) {
        // Both rectangles are read anew on each call, so a second drag starts where the first left
        // the thumb. The thumb's is relative to the slider, hence the sum.
        const qk::RectT<int> s = windowRect("slider");
        const qk::RectT<int> t = slider->getThumb().getRect();
        const int x = s.x + t.x + t.w / 2, y = s.y + t.y + t.h / 2;
        pointerTo(x, y);
        settle(1);
        button(1, true);
        settle(1);
        for (int i = 1; i <= 4; ++i) {
            // Multiplying before dividing makes the last step land exactly on x + dx; for 88 the
            // offsets are 22, 44, 66 and 88.
            pointerTo(x + dx * i / 4, y);
            settle(1);
        }
        button(1, false);
        settle(2);
    }

    zr::ZRSlider* slider = nullptr;
};

TEST_F(SliderWindowConcurrent, DragMovesTheThumbWithThePointerAndCtrlMakesItFine) {
    openSlider();
    if (HasFatalFailure()) return;
    const int travel = slider->getTravel();
    ASSERT_EQ(slider->getThumb().getRect().w, 20) << "the thumb's size comes from the style sheet";
    // The 240 pixel width less the thumb's 20. Dragging 88 of these 220 pixels across a range of
    // 100 gives 40.
    ASSERT_EQ(travel, 220);
    dragThumb(88);
    EXPECT_NEAR(slider->getValueDouble(), 40, 1e-6);
    EXPECT_FALSE(slider->isChangePending());
    // The range is drawn up to the thumb.
    const Screenshot shot = capture();
    const qk::RectT<int> s = windowRect("slider");
    // At value 40 the thumb covers about 88 to 108, so 40 lies in the range and 230 on the bare
    // track.
    EXPECT_TRUE(nearColour(shot.at(s.x + 40, s.y + s.h / 2), 0x4080FF, 8)) << saveLastFrame("range");
    EXPECT_TRUE(nearColour(shot.at(s.x + s.w - 10, s.y + s.h / 2), 0x404040, 8)) << saveLastFrame("track");

    holdKey(XK_Control_L, true);
    dragThumb(88);
    holdKey(XK_Control_L, false);
    // 88 / 20 is 4.4 pixels of travel, worth 2, on top of the 40 from the first drag.
    EXPECT_NEAR(slider->getValueDouble(), 42, 1e-6) << "twenty times finer";
}

TEST_F(SliderWindowConcurrent, WheelStepsTheValueOnlyWhileItIsOn) {
    openSlider();
    if (HasFatalFailure()) return;
    // Mid-range, so a step has room in either direction.
    slider->setValueDouble(50);
    settle(1);
    pointerToCentreOf("slider");
    settle(1);
    button(4, true);
    button(4, false);
    settle(2);
    const double stepped = slider->getValueDouble();
    // Checks only that the value moved; neither the step's size nor its direction is fixed here.
    EXPECT_NE(stepped, 50);
    button(5, true);
    button(5, false);
    settle(2);
    EXPECT_NEAR(slider->getValueDouble(), 50, 1e-6) << "the other way back";
    slider->setWheel(false);
    button(4, true);
    button(4, false);
    settle(2);
    EXPECT_NEAR(slider->getValueDouble(), 50, 1e-6) << "the wheel switched off";
}

} // namespace
} // namespace e2e
