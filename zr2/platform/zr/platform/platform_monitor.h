#pragma once

#include "qk/math/rect.h"

namespace zr {

// One screen as the native layer reports it, in screen points: its whole
// area, the part windows may use (without panels and docks) and its scale
// (dots per inch / 96).
struct PlatformMonitor {
    qk::RectT<int> rect;
    qk::RectT<int> workRect;
    float dpiScale = 1.0f;

    bool operator==(const PlatformMonitor&) const = default;
};

} // namespace zr
