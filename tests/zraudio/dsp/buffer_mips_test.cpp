/*
 * Compares BufferMips, a pyramid of per-block minima and maxima, with plain scans of the same
 * samples. Signal supplies the samples and, through scan, the exact answer. BufferMips may answer
 * wider, since it reads whole blocks, so expectCovers checks from both sides: the result must hold
 * the exact range and stay within the range of the blocks around it. The pyramid has to be built
 * from a view before minMax or makeDisplayValues is asked.
 */
#include "zraudio/dsp/buffer_mips.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zr {
namespace {

using Range = qk::RangeT<float>;

// Two channels of a chirp with a few spikes, so neighbouring columns differ.
struct Signal {
    explicit Signal(uint32_t frames) : left(frames), right(frames) {
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = double(i);
            left[i] = float(std::sin(t * t * 1e-6 + t * 0.01));
            // Each 977th frame is raised by 0.9, so a column that misses a single frame can show a
            // wrong maximum.
            right[i] = float(0.5 * std::cos(t * 0.003)) + (i % 977 == 0 ? 0.9f : 0.0f);
        }
    }
    BufferView<float const> view() const {
        BufferView<float const> v;
        v.channels[0] = left.data();
        v.channels[1] = right.data();
        v.numChannels = 2;
        v.numFrames = uint32_t(left.size());
        return v;
    }
    Range scan(unsigned channel, int64_t first, int64_t end) const {
        const std::vector<float>& s = channel == 0 ? left : right;
        // Holds the span to at least one frame inside the buffer, since minmax_element on an empty
        // range gives nothing to dereference. With 100 frames, 150..160 becomes 99..100. The
        // signal itself must have at least one frame for these bounds to be valid.
        first = std::clamp<int64_t>(first, 0, int64_t(s.size()) - 1);
        end = std::clamp<int64_t>(end, first + 1, int64_t(s.size()));
        const auto [lo, hi] = std::minmax_element(s.begin() + first, s.begin() + end);
        return {*lo, *hi};
    }
    std::vector<float> left, right;
};

void expectCovers(Range got, Range exact, Range bound) {
    EXPECT_LE(got.min, exact.min);
    EXPECT_GE(got.max, exact.max);
    EXPECT_GE(got.min, bound.min) << "no further than whole blocks around the column";
    EXPECT_LE(got.max, bound.max);
}

TEST(BufferMips, LevelsShrinkByTheFactorDownToOneBlockPerChannel) {
    struct Case {
        uint32_t frames, factor;
        std::vector<size_t> blocks;
    };
    // Each level divides the count by the factor and rounds up: 48000 / 16 = 3000, then 187.5
    // gives 188, 11.75 gives 12, and 12 gives 1.
    const Case cases[] = {
        {48000, 16, {3000, 188, 12, 1}},
        {1, 16, {1}},
        {2, 2, {1}},
        {17, 4, {5, 2, 1}},
        {48000, 12, {6000, 750, 94, 12, 2, 1}}, // taken as 8
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " / " << c.factor);
        Signal signal(c.frames);
        BufferMips mips(c.factor);
        mips.build(signal.view());
        std::vector<size_t> blocks;
        // A level holds the blocks of both channels, hence the half.
        for (auto const& level : mips.levels) blocks.push_back(level.size() / 2);
        EXPECT_EQ(blocks, c.blocks);
        EXPECT_EQ(mips.levels.back()[0], signal.scan(0, 0, c.frames));
        EXPECT_EQ(mips.levels.back()[1], signal.scan(1, 0, c.frames));
    }
}

TEST(BufferMips, AnEmptyBufferGivesAnEmptyPyramid) {
    Signal signal(100);
    BufferMips mips(16);
    // Fills the levels first, so that the empty build below has something to drop.
    mips.build(signal.view());
    BufferView<float const> none = signal.view();
    none.numFrames = 0;
    mips.build(none);
    EXPECT_TRUE(mips.levels.empty());
    EXPECT_EQ(mips.minMax(0, 10, 0), Range());
    std::vector<Range> out;
    mips.makeDisplayValues(0, 100, 5, 0, out);
    EXPECT_EQ(out, std::vector<Range>(5));
}

