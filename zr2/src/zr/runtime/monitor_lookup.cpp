/*
 * Finds the monitor under a point and converts its usable area to the pixels of a viewport's root.
 * The point is scaled to screen points and moved by the window's position for the lookup; the area
 * found takes the same way back.
 */
#include "zr/runtime/monitor_lookup.h"

#include "zr/runtime/viewport.h"

#include <cmath>

namespace zr {

const PlatformMonitor* monitorAt(std::span<const PlatformMonitor> monitors, qk::Vec2T<int> point) {
    const PlatformMonitor* best = nullptr;
    for (const PlatformMonitor& m : monitors) {
        const qk::RectT<int>& r = m.rect;
        // Left and top edges belong to the monitor, right and bottom do not: with x 0 and width
        // 1920, 1919 is inside and 1920 is the neighbour's.
        if (point.x < r.x || point.y < r.y || point.x >= r.x + r.w || point.y >= r.y + r.h) continue;
        // The areas are multiplied in 64 bits so that large sizes cannot overflow; of equal areas
        // the first stays.
        if (best == nullptr || int64_t(r.w) * r.h < int64_t(best->rect.w) * best->rect.h) best = &m;
    }
    return best;
}

const qk::RectT<int>& usableRect(const PlatformMonitor& monitor) {
    return monitor.workRect.w >= 1 && monitor.workRect.h >= 1 ? monitor.workRect : monitor.rect;
}

bool monitorAreaInRoot(const Viewport& viewport, std::span<const PlatformMonitor> monitors, qk::Vec2T<int> point,
                       qk::RectT<int>& area) {
    if (viewport.pos.x == kViewportUnset || viewport.pos.y == kViewportUnset) return false;
    const qk::Vec2T<int> offset = viewport.pixelsToPoints(point);
    const PlatformMonitor* monitor = monitorAt(monitors, {viewport.pos.x + offset.x, viewport.pos.y + offset.y});
    if (monitor == nullptr) return false;
    const qk::RectT<int>& r = usableRect(*monitor);
    const qk::Vec2T<int> origin = viewport.pointsToPixels({r.x - viewport.pos.x, r.y - viewport.pos.y});
    const qk::Vec2T<int> size = viewport.pointsToPixels({r.w, r.h});
    area = {origin.x, origin.y, size.x, size.y};
    return true;
}

} // namespace zr
