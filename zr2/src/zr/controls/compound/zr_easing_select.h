#pragma once

#include "qk/math/easing.h"
#include "zr/controls/menu/zr_combo_box.h"
#include "zr/layout/zr_box_layout.h"

namespace zr {

// Picks an easing curve with two combo boxes side by side: the curve family
// and its direction. The families without a direction (step, linear,
// smooth step) disable the direction box. UI thread only.
class ZREasingSelect : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZREasingSelect, ZRBoxLayout)

public:
    static constexpr int kLastEasing = 43;

    ZREasingSelect();
    ~ZREasingSelect() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZREasingSelect"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Int; }

    // Values outside 1 .. 43 and the current easing are ignored.
    void setEasing(qk::Easing easing);
    qk::Easing getEasing() const { return easing; }
    void setValue(int v) override;
    int getValue() const override { return int(easing); }
    void setTextAlign(TextAlign align) override;
    TextAlign getTextAlign() const override { return direction.getTextAlign(); }

    // Curve row 0 .. 12 and direction row 0 .. 3 to the easing value.
    static int toEasing(int curve, int direction);

    bool onEvent(const WidgetEvent& event) override;
    void onInflate(const InflateInfo& info) override;

    ZRComboBox& getCurveSelector() { return curve; }
    ZRComboBox& getDirectionSelector() { return direction; }

private:
    ZRComboBox curve;
    ZRComboBox direction;
    qk::Easing easing = qk::Easing(0);
    int lastDirection = 1;
};

} // namespace zr
