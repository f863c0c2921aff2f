/*
 * Follows sound from a tap or a plugin instance through the oscilloscope's processor to the lit
 * pixels of its trace. Some tests call the update methods directly and check the gain, the time
 * window, the trigger or the XY points as numbers. The others connect the tap with
 * wireVisualizers(), write audio, run frames and count the lit rows of the picture. Those tests
 * first run two frames so that the feed starts, and disconnect the tap before it goes away.
 */
#include "gpu_render_fixture.h"
#include "zra/core/audio_tap.h"
#include "zra/core/channel_layout.h"
#include "zra/core/midi_buffer.h"
#include "zra/core/plugin_entry.h"
#include "zra/core/plugin_instance.h"
#include "zra/core/process_setup.h"
#include "zraudio/widgets/wire_visualizers.h"
#include "zraudio/widgets/zr_oscilloscope.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace zr::test {
namespace {

TEST(PlotLayerGraticule, DivisionLabels) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Each value takes the largest unit in which it is at least 1. The two escapes are the micro
    // sign in UTF-8; the second ends at the s, which is not a hexadecimal digit.
    const Case cases[] = {{2.5, "2.5 s/div"}, {1.0, "1 s/div"}, {0.005, "5 ms/div"}, {0.001, "1 ms/div"},
                          {0.0002, "200 \xC2\xB5s/div"}};
    char buf[32];
    for (const Case& c : cases) {
        PlotLayerGraticule::formatTimeDivision(c.seconds, buf, sizeof buf);
        EXPECT_STREQ(buf, c.text);
    }
    PlotLayerGraticule::formatValueDivision(0.25, buf, sizeof buf);
    EXPECT_STREQ(buf, "0.25 FS/div");
}

// A 200 x 120 oscilloscope with the GL renderer as the process renderer, so
// that its phosphor trace runs.
class OscilloscopeTest : public GpuRenderFixture {
protected:
    void SetUp() override {
        GpuRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        scope = addTested<ZROscilloscope>({0, 0, kWidth, kHeight});
        // Bloom would spread light to rows beside the beam, and litRows() would count them.
        scope->phosphor.bloomEnabled = false;
    }
    // Frames of a sine of that period written into the tap as one block.
    void play(int frames, double period, float level = 0.8f) {
        // The phase carries on from call to call, so two blocks in a row join without a jump in
        // the sine.
        std::vector<float> block(static_cast<size_t>(frames));
        for (float& s : block) s = level * float(std::sin(2.0 * std::numbers::pi * double(phase++) / period));
        write(block);
    }
    void write(const std::vector<float>& block) {
        // Both channels read the same samples.
        const float* channels[2] = {block.data(), block.data()};
        tap->write(channels, 2, unsigned(block.size()));
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runFrame();
    }
    // How many rows the beam lights: a flat line lights a few, a sine many.
    // The picture as the last frame left it, with no frame run in between.
    void readNow() {
        BitmapData bitmap;
        // Cleared first, so a failed read does not leave the picture of an earlier frame to be
        // counted.
        picture = {};
        ASSERT_TRUE(renderer->readPixels(&viewport(), bitmap));
        picture.width = bitmap.width;
        picture.height = bitmap.height;
        picture.rgba.assign(bitmap.pixels, bitmap.pixels + size_t(bitmap.width) * bitmap.height * 4);
        vg::frame(ctx);
    }
    int litRows() {
        readNow();
        int rows = 0;
        for (int y = 0; y < kHeight; ++y) {
            bool lit = false;
            // A row counts as lit as soon as one of its pixels has more than half green; the rest
            // of the row is then skipped.
            for (int x = 0; x < kWidth && !lit; ++x) lit = picture.at(x, y)[1] > 0x80;
            rows += lit ? 1 : 0;
        }
        return rows;
    }

    std::unique_ptr<AudioTap> tap = std::make_unique<AudioTap>();
    ZROscilloscope* scope = nullptr;
    uint64_t phase = 0;
};

