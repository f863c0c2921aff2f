#pragma once

#include <cstdint>

namespace zr {

// The position of an item in an item source.
struct ItemIndex {
    int64_t value = -1;

    static const ItemIndex kInvalidIndex;
    bool isValid() const { return value >= 0; }
    bool operator==(const ItemIndex&) const = default;
};

inline constexpr ItemIndex ItemIndex::kInvalidIndex{-1};

} // namespace zr
