#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr {

// Decodes a whole Ogg Vorbis stream of at most 2^31 - 1 bytes held in memory into interleaved floats. Returns
// the frames, 0 on failure; `out` is cleared and both outputs set to 0
// first, and they receive the stream's values only on success.
int64_t decodeVorbis(uint8_t const* data, size_t size, std::vector<float>& out, uint32_t& numChannels,
                     double& sampleRate);

} // namespace zr
