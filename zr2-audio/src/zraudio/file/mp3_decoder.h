#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr {

// Decodes a whole MPEG audio stream held in memory into interleaved floats. Returns
// the frames, 0 on failure; `out` is cleared and both outputs set to 0
// first, and they receive the stream's values only on success.
int64_t decodeMp3(uint8_t const* data, size_t size, std::vector<float>& out, uint32_t& numChannels,
                  double& sampleRate);

} // namespace zr
