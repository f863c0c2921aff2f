#pragma once

#include "qk/math/range.h"
#include "zradevice/buffer_view.h"

#include <cstdint>
#include <vector>

namespace zr {

// A min/max pyramid over every channel of a buffer: level L holds one
// (min, max) per block of factor^(L + 1) frames, finest level first, so a
// column spanning many frames folds at most factor + 1 blocks. Keeps no
// pointer to the samples.
class BufferMips {
public:
    // A factor below 2 is taken as 2, any other one is rounded down to a
    // power of two.
    explicit BufferMips(unsigned factor);

    void build(BufferView<float> const& view);
    void build(BufferView<float const> const& view);
    void build(BufferView<double> const& view);
    void build(BufferView<double const> const& view);

    // One channel over frames [first, last) (bounds in either order), read
    // from whole blocks of the coarsest level that fits; {0, 0} when empty.
    qk::RangeT<float> minMax(int64_t first, int64_t last, unsigned channel) const;
    // Frames [start, start + length) spread over `columns` columns of out;
    // columns outside the buffer are {0, 0}. channel must be held.
    void makeDisplayValues(int start, int length, int columns, unsigned channel,
                           std::vector<qk::RangeT<float>>& out) const;

    // The level whose blocks suit a span of that many frames.
    unsigned levelForSpan(int64_t frames) const;
    uint64_t blockFrames(unsigned level) const { return uint64_t(factor) << (level * factorLog2); }
    uint64_t blocksPerChannel(unsigned level) const { return levels[level].size() / numChannels; }

    std::vector<std::vector<qk::RangeT<float>>> levels;
    uint32_t numChannels = 0;
    uint32_t numFrames = 0;
    uint32_t factor = 2;
    uint32_t factorLog2 = 1;

private:
    template <typename T> void buildFrom(BufferView<T> const& view);
    void buildLevel(unsigned level);
    qk::RangeT<float> foldBlocks(unsigned level, unsigned channel, uint64_t first, uint64_t end) const;
};

} // namespace zr
