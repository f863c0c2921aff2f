/*
 * Two ADPCM layouts are decoded from blocks of 4-bit codes into interleaved floats. Every block's
 * header restarts the predictor, so blocks decode independently of each other. Each public
 * function checks the format, works out the frames per block and hands decodeBlocks two lambdas.
 * framesIn must give the same count that decodeBlock returns, because the output is sized by the
 * first and walked by the second. Rejected input returns 0 and leaves the output vector as it was.
 */
#include "zraudio/file/adpcm_decoder.h"

#include <algorithm>

namespace zr {

namespace {

constexpr float kScale = 1.0f / 32768.0f;

constexpr int32_t kMsAdaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                       768, 614, 512, 409, 307, 230, 230, 230};

constexpr int32_t kImaSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int32_t kImaIndex[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

int16_t readI16(uint8_t const* p) {
    // Little-endian; the step through uint16_t makes bytes FE FF read as -2.
    return int16_t(uint16_t(p[0] | (p[1] << 8)));
}

int64_t ceilDiv(int64_t a, int64_t b) {
    return (a + b - 1) / b;
}

// Frames of all blocks: whole blocks plus a trailing partial block that holds
// at least its header, capped by maxFrames. framesIn(bytes) gives the frames
// a block of that many bytes spans, so a declared block size far beyond the
// data cannot make the total (and the output) larger than the bytes hold.
template <class FramesIn>
int64_t totalFrames(size_t size, uint32_t blockAlign, size_t headerBytes, int64_t maxFrames, FramesIn framesIn) {
    int64_t total = int64_t(size / blockAlign) * (size >= blockAlign ? framesIn(blockAlign) : 0);
    if (size % blockAlign >= headerBytes) total += framesIn(size % blockAlign);
    // A maxFrames of 0 or less means no cap.
    if (maxFrames > 0 && maxFrames < total) total = maxFrames;
    return total;
}

// Decodes every block that holds at least its header into `out` (frames
// interleaved), capped by maxFrames. decodeBlock(block, blockBytes, frame,
// total) writes one block's frames from `frame` on, none at or past `total`,
// and returns how many frames the block spans. Returns the frames decoded.
template <class FramesIn, class DecodeBlock>
int64_t decodeBlocks(uint8_t const* data, size_t size, uint32_t blockAlign, size_t header, FramesIn framesIn,
                     int64_t maxFrames, uint32_t channels, std::vector<float>& out, DecodeBlock decodeBlock) {
    int64_t const total = totalFrames(size, blockAlign, header, maxFrames, framesIn);
    if (total <= 0) return 0;
    out.assign(size_t(total) * channels, 0.0f);

    int64_t frame = 0;
    int64_t decoded = 0;
    // frame < total guarantees room for the block's first frame, which the decoders write
    // unchecked. The loop ends only because the callers have refused a blockAlign of 0.
    for (size_t block = 0; block + header <= size && frame < total; block += blockAlign) {
        size_t const blockBytes = std::min<size_t>(blockAlign, size - block);
        frame += decodeBlock(data + block, blockBytes, frame, total);
        // The last block may span more frames than the cap allows, so the count is cut to total.
        decoded = std::min(frame, total);
    }
    out.resize(size_t(decoded) * channels);
    return decoded;
}

struct MsChannel {
    int32_t sample1 = 0;
    int32_t sample2 = 0;
    int32_t delta = 0;
    int32_t coef1 = 0;
    int32_t coef2 = 0;

    int32_t decode(int nibble) {
        // Coefficients carry 8 fraction bits, so 256 stands for 1. The products are taken in 64
        // bits, as their sum can exceed 32.
        int64_t const predictor = (int64_t(sample1) * coef1 + int64_t(sample2) * coef2) >> 8;
        int32_t const signedNibble = nibble >= 8 ? nibble - 16 : nibble;
        int64_t const sample = std::clamp<int64_t>(predictor + int64_t(signedNibble) * delta, -32768, 32767);
        // The table holds factors in 1/256, looked up by the raw nibble: small codes shrink the
        // step, large ones grow it. This follows the sample, which uses the old step. With delta
        // 16, nibble 9 adds -7 · 16 = -112, then delta becomes 16 · 614 / 256 = 38. The floor of
        // 16 keeps the step from dying out at zero.
        delta = std::max<int32_t>(int32_t((int64_t(kMsAdaptation[nibble]) * delta) >> 8), 16);
        sample2 = sample1;
        sample1 = int32_t(sample);
        return sample1;
    }
};

struct ImaChannel {
    int32_t predictor = 0;
    int32_t index = 0;

    int32_t decode(int nibble) {
        int32_t const step = kImaSteps[index];
        // The three low bits add a whole, a half and a quarter step to a fixed eighth, and bit 3
        // is the sign. At index 8 the step is 16, so nibble 5 moves the predictor by 2 + 16 + 4 =
        // 22 and the index to 12.
        int32_t difference = step >> 3;
        if (nibble & 4) difference += step;
        if (nibble & 2) difference += step >> 1;
        if (nibble & 1) difference += step >> 2;
        predictor = std::clamp(nibble & 8 ? predictor - difference : predictor + difference, -32768, 32767);
        // Stays within the 89 entries of kImaSteps, which the next call reads without a check.
        index = std::clamp(index + kImaIndex[nibble], 0, 88);
        return predictor;
    }
};

} // namespace

int64_t decodeMsAdpcm(uint8_t const* data, size_t size, AdpcmFormat const& format, int64_t maxFrames,
                      std::vector<float>& out) {
    uint32_t const channels = format.numChannels;
    uint32_t const blockAlign = format.blockAlign;
    // Two channels at most, as the block decoder keeps two states; two samples at least, as the
    // header alone yields two frames.
    if (channels < 1 || channels > 2 || blockAlign == 0 || format.samplesPerBlock < 2) return 0;
    if (format.coef1.empty() || format.coef1.size() != format.coef2.size()) return 0;
    // For each channel one byte of coefficient index, then delta and two samples of two bytes
    // each. The fields are grouped by kind, so both channels' indices come first.
    size_t const header = 7 * channels;
    if (blockAlign < header || data == nullptr) return 0;
    // Two header frames plus one nibble per channel and frame: a mono block of 256 bytes holds 2 +
    // 2 · 249 = 500. A smaller declared count wins.
    int64_t const framesPerBlock =
        std::min<int64_t>(2 + ceilDiv(2 * int64_t(blockAlign - header), channels), format.samplesPerBlock);
    auto decodeBlock = [&](uint8_t const* p, size_t blockBytes, int64_t frame, int64_t total) -> int64_t {
        MsChannel state[2];
        size_t const lastPair = format.coef1.size() - 1;
        for (uint32_t c = 0; c < channels; ++c) {
            // An index beyond the table takes the last pair rather than reading past the end.
            size_t const pair = std::min<size_t>(p[c], lastPair);
            state[c].coef1 = format.coef1[pair];
            state[c].coef2 = format.coef2[pair];
            state[c].delta = readI16(p + channels + 2 * c);
            state[c].sample1 = readI16(p + 3 * channels + 2 * c);
            state[c].sample2 = readI16(p + 5 * channels + 2 * c);
        }
        for (uint32_t c = 0; c < channels; ++c) {
            // sample2 is the older of the two, so it comes out first. Only the first frame is
            // known to fit, hence the test on the second.
            out[size_t(frame) * channels + c] = float(state[c].sample2) * kScale;
            if (frame + 1 < total) out[size_t(frame + 1) * channels + c] = float(state[c].sample1) * kScale;
        }
        int64_t const nibbles =
            std::min<int64_t>(int64_t(channels) * (framesPerBlock - 2), 2 * int64_t(blockBytes - header));
        uint8_t const* nibbleBytes = p + header;
        for (int64_t j = 0; j < nibbles; ++j) {
            uint8_t const byte = nibbleBytes[j / 2];
            // The high nibble comes first, so in stereo each byte holds channel 0 above and
            // channel 1 below.
            int const nibble = (j % 2 == 0) ? byte >> 4 : byte & 0x0F;
            uint32_t const c = uint32_t(j % channels);
            int32_t const sample = state[c].decode(nibble);
            int64_t const target = frame + 2 + j / channels;
            // Codes past the cap are still decoded but not stored.
            if (target < total) out[size_t(target) * channels + c] = float(sample) * kScale;
        }
        return 2 + ceilDiv(nibbles, channels);
    };
    auto framesIn = [&](size_t blockBytes) {
        // Called only with at least a header's worth of bytes; with fewer, the unsigned
        // subtraction would wrap.
        return std::min<int64_t>(2 + ceilDiv(2 * int64_t(blockBytes - header), channels), framesPerBlock);
    };
    return decodeBlocks(data, size, blockAlign, header, framesIn, maxFrames, channels, out, decodeBlock);
}

int64_t decodeImaAdpcm(uint8_t const* data, size_t size, AdpcmFormat const& format, int64_t maxFrames,
                       std::vector<float>& out) {
    uint32_t const channels = format.numChannels;
    uint32_t const blockAlign = format.blockAlign;
    if (channels < 1 || channels > 2 || blockAlign == 0) return 0;
    // For each channel a 16-bit starting sample, a step index and one byte that is not read.
    size_t const header = 4 * channels;
    if (blockAlign < header || data == nullptr) return 0;
    int64_t const payload = blockAlign - header;
    // A 4-byte word carries eight codes of one channel. A stereo block of 1024 bytes has 1016
    // after the header, so 254 words, 127 for each channel, and 8 · 127 + 1 = 1017 frames.
    int64_t const byLayout = 8 * ceilDiv(payload / 4, channels) + 1;
    // Without a declared count, two codes per payload byte are shared among the channels, plus the
    // header's frame.
    int64_t const declared =
        format.samplesPerBlock ? int64_t(format.samplesPerBlock) : 2 * payload / channels + 1;
    int64_t const framesPerBlock = std::min(declared, byLayout);
    auto decodeBlock = [&](uint8_t const* p, size_t blockBytes, int64_t frame, int64_t total) -> int64_t {
        ImaChannel state[2];
        for (uint32_t c = 0; c < channels; ++c) {
            state[c].predictor = readI16(p + 4 * c);
            // The index byte can hold up to 255, so it is capped at the table's last entry.
            state[c].index = std::min<int32_t>(p[4 * c + 2], 88);
            out[size_t(frame) * channels + c] = float(state[c].predictor) * kScale;
        }
        // Bytes left over after the last whole word are ignored.
        int64_t const words = int64_t(blockBytes - header) / 4;
        for (int64_t w = 0; w < words; ++w) {
            uint8_t const* word = p + header + 4 * w;
            // Words alternate between the channels: in stereo, word 3 belongs to channel 1 and
            // starts at frame 9 of the block.
            uint32_t const c = uint32_t(w % channels);
            int64_t const first = 1 + 8 * (w / channels);
            for (int n = 0; n < 8; ++n) {
                uint8_t const byte = word[n / 2];
                // The low nibble comes first here, the reverse of decodeMsAdpcm.
                int const nibble = (n % 2 == 0) ? byte & 0x0F : byte >> 4;
                int32_t const sample = state[c].decode(nibble);
                // A block declaring fewer samples than its words hold keeps
                // the surplus out of the next block's frames.
                int64_t const target = frame + first + n;
                if (first + n < framesPerBlock && target < total)
                    out[size_t(target) * channels + c] = float(sample) * kScale;
            }
        }
        return std::min(1 + 8 * ceilDiv(words, channels), framesPerBlock);
    };
    auto framesIn = [&](size_t blockBytes) {
        // The same formula as the return value above, so a short last block is sized as it will be
        // decoded.
        return std::min(1 + 8 * ceilDiv(int64_t(blockBytes - header) / 4, channels), framesPerBlock);
    };
    return decodeBlocks(data, size, blockAlign, header, framesIn, maxFrames, channels, out, decodeBlock);
}

} // namespace zr
