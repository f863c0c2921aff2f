/*
 * Converts between window points and framebuffer pixels, reaches the owner window through the
 * root, and turns the two scale factors into a whole dpi value.
 */
#include "zr/runtime/viewport.h"

#include "zr/runtime/viewport_root.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>
#include <cmath>

namespace zr {

double Viewport::pixelRatio() const {
    if (framebufferSize.x == size.x && framebufferSize.y == size.y) return 1.0;
    // Sizes still unset (-5555) or zero give 1. Otherwise the widths alone decide: 2400 pixels
    // over 1200 points is 2.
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

ZRBaseWindow* Viewport::getOwningWindowWidget() const {
    const auto* r = typedCast<ZRViewportRoot>(root);
    return r != nullptr ? r->getOwnerWindow() : nullptr;
}

void Viewport::updateOwnerWindowSettings() const {
    if (const auto* r = typedCast<ZRViewportRoot>(root)) r->updateOwnerWindowSettings();
}

uint16_t Viewport::effectiveDpi() const {
    // The scale is held between 1/128 and 128, so the result fits 16 bits. A product of 1.33 gives
    // 127.68, rounded to 128, and effectiveUIScale then returns 1.3333.
    const double product = double(dpiScale) * double(userScale);
    // Written so that a NaN product takes the smallest scale.
    const double dpi = product > 128.0 ? 12288.0 : (product >= 1.0 / 128.0 ? product : 1.0 / 128.0) * 96.0;
    // Halves away from zero; the value is positive here.
    return uint16_t(std::clamp(std::floor(dpi + 0.5), 1.0, 12288.0));
}

float Viewport::effectiveUIScale() const {
    return float(effectiveDpi()) / 96.0f;
}

} // namespace zr
