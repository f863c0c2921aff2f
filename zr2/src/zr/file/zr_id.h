#pragma once

#include <cstdint>
#include <string_view>

namespace zr {

// Identifier of a name: the 32-bit FNV-1a hash of its bytes.
using ZRID = uint32_t;

constexpr ZRID makeZRID(std::string_view name) {
    uint32_t hash = 0x811c9dc5u;
    for (char c : name) {
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x01000193u;
    }
    return hash;
}

} // namespace zr
