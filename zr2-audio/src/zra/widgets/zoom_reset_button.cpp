/*
 * Paints a rounded chip under a centred icon and runs the click function on a left mouse press.
 * The press sets a flag and invalidates the widget, and the next paint picks the fill from that
 * flag.
 */
#include "zra/widgets/zoom_reset_button.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace kvui {

namespace {
constexpr uint32_t kFillPressed = 0xE8333333u;
constexpr uint32_t kFill = 0xD0181818u;
constexpr uint32_t kEdge = 0x60000000u;
constexpr zr::FillFlags kAntialiased = 4;
} // namespace

ZoomResetButton::ZoomResetButton() {
    setGroupOpacity(true);
    setOpacity(0.0f);
    icon.setIconClass(zr::makeZRID("zra-zoom-reset"));
    // Presses over the icon then go to the chip itself.
    icon.setIgnoreInput(true);
    addChildRelative(&icon, zr::WidgetZRel::Before, nullptr);
}

ZoomResetButton::~ZoomResetButton() {
    // The icon is a member, so it leaves the child list before it is destroyed.
    if (icon.getParent() == this) removeChild(&icon);
}

bool ZoomResetButton::onEvent(const zr::WidgetEvent& event) {
    switch (event.type) {
    case zr::EventType::MouseDown:
        // Presses that come from touch are left unhandled.
        if (event.button != zr::MouseButton::Left || event.touch) return false;
        pressed = true;
        invalidate();
        onClick();
        return true;
    case zr::EventType::MouseUp:
    case zr::EventType::TouchUp:
        pressed = false;
        invalidate();
        return false;
    default:
        return false;
    }
}

void ZoomResetButton::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    const float w = float(getRect().w), h = float(getRect().h);
    if (w < 3 || h < 3) return;
    const float radius = std::min(w, h) * 0.24f;
    list->beginPath();
    list->roundedRect(0.5f, 0.5f, w - 1, h - 1, radius);
    list->fillPath(qk::Color(pressed ? kFillPressed : kFill), kAntialiased);
    list->beginPath();
    // The half-pixel inset keeps the one-pixel edge inside the widget.
    list->roundedRect(0.5f, 0.5f, w - 1, h - 1, radius);
    list->strokePath(qk::Color(kEdge), 1.0f, 0);
}

void ZoomResetButton::onResized(qk::Vec2T<int> oldSize) {
    zr::ZRWidget::onResized(oldSize);
    const int w = getRect().w, h = getRect().h;
    // A 100 by 50 chip gives a side of 41, placed at 29, 4.
    const int side = int(std::lround(std::min(w, h) * 0.82));
    icon.setRect((w - side) / 2, (h - side) / 2, side, side);
}

} // namespace kvui
