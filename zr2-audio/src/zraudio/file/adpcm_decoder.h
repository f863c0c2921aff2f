#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zr {

// ADPCM parameters of a WAV file's "fmt " chunk.
struct AdpcmFormat {
    uint32_t numChannels = 0;
    uint32_t blockAlign = 0;
    uint32_t samplesPerBlock = 0; // 0 when the chunk did not give it
    std::vector<int16_t> coef1;   // Microsoft ADPCM predictors
    std::vector<int16_t> coef2;
};

// Whole-buffer decoders of Microsoft ADPCM (tag 2) and IMA ADPCM (tag 0x11).
// `out` receives frames x channels interleaved floats (16-bit values / 32768);
// `maxFrames` above 0 caps the frames. Unusable parameters give 0 and leave
// `out` unchanged. Nothing outside [data, data + size) is read.
int64_t decodeMsAdpcm(uint8_t const* data, size_t size, AdpcmFormat const& format, int64_t maxFrames,
                      std::vector<float>& out);
int64_t decodeImaAdpcm(uint8_t const* data, size_t size, AdpcmFormat const& format, int64_t maxFrames,
                       std::vector<float>& out);

} // namespace zr
