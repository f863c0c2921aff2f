/*
 * Checks how a range of sample positions becomes one minimum and maximum per display column.
 * Columns narrower than a frame are interpolated to a single value, wider ones hold the extremes
 * of their samples, and a view with a BufferMips may take those extremes from the pyramid instead.
 * The caller sizes the output, and its size sets the number of columns. applyFillMode is a
 * separate step that widens finished spans towards zero or a plot edge.
 */
#include "zraudio/dsp/buffer_mips.h"
#include "zraudio/dsp/display_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace zr {
namespace {

using Range = qk::RangeT<float>;

std::vector<Range> raw(const std::vector<float>& samples, qk::RangeT<double> range, size_t columns,
                       PlotInterpolation interpolation = PlotInterpolation::Nearest, bool circular = false,
                       int maxTestSamples = 0, IndexMapper const& mapper = {}) {
    // Must be sized before the call: the columns share `range` evenly among them.
    std::vector<Range> out(columns);
    makeDisplayValues(samples.data(), uint32_t(samples.size()), range, out, circular, interpolation,
                      maxTestSamples, mapper);
    return out;
}

TEST(DisplayValues, ZoomedInColumnsInterpolateBetweenSamples) {
    const std::vector<float> ramp = {0.0f, 1.0f, 2.0f, 3.0f};
    const std::vector<float> flat(8, 0.4f);
    struct Case {
        const std::vector<float>* samples;
        PlotInterpolation interpolation;
        float expected;
    };
    // One column each, at position 0.5: between samples 0 and 1.
    const Case cases[] = {
        {&ramp, PlotInterpolation::Linear, 0.5f},
        {&ramp, PlotInterpolation::Nearest, 0.0f},
        {&ramp, PlotInterpolation(7), 0.0f},
        {&flat, PlotInterpolation::Cubic, 0.4f},
        // The B-spline smooths: the ramp's start (clamped to 0, 0, 1, 2) is
        // lifted above the line.
        {&ramp, PlotInterpolation::Cubic, 25.0f / 48.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.interpolation));
        // The column is half a frame wide and is sampled at its left edge, 0.5. The cubic weights
        // there are 1/48, 23/48, 23/48 and 1/48: over 0, 0, 1, 2 they give 25/48, and as they sum
        // to 1 the flat signal stays 0.4. The unknown mode 7 reads like Nearest.
        const std::vector<Range> out = raw(*c.samples, {0.5, 1.0}, 1, c.interpolation);
        EXPECT_NEAR(out[0].min, c.expected, 1e-6f);
        EXPECT_EQ(out[0].min, out[0].max);
    }
}

TEST(DisplayValues, WideColumnsHoldTheirSamplesExtremes) {
    std::vector<float> samples(4000);
    // A sawtooth that restarts every 1000 frames, so a full 1000-frame column has the same
    // extremes wherever it starts.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i % 1000) / 1000.0f;
    // 1000 frames per column: each column sees 0 .. 0.999; capped at 40
    // samples, only its first 40.
    EXPECT_EQ(raw(samples, {0, 4000}, 4)[2], Range(0.0f, 0.999f));
    // Column 2 starts at frame 2000, where the sawtooth is back at 0; its 40th sample is 39 /
    // 1000.
    EXPECT_EQ(raw(samples, {0, 4000}, 4, PlotInterpolation::Nearest, false, 40)[2], Range(0.0f, 0.039f));
    // A mapper that doubles positions squeezes twice the frames into a column.
    EXPECT_EQ(raw(samples, {0, 1000}, 2, PlotInterpolation::Nearest, false, 0, [](double x) { return 2 * x; })[0],
              Range(0.0f, 0.999f));
}

TEST(DisplayValues, PositionsOutsideTheBufferWrapOrHoldTheEnds) {
    std::vector<float> samples(8);
    for (size_t i = 0; i < 8; ++i) samples[i] = float(i);
    // With wrapping, -1 reads the last sample and 8 the first. Without it, the same positions hold
    // samples 0 and 7.
    EXPECT_EQ(raw(samples, {-1, 0}, 1, PlotInterpolation::Nearest, true)[0].min, 7.0f);
    EXPECT_EQ(raw(samples, {8, 9}, 1, PlotInterpolation::Nearest, true)[0].min, 0.0f);
    EXPECT_EQ(raw(samples, {-1, 0}, 1)[0].min, 0.0f);
    EXPECT_EQ(raw(samples, {8, 9}, 1)[0].min, 7.0f);
    EXPECT_EQ(raw(samples, {1e300, 2e300}, 1)[0].min, 7.0f) << "far positions are held, not overflowed";
}

