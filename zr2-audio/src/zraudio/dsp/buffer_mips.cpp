/*
 * Reduces sample buffers to stacked levels of min/max blocks and answers range queries from them.
 * A build scans the samples once for the finest level, then derives each coarser level from the
 * one below. Queries pick a level by span length and fold the few blocks that touch the span, so a
 * result can include frames just outside it. Within a level the blocks of channel 0 come first,
 * then those of channel 1, and so on.
 */
#include "zraudio/dsp/buffer_mips.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace zr {

namespace {

// NaN fails both comparisons, so folding one in changes nothing.
void fold(qk::RangeT<float>& into, qk::RangeT<float> const& block) {
    if (block.min < into.min) into.min = block.min;
    if (block.max > into.max) into.max = block.max;
}

uint64_t ceilDiv(uint64_t a, uint64_t b) {
    return (a + b - 1) / b;
}

} // namespace

BufferMips::BufferMips(unsigned wanted) {
    // The power of two lets blockFrames shift instead of multiply; a wanted factor of 12 becomes
    // 8, with factorLog2 3.
    factor = wanted < 2 ? 2u : std::bit_floor(wanted);
    factorLog2 = unsigned(std::countr_zero(factor));
}

void BufferMips::build(BufferView<float> const& view) {
    buildFrom(view);
}
void BufferMips::build(BufferView<float const> const& view) {
    buildFrom(view);
}
void BufferMips::build(BufferView<double> const& view) {
    buildFrom(view);
}
void BufferMips::build(BufferView<double const> const& view) {
    buildFrom(view);
}

template <typename T> void BufferMips::buildFrom(BufferView<T> const& view) {
    numChannels = std::min(view.numChannels, BufferView<T>::kMaxChannels);
    numFrames = view.numFrames;
    if (numChannels == 0 || numFrames == 0) {
        // Clearing the levels marks the pyramid as empty; the queries test for that before they
        // divide by numChannels or index a block.
        levels.clear();
        numChannels = numFrames = 0;
        return;
    }
    // bits is log2 of the frame count rounded up, which gives just enough levels to end in one
    // block per channel. With 1000 frames and factor 8, bits is 10 and there are 4 levels, of 125,
    // 16, 2 and 1 blocks.
    const unsigned bits = numFrames < 2 ? 0 : unsigned(std::bit_width(numFrames - 1u));
    levels.resize(numFrames < 2 ? 1 : ceilDiv(bits, factorLog2));
    const uint64_t blocks = ceilDiv(numFrames, factor);
    std::vector<qk::RangeT<float>>& finest = levels[0];
    finest.resize(numChannels * blocks);
    for (unsigned c = 0; c < numChannels; ++c) {
        const T* samples = view.channels[c];
        for (uint64_t b = 0; b < blocks; ++b) {
            const uint64_t first = b * factor, end = std::min<uint64_t>(first + factor, numFrames);
            // Seeded from the block's own first sample, not from 0, so a block lying wholly above
            // or below zero keeps its true bounds.
            const float start = float(samples[first]);
            qk::RangeT<float> range{start, start};
            for (uint64_t i = first + 1; i < end; ++i) fold(range, {float(samples[i]), float(samples[i])});
            finest[c * blocks + b] = range;
        }
    }
    for (unsigned level = 1; level < levels.size(); ++level) buildLevel(level);
}

// Needs level - 1 to be complete, so buildFrom calls it in ascending order. The last block of a
// channel may fold fewer than factor source blocks.
void BufferMips::buildLevel(unsigned level) {
    const std::vector<qk::RangeT<float>>& source = levels[level - 1];
    const uint64_t sourceBlocks = source.size() / numChannels, blocks = ceilDiv(sourceBlocks, factor);
    std::vector<qk::RangeT<float>>& target = levels[level];
    target.resize(numChannels * blocks);
    for (unsigned c = 0; c < numChannels; ++c)
        for (uint64_t b = 0; b < blocks; ++b) {
            const uint64_t first = b * factor, end = std::min(first + factor, sourceBlocks);
            qk::RangeT<float> range = source[c * sourceBlocks + first];
            for (uint64_t i = first + 1; i < end; ++i) fold(range, source[c * sourceBlocks + i]);
            target[c * blocks + b] = range;
        }
}