// These values are exact in float, so the ranges can be compared for equality.
TEST(BufferMips, DoubleSamplesMatchTheirFloatForm) {
    std::vector<double> samples = {0.25, -1.5, 3.0, 0.125, -0.75};
    BufferView<double const> view;
    view.channels[0] = samples.data();
    view.numChannels = 1;
    view.numFrames = 5;
    BufferMips mips(2);
    mips.build(view);
    EXPECT_EQ(mips.minMax(0, 5, 0), Range(-1.5f, 3.0f));
    EXPECT_EQ(mips.minMax(0, 5, 1), Range()) << "no such channel";
}

TEST(BufferMips, MinMaxOrdersAndHoldsItsBounds) {
    Signal signal(5000);
    BufferMips mips(4);
    mips.build(signal.view());
    EXPECT_EQ(mips.minMax(10, 3, 0), mips.minMax(3, 10, 0));
    const Range at = mips.minMax(700, 700, 1);
    // An empty span is read as the one frame 700. The bound admits the 4-frame block that starts
    // there and the one before it.
    expectCovers(at, signal.scan(1, 700, 701), signal.scan(1, 700 - 4, 704));
    // 5000 frames in blocks of 4 give 1250 per channel, and channel 0's are stored first, so its
    // last one has index 1249.
    EXPECT_EQ(mips.minMax(9000, 9000, 0), mips.levels[0][1249]) << "past the end reads the last block";
    for (int64_t first : {0, 1, 333, 4000})
        for (int64_t span : {1, 3, 17, 100, 999, 4999}) {
            SCOPED_TRACE(testing::Message() << first << " +" << span);
            const int64_t last = std::min<int64_t>(first + span, 5000);
            const unsigned level = mips.levelForSpan(last - first);
            const int64_t block = int64_t(mips.blockFrames(level));
            // The bound rounds the span outwards to whole blocks: with 4-frame blocks, 333..350
            // becomes 332..352.
            expectCovers(mips.minMax(first, last, 0), signal.scan(0, first, last),
                         signal.scan(0, first / block * block, (last + block - 1) / block * block));
        }
}

// Every column against a plain scan of its frames, for a table of zooms
// and offsets, parts of them outside the buffer.
TEST(BufferMips, DisplayValuesCoverEachColumnAtAnyZoom) {
    const uint32_t frames = 100'000;
    Signal signal(frames);
    BufferMips mips(16);
    mips.build(signal.view());
    struct Case {
        int start, length, columns;
    };
    const Case cases[] = {
        {0, 100'000, 800}, {0, 100'000, 7}, {12'345, 3'000, 640}, {-5'000, 20'000, 400},
        {90'000, 30'000, 300}, {0, 600, 600}, {40, 300, 1200}, {99'990, 5, 50},
    };
    std::vector<Range> out;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " +" << c.length << " in " << c.columns);
        mips.makeDisplayValues(c.start, c.length, c.columns, 1, out);
        // Must stop the test on a mismatch, as the loop below indexes `out` by column.
        ASSERT_EQ(out.size(), size_t(c.columns));
        const double f = double(c.length) / c.columns;
        const unsigned level = f > 1.0 ? mips.levelForSpan(int64_t(f)) : 0;
        const int64_t block = int64_t(mips.blockFrames(level));
        // Columns left of frame 0 or right of the last frame are empty.
        const int firstLive = c.start >= 0 ? 0 : int(std::ceil(-double(c.start) / f));
        // A column that crosses either end of the buffer counts as empty too. For start 90'000 and
        // 100 frames per column, the first 100 columns are live.
        const int endLive =
            c.start + c.length > int(frames) ? int(std::trunc((frames - double(c.start)) / f)) : c.columns;
        for (int col = 0; col < c.columns; ++col) {
            const double a = c.start + col * f, b = c.start + (col + 1) * f;
            if (col < firstLive || col >= endLive) {
                EXPECT_EQ(out[size_t(col)], Range()) << col;
                continue;
            }
            // A column takes in the frames it touches only partly: 12349.69 to 12354.38 scans
            // frames 12349 up to, not including, 12355.
            const int64_t first = int64_t(std::max(std::trunc(a), 0.0));
            const int64_t end = int64_t(std::min(std::ceil(b), double(frames)));
            expectCovers(out[size_t(col)], signal.scan(1, first, end),
                         signal.scan(1, first / block * block, (end + block - 1) / block * block));
            // One bad column is enough; the rest would flood the log with the same failure.
            if (HasFailure()) return;
        }
    }
}

} // namespace
} // namespace zr
