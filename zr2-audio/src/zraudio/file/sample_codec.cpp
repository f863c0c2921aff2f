#include "zraudio/file/sample_codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zr {

namespace {

constexpr float kFloatLimit = 1000.0f;

int32_t readInt(uint8_t const* p, uint32_t bytes) {
    switch (bytes) {
    case 1: return int32_t(p[0]) - 128;
    case 2: return int16_t(uint16_t(p[0] | (p[1] << 8)));
    case 3: return int32_t(uint32_t(p[0] << 8 | p[1] << 16 | uint32_t(p[2]) << 24)) >> 8;
    default: return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
}

float integerScale(uint32_t bytes) {
    switch (bytes) {
    case 1: return 1.0f / 127.0f;
    case 2: return 1.0f / 32767.0f;
    case 3: return 1.0f / 8388607.0f;
    default: return float(1.0 / 2147483647.0);
    }
}

double integerMax(uint32_t bytes) {
    return bytes == 1 ? 127.0 : bytes == 2 ? 32767.0 : bytes == 3 ? 8388607.0 : 2147483647.0;
}

int64_t quantize(float value, uint32_t bytes) {
    if (std::isnan(value)) return 0;
    double const top = integerMax(bytes);
    if (value > 1.0f) return int64_t(top);
    double const scaled = double(std::max(value, -1.0f)) * top;
    return int64_t(scaled >= 0 ? scaled + 0.5 : scaled - 0.5);
}

void writeInt(uint8_t* p, int64_t code, uint32_t bytes) {
    uint32_t const bits = uint32_t(code);
    if (bytes == 1) {
        p[0] = uint8_t(bits ^ 0x80u);
        return;
    }
    for (uint32_t b = 0; b < bytes; ++b) p[b] = uint8_t(bits >> (8 * b));
}

float sanitize(double value) {
    if (std::isnan(value)) return 0.0f;
    return float(std::clamp(value, double(-kFloatLimit), double(kFloatLimit)));
}

bool isIntegerSize(uint32_t bits) { return bits == 8 || bits == 16 || bits == 24 || bits == 32; }

} // namespace

void SampleDecoder::deinterleaveDecode(BufferView<float>& dest, uint8_t const* data, uint32_t numChannels,
                                       uint32_t bitsPerSample, bool isFloat) {
    if (numChannels == 0 || dest.numChannels == 0) return;
    if (!isFloat && !isIntegerSize(bitsPerSample)) {
        dest.zeroFrom(0);
        return;
    }
    uint32_t const sampleBytes = isFloat ? (bitsPerSample == 64 ? 8 : 4) : bitsPerSample / 8;
    size_t const frameBytes = size_t(sampleBytes) * numChannels;
    float const scale = integerScale(sampleBytes);
    for (uint32_t c = 0; c < dest.numChannels && c < 2; ++c) {
        float* out = dest.channels[c];
        if (out == nullptr) continue;
        uint8_t const* in = data + size_t(std::min(c, numChannels - 1)) * sampleBytes;
        for (uint32_t i = 0; i < dest.numFrames; ++i, in += frameBytes) {
            if (isFloat && sampleBytes == 8) {
                double value;
                std::memcpy(&value, in, 8);
                out[i] = float(value);
            } else if (isFloat) {
                std::memcpy(&out[i], in, 4);
            } else {
                out[i] = float(readInt(in, sampleBytes)) * scale;
            }
        }
    }
}

template <typename T>
void SampleEncoder::interleaveEncode(BufferView<T const> const& src, uint8_t* dest, uint32_t numChannels,
                                     uint32_t bitsPerSample, bool isFloat) {
    if (!isFloat && !isIntegerSize(bitsPerSample)) return;
    uint32_t const sampleBytes = isFloat ? (bitsPerSample == 64 ? 8 : 4) : bitsPerSample / 8;
    uint32_t const channels = std::min(numChannels, src.numChannels);
    for (uint32_t i = 0; i < src.numFrames; ++i) {
        for (uint32_t c = 0; c < numChannels; ++c, dest += sampleBytes) {
            // A view with fewer channels than the writer leaves the rest silent.
            float const value = c < channels && src.channels[c] ? float(src.channels[c][i]) : 0.0f;
            if (isFloat && sampleBytes == 8) {
                double const stored = double(sanitize(value));
                std::memcpy(dest, &stored, 8);
            } else if (isFloat) {
                float const stored = sanitize(value);
                std::memcpy(dest, &stored, 4);
            } else {
                writeInt(dest, quantize(value, sampleBytes), sampleBytes);
            }
        }
    }
}

template void SampleEncoder::interleaveEncode<float>(BufferView<float const> const&, uint8_t*, uint32_t, uint32_t,
                                                     bool);

} // namespace zr
