#pragma once

#include "qk/math/rect.h"

namespace zr {

// Whether a window dragged to `window` has left `root` far enough to be
// given a platform window of its own: more than 3 pixels of the part of it
// that is on the screen lie outside the root. `monitor` is the screen the
// root's window is on, null when unknown; all three in the root's pixels.
bool isTornOutOfRoot(const qk::RectT<int>& window, const qk::RectT<int>& root, const qk::RectT<int>* monitor);

} // namespace zr