TEST_F(OscilloscopeTest, GainsStayWithinTheirLimits) {
    // The gain is held between 1/16 and 64, and the plot's limits are its reciprocal: 1/64 =
    // 0.015625 at the top gain, 16 at the lowest.
    scope->setVerticalScale(100.0f);
    EXPECT_EQ(scope->verticalScale, 64.0f);
    EXPECT_FLOAT_EQ(scope->root.valueLimits.max, 0.015625f);
    scope->setVerticalScale(0.01f);
    EXPECT_EQ(scope->verticalScale, 0.0625f);
    EXPECT_FLOAT_EQ(scope->root.valueLimits.min, -16.0f);
    EXPECT_FLOAT_EQ(scope->phosphor.valueLimit, 16.0f);
}

TEST_F(OscilloscopeTest, AutomaticGainMovesTowardsItsTargetWithItsTimeConstants) {
    // Some frames have to run before there is a frame time; with a time of 0 the gain would not
    // move and the formulas below would prove nothing.
    frames(2);
    const double dt = ZRSystem::getRenderDeltaTime();
    ASSERT_GT(dt, 0.0);
    std::vector<float> steady(4096);
    // The samples peak at 0.5 and the target is a gain of 1.8, which brings that peak to 0.9.
    for (size_t i = 0; i < steady.size(); ++i) steady[i] = i % 2 ? 0.5f : -0.5f;
    scope->processor.process(steady.data(), int(steady.size()), scope->processor.ring0);
    scope->setAutoScale(true);
    scope->updateAutoScale();
    // The gain rises with a time constant of 0.5 s and falls with 0.05 s. For a frame of 1/60 s it
    // would go from 1 to about 1.026, but from 4 down to about 3.38, so a loud signal is pulled in
    // much faster than a quiet one is raised.
    const float rising = 1.0f + (1.8f - 1.0f) * float(1.0 - std::exp(-dt / 0.5));
    EXPECT_NEAR(scope->autoGain, rising, 1e-5f);
    scope->autoGain = 4.0f;
    scope->updateAutoScale();
    EXPECT_NEAR(scope->autoGain, 4.0f + (1.8f - 4.0f) * float(1.0 - std::exp(-dt / 0.05)), 1e-5f);

    // Twice as long as the steady block, so the newest 8192 samples are all zero. A peak of zero
    // gives no usable target, which is why the gain has to stay.
    std::vector<float> silence(8192, 0.0f);
    scope->processor.process(silence.data(), int(silence.size()), scope->processor.ring0);
    const float held = scope->autoGain;
    scope->updateAutoScale();
    EXPECT_EQ(scope->autoGain, held) << "silence leaves the gain";
}

TEST_F(OscilloscopeTest, TheViewWindowSetsTheZoomAndTheDivisions) {
    frames(2);
    scope->updatePlot();
    EXPECT_NEAR(scope->root.indexRange.max - scope->root.indexRange.min, 2205.0, 1.0) << "0.05 s at 44100";
    scope->updateGraticule();
    // The window of 0.05 s is cut into 10 divisions of 5 ms.
    EXPECT_NEAR(scope->graticule.timePerDiv, 0.005, 1e-5);
    EXPECT_NEAR(scope->graticule.valuePerDiv, 0.25, 1e-9);
}

TEST_F(OscilloscopeTest, SyncKindsAnchorTheTrace) {
    frames(2);
    std::vector<float> ramp(20000);
    // A sawtooth with a period of 1000 that starts at -0.25, so it rises through zero at sample
    // 250 of each period.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = float(i % 1000) / 1000.0f - 0.25f;
    scope->processor.onAudioData(BufferView<float const>{{ramp.data(), ramp.data()}, 2, 20000, true}, 0.0, 0);
    const double end = [&] {
        scope->setSyncKind(ZROscilloscope::SyncKind::Free);
        scope->updatePlot();
        // The plot's index range is relative; adding frameShift gives the sample's number since
        // the start of the ring.
        return scope->root.indexRange.max + scope->root.frameShift;
    }();
    EXPECT_NEAR(end, 20000.0, 1.0) << "free: the newest sample at the right edge";

    scope->setSyncKind(ZROscilloscope::SyncKind::RisingZero);
    scope->updatePlot();
    const double width = scope->root.indexRange.max - scope->root.indexRange.min;
    const double centre = scope->root.indexRange.min + scope->root.frameShift + width / 2;
    // Crossings lie at 250, 1250, 2250 and so on, so the remainder by 1000 is 250 whichever of
    // them was chosen.
    EXPECT_NEAR(std::fmod(centre, 1000.0), 250.0, 2.0) << "a rising crossing in the middle";

    // Set by hand to stand for a ring that has hardly begun. The window needs about 2205 samples,
    // so its left edge would fall before sample 0, and the shift has to stay at 0.
    scope->processor.ring0.count = 100; // fewer samples than the window: the anchor lies left of the start
    scope->setSyncKind(ZROscilloscope::SyncKind::Free);
    scope->updatePlot();
    EXPECT_EQ(scope->root.frameShift, 0);
}

