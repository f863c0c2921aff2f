/*
 * Paints waveforms, thickened bands, gradients and strokes through a probe widget and reads the
 * resulting pixels back. A test passes draw a lambda with the plot calls; the probe runs it when
 * the fixture renders, and near or litBetween then examine the picture. Expected rows follow from
 * mapping the value range onto the rectangle with the maximum at the top, so -0.5..0.5 in a -1..1
 * range over 120 rows covers 30 to 90. The last test checks the disc table and the smoothing on
 * plain arrays.
 */
#include "widget_render_fixture.h"
#include "zraudio/widgets/plot_waveform.h"
#include "zraudio/widgets/plot_waveform_pix.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace zr::test {
namespace {

using Range = qk::RangeT<float>;

constexpr qk::Color kRed(0xFF0000FFu), kBlue(0xFFFF0000u), kBlack(0xFF000000u);

// Paints whatever the test hands it, over the whole viewport.
class PlotProbe : public ZRWidget {
public:
    void onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) override {
        // An empty std::function throws when called, and a probe has no paint function until draw
        // assigns it.
        if (paint) paint(list);
    }
    std::function<void(DrawList*)> paint;
};

class PlotWaveformPixels : public WidgetRenderFixture {
protected:
    const gltest::Picture& draw(std::function<void(DrawList*)> paint) {
        auto* probe = add<PlotProbe>({0, 0, kWidth, kHeight});
        // The probe keeps the lambda after draw returns. Locals it captured by reference must
        // therefore outlive any later render in the same test.
        probe->paint = std::move(paint);
        return render();
    }
    static WavePlotParams solid(qk::Color colour) {
        WavePlotParams params;
        params.fillColorTop = params.fillColorBottom = colour;
        return params;
    }
    // Whether column x is lit from y0 to y1 and dark just outside.
    ::testing::AssertionResult litBetween(int x, int y0, int y1, qk::Color colour) const {
        // y1 is exclusive. The samples stay a pixel or more away from both edges, where
        // antialiasing may blend the colours.
        for (int y : {y0 + 1, (y0 + y1) / 2, y1 - 2})
            if (auto r = near(x, y, colour, 8); !r) return r;
        // Bands that touch the top or bottom of the picture have no row outside to sample, so that
        // side is skipped.
        for (int y : {y0 - 2, y1 + 1})
            if (y >= 0 && y < kHeight)
                if (auto r = near(x, y, kBlack, 8); !r) return r << " (outside the band)";
        return ::testing::AssertionSuccess();
    }

    std::vector<Range> values = std::vector<Range>(kWidth, Range(-0.5f, 0.5f));
};

TEST_F(PlotWaveformPixels, BandsFillBetweenEachColumnsExtremes) {
    for (int x = 100; x < kWidth; ++x) values[size_t(x)] = {0.0f, 1.0f};
    draw([&](DrawList* list) { plotWaveform(list, {0, 0, kWidth, kHeight}, {-1, 1}, values.data(), kWidth, solid(kRed)); });
    EXPECT_TRUE(litBetween(40, 30, 90, kRed));
    EXPECT_TRUE(litBetween(170, 0, 60, kRed));
}

TEST_F(PlotWaveformPixels, ValuesBeyondTheRangeAreHeldATenthOutside) {
    values.assign(kWidth, Range(-5.0f, 5.0f));
    draw([&](DrawList* list) { plotWaveform(list, {0, 20, kWidth, 80}, {-1, 1}, values.data(), kWidth, solid(kRed)); });
    // A tenth of the rectangle's 80 rows is 8, so the band runs from 20 - 8 to 100 + 8.
    EXPECT_TRUE(litBetween(100, 12, 108, kRed));
}

TEST_F(PlotWaveformPixels, NothingWithoutRoomColumnsOrARange) {
    WavePlotParams params = solid(kRed);
    draw([&](DrawList* list) {
        // Each call lacks one thing: a range with any extent, width, columns, height, or a range
        // in ascending order. They share one picture, so a single stray pixel on the sampling grid
        // fails the test.
        plotWaveform(list, {0, 0, kWidth, kHeight}, {1, 1}, values.data(), kWidth, params);
        plotWaveform(list, {0, 0, 0, kHeight}, {-1, 1}, values.data(), kWidth, params);
        plotWaveform(list, {0, 0, kWidth, kHeight}, {-1, 1}, values.data(), 0, params);
        plotWaveformDilate(list, {0, 0, kWidth, 0}, {-1, 1}, values.data(), kWidth, 4.0f, params);
        const float line[2] = {0.0f, 1.0f};
        plotWaveformStroke(list, {0, 0, kWidth, kHeight}, {2, 1}, line, 2, kRed, 3.0f);
        // Outlines with a colour but no alpha, and no fill.
        WavePlotParams outlines;
        outlines.lineColorTop = outlines.lineColorBottom = qk::Color(0x00FFFFFFu);
        plotWaveform(list, {0, 0, kWidth, kHeight}, {-1, 1}, values.data(), kWidth, outlines);
    });
    for (int y = 0; y < kHeight; y += 7)
        for (int x = 0; x < kWidth; x += 13) ASSERT_TRUE(near(x, y, kBlack, 0));
}

