#pragma once

#include <compare>
#include <cstdint>

namespace zr {

// A place in the text a log widget shows: a row of its source (0 is the
// first shown line) and a byte offset in that row's line.
struct LogWidgetTextPos {
    int32_t row = 0;
    int32_t offset = 0;

    auto operator<=>(const LogWidgetTextPos&) const = default;
};

} // namespace zr
