#pragma once

#include "qk/math/rect.h"
#include "qk/math/vec2.h"
#include "zr/platform/platform_monitor.h"

#include <span>

namespace zr {

struct Viewport;

// The monitor that holds `point` (screen points): the smallest of those
// that do, as a monitor split out of a larger screen is the one the user
// sees there; null when none does.
const PlatformMonitor* monitorAt(std::span<const PlatformMonitor> monitors, qk::Vec2T<int> point);

// The part of a monitor windows may use: its work area, else all of it.
const qk::RectT<int>& usableRect(const PlatformMonitor& monitor);

// The usable part of the monitor under `point`, both in the pixels of the
// viewport's root (whose origin is the window's); false when the native
// layer reports no monitor there or the window's place is not known.
bool monitorAreaInRoot(const Viewport& viewport, std::span<const PlatformMonitor> monitors, qk::Vec2T<int> point,
                       qk::RectT<int>& area);

} // namespace zr
