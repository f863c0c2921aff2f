/*
 * Checks the curves, ranges and sample overview that the wavetable view computes, mostly on a bare
 * view whose public fields are read back. A test points the view at its data, calls the method
 * that derives the tables and then compares single points with the source. The source data is not
 * copied into the test's expectations, so it has to stay alive beside the view. Two tests go
 * through the gesture fixture instead, to tell a plain press from a drawing stroke.
 */
#include "gesture_fixture.h"
#include "zraudio/widgets/zr_wavetable_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>
#include <vector>

namespace zr::test {
namespace {

// A table of frames of 128 samples, each the first harmonic plus a second
// one scaled by the frame number.
struct Harmonics {
    // The table refers to data, length and offset of this same object. A copy would still point
    // into the original, so keep the object in place for as long as a view uses its table.
    explicit Harmonics(int frames) : data(size_t(frames) * 128) {
        for (int f = 0; f < frames; ++f)
            for (int i = 0; i < 128; ++i) {
                const double p = 2 * std::numbers::pi * i / 128;
                // Frame 0 is sin p + 0.5 sin 2p. The first harmonic is the odd part and the second
                // the even part, which lets the warp test tell them apart.
                data[size_t(f) * 128 + size_t(i)] = float(std::sin(p) + 0.5 * (f + 1) * std::sin(2 * p));
            }
        table.data = data.data();
        // The single ints serve as arrays of one entry, which matches a level count of 1.
        table.levelLength = &length;
        table.levelOffset = &offset;
        table.levelCount = 1;
        table.frameStride = 128;
        table.frameCount = frames;
    }
    std::vector<float> data;
    int length = 128, offset = 0;
    dsp::synth::Wavetable table;
};

TEST(WavetableViewModel, OneFrameFillsEveryRow) {
    Harmonics one(1);
    ZRWavetableView view;
    view.wavetable = &one.table;
    view.rebuild();
    ASSERT_TRUE(view.tablesValid);
    EXPECT_EQ(view.frameCurveCount, 1);
    // Sample 32 is a quarter of the cycle, where frame 0 is 1 + 0 = 1. A row far up the stack must
    // show it too, although the table has only one frame.
    EXPECT_NEAR(view.stackRows[27][32], one.data[32], 1e-5);
    EXPECT_NEAR(view.frameCurves[0][32], one.data[32], 1e-5);
    // Never positioned: frame 0.
    EXPECT_NEAR(view.current[10], one.data[10], 1e-5);
}

TEST(WavetableViewModel, OddEvenBalanceAndTinyAmounts) {
    Harmonics one(1);
    ZRWavetableView view;
    view.wavetable = &one.table;
    view.rebuild();
    view.setWarp(15, 0.5f, 0, 0);
    EXPECT_NEAR(view.current[16], one.data[16], 1e-5) << "0.5 is the plain cycle";
    view.setWarp(15, 0.0001f, 0, 0);
    EXPECT_NEAR(view.current[16], one.data[16], 1e-5);
    view.setWarp(15, 0.00011f, 0, 0);
    // Nearly 0: the odd part only, the first harmonic.
    EXPECT_NEAR(view.current[16], std::sin(2 * std::numbers::pi * 16 / 128), 1e-3);
    view.setWarp(15, 1, 0, 0);
    EXPECT_NEAR(view.current[16], 0.5 * std::sin(4 * std::numbers::pi * 16 / 128), 1e-4);
    view.setWarp(35, 1, 0, 0);
    // Two steps hold the phase at samples 0 and 64, so point 70 shows sample 64, which is 0. The
    // plain cycle would be about -0.012 there.
    EXPECT_NEAR(view.current[70], one.data[64], 1e-5) << "two steps of phase";
}

TEST(WavetableViewModel, ViewsWindowsAndZones) {
    ZRWavetableView view;
    // The visible span is never less than 0.002: the 0.0005 asked for here is widened, and the
    // next call, with its start beyond the end, gives 0.998 to 1.
    view.setSampleView(0.5f, 0.5005f);
    EXPECT_NEAR(view.viewEnd - view.viewStart, 0.002f, 1e-6);
    view.setSampleView(1.2f, 0.9995f);
    EXPECT_FLOAT_EQ(view.viewStart, 0.998f);
    EXPECT_FLOAT_EQ(view.viewEnd, 1);
    view.setSampleViewLocked(true);
    EXPECT_FLOAT_EQ(view.viewStart, 0);
    view.setSampleWindow(-1, 2);
    EXPECT_EQ(view.windowStart, 0);
    EXPECT_EQ(view.windowEnd, 1);
    // The ends of a zone may come in either order and are limited to keys 0 to 127: 60 and 40
    // become 40 to 60, and 200 and -3 become the full range.
    const int low[] = {60, 200}, high[] = {40, -3};
    view.setZoneBands(low, high, 2);
    EXPECT_EQ(view.zoneCount, 2);
    EXPECT_EQ(view.zoneLow[0], 40);
    EXPECT_EQ(view.zoneHigh[0], 60);
    EXPECT_EQ(view.zoneLow[1], 0);
    EXPECT_EQ(view.zoneHigh[1], 127);
    int many[40] = {};
    view.setZoneBands(many, many, 40);
    EXPECT_EQ(view.zoneCount, ZRWavetableView::kMaxZones);
}

class WavetableViewTest : public GestureFixture {
protected:
    void SetUp() override {
        GestureFixture::SetUp();
        view = place(new ZRWavetableView(), {0, 0, 112, 62});
    }
    ZRWavetableView* view = nullptr;
};

// With no draw callback set, a press and release flips the view to 3D. The drawing test sets one,
// and the same kind of press then leaves show3D false.
TEST_F(WavetableViewTest, APressTogglesTheStackedView) {
    press({50, 30});
    release({50, 30});
    EXPECT_TRUE(view->show3D);
}

TEST_F(WavetableViewTest, DrawingTurnsStrokesIntoCells) {
    std::vector<std::pair<int, float>> cells;
    std::vector<bool> gestures;
    view->onDraw = [&cells](int cell, float v) { cells.emplace_back(cell, v); };
    view->onDrawGesture = [&gestures](bool begin) { gestures.push_back(begin); };
    // Content 100 x 50 at (6, 6); 16 cells.
    press({6, 6});
    // x = 105 is 0.99 of the width, and 0.99 * 16 = 15.84 falls in cell 15. The top edge is 1 and
    // the bottom -1. The press writes the first cell and the move the second; the cells jumped
    // over are not reported.
    moveTo({105, 56});
    release({105, 56});
    ASSERT_EQ(cells.size(), 2u);
    EXPECT_EQ(cells[0], (std::pair<int, float>{0, 1.0f}));
    EXPECT_EQ(cells[1].first, 15);
    EXPECT_FLOAT_EQ(cells[1].second, -1);
    EXPECT_EQ(gestures, (std::vector<bool>{true, false}));
    EXPECT_FALSE(view->show3D);
}

TEST(WavetableOverview, ColumnsHoldTheExtremesOfTheirFrames) {
    // A ramp: frame j holds j / 1000, so a column's extremes name its frames.
    std::vector<float> ramp(1000);
    for (size_t j = 0; j < ramp.size(); ++j) ramp[j] = float(j) / 1000;
    struct Case {
        const char* name;
        int frames;
        float viewStart, viewEnd;
        int width, column, firstFrame, lastFrame;
    };
    // With 1000 frames on 100 columns, column 3 covers frames 30 to 39; half the view leaves 5
    // frames a column. The last case works with 600 columns: column 599 starts at 599 * 1000 / 600
    // = 998.3, hence frame 998.
    const Case cases[] = {
        {"ten frames a column", 1000, 0, 1, 100, 3, 30, 39},
        {"last column", 1000, 0, 1, 100, 99, 990, 999},
        {"the right half", 1000, 0.5f, 1, 100, 0, 500, 504},
        {"fewer frames than columns: one each", 50, 0, 1, 100, 10, 10, 10},
        {"past the last frame it stays on it", 50, 0, 1, 100, 60, 49, 49},
        {"columns capped", 1000, 0, 1, 900, 599, 998, 999},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZRWavetableView view;
        view.sampleData = ramp.data();
        view.sampleFrames = c.frames;
        view.setSampleView(c.viewStart, c.viewEnd);
        const int columns = view.updateOverview(c.width);
        EXPECT_EQ(columns, std::min(c.width, ZRWavetableView::kOverviewColumns));
        // The ramp only rises, so the first frame of a column is its minimum and the last its
        // maximum.
        EXPECT_FLOAT_EQ(view.overviewMin[c.column], ramp[size_t(c.firstFrame)]);
        EXPECT_FLOAT_EQ(view.overviewMax[c.column], ramp[size_t(c.lastFrame)]);
    }
}

TEST(WavetableOverview, RebuiltOnlyWhenItsInputsChange) {
    std::vector<float> data(200, 0.25f);
    ZRWavetableView view;
    view.sampleData = data.data();
    view.sampleFrames = 200;
    view.updateOverview(100);
    // Writing into the same buffer goes unnoticed, as the samples themselves are not compared.
    // Whoever edits a sample in place needs another input to change before the overview follows;
    // here the new view does it.
    data[0] = 0.9f;
    view.updateOverview(100);
    EXPECT_FLOAT_EQ(view.overviewMax[0], 0.25f) << "same sample, width and view: the cache stands";
    view.setSampleView(0, 0.5f);
    view.updateOverview(100);
    EXPECT_FLOAT_EQ(view.overviewMax[0], 0.9f);
}

} // namespace
} // namespace zr::test