TEST_F(OscilloscopeTest, XyHandsOverAtMostTheNewest32768Points) {
    std::vector<float> samples(100000);
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i);
    scope->processor.onAudioData(BufferView<float const>{{samples.data(), samples.data()}, 2, 100000, true}, 0.0, 0);
    scope->feedPhosphorXy();
    // Each point is a pair of floats. Of the 100000 points those from 67232 on are kept, and the
    // read index still moves to the end, so the older ones are not delivered later.
    ASSERT_EQ(scope->phosphor.xyPoints.size(), 2u * 32768);
    EXPECT_EQ(scope->phosphor.xyPoints[0], 1000.0f) << "1000 is held as its sanitised value";
    EXPECT_EQ(scope->xyReadIndex, 100000u);
}

TEST_F(OscilloscopeTest, WheelEventsWithModifiersFrozenOrInXyGoToThePlot) {
    frames(2);
    scope->updatePlot();
    const double before = scope->root.getZoom();
    WidgetEvent wheel = WidgetEvent::at(EventType::Wheel, 100, 60, modifier::kShift);
    wheel.wheelDeltaY = 1.0f;
    wheel.target = scope;
    EXPECT_FALSE(scope->onEvent(wheel)) << "with a modifier: the plot does not scroll by wheel";
    scope->processor.frozen = true;
    // The modifier is cleared so that the frozen state alone keeps the scope from taking the
    // event.
    wheel.modifierKeys = 0;
    EXPECT_FALSE(scope->onEvent(wheel));
    scope->processor.frozen = false;
    EXPECT_TRUE(scope->onEvent(wheel)) << "consumed to zoom";
    EXPECT_EQ(scope->root.getZoom(), before) << "the zoom runs as an animation";
}

// The road from the instance's tap to the screen: a played sine shows
// within two frames of its block, and a block of NaN and 1e30 neither
// reaches the trace's buffers nor stops the trace.
TEST_F(OscilloscopeTest, TheTapsAudioShowsWithinTwoFramesAndBadBlocksAreSanitised) {
    ASSERT_EQ(wireVisualizers(root, tap.get()), 1);
    frames(2); // the feed starts
    const int silent = litRows();
    ASSERT_TRUE(scope->phosphor.canRender());
    EXPECT_LT(silent, 15) << "silence: the beam rests on the zero line";
    play(2048, 100.0);
    frames(2);
    EXPECT_GT(litRows(), 35) << "two frames on, the sine's trace spans the screen";

    // The block alternates 1e30 and NaN, so it holds both a finite value far out of range and one
    // that is no number.
    std::vector<float> bad(1024, std::numeric_limits<float>::quiet_NaN());
    for (size_t i = 0; i < bad.size(); i += 2) bad[i] = 1e30f;
    write(bad);
    frames(1);
    // The ring is addressed by the running number of a sample, so the last 1024 before written()
    // are the bad block. Each must have become finite and lie within 1000 of zero.
    for (uint64_t i = scope->processor.ring0.written() - 1024; i < scope->processor.ring0.written(); ++i)
        ASSERT_TRUE(std::isfinite(scope->processor.ring0.at(i)) && std::fabs(scope->processor.ring0.at(i)) <= 1000.0f);
    for (float v : scope->phosphor.traceValues[0]) ASSERT_TRUE(std::isfinite(v));
    // Longer than the shown window of 2205 samples, so the bad block has moved out of view and the
    // rows counted next belong to the sine.
    play(4096, 100.0);
    frames(2);
    EXPECT_GT(litRows(), 35) << "the trace goes on";

    wireVisualizers(root, nullptr);
    EXPECT_EQ(tap->readers.load(), 0);
}