unsigned BufferMips::levelForSpan(int64_t frames) const {
    if (frames <= 1 || levels.empty()) return 0;
    const int log2 = std::bit_width(uint64_t(std::min<int64_t>(frames, 0x7FFFFFFF))) - 1;
    // Picks the largest block that still fits in the span. With factor 8, a span of 1000 frames
    // has log2 9, so level 9 / 3 - 1 = 2 with blocks of 512. Spans shorter than one finest block
    // use level 0.
    const int level = std::max(log2 / int(factorLog2) - 1, 0);
    return std::min(unsigned(level), unsigned(levels.size() - 1));
}

// The fold of blocks [first, end) of one channel, the first one always in.
qk::RangeT<float> BufferMips::foldBlocks(unsigned level, unsigned channel, uint64_t first, uint64_t end) const {
    const uint64_t n = blocksPerChannel(level);
    const qk::RangeT<float>* blocks = levels[level].data() + channel * n;
    first = std::min(first, n - 1);
    end = std::min(end, n);
    qk::RangeT<float> range = blocks[first];
    for (uint64_t b = first + 1; b < end; ++b) fold(range, blocks[b]);
    return range;
}

qk::RangeT<float> BufferMips::minMax(int64_t first, int64_t last, unsigned channel) const {
    if (levels.empty() || numFrames == 0 || channel >= numChannels) return {};
    int64_t lo = std::min(first, last), hi = std::max(first, last);
    const int64_t frames = numFrames;
    // Leaves at least one frame inside the buffer. Of 1000 frames, a request for 1200 to 1500
    // becomes [999, 1000), and one for -5 to -2 becomes [0, 1).
    lo = lo < frames ? std::max<int64_t>(lo, 0) : frames - 1;
    hi = hi > frames ? frames : std::max(hi, lo + 1);
    const unsigned level = levelForSpan(hi - lo);
    const uint64_t block = blockFrames(level);
    return foldBlocks(level, channel, uint64_t(lo) / block, ceilDiv(uint64_t(hi), block));
}

void BufferMips::makeDisplayValues(int start, int length, int columns, unsigned channel,
                                   std::vector<qk::RangeT<float>>& out) const {
    out.assign(size_t(std::max(columns, 0)), qk::RangeT<float>());
    if (columns <= 0 || levels.empty()) return;
    const double perColumn = double(length) / double(columns);
    const double frames = numFrames;
    // Finds the columns that lie inside the buffer. With start -10, length 100, 20 columns and 50
    // frames, each column spans 5 frames, so columns 2 to 11 are filled. A column that runs past
    // the last frame is left out, as endLive is truncated.
    double firstLive = start >= 0 ? 0.0 : std::ceil(-double(start) / perColumn);
    double endLive = columns;
    if (double(start) + double(length) > frames) endLive = std::trunc((frames - double(start)) / perColumn);
    const int first = int(std::clamp(firstLive, 0.0, double(columns)));
    const int end = int(std::clamp(endLive, 0.0, double(columns)));
    if (first >= end) return;
    const unsigned level = perColumn > 1.0 ? levelForSpan(int64_t(perColumn)) : 0;
    const double block = double(blockFrames(level));
    for (int c = first; c < end; ++c) {
        // Computed from the column index, not by repeated addition, so rounding does not build up
        // and one column's end equals the next one's start.
        const double a = std::fma(double(c), perColumn, double(start));
        const double b = std::fma(double(c + 1), perColumn, double(start));
        const double firstFrame = std::clamp(std::trunc(a), 0.0, frames - 1.0);
        const double endFrame = std::clamp(std::ceil(b), 0.0, frames);
        out[size_t(c)] = foldBlocks(level, channel, uint64_t(firstFrame / block),
                                    uint64_t(std::ceil(endFrame / block)));
    }
}

} // namespace zr
