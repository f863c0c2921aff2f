#pragma once

#include <cstdint>

namespace zra {

// Little-endian words of the settings records, whatever the host's order.
inline void putU32(unsigned char* at, uint32_t value) {
    for (int k = 0; k < 4; ++k)
        at[k] = static_cast<unsigned char>(value >> (8 * k));
}

inline uint32_t getU32(const unsigned char* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

} // namespace zra
