/*
 * Opens a list of alternately coloured rows, turns the wheel over it and compares where the second
 * colour first appears in captures taken before and after. The position is read from pixels, so
 * the test covers the painted result as well as the scroller's state.
 */
#include "window_app.h"
#include "zr/widget/zr_widget.h"

#include <gtest/gtest.h>

// The wheel over a box whose children overflow it scrolls the box.

namespace e2e {
namespace {

// Five rows of 60 make 300 pixels in a box of 120, which leaves 180 to scroll.
const char* const kList = "ZRBoxLayout\n"
                          "\tid list\n"
                          "\taxis y\n"
                          "\tspacing: \"0px\"\n"
                          "\toverflow: \"scroll\"\n"
                          "\tlp\n"
                          "\t\twidth 200\n"
                          "\t\theight 120\n"
                          "\tZRWidget\n\t\tid row1\n\t\tcss-class odd\n\t\tlp\n\t\t\twidth 200\n\t\t\theight 60\n"
                          "\tZRWidget\n\t\tid row2\n\t\tcss-class even\n\t\tlp\n\t\t\twidth 200\n\t\t\theight 60\n"
                          "\tZRWidget\n\t\tid row3\n\t\tcss-class odd\n\t\tlp\n\t\t\twidth 200\n\t\t\theight 60\n"
                          "\tZRWidget\n\t\tid row4\n\t\tcss-class even\n\t\tlp\n\t\t\twidth 200\n\t\t\theight 60\n"
                          "\tZRWidget\n\t\tid row5\n\t\tcss-class odd\n\t\tlp\n\t\t\twidth 200\n\t\t\theight 60\n";

const char* const kListSheet = "#root { background-color: #202020 }"
                               ".odd { background-color: #d04040 }"
                               ".even { background-color: #40d040 }";

using ScrollWindowConcurrent = WindowApp;

TEST_F(ScrollWindowConcurrent, TheWheelScrollsTheOverflowingBox) {
    open(200, 200, kList, kListSheet);
    if (HasFatalFailure()) return;
    settle();
    const qk::RectT<int> list = windowRect("list");
    ASSERT_EQ(list.h, 120);
    // Where the first row ends and the second begins, down the middle.
    const auto firstBoundary = [&] {
        const Screenshot shot = capture();
        for (int y = list.y; y < list.y + list.h; ++y)
            if (nearColour(shot.at(list.x + list.w / 2, y), 0x40D040)) return y - list.y;
        return -1;
    };
    const int before = firstBoundary();
    EXPECT_EQ(before, 60);
    pointerTo(list.x + list.w / 2, list.y + list.h / 2);
    settle(2);
    // X reports a wheel notch downwards as a press and release of button 5.
    for (int i = 0; i < 3; ++i) {
        button(5, true);
        button(5, false);
    }
    // The scroller eases towards its target on the process clock.
    for (int i = 0; i < 60; ++i)
        step(1.0 / 60);
    const int after = firstBoundary();
    // Rules out the -1 of a failed search, which would pass the next check. A scroll of 30 gives
    // 30, and 0 means an even row has reached the top.
    EXPECT_GE(after, 0);
    EXPECT_LT(after, before) << "the rows moved up";
}

} // namespace
} // namespace e2e
