/*
 * Renders the phosphor layer through the GPU and checks the picture's pixels, then checks its
 * scene mapping with plain arithmetic. The fixture puts one sine period into a plot whose own
 * waveform is hidden, so the light in the picture comes from the layer. A test sets the layer's
 * fields first and then calls renderFrames, which arms a counter that the plot's onProcess uses
 * up, one offscreen pass per frame. Passes build on each other through the afterglow, so their
 * exact number matters to the decay test. The last test needs no fixture and calls buildUniforms
 * and the static helpers directly.
 */
#include "gpu_render_fixture.h"
#include "zr/widget/process_props.h"
#include "zraudio/widgets/plot_layer_phosphor.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace zr::test {
namespace {

// A plot root that renders its phosphor layer in as many of the next frames
// as asked, the way the oscilloscope does once per frame.
class PhosphorPlot : public ZRWaveformPlotRoot {
public:
    void onProcess(const ProcessProps& props) override {
        ZRWaveformPlotRoot::onProcess(props);
        // The layer pointer is read only while passes are pending, so frames that run before SetUp
        // has assigned it do no harm.
        if (pending > 0) {
            --pending;
            phosphor->renderOffscreen();
        }
    }
    PlotLayerPhosphor* phosphor = nullptr;
    int pending = 0;
};

class PhosphorPixels : public GpuRenderFixture {
protected:
    void SetUp() override {
        GpuRenderFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so this one
        // has to stop by itself before it adds widgets.
        if (IsSkipped() || HasFatalFailure()) return;
        plot = addTested<PhosphorPlot>({0, 0, kWidth, kHeight});
        plot->showWaveform = false;
        plot->phosphor = new PlotLayerPhosphor();
        plot->addPlotLayer(plot->phosphor);
        // One period of a sine across the plot at 0.8 of full scale.
        for (size_t i = 0; i < sine.size(); ++i)
            sine[i] = 0.8f * float(std::sin(2.0 * std::numbers::pi * double(i) / double(sine.size())));
        BufferView<float const> view;
        view.channels[0] = sine.data();
        view.numChannels = 1;
        view.numFrames = uint32_t(sine.size());
        plot->setWaveForm(view, nullptr, true);
    }
    // Renders the layer in n frames, then shows the last picture.
    void renderFrames(int n) {
        plot->pending = n;
        // The extra frame runs with pending already at 0. It can show the result without adding a
        // pass, which would fade the afterglow once more.
        for (int i = 0; i < n + 1; ++i) {
            plot->invalidate();
            runFrame();
        }
        render();
    }
    float grey(int x, int y) const { return float(picture.at(x, y)[1]) / 255.0f; }
    // The row of the brightest pixel of a column.
    int peakRow(int x) const {
        // The comparison is strict, so equal pixels resolve to the topmost row, and a wholly dark
        // column gives row 0.
        int best = 0;
        for (int y = 0; y < kHeight; ++y)
            if (picture.at(x, y)[1] > picture.at(x, best)[1]) best = y;
        return best;
    }

