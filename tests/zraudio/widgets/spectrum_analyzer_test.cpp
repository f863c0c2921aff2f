/*
 * Tests the spectrum analyzer from its arithmetic up to its pixels. The static helpers for
 * falloff, peak hold, peak search and labels are called with small hand-made arrays. The widget
 * tests then push a sine through the processor, run one analysis step on the test's own thread and
 * update the plot, in that order, before looking at curves, labels or the piano strip. The piano
 * tests build on the same fixture and find their pixels through the plot's own frequency mapping.
 */
#include "widget_render_fixture.h"
#include "zraudio/widgets/piano_keys.h"
#include "zraudio/widgets/zr_spectrum_analyzer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace zr::test {
namespace {

using Analyzer = ZRSpectrumAnalyzer;

TEST(SpectrumAnalyzerDisplay, FalloffSinksByItsRateUntilItMeetsTheLiveValue) {
    std::vector<float> state;
    const float loud[] = {0.0f, -50.0f}, quiet[] = {-100.0f, -100.0f};
    // The last argument is the drop in dB for this one call, here 10 dB per second at 30 calls a
    // second.
    Analyzer::fallSpectrum(state, loud, 2, 10.0f / 30.0f);
    EXPECT_EQ(state, (std::vector<float>{0.0f, -50.0f})) << "the first spectrum seeds the state";
    for (int i = 0; i < 3; ++i) Analyzer::fallSpectrum(state, quiet, 2, 10.0f / 30.0f);
    // Three calls of a third of a decibel lower the 0 dB bin by 1 dB, still far above the live
    // -100 dB.
    EXPECT_NEAR(state[0], -1.0f, 1e-5f);
    // A drop of 1000 dB in one call would overshoot, so the result is the higher of the sunken
    // state and the live value.
    Analyzer::fallSpectrum(state, loud, 2, 1000.0f);
    EXPECT_EQ(state[1], -50.0f) << "never below the live value";
    // The state held two bins and now gets one, so the old values cannot be matched to the new
    // bins and are replaced.
    Analyzer::fallSpectrum(state, quiet, 1, 0.1f);
    EXPECT_EQ(state.size(), 1u) << "a new bin count starts over";
}

TEST(SpectrumAnalyzerDisplay, PeakHoldKeepsTheMaximumUntilTheHoldTimeRunsOut) {
    std::vector<float> state;
    float timer = 0.0f;
    const float high[] = {-10.0f}, low[] = {-40.0f};
    // The first call seeds the state and leaves the timer at 0; the next two add 1 s each, which
    // explains the 2 s checked below.
    Analyzer::holdPeaks(state, timer, high, 1, 1.0f, 4.0f);
    Analyzer::holdPeaks(state, timer, low, 1, 1.0f, 4.0f);
    Analyzer::holdPeaks(state, timer, low, 1, 1.0f, 4.0f);
    EXPECT_EQ(state[0], -10.0f);
    EXPECT_EQ(timer, 2.0f);
    // 2 s more brings the timer to the 4 s limit. Reaching the limit is enough, it need not be
    // passed.
    Analyzer::holdPeaks(state, timer, low, 1, 2.0f, 4.0f);
    EXPECT_EQ(state[0], -40.0f) << "reset to the live values at 4 s";
    EXPECT_EQ(timer, 0.0f);
}

std::vector<qk::RangeT<float>> columnsOf(std::initializer_list<float> tops) {
    std::vector<qk::RangeT<float>> columns;
    // Only the top of each column varies; the bottom is the same -200 dB everywhere and so cannot
    // influence which columns are found.
    for (float top : tops) columns.push_back({-200.0f, top});
    return columns;
}

TEST(SpectrumAnalyzerDisplay, FindsProminentPeaksLoudestFirst) {
    struct Case {
        const char* what;
        std::vector<qk::RangeT<float>> columns;
        int maxPeaks;
        std::vector<int> peaks;
    };
    // The plateau covers columns 1 to 4 and reports (1 + 4) / 2 = 2. In the 6 dB case the -31 dB
    // column rises just 3 dB out of the -34 dB valley and is dropped, while the -30 dB one falls
    // to -90 dB on both sides. A rise that never comes down again before the last column is no
    // peak.
    const Case cases[] = {
        {"plateau reports its middle", columnsOf({-90, -20, -20, -20, -20, -90, -90}), 5, {2}},
        {"loudest first, equal levels in order", columnsOf({-90, -30, -90, -10, -90, -30, -90}), 5, {3, 1, 5}},
        {"the list keeps the loudest", columnsOf({-90, -30, -90, -10, -90, -20, -90}), 2, {3, 5}},
        {"less than 6 dB above its valleys", columnsOf({-90, -30, -34, -31, -90}), 5, {1}},
        {"below the minimum level", columnsOf({-99, -95, -99}), 5, {}},
        {"a plateau running to the end", columnsOf({-90, -20, -20}), 5, {}},
        {"rising to the end", columnsOf({-90, -30, -10}), 5, {}},
        {"too few columns", columnsOf({-90, -10}), 5, {}},
    };
    for (const Case& c : cases) {
        // Eight slots hold more than the largest maxPeaks used here, which is 5.
        int out[8] = {};
        const int n = Analyzer::findPeaks(c.columns.data(), int(c.columns.size()), -94.0f, 6.0f, c.maxPeaks, out);
        EXPECT_EQ(std::vector<int>(out, out + n), c.peaks) << c.what;
    }
}

TEST(SpectrumAnalyzerDisplay, RefinesThePeakBetweenBins) {
    const float symmetric[] = {-60, -20, -10, -20, -60};
    // Five bins reach from 0 to half the rate of 8 Hz, so they are 1 Hz apart and the peak at bin
    // 2 means 2 Hz.
    EXPECT_DOUBLE_EQ(Analyzer::refinePeakFreq(symmetric, 5, 0, 4, 8.0), 2.0);
    const float leaning[] = {-60, -20, -10, -10.5f, -60};
    const double f = Analyzer::refinePeakFreq(leaning, 5, 0, 4, 8.0);
    // The right neighbour at -10.5 dB is much louder than the left one at -20 dB and pulls the
    // estimate upwards, but by less than half a bin, since bin 2 is still the loudest.
    EXPECT_GT(f, 2.0);
    EXPECT_LT(f, 2.5);
    EXPECT_EQ(Analyzer::refinePeakFreq(symmetric, 5, 3, 2, 8.0), 0.0) << "an empty range";
    // The last bin is inclusive, so with five bins 4 is the highest index allowed.
    EXPECT_EQ(Analyzer::refinePeakFreq(symmetric, 5, 0, 5, 8.0), 0.0) << "past the bins";
    char freq[32], note[16];
    Analyzer::formatPeakLabel(440.0, freq, sizeof freq, note, sizeof note);
    EXPECT_EQ(std::string(freq) + " " + note, "440 Hz A4");
    // 452 Hz is about 0.47 semitones above A4, just short of rounding up to the next note.
    Analyzer::formatPeakLabel(452.0, freq, sizeof freq, note, sizeof note);
    EXPECT_EQ(std::string(note), "A4") << "the nearest whole note, no cents";
    // Zero has no logarithm and so no note; a dash stands in its place.
    Analyzer::formatPeakLabel(0.0, freq, sizeof freq, note, sizeof note);
    EXPECT_EQ(std::string(freq) + " " + note, "0 Hz -");
}

class SpectrumAnalyzerWidgetBase : public WidgetRenderFixture {
protected:
    void SetUp() override {
        WidgetRenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        analyzer = add<ZRSpectrumAnalyzer>({0, 0, kWidth, kHeight});
    }
    // One spectrum of a sine at bin 400 of 8192, published and shown.
    void showSine(float amplitude = 1.0f) {
        // More samples than the 8192 one spectrum needs. 400 whole cycles fit into 8192 samples,
        // so the level gathers around a single bin, at about 2153 Hz for 44.1 kHz.
        std::vector<float> samples(8192 + 2048);
        for (size_t i = 0; i < samples.size(); ++i)
            samples[i] = amplitude * float(std::sin(2.0 * std::numbers::pi * 400.0 * double(i) / 8192.0));
        BufferView<float const> view;
        // The view merely points into samples, which has to stay alive until the processor has
        // taken the data in.
        view.channels[0] = samples.data();
        view.numChannels = 1;
        view.numFrames = uint32_t(samples.size());
        analyzer->processor.onAudioData(view, 0.0, 0);
        // Runs the analysis here instead of on the worker, so the spectrum is ready when
        // updatePlot() asks for it. A failed assertion leaves this helper but not the calling
        // test.
        ASSERT_TRUE(analyzer->processor.stepAnalysis(state));
        analyzer->updatePlot();
    }
    ZRSpectrumAnalyzer* analyzer = nullptr;
    SpectrumAnalysisState state;
};

using SpectrumAnalyzerWidget = SpectrumAnalyzerWidgetBase;

TEST_F(SpectrumAnalyzerWidget, ShowsTheNewestSpectrumOverHalfTheSampleRate) {
    showSine();
    ZRWaveformPlotRoot& root = analyzer->root;
    // 8192 real samples give 8192 / 2 + 1 bins, with both 0 Hz and half the rate included.
    EXPECT_EQ(root.view.numFrames, 4097u);
    EXPECT_EQ(root.view.numChannels, 1u);
    EXPECT_EQ(root.dataFreqRange.max, 22050.0);
    // A sine of amplitude 1 reads as 0 dB at its bin.
    EXPECT_NEAR(root.view.channels[0][400], 0.0f, 0.05f);
    EXPECT_EQ(analyzer->grid.sampleRate, 44100.0);
}

TEST_F(SpectrumAnalyzerWidget, PeakHoldAddsTheHeldCurveAndFreezeKeepsTheDisplay) {
    analyzer->setPeakHold(true);
    EXPECT_TRUE(analyzer->root.overlayChannels);
    showSine();
    EXPECT_EQ(analyzer->root.view.numChannels, 2u);
    // Channel 1 is the held curve, drawn over the live channel 0; after one spectrum the two
    // agree.
    EXPECT_NEAR(analyzer->root.view.channels[1][400], 0.0f, 0.05f);

    // Five seconds are put in by hand, so the zero below shows that a frozen update drops waiting
    // time.
    analyzer->elapsed = 5.0;
    analyzer->processor.freeze = true;
    analyzer->updatePlot();
    EXPECT_EQ(analyzer->elapsed, 0.0) << "frozen time does not accumulate";
}

TEST_F(SpectrumAnalyzerWidget, TiltPivotsAtMiddleCOnTheLogAxisOnly) {
    analyzer->setTiltDbOct(3.0);
    // Taken by reference, so the last check sees the transform as it stands after the switch to a
    // linear axis.
    const auto& transform = analyzer->root.valueTransform;
    // 523.25 Hz is one octave above middle C and gains 3 dB; 130.81 Hz is one octave below and
    // loses 3 dB.
    EXPECT_NEAR(transform(ZRWaveformPlotRoot::freqToOctave(523.25), 0.0f), 3.0f, 0.01f);
    EXPECT_NEAR(transform(ZRWaveformPlotRoot::freqToOctave(130.81), 0.0f), -3.0f, 0.01f);
    analyzer->setLogScale(false);
    EXPECT_EQ(transform(ZRWaveformPlotRoot::freqToOctave(523.25), -7.0f), -7.0f);
}

TEST_F(SpectrumAnalyzerWidget, LabelsThePeakOnlyWhenAskedAndAllowed) {
    showSine();
    render();
    EXPECT_TRUE(analyzer->peakLabels.boxes.empty()) << "off by default";
    analyzer->setPeakLabels(true);
    render();
    EXPECT_EQ(analyzer->peakLabels.boxes.size(), 1u);
    // A negative limit is stored as 0, which means no labels.
    analyzer->setMaxPeakLabels(-3);
    EXPECT_EQ(analyzer->peakLabels.maxLabels, 0);
    // Emptied by hand, so a box found after the next render could have come from that render
    // alone.
    analyzer->peakLabels.boxes.clear();
    render();
    EXPECT_TRUE(analyzer->peakLabels.boxes.empty());
}

TEST_F(SpectrumAnalyzerWidget, WithoutASourceNothingIsFedOrRepaintedEachFrame) {
    render();
    EXPECT_EQ(analyzer->processor.ring->written(), 0u);
    EXPECT_FALSE(analyzer->processor.worker.running());
}

} // namespace
} // namespace zr::test

