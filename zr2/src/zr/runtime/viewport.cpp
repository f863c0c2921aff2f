#include "zr/runtime/viewport.h"

#include "zr/widget/zr_widget.h"

namespace zr {

double Viewport::pixelRatio() const {
    if (framebufferSize.x == size.x && framebufferSize.y == size.y) return 1.0;
    if (size.x < 1 || framebufferSize.x < 1) return 1.0;
    return double(framebufferSize.x) / double(size.x);
}

qk::Vec2T<int> Viewport::pointsToPixels(qk::Vec2T<int> p) const {
    const double r = pixelRatio();
    return {roundPx(p.x * r), roundPx(p.y * r)};
}

qk::Vec2T<int> Viewport::pixelsToPoints(qk::Vec2T<int> p) const {
    const double r = pixelRatio();
    return {roundPx(p.x / r), roundPx(p.y / r)};
}

} // namespace zr
