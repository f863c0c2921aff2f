/*
 * Checks the inner waveform view first by its numbers, then by its pixels. The first fixture puts
 * a plot of 200 x 100 in a parent that counts zoom notices, and its tests follow the visible index
 * range through conversions, new data, zooming and the dirty flag. The second renders constant or
 * square waves in fixed colours and probes single points, so each probe depends on where a value
 * falls in the plot's height. Index units vary with the mode: frames for a waveform, Hz for a
 * spectrum and octaves on a log scale.
 */
#include "widget_render_fixture.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_event.h"
#include "zraudio/dsp/buffer_mips.h"
#include "zraudio/widgets/zr_waveform_plot_root.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zr::test {
namespace {

using Range = qk::RangeT<double>;

// The packed value holds red in its lowest byte and alpha in its highest.
constexpr qk::Color kRed(0xFF0000FFu), kBlue(0xFFFF0000u), kGreen(0xFF00FF00u), kBlack(0xFF000000u);

struct Stereo {
    Stereo(uint32_t frames, float l, float r) : left(frames, l), right(frames, r) {}
    // The view only points into the vectors, so the Stereo has to live for as long as the view is
    // read.
    BufferView<float const> view(uint32_t channels = 2) const {
        BufferView<float const> v;
        v.channels[0] = left.data();
        v.channels[1] = right.data();
        v.numChannels = channels;
        v.numFrames = uint32_t(left.size());
        return v;
    }
    std::vector<float> left, right;
};

// Counts the zoom notices that bubble up from the root.
class ZoomListener : public ZRWidget {
public:
    bool onEvent(const WidgetEvent& e) override {
        if (e.type == EventType::Custom && e.value == int32_t(makeZRID("zoom"))) ++zooms;
        // Not consumed: the listener only watches.
        return false;
    }
    int zooms = 0;
};

class WaveformPlotRootTest : public ::testing::Test {
protected:
    WaveformPlotRootTest() {
        parent.setRect(0, 0, 200, 100);
        plot->setRect(0, 0, 200, 100);
        parent.addChildRelative(plot, WidgetZRel::Before, nullptr);
    }
    ZoomListener parent;
    // Handed to parent in the constructor and not deleted here, since a widget's children are
    // destroyed with it.
    ZRWaveformPlotRoot* plot = new ZRWaveformPlotRoot();
};

TEST_F(WaveformPlotRootTest, ConversionsBetweenItsCoordinates) {
    // An octave is 5.75 + log2(f / 440), so doubling the frequency adds exactly 1.
    EXPECT_DOUBLE_EQ(ZRWaveformPlotRoot::octaveToFreq(5.75), 440.0);
    EXPECT_DOUBLE_EQ(ZRWaveformPlotRoot::freqToOctave(880.0), 6.75);
    Stereo data(1000, 0, 0);
    plot->setWaveForm(data.view(), nullptr, true);
    // 200 indices over 200 pixels: index 200 is 100 past the left edge, and pixel 50 is index 150.
    // Vertically, values run from 1 at the top to -1 at pixel 100, so 0.5 lies at 25.
    plot->setIndexRage({100, 300});
    EXPECT_DOUBLE_EQ(plot->indexToPixel(200), 100.0);
    EXPECT_DOUBLE_EQ(plot->pixelToIndex(50), 150.0);
    EXPECT_DOUBLE_EQ(plot->frameToPixel(300), 200.0);
    EXPECT_DOUBLE_EQ(plot->valueToPixel(0.5), 25.0);
    EXPECT_DOUBLE_EQ(plot->pixelToValue(75), -0.5);
    plot->setIndexRage({5, 5});
    EXPECT_EQ(plot->indexToPixel(7), 0.0) << "an empty range maps to 0";

    // Spectrum data: 100 bins over 0..1000 Hz, on a log scale.
    plot->setLogScale(true);
    plot->setWaveFormFreq(data.view(), true, {0, 1000}, {20, 1000});
    EXPECT_DOUBLE_EQ(plot->indexRange.max, ZRWaveformPlotRoot::freqToOctave(1000));
    // The index is an octave here, while frames stay linear in Hz: 1000 frames over 1000 Hz put
    // 500 Hz at frame 500.
    EXPECT_NEAR(plot->indexToFrame(ZRWaveformPlotRoot::freqToOctave(500)), 500.0, 1e-9);
    // A logarithm needs a positive frequency, so -1 Hz is raised to 1e-6 Hz before it is
    // converted.
    EXPECT_NEAR(plot->frameToIndex(-1), ZRWaveformPlotRoot::freqToOctave(1e-6), 1e-9) << "below 0 Hz is held above 0";

    plot->setValueInsetBottom(150);
    EXPECT_EQ(plot->valueRect().h, 1) << "at least one pixel of height is kept";
    plot->setValueInsetBottom(30);
    EXPECT_EQ(plot->valueRect().h, 70);
}

TEST_F(WaveformPlotRootTest, NewDataKeepsTheVisiblePartOrResetsIt) {
    Stereo shorter(1000, 0, 0), longer(2000, 0, 0);
    plot->setWaveForm(shorter.view(), nullptr, true);
    EXPECT_EQ(plot->indexRange, Range(0, 1000));
    // The visible part is kept as a share of the limits, not as frame numbers: 250 to 500 of 1000
    // is the second quarter, which is 500 to 1000 of 2000.
    plot->setIndexRage({250, 500});
    plot->setWaveForm(longer.view(), nullptr, false);
    EXPECT_EQ(plot->indexRange, Range(500, 1000));
    EXPECT_EQ(plot->indexLimits, Range(0, 2000));
    plot->setWaveForm(longer.view(), nullptr, true);
    EXPECT_EQ(plot->indexRange, Range(0, 2000));

    plot->setWaveForm(shorter.view(), nullptr, false, {0, 10});
    EXPECT_EQ(plot->indexRange, Range(0, 10)) << "rescaled into the new limits";
    // The reset argument is false here and when going back, yet the whole range is shown, because
    // the old range was in another unit.
    plot->setWaveFormFreq(shorter.view(), false, {0, 22050}, {0, 22050});
    EXPECT_EQ(plot->indexRange, Range(0, 22050)) << "entering frequency mode resets";
    EXPECT_TRUE(plot->freqMode);
    plot->setWaveForm(shorter.view(), nullptr, false);
    EXPECT_FALSE(plot->freqMode);
    EXPECT_EQ(plot->indexRange, Range(0, 1000)) << "and leaving it";

    plot->setLogScale(true);
    // These are octaves: 5.75 + log2(20 / 440) is about 1.29. The log scale replaces the frame
    // range even outside frequency mode.
    EXPECT_EQ(plot->indexRange, Range(1.2905683813627027, 11.397131321807585)) << "20 Hz to 22050 Hz";
    plot->setLogScale(false);
    EXPECT_EQ(plot->indexLimits, Range(0, 1000));
}

TEST_F(WaveformPlotRootTest, ZoomsAroundThePivotInsideTheLimits) {
    Stereo data(10000, 0, 0);
    plot->setWaveForm(data.view(), nullptr, true);
    plot->setIndexRage({0, 1000});
    // Zoom 20 shows 10000 / 20 = 500 frames. Pixel 100 is over frame 500 before and after, which
    // gives 250 to 750.
    plot->setZoom({20, 1}, {100, 0}, false);
    EXPECT_EQ(plot->indexRange, Range(250, 750));
    EXPECT_EQ(parent.zooms, 1);
    plot->setZoom({20, 1}, {100, 0}, false);
    EXPECT_EQ(parent.zooms, 1) << "the same zoom does nothing";
    // Zoom 2 shows 5000 frames. Around frame 500 that would be -2000 to 3000, so the range is
    // shifted to start at 0 with its length kept.
    plot->setZoom({2, 1}, {100, 0}, false);
    EXPECT_EQ(plot->indexRange, Range(0, 5000)) << "pinned at the left limit";
    // At 25 units a frame, 200 units hold 8 frames, so the zoom stops at 10000 / 8 = 1250.
    plot->setZoom({1e9, 1}, {100, 0}, false);
    EXPECT_DOUBLE_EQ(plot->getZoom(), plot->getZoomInfo().x.max);
    EXPECT_DOUBLE_EQ(plot->getZoomInfo().x.max, 10000.0 / (200.0 / 25.0)) << "one frame is 25 units at most";
}

TEST_F(WaveformPlotRootTest, OnlyChangesThatAffectTheValuesMarkThemDirty) {
    plot->dirty = false;
    // Equal to the limits already in force, so nothing has to be computed again.
    plot->setValueLimits({-1, 1});
    EXPECT_FALSE(plot->dirty);
    plot->setValueLimits({-2, 2});
    EXPECT_TRUE(plot->dirty);
    plot->dirty = false;
    plot->setSplitChannels(false);
    plot->setValueInsetBottom(10);
    EXPECT_FALSE(plot->dirty);
    // Makes the plot's present width count as already processed, so that only the later change to
    // 150 is seen as new.
    plot->lastWidth = 200;
    plot->onProcess({});
    EXPECT_FALSE(plot->dirty);
    plot->setRect(0, 0, 150, 100);
    plot->onProcess({});
    EXPECT_TRUE(plot->dirty) << "a new width";
}

// Fills its rectangle in front of or behind the curve and counts its calls.
class FillLayer : public PlotLayer {
public:
    FillLayer(qk::Color c, bool front) : colour(c), front(front) {}
    void paintBackground(DrawList* list, const qk::RectT<int>& rect) override {
        ++calls;
        if (!front) list->fillQuad(rect, colour);
    }
    void paintForeground(DrawList* list, const qk::RectT<int>& rect) override {
        // Only a 10 x 10 corner, so the curve stays visible elsewhere.
        if (front) list->fillQuad(qk::RectT<int>(rect.x, rect.y, 10, 10), colour);
    }
    void skinChanged() override { ++skins; }
    qk::Color colour;
    bool front;
    int calls = 0, skins = 0;
};

class WaveformPlotRootPixels : public WidgetRenderFixture {
protected:
    void SetUp() override {
        WidgetRenderFixture::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before anything is added.
        if (IsSkipped() || HasFatalFailure()) return;
        plot = add<ZRWaveformPlotRoot>({0, 0, kWidth, kHeight});
        for (int c = 0; c < 2; ++c) {
            WavePlotParams& p = plot->waveParams[c];
            // Fixed colours keep the pixel checks independent of the skin.
            p.useSkinColors = false;
            p.fillColorTop = p.fillColorBottom = c == 0 ? kRed : kBlue;
        }
        plot->setPlotFillMode(PlotFillMode::ToZero);
        plot->setWaveForm(data.view(), nullptr, true);
    }
    // Left at +0.5, right at -0.5: each band reaches zero.
    Stereo data{1000, 0.5f, -0.5f};
    ZRWaveformPlotRoot* plot = nullptr;
};

TEST_F(WaveformPlotRootPixels, ChannelsDrawAloneSplitOrOverlaid) {
    render();
    // With a height of 120, zero is at 60, +0.5 at 30 and -0.5 at 90, so the probes at 45 and 75
    // fall in the middle of the two bands.
    EXPECT_TRUE(near(100, 45, kRed, 8)) << "channel 0 above zero";
    EXPECT_TRUE(near(100, 75, kBlack, 8)) << "channel 1 is not drawn";

    plot->setSplitChannels(true);
    render();
    // Each lane is 60 high. Channel 0 fills 15 to 30 in the upper one and channel 1 fills 90 to
    // 105 in the lower one; the black probes lie just outside these bands.
    EXPECT_TRUE(near(100, 25, kRed, 8)) << "top lane: channel 0 above its middle";
    EXPECT_TRUE(near(100, 10, kBlack, 8));
    EXPECT_TRUE(near(100, 95, kBlue, 8)) << "bottom lane: channel 1 below its middle";
    EXPECT_TRUE(near(100, 70, kBlack, 8));

    plot->setSplitChannels(false);
    plot->setOverlayChannels(true);
    render();
    EXPECT_TRUE(near(100, 45, kRed, 8));
    EXPECT_TRUE(near(100, 75, kBlue, 8));
    EXPECT_TRUE(near(100, 10, kBlack, 8));
}

TEST_F(WaveformPlotRootPixels, LayersPaintBehindAndInFrontUnlessInactive) {
    auto* behind = new FillLayer(kGreen, false);
    auto* front = new FillLayer(kBlue, true);
    plot->addPlotLayer(behind);
    plot->addPlotLayer(front);
    render();
    EXPECT_TRUE(near(100, 10, kGreen, 8)) << "behind, where no curve is";
    EXPECT_TRUE(near(100, 45, kRed, 8)) << "the curve over it";
    EXPECT_TRUE(near(5, 5, kBlue, 8)) << "in front";
    behind->setActive(false);
    render();
    EXPECT_TRUE(near(100, 10, kBlack, 8));
    plot->invokePlotLayersSkinChanged();
    EXPECT_EQ(behind->skins, 1) << "inactive layers still hear of skin changes";

    // Without data layers still paint, and the curve does not.
    plot->setWaveForm(BufferView<float const>(), nullptr, true);
    behind->setActive(true);
    render();
    EXPECT_TRUE(near(100, 45, kGreen, 8));
    // Once removed, a layer belongs to the caller again and is deleted here; the other one stays
    // with the plot.
    plot->removePlotLayer(front);
    delete front;
}

TEST_F(WaveformPlotRootPixels, APyramidDrawsTheSameBandAsTheSamples) {
    std::vector<float> wave(100'000);
    // The pattern repeats every 100 frames and a pixel column covers 500, so each column contains
    // both values and the picture is one even band.
    for (size_t i = 0; i < wave.size(); ++i) wave[i] = (i % 100) < 50 ? 0.8f : -0.2f;
    BufferView<float const> v;
    v.channels[0] = wave.data();
    v.numChannels = 1;
    v.numFrames = uint32_t(wave.size());
    BufferMips mips(16);
    mips.build(v);
    plot->setPlotFillMode(PlotFillMode::None);
    plot->setWaveForm(v, &mips, true);
    render();
    // A copy, because the next render replaces picture.
    const gltest::Picture viaMips = picture;
    plot->setMaxTestSamples(0);
    plot->setWaveForm(v, nullptr, true);
    render();
    EXPECT_LE(gltest::maxDifference(viaMips, picture), 8);
    // 0.8 lies at y = 12 and -0.2 at y = 72, so 40 is inside the band while 8 and 76 are just
    // outside.
    EXPECT_TRUE(near(5, 40, kRed, 8)) << "each column spans -0.2 to 0.8";
    EXPECT_TRUE(near(5, 8, kBlack, 8));
    EXPECT_TRUE(near(5, 76, kBlack, 8));
}

} // namespace
} // namespace zr::test
