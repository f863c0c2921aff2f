/*
 * Loads a plot with one known step in its samples and plays wheel and pointer input at it,
 * comparing the visible index range and zoom before and after. The fixture registers the type,
 * opens the window and hands the plot a pointer to its own samples. Input is sent in small
 * portions with frames between them, so that the plot sees a gesture as it would come from a hand.
 * Each test then checks that one gesture changes its own quantity and, where it matters, leaves
 * the other alone.
 */
#include "window_app.h"
#include "zr/resource/property/widget_registry.h"
#include "zraudio/widgets/zr_waveform_plot.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <vector>

// The waveform plot in a real window on the tests' Xvfb, played through
// XTest: the wheel zooms (with Ctrl) and scrolls, the ruler zooms when
// dragged across and pans when dragged along.

namespace e2e {
namespace {

// The plot is as large as the window that open makes, 400 x 200.
const char* const kResource = "ZRWaveformPlot\n"
                              "\tid plot\n"
                              "\tlp\n"
                              "\t\twidth 400\n"
                              "\t\theight 200\n";

const char* const kSheet = "#root { background-color: #000000 }";

class WaveformPlotWindowConcurrent : public WindowApp {
protected:
    void SetUp() override {
        WindowApp::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        zr::WidgetRegistry& registry = zr::WidgetRegistry::instance();
        if (!registry.isRegistered("ZRWaveformPlot"))
            registry.registerWidget<zr::ZRWaveformPlot>(zr::ZRValue::Null);
        open(400, 200, kResource, kSheet);
        if (HasFatalFailure()) return;
        plot = zr::typedCast<zr::ZRWaveformPlot>(widget("plot"));
        ASSERT_NE(plot, nullptr);
        // The first 5000 samples are +0.5 and the rest -0.5, so the only step lies at frame 5000,
        // in the middle.
        for (size_t i = 0; i < samples.size(); ++i) samples[i] = i < samples.size() / 2 ? 0.5f : -0.5f;
        zr::WavePlotParams& p = plot->root.waveParams[0];
        p.useSkinColors = false;
        // Red is the low byte in this colour word; the screenshot checks write the same red as
        // 0xFF0000.
        p.fillColorTop = p.fillColorBottom = qk::Color(0xFF0000FFu);
        // Filled towards zero, the first half is coloured above the centre and the second half
        // below it, which the pixel checks rely on.
        plot->root.setPlotFillMode(zr::PlotFillMode::ToZero);
        zr::BufferView<float const> view;
        // The view only points into samples, so the vector must not be resized while the plot may
        // read it.
        view.channels[0] = samples.data();
        view.numChannels = 1;
        view.numFrames = uint32_t(samples.size());
        plot->setWaveForm(view, nullptr, true);
        settle();
    }
    // Lets smooth scrolls and zooms run to their end.
    void runAnimations() {
        for (int i = 0; i < 20; ++i) step(0.05);
        settle();
    }
    // X reports a wheel notch as a press and release of button 4 (up) or 5 (down). Animations
    // finish after each notch, so the next starts from a settled range. The parameter hides the
    // method of the same name, hence this->.
    void wheel(int button, int steps) {
        for (int i = 0; i < steps; ++i) {
            this->button(button, true);
            this->button(button, false);
            runAnimations();
        }
    }
    // The middle of the root, in window pixels.
    qk::Vec2T<int> rootCentre() {
        const qk::RectT<int> r = plot->root.getPaddingRectInRoot();
        return {r.x + r.w / 2, r.y + r.h / 2};
    }

    std::vector<float> samples = std::vector<float>(10'000);
    zr::ZRWaveformPlot* plot = nullptr;
};

TEST_F(WaveformPlotWindowConcurrent, CtrlWheelZoomsAndTheWheelScrolls) {
    const qk::Vec2T<int> centre = rootCentre();
    pointerTo(centre.x, centre.y);
    settle();
    holdKey(XK_Control_L, true);
    wheel(4, 4);
    holdKey(XK_Control_L, false);
    const double zoom = plot->root.getZoom();
    EXPECT_GT(zoom, 1.2) << "zoomed in, step by step";
    const qk::RangeT<double> zoomed = plot->root.indexRange;
    // The pointer is at the centre, over frame 5000 of the full range, so zooming in around it
    // must keep that frame between the two ends.
    EXPECT_LT(zoomed.min, 5000.0);
    EXPECT_GT(zoomed.max, 5000.0) << "around the point under the pointer";
    Screenshot shot = capture();
    // The step from +0.5 to -0.5 at frame 5000 is now on screen, wider.
    const int step = int(plot->root.indexToPixel(5000.0) + plot->root.getRectInRoot().x);
    // Ten pixels left of the step and above the centre lies the fill of +0.5; the next check
    // mirrors the point for -0.5.
    EXPECT_TRUE(nearColour(shot.at(step - 10, centre.y - 10), 0xFF0000, 8)) << std::hex << shot.at(step - 10, centre.y - 10);
    EXPECT_TRUE(nearColour(shot.at(step + 10, centre.y + 10), 0xFF0000, 8)) << std::hex << shot.at(step + 10, centre.y + 10);

    // Control was released above, so the same wheel now scrolls.
    wheel(5, 2);
    EXPECT_GT(plot->root.indexRange.min, zoomed.min) << "the wheel scrolls towards later frames";
    EXPECT_DOUBLE_EQ(plot->root.getZoom(), zoom) << "without zooming";
    EXPECT_GT(plot->getScrollInfo().x.position, 0);
}

TEST_F(WaveformPlotWindowConcurrent, TheRulerZoomsAcrossAndPansAlong) {
    const qk::RectT<int> ruler = plot->ruler.getPaddingRectInRoot();
    // With a largest zoom of 1 the drag below could have no effect, so the test stops here instead
    // of failing later.
    ASSERT_GT(plot->ruler.maxZoom, 1.0);
    const int y = ruler.y + ruler.h / 2;
    pointerTo(ruler.x + ruler.w / 2, y);
    settle();
    button(1, true);
    // Six moves of 10 pixels with a frame after each, so the drag arrives as separate motions and
    // not as one jump.
    for (int dy = 10; dy <= 60; dy += 10) {
        pointerTo(ruler.x + ruler.w / 2, y + dy);
        settle(1);
    }
    button(1, false);
    settle();
    const double zoom = plot->root.getZoom();
    EXPECT_GT(zoom, 1.5) << "dragged down across the ruler";
    // Taken after the zoom, as the pan is judged against the range the zoom left.
    const double before = plot->root.indexRange.min;

    pointerTo(ruler.x + ruler.w / 2, y);
    settle();
    button(1, true);
    // Five moves of 20 pixels to the left at constant height: y never changes, so the zoom has to
    // stay what it was.
    for (int dx = 20; dx <= 100; dx += 20) {
        pointerTo(ruler.x + ruler.w / 2 - dx, y);
        settle(1);
    }
    button(1, false);
    settle();
    EXPECT_GT(plot->root.indexRange.min, before) << "dragged left: later frames come in";
    EXPECT_NEAR(plot->root.getZoom(), zoom, 1e-9);
}

} // namespace
} // namespace e2e
