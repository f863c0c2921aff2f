#include "zr/containers/dock/dock_tear_out.h"

#include <algorithm>

namespace zr {

namespace {

// Empty when either has no area or they do not overlap.
qk::RectT<int> overlap(const qk::RectT<int>& a, const qk::RectT<int>& b) {
    if (a.w <= 0 || a.h <= 0 || b.w <= 0 || b.h <= 0) return {};
    const int x = std::max(a.x, b.x), y = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= x || bottom <= y) return {};
    return {x, y, right - x, bottom - y};
}

} // namespace

bool isTornOutOfRoot(const qk::RectT<int>& window, const qk::RectT<int>& root, const qk::RectT<int>* monitor) {
    const qk::RectT<int> inside = overlap(window, root);
    if (inside == window) return false;
    // Past the monitor's edge the window is out of sight, not out of the root.
    const qk::RectT<int> onScreen = monitor != nullptr ? overlap(window, *monitor) : window;
    return inside.w + 3 < onScreen.w || inside.h + 3 < onScreen.h;
}

} // namespace zr
