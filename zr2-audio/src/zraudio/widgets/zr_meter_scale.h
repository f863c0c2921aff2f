#pragma once

#include "zraudio/widgets/meter_scale.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A meter scale for a -60 to 0 dB meter in the padding rectangle, in the
// widget's font and the colours "--zr-meter-scale-tick" and
// "--zr-meter-scale-text".
class ZRMeterScale : public ZRWidget {
    ZR_TYPED_OBJECT(ZRMeterScale, ZRWidget)

public:
    ZRMeterScale();
    ~ZRMeterScale() override;

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    MeterScale& scale() { return drawing; }
    // The label of a step: "0", or the value truncated toward zero.
    static qk::ImmutableString stepText(float value);

private:
    void updateBounds();

    MeterScale drawing;
    WidgetColorCache colorCache;
};

} // namespace zr
