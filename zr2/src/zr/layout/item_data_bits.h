/*
 * Reads and writes fields narrower than 64 bits inside one packed word.
 */
#pragma once

#include <cstdint>

namespace zr {

// Helpers for per-child data packed into one 64-bit word.
inline uint64_t withBits(uint64_t word, int shift, int bits, int64_t value) {
    const uint64_t mask = ((uint64_t(1) << bits) - 1) << shift;
    return (word & ~mask) | ((uint64_t(value) << shift) & mask);
}

inline uint64_t unsignedBits(uint64_t word, int shift, int bits) {
    return (word >> shift) & ((uint64_t(1) << bits) - 1);
}

inline int signedBits(uint64_t word, int shift, int bits) {
    const uint64_t sign = uint64_t(1) << (bits - 1);
    // Flipping the sign bit and subtracting it extends the sign: four set bits give 15 ^ 8 = 7,
    // then 7 - 8 = -1.
    return int(int64_t((unsignedBits(word, shift, bits) ^ sign) - sign));
}

} // namespace zr
