#pragma once

#include "zr/widget/zr_widget.h"

#include <cstdint>

namespace zr {

// A busy indicator: while its value is on, the whole widget, as CSS draws
// it, turns about its centre at the runtime's turns per second times its
// speed. A stopped spinner stays at the angle it reached.
class ZRProgressSpinner : public ZRWidget {
    ZR_TYPED_OBJECT(ZRProgressSpinner, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRProgressSpinner"; }
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    ZRValue::Type getSyncType() const override { return ZRValue::Bool; }

    // Spinning while v > 0; getValue() answers 0 or 1.
    void setValue(int v) override;
    int getValue() const override { return spinning != 0 ? 1 : 0; }
    void setSpeed(float s) { speed = s; }
    float getSpeed() const { return speed; }
    // Radians in [0, 2π).
    float getAngle() const { return angle; }

    void onInflate(const InflateInfo& info) override;
    void paintWidget(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                     ZRWidget* firstChild) override;

private:
    float angle = 0.0f;
    float speed = 1.0f;
    int32_t spinning = 0;
};

} // namespace zr
