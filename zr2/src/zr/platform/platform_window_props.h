#pragma once

#include "qk/math/vec2.h"

namespace zr {

struct Viewport;

// What the framework sets on a viewport's window in one go: size limits in
// points (0 or less for a side without a maximum), whether the mouse passes
// through, whether it takes focus, its owner, and the title (when not null)
// and opacity (when not negative).
struct PlatformWindowProps {
    qk::Vec2T<int> minSize;
    qk::Vec2T<int> maxSize;
    bool ignoreMouse = false;
    bool focusable = true;
    Viewport* owner = nullptr;
    const char* title = nullptr;
    float opacity = -1;
};

} // namespace zr
