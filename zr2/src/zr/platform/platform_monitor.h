#pragma once

#include "qk/math/rect.h"

#include <cstdint>

namespace zr {

// One screen as the native layer reports it, in screen points: its whole
// area, the part windows may use (without panels and docks) and its scale
// (dots per inch / 96), and the native layer's own id for it (0 unknown).
struct PlatformMonitor {
    qk::RectT<int> rect;
    qk::RectT<int> workRect;
    float dpiScale = 1.0f;
    uintptr_t nativeHandle = 0;

    bool operator==(const PlatformMonitor&) const = default;
};

} // namespace zr
