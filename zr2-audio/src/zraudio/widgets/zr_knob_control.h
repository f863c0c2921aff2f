#pragma once

#include "zr/widget/zr_widget.h"
#include "zraudio/widgets/knob_control.h"

#include <cstdint>

namespace zr {

// The widget around a KnobControl: sized to the padding rectangle, coloured
// from CSS custom properties, dragged up and down (Ctrl, or Shift, finer).
class ZRKnobControl : public ZRWidget {
    ZR_TYPED_OBJECT(ZRKnobControl, ZRWidget)

public:
    static constexpr int kRangePixels = 500, kFineRangePixels = 2000;

    ZRKnobControl() = default;
    ~ZRKnobControl() override = default;

    ZRValue::Type getSyncType() const override { return ZRValue::Double; }
    void setValueDouble(double v) override;
    double getValueDouble() const override { return control.getValue(); }
    KnobControl& getControl() { return control; }
    const KnobControl& getControl() const { return control; }

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;

private:
    void dragBy(const WidgetEvent& event);
    void refreshColours(const PaintProps& props);

    KnobControl control;
    uint32_t seenGeneration = 0xFFFFFFFFu;
    uint32_t seenText = 0;
    uint32_t seenBackground = 0;
};

} // namespace zr
