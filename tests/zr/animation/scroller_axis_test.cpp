#include "zr/animation/scroller_axis.h"

#include <gtest/gtest.h>

namespace zr {
namespace {

TEST(ScrollAxisInfo, VisualOverscroll) {
    struct Case {
        ScrollAxisInfo info;
        int64_t expected;
    };
    const Case cases[] = {
        {{0, 1000, 500}, 0}, {{0, 1000, 0}, 0}, {{0, 1000, 1000}, 0},
        {{0, 1000, -40}, -40}, {{0, 1000, 1025}, 25}, {{100, 100, 90}, -10},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.info.visualOverscroll(), c.expected) << c.info.pos;
}

// Each step hands the axis the part of a pan that the content could not
// take; the info is what the target reports before the step.
struct PanStep {
    int d;
    int64_t pos;
    int64_t expectedPos;
    bool expectedInOverscroll;
    int32_t expectedRaw;
};

void runPan(const char* name, double size, std::initializer_list<PanStep> steps, bool noOverscroll = false) {
    ScrollerAxis axis;
    for (const auto& s : steps) {
        ScrollAxisInfo info{0, 1000, s.pos};
        EXPECT_EQ(axis.onPanMovedAxis(s.d, size, info, noOverscroll), s.expectedPos) << name << " d=" << s.d;
        EXPECT_EQ(axis.inOverscroll, s.expectedInOverscroll) << name << " d=" << s.d;
        EXPECT_EQ(axis.overscroll, s.expectedRaw) << name << " d=" << s.d;
    }
}

TEST(ScrollerAxis, RubberBandBeyondTheEdges) {
    // 100 units past the top of a 400-high view show as 40; pulling 40 back
    // lands exactly on the edge.
    runPan("back to top", 400, {{-100, 0, -40, true, -100}, {40, -40, 0, false, 0}});
    // Pulling further follows the curve of the accumulated pull.
    runPan("further past bottom", 400, {{60, 1000, 1027, true, 60}, {40, 1027, 1040, true, 100}});
    // A partial move back keeps the raw pull consistent with what is shown.
    runPan("partial back", 400, {{-100, 0, -40, true, -100}, {10, -40, -30, true, -69}});
    // Moving back further than the visible offset stops at the edge; the
    // rest is not carried into the content.
    runPan("overshoot back", 400, {{150, 1000, 1052, true, 150}, {-200, 1052, 1000, false, 0}});
    // Pulls beyond three view sizes stop growing.
    runPan("far pull", 100, {{-300, 0, -156, true, -300}, {-500, -156, -156, true, -800}});
    // A degenerate view still resists as if one unit high.
    runPan("degenerate view", 0, {{-100, 0, -2, true, -100}});
}

TEST(ScrollerAxis, NoRubberBandWhereItCannotScrollOrIsSwitchedOff) {
    runPan("no movement", 400, {{0, 0, 0, false, 0}});
    runPan("switched off", 400, {{-100, 0, 0, false, 0}}, true);
    ScrollerAxis axis;
    ScrollAxisInfo fixed{0, 0, 0};
    EXPECT_EQ(axis.onPanMovedAxis(-100, 400, fixed, false), 0);
    EXPECT_FALSE(axis.inOverscroll);
}

TEST(ScrollerAxis, ResetRestoresTheInitialState) {
    ScrollerAxis axis;
    axis.deltas.addDelta(0.01, 20);
    axis.fling.init(0, 2000, 1);
    axis.bounce.startBounceBack(10, 0, 1);
    axis.overscroll = 12;
    axis.inOverscroll = true;
    axis.fraction = 0.4;
    axis.wheelTarget = 99;
    axis.reset();
    EXPECT_EQ(axis.deltas.size(), 0u);
    EXPECT_TRUE(axis.fling.isFinished());
    EXPECT_TRUE(axis.bounce.isFinished());
    EXPECT_EQ(axis.overscroll, 0);
    EXPECT_FALSE(axis.inOverscroll);
    EXPECT_EQ(axis.fraction, 0);
    EXPECT_EQ(axis.wheelTarget, 0);
    EXPECT_DOUBLE_EQ(axis.wheelFilter.process(0, 1.0 / 60), 0);
}

} // namespace
} // namespace zr
