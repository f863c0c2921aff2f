#include "zr/tree/tree_band_geometry.h"

#include <gtest/gtest.h>

namespace zr::treeband {
namespace {

// Which rows a half-open subtree hides, for both reveal modes: a parent
// at row 10 with 6 visible rows below it.
TEST(TreeBandGeometry, HiddenRowsByRevealMode) {
    struct Case {
        double revealed;
        bool drawer;
        int first, last;
    };
    const Case cases[] = {
        {0.0, true, 11, 16},   // nothing out yet: the whole subtree under the parent
        {2.5, true, 11, 13},   // rows 14..16 show, 14 partly
        {5.0, true, 11, 11},
        {6.0, true, 0, -1},    // fully out
        {0.0, false, 11, 16},
        {2.5, false, 14, 16},  // 11..13 show, 13 partly
        {6.0, false, 0, -1},
        {-1.0, false, 11, 16}, // a negative reveal shows nothing either
    };
    for (const Case& c : cases) {
        const HiddenSpan s = hiddenRows(10, {c.revealed, 6, c.drawer, false});
        if (c.first > c.last) {
            EXPECT_TRUE(s.empty()) << c.revealed << (c.drawer ? " drawer" : " top-first");
        } else {
            EXPECT_EQ(s.first, c.first) << c.revealed << (c.drawer ? " drawer" : " top-first");
            EXPECT_EQ(s.last, c.last) << c.revealed << (c.drawer ? " drawer" : " top-first");
        }
    }
}

// Enclosing bands narrow the bounds: drawers raise the upper bound (and a
// capped one also lowers the lower), top-first bands lower the lower.
TEST(TreeBandGeometry, BoundsOfEnclosingBands) {
    Bound b;
    addBandToBound(b, 10, {6.0, 6, true, false});
    EXPECT_EQ(b.upper, std::numeric_limits<int>::min()) << "a finished band bounds nothing";
    addBandToBound(b, 10, {2.5, 6, true, false});
    EXPECT_EQ(b.upper, 14);
    EXPECT_EQ(b.lower, std::numeric_limits<int>::max());
    addBandToBound(b, 10, {2.5, 6, true, true});
    EXPECT_EQ(b.lower, 16);
    addBandToBound(b, 3, {1.2, 4, false, false});
    EXPECT_EQ(b.lower, 5);
    EXPECT_EQ(b.upper, 14);
}

// The partly hidden first row of a drawer moves up by its hidden fraction;
// the clip runs from there to the last row, within the window.
TEST(TreeBandGeometry, DrawerShiftAndClip) {
    EXPECT_EQ(drawerHidePx({2.5, 6, true, false}, 20), 10);
    EXPECT_EQ(drawerHidePx({2.25, 6, true, false}, 20), 15);
    EXPECT_EQ(drawerHidePx({3.0, 6, true, false}, 20), 0);
    EXPECT_EQ(drawerHidePx({6.5, 6, true, false}, 20), -10) << "past the subtree";
    EXPECT_EQ(drawerHidePx({2.5, 6, false, false}, 20), 0) << "top-first does not shift";
    // Head at 100, 3 rows of 20 below: 100..160 with 10 hidden at the head.
    EXPECT_EQ(bandClipHeight({2.5, 6, true, false}, 100, 10, 160, 1000), 50);
    EXPECT_EQ(bandClipHeight({2.5, 6, true, false}, 100, 10, 160, 30), 30);
    EXPECT_EQ(bandClipHeight({2.5, 6, true, false}, 100, -10, 160, 30), 40) << "a negative hide widens the window";
    EXPECT_EQ(bandClipHeight({2.5, 6, false, false}, 100, 0, 160, 1000), 60);
    EXPECT_EQ(bandClipHeight({2.5, 6, false, false}, 100, 0, 160, -5), 0);
}

// The row a band shows in part, and what its clip takes from the rows
// after it: a parent at row 10 with 6 visible rows, rows 20 high.
TEST(TreeBandGeometry, PartlyShownRow) {
    struct Case {
        double revealed;
        bool drawer;
        int row, px;
    };
    const Case cases[] = {
        {2.5, true, 14, 10},  // rows 14..16 show, 14 half under the parent
        {2.25, true, 14, 15},
        {3.0, true, 14, 0},   // whole rows: nothing clipped
        {0.5, true, 16, 10},  // the last row is the only one out
        {6.0, true, -1, 0},   // fully out
        {6.5, true, -1, 0},   // past the subtree: no row, no negative pixels
        {2.5, false, 13, 10}, // rows 11..13 show, 13 half cut off
        {2.75, false, 13, 5},
        {0.0, false, -1, 0},  // nothing shows, nothing is cut
        {-1.0, false, -1, 0},
        {6.0, false, -1, 0},
    };
    for (const Case& c : cases) {
        const PartialRow p = partialRow(10, {c.revealed, 6, c.drawer, false}, 20);
        const char* mode = c.drawer ? " drawer" : " top-first";
        EXPECT_EQ(p.row, c.row) << c.revealed << mode;
        EXPECT_EQ(p.px, c.px) << c.revealed << mode;
    }
}

} // namespace
} // namespace zr::treeband
