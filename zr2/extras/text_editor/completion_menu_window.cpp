#include "text_editor/completion_menu_window.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zr {

namespace {

// As stored: red in the low byte.
constexpr uint32_t kGripColor = 0xFFC88258u;

} // namespace

HitStatus CompletionMenuWindow::getHitStatus(qk::Vec2T<int> point, bool flag) const {
    const HitStatus base = ZRMenuWindow::getHitStatus(point, flag);
    if (base != HitStatus::None && inGrip(point.x)) return HitStatus::HitNoChildren;
    return base;
}

MouseCursor CompletionMenuWindow::onGetMouseCursor() {
    if (resizing || gripHovered()) return MouseCursor(int32_t(MouseCursorKind::EwResize));
    return ZRMenuWindow::onGetMouseCursor();
}

void CompletionMenuWindow::onCaptureChanged(bool captured) {
    if (!captured && resizing) {
        resizing = false;
        invalidate();
    }
    ZRMenuWindow::onCaptureChanged(captured);
}

void CompletionMenuWindow::dragTo(int x) {
    const int least = px(120);
    int most = std::numeric_limits<int>::max();
    if (ZRWidget* parent = getParent()) most = std::max(least, parent->getRect().w - (getRect().x + px(4)));
    const int width = std::clamp(x, least, most);
    if (width == getRect().w) return;
    LayoutParams lp = getLayoutParams() != nullptr ? *getLayoutParams() : LayoutParams();
    lp.setWidth(dimConv().unscaleInt(width));
    setLayoutParams(lp);
    const qk::RectT<int> r = getRect();
    setRect(r.x, r.y, width, r.h);
    if (widthCallback) widthCallback(width);
}

bool CompletionMenuWindow::onEvent(const WidgetEvent& event) {
    if (event.target == this && (event.type == EventType::MouseMove || event.type == EventType::MouseDown)) {
        hoverX = event.targetX;
        invalidate();
    }
    switch (event.type) {
    case EventType::MouseDown:
        if (event.target == this && event.button == MouseButton::Left && inGrip(event.targetX)) {
            resizing = true;
            invalidate();
            return true;
        }
        break;
    case EventType::MouseMove:
        if (resizing) {
            dragTo(event.targetX);
            return true;
        }
        break;
    case EventType::MouseUp:
        if (resizing) {
            resizing = false;
            invalidate();
            return true;
        }
        break;
    default: break;
    }
    return ZRMenuWindow::onEvent(event);
}

void CompletionMenuWindow::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                           ZRWidget* firstChild) {
    ZRMenuWindow::onPaintChildren(list, props, clip, firstChild);
    const float target = resizing || gripHovered() ? 1.0f : 0.0f;
    if (gripAlpha != target) {
        gripAlpha = target > gripAlpha ? std::min(target, gripAlpha + 0.2f) : std::max(target, gripAlpha - 0.2f);
        invalidate();
    }
    if (!(gripAlpha > 0.0f)) return;
    qk::Color color = getCSSVarColorByHash(makeZRID("--suggest-resizer"), qk::Color(kGripColor));
    const uint32_t alpha = uint32_t(std::lround(float(color.value >> 24) * gripAlpha));
    color.value = (color.value & 0x00FFFFFFu) | (std::min(alpha, 255u) << 24);
    const qk::RectT<int>& r = getRect();
    list->beginPath();
    list->rect(float(r.w - px(3) - px(1)), float(px(1)), float(px(3)), float(r.h - px(2)));
    list->fillPath(color, 0);
}

} // namespace zr
