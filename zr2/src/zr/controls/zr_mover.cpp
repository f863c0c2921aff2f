#include "zr/controls/zr_mover.h"

#include <algorithm>

namespace zr {

bool ZRMover::onEvent(const WidgetEvent& e) {
    ZRWidget* moved = getTarget();
    if (bypass || moved == nullptr) return false;
    if (e.type != EventType::MouseMove || !movingEnabled) return false;
    // Only a press on the handle (or inside it) drags.
    ZRWidget* captured = getCapturedWidget();
    if (captured == nullptr || (captured != this && captured->getParent() != this)) return false;
    const qk::Vec2T<int> down = getMouseDownWidgetPos();
    qk::RectT<int> r = moved->getRect();
    r.x += e.targetX - down.x;
    r.y += e.targetY - down.y;
    if (const ZRWidget* parent = moved->getParent()) {
        // The grab point stays inside the parent.
        const qk::RectT<int>& p = parent->getRect();
        r.x = std::clamp(r.x, -down.x, std::max(-down.x, p.w - down.x));
        r.y = std::clamp(r.y, -down.y, std::max(-down.y, p.h - down.y));
    }
    moved->setRect(r);
    return true;
}

} // namespace zr
