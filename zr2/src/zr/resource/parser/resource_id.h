#pragma once

#include "zr/file/zr_id.h"

#include <string_view>

namespace zr {

// The id of a resource name (keywords, language keys, tree names): FNV-1a in
// which every byte counts as a signed char, so bytes from 0x80 up spread into
// the high bits. The empty name gives 0.
constexpr ZRID resourceId(std::string_view name) {
    if (name.empty()) return 0;
    uint32_t hash = 0x811c9dc5u;
    for (char c : name) {
        hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(c)));
        hash *= 0x01000193u;
    }
    return hash;
}

} // namespace zr
