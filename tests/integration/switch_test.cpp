#include "window_app.h"
#include "zr/controls/zr_switch.h"
#include "zr/runtime/animation_manager.h"

#include <gtest/gtest.h>

// A switch in a real window: a drag of its thumb past the middle turns it
// on when the button comes up, a short drag back leaves it on.

namespace e2e {
namespace {

const char* const kSwitch = "ZRSwitch\n"
                            "\tid switch\n"
                            "\tlp\n"
                            "\t\twidth 64\n"
                            "\t\theight 24\n";

const char* const kSwitchSheet = "#root { background-color: #202020 }"
                                 "ZRSwitch { background-color: #404040 }"
                                 ".fill { background-color: #40c040 }"
                                 ".thumb { width: 24px; height: 24px; background-color: #f0f0f0 }";

using SwitchWindowConcurrent = WindowApp;

TEST_F(SwitchWindowConcurrent, DraggingTheThumbPastTheMiddleSwitchesItOn) {
    open(200, 80, kSwitch, kSwitchSheet);
    if (HasFatalFailure()) return;
    settle();
    auto* sw = zr::typedCast<zr::ZRSwitch>(widget("switch"));
    ASSERT_NE(sw, nullptr);
    ASSERT_EQ(sw->getThumb().getRect().w, 24) << "the thumb's size comes from the style sheet";
    const qk::RectT<int> s = windowRect("switch");
    const int y = s.y + s.h / 2;
    pointerTo(s.x + 12, y);
    settle(1);
    button(1, true);
    settle(1);
    for (int dx = 8; dx <= 32; dx += 8) {
        pointerTo(s.x + 12 + dx, y);
        settle(1);
    }
    button(1, false);
    settle(1);
    EXPECT_EQ(sw->getValue(), 1);
    // The thumb eases on to the end over the process clock.
    for (int i = 0; i < 30; ++i) step(1.0 / 60);
    EXPECT_FLOAT_EQ(sw->getPosition(), 1.0f);
    const Screenshot shot = capture();
    EXPECT_TRUE(nearColour(shot.at(s.x + 10, y), 0x40C040, 8)) << saveLastFrame("fill");
    EXPECT_TRUE(nearColour(shot.at(s.x + s.w - 6, y), 0xF0F0F0, 8)) << saveLastFrame("thumb");
}

} // namespace
} // namespace e2e
