#pragma once

#include "qk/container/function.h"
#include "zr/controls/menu/zr_menu_window.h"

namespace zr {

// The completion popup's menu window, with a grip along its right edge that
// drags its width; the new width goes to widthCallback in pixels.
class CompletionMenuWindow : public ZRMenuWindow {
    ZR_TYPED_OBJECT(CompletionMenuWindow, ZRMenuWindow)

public:
    CompletionMenuWindow(ZRWidget* target, ZRID id, PopupWindowOptions options)
        : ZRMenuWindow(target, id, options) {}

    bool onEvent(const WidgetEvent& event) override;
    void onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                         ZRWidget* firstChild) override;
    void onCaptureChanged(bool captured) override;
    MouseCursor onGetMouseCursor() override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool flag) const override;

    bool isResizing() const { return resizing; }
    float getGripAlpha() const { return gripAlpha; }

    qk::Function<void(int)> widthCallback;

private:
    int px(int dp) const { return dimConv().scaleInt(dp); }
    bool inGrip(int x) const { return x >= getRect().w - px(5); }
    bool gripHovered() const { return getHoveredWidget() == this && inGrip(hoverX); }
    void dragTo(int x);

    bool resizing = false;
    float gripAlpha = 0.0f;
    int hoverX = -1;
};

} // namespace zr
