/*
 * Hashes a complete message in one call. Full 64-byte blocks are compressed straight from the
 * caller's buffer, and the remainder is padded in a stack buffer and compressed as one or two last
 * blocks. Both steps update the same eight state words, so they must run in message order before
 * the words are written out.
 */
#include "qk/hash/sha256.h"

#include "qk/hash/sha256_blocks.h"

#include <cstdint>
#include <cstring>

namespace qk {

namespace {

constexpr uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

void storeBigEndian64(unsigned char* out, uint64_t value) {
    for (int i = 7; i >= 0; --i) {
        out[i] = static_cast<unsigned char>(value);
        value >>= 8;
    }
}

} // namespace

void sha256(const unsigned char* data, unsigned long length, unsigned char* out) {
    uint32_t state[8];
    std::memcpy(state, kInitialState, sizeof state);

    size_t const wholeBlocks = length / 64;
    if (wholeBlocks) sha256blocks::compress(state, data, wholeBlocks);

    // The tail, the 0x80 marker and the bit length fill one block when the
    // tail leaves room for the 9 bytes (at most 55 bytes), else two.
    size_t const tailLength = length % 64;
    unsigned char tail[128] = {};
    // A null data pointer with length 0 is never read, as both uses of it are skipped.
    if (tailLength) std::memcpy(tail, data + wholeBlocks * 64, tailLength);
    tail[tailLength] = 0x80;
    size_t const finalBlocks = tailLength <= 55 ? 1 : 2;
    // A 55-byte tail puts the marker at byte 55 and the length at 56 to 63; a 56-byte tail moves
    // the length to 120.
    storeBigEndian64(tail + finalBlocks * 64 - 8, static_cast<uint64_t>(length) * 8);
    sha256blocks::compress(state, tail, finalBlocks);

    for (int i = 0; i < 8; ++i) {
        out[4 * i + 0] = static_cast<unsigned char>(state[i] >> 24);
        out[4 * i + 1] = static_cast<unsigned char>(state[i] >> 16);
        out[4 * i + 2] = static_cast<unsigned char>(state[i] >> 8);
        out[4 * i + 3] = static_cast<unsigned char>(state[i]);
    }
}

} // namespace qk
