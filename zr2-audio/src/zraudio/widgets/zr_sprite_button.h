#pragma once

#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// A push or toggle button drawn from a CSS background strip of two frames
// stacked vertically (off above, on below). It sizes itself to one frame,
// may ignore presses near its edges, clicks on a release inside and, in
// toggle mode, flips its value on the press.
class ZRSpriteButton : public ZRWidget {
    ZR_TYPED_OBJECT(ZRSpriteButton, ZRWidget)

public:
    ZRSpriteButton();
    ~ZRSpriteButton() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRSpriteButton"; }
    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onUIScaleChanged(float scale) override;
    HitStatus getHitStatus(qk::Vec2T<int> point, bool flag) const override;
    // Any value that is not 0 is on; a change repaints and reports Changed.
    void setValue(int value) override;
    int getValue() const override { return on ? 1 : 0; }
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }
    bool applyCSSLayoutAffecting(const css::ComputedStyle* style) override;
    // Reads "toggle", which the widget base leaves to the class.
    void onInflate(const InflateInfo& info) override;

    void setToggle(bool value) { toggleMode = value; }
    bool toggle() const { return toggleMode; }
    // Design units; negative values count as 0.
    void setHitInset(int left, int top, int right, int bottom);
    void updateSizeFromStrip();

private:
    bool isPress(const WidgetEvent& e) const;
    bool isRelease(const WidgetEvent& e) const;

    int16_t inset[4] = {0, 0, 0, 0};
    bool on = false;
    bool toggleMode = false;
};

} // namespace zr