TEST(DisplayValues, NothingToReadOrWriteLeavesTheOutputAlone) {
    // A recognisable fill shows that nothing was written. BufferMips::makeDisplayValues differs
    // here: for an empty buffer it sizes the output and fills it with empty ranges.
    std::vector<Range> out(3, Range(5.0f, 6.0f));
    makeDisplayValues(nullptr, 0, {0, 10}, out, false, PlotInterpolation::Linear, 0, {});
    EXPECT_EQ(out, std::vector<Range>(3, Range(5.0f, 6.0f)));
    std::vector<Range> none;
    const float one = 1.0f;
    makeDisplayValues(&one, 1, {0, 10}, none, false, PlotInterpolation::Linear, 0, {});
    EXPECT_TRUE(none.empty());
}

TEST(DisplayValues, AViewReadsThePyramidOnlyWhenColumnsAreWideEnough) {
    std::vector<float> left(10'000), right(10'000);
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = std::sin(float(i) * 0.01f);
        // The square wave has a period of 100 frames, the width of a column below, so each column
        // spans exactly -0.5 to 0.5 whether read from blocks or samples.
        right[i] = (i % 100) < 50 ? 0.5f : -0.5f;
    }
    BufferView<float const> view;
    view.channels[0] = left.data();
    view.channels[1] = right.data();
    view.numChannels = 2;
    view.numFrames = 10'000;
    BufferMips mips(16);
    mips.build(view);

    DisplayValues viaMips[2] = {DisplayValues(100), DisplayValues(100)};
    DisplayValues plain[2] = {DisplayValues(100), DisplayValues(100)};
    makeDisplayValues(view, &mips, {0, 10'000}, viaMips, PlotInterpolation::Nearest, 0, {});
    makeDisplayValues(view, {0, 10'000}, plain, false, PlotInterpolation::Nearest, 0, {});
    for (size_t c = 0; c < 100; ++c) {
        // Blocks of 16 frames do not line up with columns of 100, so the pyramid may reach past a
        // column's edges: its range can be wider than the plain one, never narrower.
        EXPECT_LE(viaMips[0][c].min, plain[0][c].min);
        EXPECT_GE(viaMips[0][c].max, plain[0][c].max);
        EXPECT_EQ(viaMips[1][c], Range(-0.5f, 0.5f));
    }
    DisplayValues mapped[2] = {DisplayValues(100), DisplayValues(100)};
    makeDisplayValues(view, &mips, {0, 10'000}, mapped, PlotInterpolation::Nearest, 0, [](double x) { return x; });
    // Compares the square wave, whose extremes do not depend on where the block edges fall.
    EXPECT_EQ(mapped[1], viaMips[1]);

    // Zoomed in below the factor: interpolated from the samples themselves.
    DisplayValues close[2] = {DisplayValues(20), DisplayValues(20)};
    makeDisplayValues(view, &mips, {100, 110}, close, PlotInterpolation::Linear, 0, {});
    // Ten frames over 20 columns put column 1 at position 100.5, halfway between two samples.
    EXPECT_NEAR(close[0][1].min, 0.5f * (left[100] + left[101]), 1e-6f);
}

TEST(DisplayValues, FillModesWidenSpans) {
    struct Case {
        PlotFillMode mode;
        Range in, out;
    };
    const Case cases[] = {
        {PlotFillMode::ToZero, {0.2f, 0.5f}, {0.0f, 0.5f}},   {PlotFillMode::ToZero, {-0.5f, -0.2f}, {-0.5f, 0.0f}},
        {PlotFillMode::ToZero, {-0.2f, 0.3f}, {-0.2f, 0.3f}}, {PlotFillMode::ToBottom, {0.2f, 0.5f}, {-1.0f, 0.5f}},
        {PlotFillMode::ToTop, {0.2f, 0.5f}, {0.2f, 2.0f}},    {PlotFillMode::None, {0.2f, 0.5f}, {0.2f, 0.5f}},
        {PlotFillMode(9), {0.2f, 0.5f}, {0.2f, 0.5f}},
    };
    for (const Case& c : cases) {
        DisplayValues values = {c.in};
        // -1 and 2 are the plot's bottom and top. ToZero moves one end to 0 unless the span
        // already contains it, and the unknown mode 9 changes nothing.
        applyFillMode(c.mode, values, -1.0f, 2.0f);
        EXPECT_EQ(values[0], c.out) << int(c.mode) << " " << c.in.min;
    }
}

} // namespace
} // namespace zr
