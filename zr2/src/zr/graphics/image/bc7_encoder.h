#pragma once

#include <cstdint>

namespace zr::bc7 {

struct EncoderOptions {
    bool refine = true;          // least-squares endpoint refinement
    bool searchPartitions = false; // also try two subsets (opaque blocks only)
};

// One 4 x 4 block: 64 bytes of RGBA in, 16 bytes of BC7 out. Single-subset
// blocks (7-bit colour and alpha with p-bits, 4-bit indices) always; blocks
// without transparency may instead take two subsets of 6-bit colour over
// the best of the 64 partitions when the options ask for the search.
void encodeBlock(const unsigned char rgba[64], unsigned char out[16], const EncoderOptions& options);

} // namespace zr::bc7
