/*
 * Checks the complete waveform plot, in which a ruler, a zoom slider and scroll information have
 * to agree with the visible range of the inner root. Each test changes one of them, by zooming,
 * scrolling or sending an event, and reads the result from the others. The expected numbers come
 * from 10,000 frames shown on a root as wide as the plot, 200 pixels.
 */
#include "widget_render_fixture.h"
#include "zraudio/widgets/zr_waveform_plot.h"

#include <gtest/gtest.h>

#include <vector>

namespace zr::test {
namespace {

using Range = qk::RangeT<double>;

constexpr qk::Color kRed(0xFF0000FFu), kBlack(0xFF000000u);

// A 200 x 120 plot of 10,000 frames: +0.5 in the first half, -0.5 after.
class WaveformPlotTest : public WidgetRenderFixture {
protected:
    void SetUp() override {
        WidgetRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = i < samples.size() / 2 ? 0.5f : -0.5f;
        plot = add<ZRWaveformPlot>({0, 0, kWidth, kHeight});
        WavePlotParams& p = plot->root.waveParams[0];
        p.useSkinColors = false;
        p.fillColorTop = p.fillColorBottom = kRed;
        plot->root.setPlotFillMode(PlotFillMode::ToZero);
        BufferView<float const> view;
        view.channels[0] = samples.data();
        view.numChannels = 1;
        view.numFrames = uint32_t(samples.size());
        plot->setWaveForm(view, nullptr, true);
        // One frame is drawn here so that the tests find the ruler and the root already laid out.
        render();
    }
    int rootWidth() const { return plot->root.getPaddingRect().w; }

    std::vector<float> samples = std::vector<float>(10'000);
    ZRWaveformPlot* plot = nullptr;
};

TEST_F(WaveformPlotTest, TheRulerSitsAboveTheRootAndBothShowTheWholeBuffer) {
    const qk::RectT<int> ruler = plot->ruler.getRect(), root = plot->root.getRect();
    EXPECT_EQ(ruler.h, 20);
    EXPECT_EQ(root.y, 20);
    EXPECT_EQ(root.w, kWidth);
    EXPECT_DOUBLE_EQ(plot->ruler.values.max, 10'000 / 44100.0) << "seconds at the sample rate";
    // Pixel 50 is frame 2500 and pixel 150 is frame 7500, one in each half. Heights are taken from
    // the root's middle, so they hold whatever its height is.
    EXPECT_TRUE(near(50, root.y + root.h / 2 - 10, kRed, 8)) << "the first half above zero";
    EXPECT_TRUE(near(150, root.y + root.h / 2 + 10, kRed, 8)) << "the second half below";
    EXPECT_TRUE(near(50, root.y + root.h / 2 + 10, kBlack, 8));

    // The ruler's usual 20 do not fit into 12, so the root's height has to stop at 0 and not
    // become 12 - 20 = -8.
    plot->contentWidget.setRect(0, 0, kWidth, 12);
    plot->setRulerPosition(ZRWaveformPlot::RulerPosition::Overlay);
    plot->setRulerPosition(ZRWaveformPlot::RulerPosition::Above);
    plot->validateContainerLayout();
    EXPECT_EQ(plot->ruler.getRect().h, 12) << "a short content gives the ruler all of it";
    EXPECT_EQ(plot->root.getRect().h, 0);
}

TEST_F(WaveformPlotTest, ScrollInformationFollowsTheVisibleRangeAndBack) {
    // The scroll numbers below are multiples of kWidth and only hold if the root has the full
    // width.
    ASSERT_EQ(rootWidth(), kWidth);
    plot->setZoom({4, 1}, {0, 0}, false);
    EXPECT_DOUBLE_EQ(plot->getWaveformPixelWidth(), 4.0 * kWidth);
    // At zoom 4 the waveform is 800 pixels wide, of which 600 can be scrolled, and frame 2500 lies
    // at 2500 / 10000 * 800 = 200. The root is moved directly, so the scroll information is
    // updated by a call.
    plot->root.setLeftIndex(2500);
    plot->updateScrollInfo();
    ScrollInfo info = plot->getScrollInfo();
    EXPECT_EQ(info.x.max, 3 * kWidth);
    EXPECT_EQ(info.x.position, kWidth) << "a quarter of the way along";

    // The way back: 400 of 800 pixels is frame 5000, and zoom 4 shows 2500 frames from there.
    plot->scrollTo({2 * kWidth, 0}, true);
    EXPECT_EQ(plot->root.indexRange, Range(5000, 7500));
    EXPECT_DOUBLE_EQ(plot->ruler.values.min, 5000 / 44100.0);
    EXPECT_NEAR(plot->zoomSlider.getValueDouble(), plot->getZoomInfo().x.zoomToSlider(4), 1e-12);

    plot->setScrollXEnabled(false);
    // info is a copy, so it has to be fetched again after the change.
    info = plot->getScrollInfo();
    EXPECT_EQ(info.x.max, 0);
    EXPECT_EQ(info.x.position, 0);
    plot->setZoom({8, 1}, {0, 0}, false);
    EXPECT_DOUBLE_EQ(plot->root.getZoom(), 8.0) << "zooming still works";
}

TEST_F(WaveformPlotTest, TheSliderAndTheRulerZoomTheRoot) {
    const ZoomInfo info = plot->getZoomInfo();
    plot->zoomSlider.setValueDouble(info.x.zoomToSlider(2));
    // The value is set by code, so the Changed event that tells the plot about it is sent by hand.
    WidgetEvent changed(EventType::Changed);
    plot->zoomSlider.invokeEvent(changed);
    EXPECT_NEAR(plot->root.getZoom(), 2.0, 1e-9);
    EXPECT_EQ(plot->root.indexRange.min, 0.0) << "pivot at the left edge";

    // Around the middle of 0..5000 at zoom 4.
    plot->ruler.zoomTo(4, 0.5, 0);
    EXPECT_NEAR(plot->root.indexRange.min, 1250, 1e-6);
    EXPECT_NEAR(plot->root.indexRange.max, 3750, 1e-6);
    // 1250 of 10,000 frames on a width of 800 pixels is position 100.
    EXPECT_EQ(plot->getScrollInfo().x.position, std::lround(1250.0 / 10'000 * 4 * kWidth));
}

} // namespace
} // namespace zr::test
