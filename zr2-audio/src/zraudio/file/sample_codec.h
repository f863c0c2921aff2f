#pragma once

#include "zradevice/buffer_view.h"

#include <cstdint>

namespace zr {

// Stored little-endian interleaved samples to planar floats. Integer codes
// are scaled by 1 / (2^(bits-1) - 1), so the most negative code reads
// slightly below -1.
struct SampleDecoder {
    // Fills all dest.numFrames frames. Extra destination channels repeat the
    // file's last channel. Integer sample sizes it does not know give zeros.
    static void deinterleaveDecode(BufferView<float>& dest, uint8_t const* data, uint32_t numChannels,
                                   uint32_t bitsPerSample, bool isFloat);
};

// Planar floats to stored little-endian interleaved samples. Integers round
// to nearest and saturate; floats map NaN to 0 and clamp to +-1000.
struct SampleEncoder {
    template <typename T>
    static void interleaveEncode(BufferView<T const> const& src, uint8_t* dest, uint32_t numChannels,
                                 uint32_t bitsPerSample, bool isFloat);
};

} // namespace zr
