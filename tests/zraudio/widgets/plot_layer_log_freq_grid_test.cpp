/*
 * Checks the logarithmic frequency grid against its own line lists: the layer is rendered once,
 * then each line it holds is looked up in the picture at its stored position. A style sheet gives
 * every kind of line a distinct colour, so a pixel tells which kind was drawn. The crosshair is
 * driven by mouse moves sent to the root widget, and the label and rounding helpers are called
 * without any rendering.
 */
#include "widget_render_fixture.h"
#include "zraudio/widgets/plot_layer_log_freq_grid.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <gtest/gtest.h>

#include <string>

namespace zr::test {
namespace {

// Colours are packed with red in the lowest byte, so the sheet's #ff0000 is 0xFF0000FF here.
constexpr qk::Color kMajor(0xFF0000FFu), kMinor(0xFF00FF00u), kMajorDb(0xFFFF0000u), kCross(0xFF00FFFFu),
    kBlack(0xFF000000u);

class LogFreqGridPixels : public WidgetRenderFixture {
protected:
    void SetUp() override {
        WidgetRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        useSheet(":root { --zr-spectrum-grid-major: #ff0000; --zr-spectrum-grid-minor: #00ff00;"
                 " --zr-spectrum-grid-major-db: #0000ff; --zr-spectrum-crosshair: #ffff00 }");
        plot = add<ZRWaveformPlotRoot>({0, 0, kWidth, kHeight});
        plot->showWaveform = false;
        plot->setValueLimits({-120.0f, 6.0f});
        plot->setLogScale(true);
        plot->setFreqLimits({20.0, 20000.0});
        // The buffer is empty because only the axes matter: the data spans 0 to 22050 Hz and the
        // view 20 to 20000 Hz.
        plot->setWaveFormFreq(BufferView<float const>(), true, {0.0, 22050.0}, {20.0, 20000.0});
        grid = new PlotLayerLogFreqGrid();
        plot->addPlotLayer(grid);
    }
    ZRWaveformPlotRoot* plot = nullptr;
    PlotLayerLogFreqGrid* grid = nullptr;
};

TEST_F(LogFreqGridPixels, DrawsTheLinesItCompiledInTheirColours) {
    render();
    const qk::RectT<int> rect = plot->valueRect();
    ASSERT_FALSE(grid->freqGrid.lines.empty());
    int labelled = 0;
    for (const auto& line : grid->freqGrid.lines) {
        const int x = rect.x + int(line.x);
        // A line on the right end of the range falls one pixel past the rectangle and cannot be
        // sampled.
        if (x >= rect.x + rect.w) continue;
        labelled += line.labelled;
        EXPECT_TRUE(near(x, rect.y + 40, line.labelled ? kMajor : kMinor, 8)) << line.frequency;
    }
    EXPECT_GE(labelled, 3) << "100, 1000 and 10000 Hz";
    bool sawDb = false;
    for (const auto& line : grid->dbGrid.lines) {
        const int y = rect.y + int(line.y);
        if (y >= rect.y + rect.h) continue;
        sawDb = true;
        EXPECT_TRUE(near(rect.x + 150, y, line.labelled ? kMajorDb : kMinor, 8)) << line.value;
    }
    EXPECT_TRUE(sawDb);
    // This is where the sampling row and column cross. Black here also shows that row 40 lies on
    // no dB line and column 150 on no frequency line, which would falsify the loops above.
    EXPECT_TRUE(near(rect.x + 150, rect.y + 40, kBlack, 8)) << "nothing between the lines";
}

TEST_F(LogFreqGridPixels, CrosshairFollowsTheMouseOnlyOverThePlot) {
    const qk::RectT<int> rect = plot->valueRect();
    const int x = rect.x + 73, y = rect.y + 77;
    ZRWidget::invokeMouseMove(root, {x, y}, 0, false);
    render();
    // Sampled near the edges, far from the pointer, so a short cross around the mouse would not
    // pass.
    EXPECT_TRUE(near(x, rect.y + rect.h - 3, kCross, 8)) << "vertical line";
    EXPECT_TRUE(near(rect.x + rect.w - 3, y, kCross, 8)) << "horizontal line";
    ZRWidget::invokeMouseMove(root, {kWidth + 50, kHeight + 50}, 0, false);
    render();
    EXPECT_FALSE(near(x, rect.y + rect.h - 3, kCross, 8));
}

TEST(PlotLayerLogFreqGrid, CrosshairLabelNamesTheNoteAboveZeroOnly) {
    struct Case {
        double freq;
        const char* text;
    };
    // A note number needs the logarithm of the frequency, which does not exist at zero or below,
    // so those labels end after the unit.
    const Case cases[] = {{440.0, "440.0 Hz / A4"}, {261.6256, "261.6 Hz / C4"}, {0.0, "0.0 Hz"}, {-5.0, "-5.0 Hz"}};
    for (const Case c : cases) {
        char text[64];
        PlotLayerLogFreqGrid::formatCrosshairFreqLabel(c.freq, text, sizeof text);
        EXPECT_EQ(std::string(text), c.text);
    }
    EXPECT_EQ(PlotLayerLogFreqGrid::roundToDigits(1234.0, 2), 1200.0);
    // The digits are significant ones and halves round away from zero: -15 to one digit is -1.5
    // tens, so -20.
    EXPECT_EQ(PlotLayerLogFreqGrid::roundToDigits(-15.0, 1), -20.0);
}

} // namespace
} // namespace zr::test
