#pragma once

#include "qk/math/vec2.h"

namespace zr {

struct Viewport;

// A point in the root pixels of one viewport, as the same place on the
// screen in the root pixels of another: a pointer held by a widget of one
// window while the events come from another.
qk::Vec2T<int> convertRootPointBetweenViewports(const Viewport& from, const Viewport& to, qk::Vec2T<int> rootPos);
// The same place on the screen, in points.
qk::Vec2T<int> rootPointToScreen(const Viewport& from, qk::Vec2T<int> rootPos);

} // namespace zr
