#pragma once

#include <cstdint>
#include <string_view>

namespace zr {

// Identifier of a name: the 32-bit FNV-1a hash of its bytes.
using ZRID = uint32_t;

// Every byte enters as a signed char widened to 32 bits, so bytes from 0x80
// up spread into the high bits; the empty name gives 0. Widget classes,
// resource keywords, style sheets, font families and file paths all hash
// names through this one function, so one text has one id everywhere.
constexpr ZRID makeZRID(std::string_view name) {
    if (name.empty()) return 0;
    uint32_t hash = 0x811c9dc5u;
    for (char c : name) {
        hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        hash *= 0x01000193u;
    }
    return hash;
}

} // namespace zr
