#pragma once

#include <optional>

namespace zr {

// The bounds a number edit keeps its value in; either side may be absent.
template <typename ValueT> struct NumberEditClampT {
    std::optional<ValueT> min;
    std::optional<ValueT> max;

    bool operator==(const NumberEditClampT&) const = default;
};

} // namespace zr
