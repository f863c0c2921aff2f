#pragma once

#include <cstdint>
#include <span>

#include "qk/string/immutable_string.h"

namespace zr::platform {

// One row of a popup menu. Rows with a parent index name the submenu row
// that holds them; a negative or out-of-range parent puts them at the top.
struct NativeMenuRow {
    qk::ImmutableString label;
    qk::ImmutableString icon;
    // Framework key code in bits 0-31; control, shift, alt, super in bits 32-35.
    uint64_t shortcut = 0;
    int32_t parent = -1;
    bool separator = false;
    bool disabled = false;
    bool checkable = false;
    bool mixed = false;
    bool submenu = false;
};

struct NativeMenuRequest {
    std::span<const NativeMenuRow> rows;
    int32_t x = 0;  // backing pixels of the window's content, top left origin
    int32_t y = 0;
    uint8_t atPosition = 0;  // 1: at x, y; else at the mouse
};

// The chosen row (-1 for none) and the modifiers held: control 1, shift 2,
// alt 4, super 8.
struct NativeMenuSelection {
    int32_t row = -1;
    int32_t modifiers = 0;
};

} // namespace zr::platform
