/*
 * A chip widget that holds its icon by value and tells its owner of a press through one settable
 * function.
 */
#pragma once

#include "qk/container/function.h"
#include "zr/controls/zr_icon.h"
#include "zr/widget/zr_widget.h"

namespace kvui {

// The small chip in the zoomed panel's corner that fits the panel again.
class ZoomResetButton : public zr::ZRWidget {
    ZR_TYPED_OBJECT(ZoomResetButton, zr::ZRWidget)

public:
    ZoomResetButton();
    ~ZoomResetButton() override;

    std::string_view cssTypeName() const override { return "ZoomResetButton"; }
    void setClickFunction(qk::Function<void()> fn) { onClick = std::move(fn); }
    bool isPressed() const { return pressed; }
    zr::ZRIcon& getIcon() { return icon; }

    bool onEvent(const zr::WidgetEvent& event) override;
    void onPaint(zr::DrawList* list, zr::PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;

private:
    // Runs inside onEvent at the press, not at the release.
    qk::Function<void()> onClick;
    // Set by a left mouse press, cleared by a mouse or touch release; selects the fill.
    bool pressed = false;
    zr::ZRIcon icon;
};

} // namespace kvui