namespace zr::test {
namespace {

// Colour values keep red in the lowest byte, the reverse of the CSS order: these match #ff0000,
// #0000ff and #00ff00 in the sheet below.
constexpr qk::Color kKey(0xFF0000FFu), kFill(0xFFFF0000u), kLit(0xFF00FF00u);

class PianoStripPixels : public SpectrumAnalyzerWidgetBase {
protected:
    void SetUp() override {
        SpectrumAnalyzerWidgetBase::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // The label colours are fully transparent, so text cannot tint the pixels that are
        // sampled.
        useSheet(":root { --zr-piano-key: #ff0000; --zr-piano-fill: #0000ff; --zr-piano-highlight: #00ff00;"
                 " --zr-piano-label: #00000000; --zr-piano-highlight-label: #00000000 }");
        analyzer->setFreqLimits({200.0, 2000.0});
        analyzer->setShowPiano(true);
        showSine();
        render();
    }
    // Viewport pixel of a note's centre, `fromTop` pixels into the strip.
    qk::Vec2T<int> at(int note, int fromTop) {
        ZRWaveformPlotRoot& root = analyzer->root;
        const qk::RectT<int> padding = root.getPaddingRect();
        // Twelve notes make an octave counted from A4 = 69, so note 70 is 440 x 2^(1/12), about
        // 466 Hz.
        const int x = int(std::lround(root.freqToPixel(440.0 * std::exp2((note - 69) / 12.0))));
        return root.convertToRoot(qk::Vec2T<int>{x, padding.y + padding.h - 34 + fromTop});
    }
};

TEST_F(PianoStripPixels, KeysSitWhereTheirNotesFallAndTheHoveredOneLightsUp) {
    EXPECT_EQ(analyzer->root.valueInsetBottom, PianoKeyboardLayer::kStripUnits);
    // 5 pixels down is within a black key's length; 30 pixels down is past the black keys, where
    // the white ones have their full width.
    const qk::Vec2T<int> blackKey = at(70, 5), whiteKey = at(69, 30);
    EXPECT_TRUE(near(blackKey.x, blackKey.y, kKey, 8)) << "A#4";
    EXPECT_TRUE(near(whiteKey.x, whiteKey.y, kFill, 8)) << "A4 below the black keys";
    ZRWidget::invokeMouseMove(root, whiteKey, 0, false);
    render();
    EXPECT_TRUE(near(whiteKey.x, whiteKey.y, kLit, 8)) << "hovered A4";
    EXPECT_EQ(analyzer->piano.hoveredNote(), std::optional<int>(69));
}

TEST_F(PianoStripPixels, NoStripOnALinearAxis) {
    // Worked out while the axis is still logarithmic, since the mapping from frequency to pixel
    // changes with the scale.
    const qk::Vec2T<int> blackKey = at(70, 5);
    analyzer->setLogScale(false);
    render();
    EXPECT_EQ(analyzer->root.valueInsetBottom, 0);
    EXPECT_FALSE(near(blackKey.x, blackKey.y, kKey, 8));
}

TEST(PianoKeys, NoteNamesCarryTheirOctave) {
    struct Case {
        int note;
        const char* name;
    };
    // The octave is the note divided by 12, less 1: 142 is 11 x 12 + 10, the tenth semitone above
    // C in octave 10, and note 0 falls into octave -1.
    for (const Case c : {Case{60, "C4"}, Case{69, "A4"}, Case{61, "C#4"}, Case{0, "C-1"}, Case{142, "A#10"}}) {
        char name[8];
        pianokeys::noteName(c.note, name);
        EXPECT_STREQ(name, c.name);
    }
}

} // namespace
} // namespace zr::test
