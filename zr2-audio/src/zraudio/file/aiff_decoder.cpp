/*
 * Decodes a complete uncompressed AIFF or AIFC image in memory into interleaved floats. decodeAiff
 * checks the container tags, walkChunks fills one AiffLayout from the COMM and SSND chunks in
 * whichever order they come, and samples are converted once that layout has passed validation. The
 * layout points into the caller's buffer, so the buffer must stay valid for the whole call.
 */
#include "zraudio/file/aiff_decoder.h"

#include <cmath>
#include <cstring>

namespace zr {

namespace {

// Sum of the 12-byte FORM header, 8 + 18 for the smallest COMM and 8 + 8 for an SSND without
// samples: 12 + 26 + 16 = 54.
constexpr size_t kMinimumFileBytes = 54;

uint16_t be16(uint8_t const* p) {
    return uint16_t(p[0] << 8 | p[1]);
}
uint32_t be32(uint8_t const* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// 80-bit IEEE extended: 15-bit exponent, 64-bit mantissa; the sign is ignored.
double extendedToDouble(uint8_t const* p) {
    int const exponent = be16(p) & 0x7FFF;
    uint64_t const mantissa = uint64_t(be32(p + 2)) << 32 | be32(p + 6);
    // The exponent bias 16383 plus the mantissa's 63 fraction bits make 16446. For 44100 the
    // exponent field is 16398 and the mantissa 44100 * 2^48, so scaling by 2^-48 gives 44100.
    return std::ldexp(double(mantissa), exponent - 16446);
}

struct AiffLayout {
    int channels = 0;
    uint32_t frames = 0;
    int sampleBits = 0;
    double rate = 0.0;
    bool littleEndian = false;
    bool supportedCompression = true;
    uint8_t const* samples = nullptr;
    size_t sampleBytes = 0;
};

void parseComm(uint8_t const* p, uint32_t size, bool isAifc, AiffLayout& layout) {
    layout.channels = int16_t(be16(p));
    layout.frames = be32(p + 2);
    layout.sampleBits = int16_t(be16(p + 6));
    layout.rate = extendedToDouble(p + 8);
    layout.littleEndian = false;
    layout.supportedCompression = true;
    // The compression tag fills bytes 18 to 21, so a shorter AIFC chunk keeps the big-endian
    // default.
    if (!isAifc || size < 22) return;
    auto const is = [&](char const* tag) { return std::memcmp(p + 18, tag, 4) == 0; };
    if (is("sowt") || is("SOWT"))
        layout.littleEndian = true;
    else if (!(is("NONE") || is("twos") || is("raw ")))
        layout.supportedCompression = false;
}

void parseSsnd(uint8_t const* p, uint32_t size, AiffLayout& layout) {
    uint32_t const offset = be32(p);
    // The sum is done in 64 bits because offset + 8 could wrap in 32 bits and let a huge offset
    // through.
    if (uint64_t(size) < uint64_t(offset) + 8) return;
    layout.samples = p + 8 + offset;
    layout.sampleBytes = size - offset - 8;
}

bool walkChunks(uint8_t const* data, size_t size, bool isAifc, AiffLayout& layout) {
    bool haveComm = false;
    for (size_t at = 12; size - at >= 8;) {
        uint8_t const* chunk = data + at;
        uint32_t chunkSize = be32(chunk + 4);
        size_t const room = size - at - 8;
        if (chunkSize > room) chunkSize = uint32_t(room);
        uint8_t const* payload = chunk + 8;
        if (std::memcmp(chunk, "COMM", 4) == 0 && chunkSize >= 18) {
            parseComm(payload, chunkSize, isAifc, layout);
            haveComm = true;
        } else if (std::memcmp(chunk, "SSND", 4) == 0 && chunkSize >= 8) {
            parseSsnd(payload, chunkSize, layout);
        }
        // Odd chunks carry a pad byte, so 19 payload bytes advance by 28. Stopping when the step
        // exceeds the rest keeps at <= size, without which the unsigned size - at would wrap.
        size_t const step = 8 + size_t(chunkSize) + (chunkSize & 1);
        if (step > size - at) break;
        at += step;
    }
    return haveComm;
}

float decodeSample(uint8_t const* p, int bytes, bool littleEndian) {
    uint32_t bits = 0;
    for (int b = 0; b < bytes; ++b)
        bits = bits << 8 | p[littleEndian ? bytes - 1 - b : b];
    // Moving the sample to the top of the word puts its sign in bit 31, so one divisor serves
    // every width: 16-bit 0x4000 becomes 0x40000000, which is 0.5. bytes must be 1 to 4, as 0
    // would shift by 32.
    int32_t const value = int32_t(bits << (32 - 8 * bytes));
    return float(double(value) / 2147483648.0);
}

} // namespace

int64_t decodeAiff(uint8_t const* data, size_t size, std::vector<float>& out, uint32_t& numChannels,
                   double& sampleRate) {
    out.clear();
    numChannels = 0;
    sampleRate = 0.0;
    if (data == nullptr || size < kMinimumFileBytes || std::memcmp(data, "FORM", 4) != 0) return 0;
    bool const isAiff = std::memcmp(data + 8, "AIFF", 4) == 0;
    bool const isAifc = std::memcmp(data + 8, "AIFC", 4) == 0;
    if (!isAiff && !isAifc) return 0;
    AiffLayout layout;
    if (!walkChunks(data, size, isAifc, layout) || !layout.supportedCompression) return 0;
    int const bits = layout.sampleBits;
    bool const validBits = bits == 8 || bits == 16 || bits == 24 || bits == 32;
    if (layout.samples == nullptr || (layout.channels != 1 && layout.channels != 2) ||
        !(layout.rate >= 1.0) || !std::isfinite(layout.rate) || !validBits)
        return 0;
    int const bytes = bits / 8;
    size_t const frameBytes = size_t(layout.channels) * bytes;
    // Counts whole frames present, then caps them by the COMM count: 1002 bytes of 16-bit stereo
    // hold 250 frames and the last 2 bytes are dropped.
    uint64_t frames = layout.sampleBytes / frameBytes;
    if (frames > layout.frames) frames = layout.frames;
    if (frames == 0) return 0;
    out.resize(size_t(frames) * layout.channels);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = decodeSample(layout.samples + i * bytes, bytes, layout.littleEndian);
    numChannels = uint32_t(layout.channels);
    sampleRate = layout.rate;
    return int64_t(frames);
}

} // namespace zr
