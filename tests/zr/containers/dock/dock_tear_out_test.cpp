/*
 * Checks when a window dragged over the edge of its root counts as torn out. The window is first
 * cut to the monitor, if one is known, and what is left must reach more than 3 pixels past some
 * side of the root. Each row gives a window, a monitor and the expected answer.
 */
#include "zr/containers/dock/dock_tear_out.h"

#include <gtest/gtest.h>

#include <optional>

namespace zr {
namespace {

struct Case {
    const char* what;
    qk::RectT<int> window;
    std::optional<qk::RectT<int>> monitor;
    bool tornOut;
};

// The root is 400 x 300 at the origin throughout; windows are 100 x 80.
TEST(DockTearOutTest, MoreThanThreePixelsOfTheVisiblePartOutsideTheRootTearOut) {
    const qk::RectT<int> root{0, 0, 400, 300};
    // Larger than every window in the table, so cutting to it changes nothing.
    const qk::RectT<int> wide{-500, -500, 2000, 2000};
    const Case cases[] = {
        {"inside", {150, 100, 100, 80}, wide, false},
        {"touching the right edge", {300, 100, 100, 80}, wide, false},
        {"3 px over the right edge", {303, 100, 100, 80}, wide, false},
        {"4 px over the right edge", {304, 100, 100, 80}, wide, true},
        {"4 px over the top edge", {150, -4, 100, 80}, wide, true},
        {"3 px over the left and bottom edges", {-3, 223, 100, 80}, wide, false},
        {"no monitor known: the whole window counts", {304, 100, 100, 80}, std::nullopt, true},
        {"entirely outside", {600, 100, 100, 80}, wide, true},
        // The root's window reaches the monitor's right edge at 400.
        {"past the monitor's edge only", {340, 100, 100, 80}, qk::RectT<int>{-1000, 0, 1400, 1024}, false},
        {"past the monitor and the root", {340, 100, 100, 80}, qk::RectT<int>{-1000, 0, 1404, 1024}, true},
        // The root's window hangs 50 px off the monitor's left edge.
        {"over the root's hidden left part", {-60, 100, 100, 80}, qk::RectT<int>{50, 0, 1280, 1024}, false},
        {"past the root's left edge on screen", {-60, 100, 100, 80}, qk::RectT<int>{-56, 0, 1280, 1024}, true},
        {"off every monitor", {600, 100, 100, 80}, qk::RectT<int>{0, 0, 400, 300}, false},
        {"monitor below the root's bottom edge", {150, 250, 100, 80}, qk::RectT<int>{0, 0, 1280, 304}, true},
    };
    // For example, a window from 340 to 440 on a monitor ending at 400 is cut to 400 and sticks
    // out by 0; with the monitor ending at 404 it sticks out by 4 and tears out. A window with no
    // part on the monitor never does.
    for (const Case& c : cases) {
        const qk::RectT<int>* monitor = c.monitor ? &*c.monitor : nullptr;
        EXPECT_EQ(isTornOutOfRoot(c.window, root, monitor), c.tornOut) << c.what;
    }
}

} // namespace
} // namespace zr
