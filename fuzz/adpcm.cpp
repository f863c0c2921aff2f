// Feeds arbitrary block data and format parameters to the Microsoft and IMA
// ADPCM decoders: the first bytes choose the parameters, the rest is data.
#include "zraudio/file/adpcm_decoder.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, size_t size) {
    if (size < 8) return 0;
    zr::AdpcmFormat format;
    format.numChannels = data[0] % 4;
    format.blockAlign = uint32_t(data[1] | data[2] << 8) % 4097;
    format.samplesPerBlock = uint32_t(data[3] | data[4] << 8);
    uint32_t const pairs = data[5] % 9;
    int64_t const maxFrames = data[6] % 2 ? int64_t(data[7]) * 97 : 0;
    size_t offset = 8;
    for (uint32_t i = 0; i < pairs && offset + 4 <= size; ++i, offset += 4) {
        format.coef1.push_back(int16_t(data[offset] | data[offset + 1] << 8));
        format.coef2.push_back(int16_t(data[offset + 2] | data[offset + 3] << 8));
    }
    std::vector<float> out;
    zr::decodeMsAdpcm(data + offset, size - offset, format, maxFrames, out);
    zr::decodeImaAdpcm(data + offset, size - offset, format, maxFrames, out);
    return 0;
}