// The instrument's own instance as a host runs it, its tap wired to the
// scope as the editor content wires it: a note played through the instance
// shows within two frames of its blocks.
TEST_F(OscilloscopeTest, ANotePlayedThroughTheInstrumentShowsWithinTwoFrames) {
    auto owned = std::make_unique<zra::PluginInstance>();
    zra::PluginInstance& instance = *owned;
    ASSERT_TRUE(instance.init(zra::thisPlugin()));
    const zra::PluginDescriptor& d = *instance.descriptor;
    // Asks for no input and a stereo output. A negative result means no match, and the setup below
    // then falls back to layout 0.
    const int layout = zra::findMainLayout(d, zra::layout::None, zra::layout::Stereo);
    constexpr unsigned kBlock = 256;
    ASSERT_TRUE(instance.prepare(zra::makeProcessSetup(d, uint16_t(std::max(0, layout)), 48000.0, kBlock, false)));
    ASSERT_NE(instance.tap, nullptr);
    // However the test ends, the scope lets go of the tap before the instance goes.
    struct Unwire {
        ZRWidget* tree;
        ~Unwire() { wireVisualizers(tree, nullptr); }
    } unwire{root};
    ASSERT_EQ(wireVisualizers(root, instance.tap.get()), 1);
    frames(2); // the feed starts at the instance's rate

    auto midi = std::make_unique<zra::MidiBuffer>();
    // The left channel grows with each block and keeps everything rendered, to be compared with
    // the scope's ring later. The right one is overwritten block by block.
    std::vector<float> left, right(kBlock);
    const zra::TransportInfo transport;
    // Blocks as the audio thread renders them, the MIDI at the first one's start.
    const auto render = [&](int blocks, std::vector<uint8_t> message) {
        for (int b = 0; b < blocks; ++b) {
            midi->clear();
            if (b == 0 && !message.empty()) midi->append(0, message.data(), uint32_t(message.size()));
            // Enlarged before its address is taken, since growing the vector can move its storage.
            left.resize(left.size() + kBlock);
            float* out[2] = {left.data() + left.size() - kBlock, right.data()};
            instance.process(nullptr, out, kBlock, transport, nullptr, 0, midi->count > 0 ? midi->messages : nullptr,
                             midi->count);
        }
    };
    render(8, {});
    frames(2);
    const int silent = litRows();
    ASSERT_TRUE(scope->phosphor.canRender());
    EXPECT_LT(silent, 15) << "no note: the beam rests on the zero line";

    const size_t noteStart = left.size();
    // Note on, first channel, key 69, velocity 100. 16 blocks of 256 make 4096 frames, more than
    // the 2400 of the shown window at 48000 Hz, so the silence before the note is out of view.
    render(16, {0x90, 69, 100});
    frames(2);
    const int lit = litRows();
    // The shown window is 0.05 s: the note's last 2400 frames.
    float peak = 0;
    for (size_t i = left.size() - 2400; i < left.size(); ++i)
        peak = std::max(peak, std::fabs(left[i]));
    // A silent instrument would make the required number of rows almost zero, so the note is
    // checked on its own first.
    ASSERT_GT(peak, 0.05f) << "the note sounds";
    EXPECT_GT(lit, silent + 10) << "the note's trace spreads over the screen";
    // Full scale from -1 to 1 spans the height, so a peak of p can cover about p times 120 rows.
    // Six tenths of that are asked for: a peak of 0.5 needs 36 rows.
    EXPECT_GE(lit, int(0.6f * peak * float(kHeight))) << "rows for a peak of " << peak;
    // The newest left.size() samples in the ring are those of this test, so frame i of the left
    // channel has the number written - left.size() + i. They have to match exactly, which shows
    // that no block was lost, repeated or altered on the way.
    const uint64_t written = scope->processor.ring0.written();
    ASSERT_GE(written, left.size()) << "every block since the feed started reached the scope";
    for (size_t i = noteStart; i < left.size(); ++i)
        ASSERT_EQ(scope->processor.ring0.at(written - left.size() + i), left[i]) << "frame " << i - noteStart;

    // The scope lets go first, the reader count is checked while the tap still exists, and only
    // then does the instance shut down.
    wireVisualizers(root, nullptr);
    EXPECT_EQ(instance.tap->readers.load(), 0) << "the scope lets go of the tap";
    instance.shutdown();
}

} // namespace
} // namespace zr::test