TEST_F(PlotWaveformPixels, DilatedBandsGrowByTheDisc) {
    std::vector<Range> flat(kWidth, Range(0.0f, 0.0f));
    std::vector<Range> full(kWidth, Range(-1.0f, 1.0f));
    draw([&](DrawList* list) {
        // Three strips: a flat trace thickened around its centre, the band
        // itself at thickness 0, and a thick disc swept along a band.
        plotWaveformDilateMin(list, {0, 0, 60, 40}, {-1, 1}, flat.data(), 60, 10.0f, solid(kRed));
        plotWaveformDilateMin(list, {60, 0, 60, 40}, {-1, 1}, full.data(), 60, 10.0f, solid(kRed));
        plotWaveformDilate(list, {0, 40, 60, 40}, {-1, 1}, values.data(), 60, 0.0f, solid(kBlue));
        // The trace is centred on row 100, and thickness 20 is the disc's diameter, so it reaches
        // 10 rows either way. Strips that adjoin vertically use different columns, which keeps the
        // dark samples of one clear of the other.
        plotWaveformDilate(list, {60, 80, 60, 40}, {-0.5, 0.5}, flat.data(), 60, 20.0f, solid(kBlue));
    });
    EXPECT_TRUE(litBetween(30, 15, 25, kRed)) << "flat trace: a strip of the thickness";
    EXPECT_TRUE(litBetween(90, 0, 40, kRed)) << "full-scale band keeps its extent";
    EXPECT_TRUE(litBetween(30, 50, 70, kBlue)) << "thickness 0: the band itself";
    EXPECT_TRUE(litBetween(90, 90, 110, kBlue));
}

TEST_F(PlotWaveformPixels, GradientsSpanTheRectangleOrHangFromTheCurve) {
    WavePlotParams rectangle = solid(kRed);
    rectangle.useGradient = true;
    rectangle.gradient.addStop(0.0f, kRed, 0.5f);
    rectangle.gradient.addStop(1.0f, kBlue, 0.5f);
    WavePlotParams hanging = rectangle;
    hanging.rampFollow = 1.0f;
    std::vector<Range> low(100, Range(-1.0f, 0.0f));
    draw([&](DrawList* list) {
        plotWaveform(list, {0, 0, 100, kHeight}, {-1, 1}, low.data(), 100, rectangle);
        plotWaveform(list, {100, 0, 100, kHeight}, {-1, 1}, low.data(), 100, hanging);
    });
    // The rectangle's ramp is halfway at the band's top; the hanging one
    // starts there.
    EXPECT_TRUE(near(50, 118, kBlue, 12));
    // The band begins at row 60 of 120, where the rectangle's ramp is already half blue.
    EXPECT_FALSE(near(50, 62, kRed, 40));
    EXPECT_TRUE(near(150, 61, kRed, 12));
    EXPECT_TRUE(near(150, 118, kBlue, 12));
    EXPECT_TRUE(near(150, 50, kBlack, 0)) << "nothing above the band";
}

TEST_F(PlotWaveformPixels, AStrokeRunsFromTheFirstValueAtTheLeftToTheLastAtTheRight) {
    const float line[2] = {0.0f, 1.0f};
    draw([&](DrawList* list) { plotWaveformStroke(list, {0, 0, kWidth, kHeight}, {0, 1}, line, 2, kRed, 3.0f); });
    // The line climbs 120 rows over the width, so it passes row 60 in the middle and row 117 at x
    // = 5. The wide tolerance accepts partly covered pixels as drawn.
    EXPECT_FALSE(near(100, 60, kBlack, 30)) << "the diagonal's middle";
    EXPECT_FALSE(near(5, 117, kBlack, 30));
    EXPECT_TRUE(near(100, 20, kBlack, 0));
    // Row 100 lies below the line and stays black, so nothing is filled under the stroke.
    EXPECT_TRUE(near(100, 100, kBlack, 0));
}

TEST(PlotShapes, DiscsAndSmoothing) {
    CircleLUT lut;
    lut.fill(0.0f);
    EXPECT_EQ(lut.table, std::vector<float>{0.0f});
    lut.fill(2.5f);
    ASSERT_EQ(lut.count, 3);
    EXPECT_FLOAT_EQ(lut.table[0], 2.5f);
    // Entry i is the disc's half height at distance i from its centre: sqrt(2.5² - 2²) = 1.5. The
    // count covers offsets 0 to 2, and the table holds a closing zero after them.
    EXPECT_FLOAT_EQ(lut.table[2], 1.5f);
    EXPECT_FLOAT_EQ(lut.table[3], 0.0f);

    // A spike smoothed twice by a box of radius 1 spreads as a triangle.
    std::vector<Range> spike(7, Range(0.0f, 0.0f));
    // Only min is raised while max stays 0. The midpoint would be 4.5 and give 1.5 in once[2], so
    // the 3 expected there shows that the midpoint is not what gets smoothed.
    spike[3].min = 9.0f;
    std::vector<float> twice(7), once(7);
    plotSmoothCurve(spike.data(), 7, 1, twice.data(), once.data());
    EXPECT_FLOAT_EQ(once[2], 3.0f);
    EXPECT_FLOAT_EQ(twice[3], 3.0f);
    // The first pass leaves 3, 3, 3 at indices 2 to 4. The second averages again: (0 + 3 + 3) / 3
    // = 2 here, and (0 + 0 + 3) / 3 = 1 one step further out.
    EXPECT_FLOAT_EQ(twice[2], 2.0f);
    EXPECT_FLOAT_EQ(twice[1], 1.0f);
    EXPECT_FLOAT_EQ(twice[0], 0.0f);
}

} // namespace
} // namespace zr::test
