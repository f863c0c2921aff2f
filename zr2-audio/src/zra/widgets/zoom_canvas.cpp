/*
 * Refreshes the scale after each resize; applyWidthScale must run before applyScale so that the
 * new width takes effect.
 */
#include "zra/widgets/zoom_canvas.h"

namespace kvui {

void ZoomCanvas::applyWidthScale() {
    if (scaleToWidth && designWidth() > 0 && getRect().w >= 2) setScale(getRect().w / designWidth());
}

void ZoomCanvas::onResized(qk::Vec2T<int> oldSize) {
    zr::ZRScaleContainer::onResized(oldSize);
    applyWidthScale();
    applyScale();
}

} // namespace kvui
