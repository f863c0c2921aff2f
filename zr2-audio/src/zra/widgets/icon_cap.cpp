/*
 * Centres one square icon in a button and recomputes it on every resize or factor change.
 */
#include "zra/widgets/icon_cap.h"

#include "zra/widgets/icons.h"

#include <cmath>

namespace zra {

qk::RectT<int> capIconRect(float factor, qk::Vec2T<int> size) {
    // Only the height sets the side: factor 0.76 on a 30 by 20 button gives 15 (15.2 rounded),
    // placed at x 7, y 2.
    const int side = int(std::lround(double(factor) * size.y));
    return {(size.x - side) / 2, (size.y - side) / 2, side, side};
}

IconCap::IconCap(std::string_view name, float factor) : factor(factor) {
    ensureIcons();
    icon_.setIgnoreInput(true);
    icon_.setIconClass(name.empty() ? 0 : zr::makeZRID(name));
    addChildRelative(&icon_, zr::WidgetZRel::Before, nullptr);
}

void IconCap::setIconFactor(float f) {
    factor = f;
    icon_.setRect(capIconRect(factor, getRect().getSize()));
}

void IconCap::onResized(qk::Vec2T<int> oldSize) {
    zr::ZRButton::onResized(oldSize);
    icon_.setRect(capIconRect(factor, getRect().getSize()));
}

} // namespace zra
