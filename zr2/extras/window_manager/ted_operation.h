#pragma once

#include <cstdint>

namespace zr {

// What one step of an edit script does: removes a node of the first tree,
// adds one of the second, or pairs two (at a cost, or free).
enum class TedOperationKind : uint8_t { Delete = 0, Insert = 1, Rename = 2, Match = 3 };

// The cost that stands for "never".
inline constexpr double kTedInfinity = 1e30;

} // namespace zr