    std::vector<float> sine = std::vector<float>(2000);
    PhosphorPlot* plot = nullptr;
};

TEST_F(PhosphorPixels, TheBeamLightsItsPathAndNothingElse) {
    PlotLayerPhosphor& p = *plot->phosphor;
    p.persistence = 0.0f; // one crisp sweep a frame
    p.bloomEnabled = false;
    renderFrames(3);
    ASSERT_TRUE(p.canRender()) << "GLSL programs and compute on this renderer";
    for (int x : {10, 50, 70, 100, 130, 150, 190}) {
        const double value = 0.8 * std::sin(2.0 * std::numbers::pi * (x + 0.5) / kWidth);
        // Maps -1..1 to rows with 1 at the top: the sine's crest of 0.8 gives 1 - 0.9, a tenth of
        // the height from the top.
        const int onPath = int(std::lround(kHeight * (1.0 - (value + 1.0) / 2.0)));
        SCOPED_TRACE(x);
        EXPECT_NEAR(peakRow(x), onPath, 3) << "the beam on the signal, higher values higher up";
        EXPECT_GT(grey(x, peakRow(x)), 0.5f);
        for (int off : {-30, 30}) {
            if (onPath + off >= 0 && onPath + off < kHeight) {
                EXPECT_LT(grey(x, onPath + off), 0.02f) << off;
            }
        }
    }
}

TEST_F(PhosphorPixels, TheAfterglowFadesByTheScreenDecayEachPass) {
    PlotLayerPhosphor& p = *plot->phosphor;
    p.xyMode = true;
    p.bloomEnabled = false;
    p.persistBlur = 0.0f;
    p.autoNormalize = false;
    // With gamma 1, a black-to-white ramp and no bloom, blur or normalising, the grey read back is
    // proportional to the stored light. Otherwise the ratio between two passes would not be the
    // decay factor.
    p.gamma = 1.0f;
    p.intensity = 45.0f;
    p.persistence = 0.2f;
    qk::Gradient linear;
    linear.addStop(0.0f, qk::Color(0xFF000000u), 0.5f);
    linear.addStop(1.0f, qk::Color(0xFFFFFFFFu), 0.5f);
    p.setTraceGradient(0, linear);
    // A horizontal stroke across the middle, drawn once.
    p.xyPoints = {-1.5f, 0.0f, 1.5f, 0.0f};
    renderFrames(1);
    ASSERT_TRUE(p.canRender());
    const int y = peakRow(100);
    float level = grey(100, y);
    ASSERT_GT(level, 0.5f);
    // With no points left, the next passes only decay what the stroke left behind.
    p.xyPoints.clear();
    const double delta = ZRSystem::getRenderDeltaTime();
    // Exponential decay with persistence as the time constant: a delta of 1/60 s would give
    // exp(-0.083), about 0.92 per pass.
    const float factor = float(std::exp(-delta / p.persistence));
    for (int pass = 0; pass < 3; ++pass) {
        renderFrames(1);
        const float next = grey(100, y);
        EXPECT_NEAR(next, level * factor, 1.0f / 255.0f + 1e-4f) << "pass " << pass;
        // Each pass is compared with the level just measured, so the rounding to 8 bits does not
        // add up over the loop. The tolerance is one such step.
        level = next;
    }
    EXPECT_LT(level, 0.5f * factor);
}

TEST_F(PhosphorPixels, ANeutralScreenIsSkippedAndAFaceEnablesIt) {
    PlotLayerPhosphor& p = *plot->phosphor;
    p.persistence = 0.0f;
    renderFrames(1);
    EXPECT_EQ(p.presented, p.compositeTarget);
    p.screen.face = qk::Color(0xFF402010u);
    renderFrames(1);
    EXPECT_EQ(p.presented, p.screenTarget);
    EXPECT_TRUE(near(5, 5, qk::Color(0xFF402010u), 3)) << "the face colour away from the beam";
}

TEST(PhosphorLayer, UniformsMapTheSceneOntoTheTarget) {
    PlotLayerPhosphor p;
    p.xyMode = true;
    PlotLayerPhosphor::Uniforms u;
    p.buildUniforms(u, 200, 100, 0);
    // XY keeps square units: x spans -2..2 on a target twice as wide.
    EXPECT_FLOAT_EQ(u.transform[0], 50.0f);
    // Both axes get 50 pixels per unit, 200 / 4 across and 100 / 2 down, and the origin lands in
    // the middle at (100, 50). An x of 1.5 would fall on pixel 175.
    EXPECT_FLOAT_EQ(u.transform[5], 50.0f);
    EXPECT_FLOAT_EQ(u.transform[8], 100.0f);
    EXPECT_FLOAT_EQ(u.transform[9], 50.0f);
    EXPECT_FLOAT_EQ(u.beamRadius, 7.5f);
    EXPECT_FLOAT_EQ(PlotLayerPhosphor::stackedValue(1.0f, 0, {-1, 1}), 1.0f);
    EXPECT_FLOAT_EQ(PlotLayerPhosphor::stackedValue(-1.0f, 1, {-1, 1}), -1.0f);
    // Two stacked channels share the range: channel 0 fills the upper half and channel 1 the
    // lower, so a zero in channel 1 becomes (0 - 1) / 2 = -0.5.
    EXPECT_FLOAT_EQ(PlotLayerPhosphor::stackedValue(0.0f, 1, {-1, 1}), -0.5f);
    const qk::Gradient glow = PlotLayerPhosphor::glowGradient(qk::Color(0xFFFFFF00u));
    EXPECT_EQ(glow.colorAt(0.0f).value, 0xFF000000u);
    EXPECT_EQ(glow.colorAt(1.0f).value, 0xFFFFFF00u);
}

} // namespace
} // namespace zr::test
