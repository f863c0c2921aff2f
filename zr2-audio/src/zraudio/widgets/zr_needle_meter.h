#pragma once

#include "zraudio/widgets/needle_meter.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// The needle meter as a widget over its whole rectangle. The owner sets the
// target through the widget value and calls tickFrame once per UI frame;
// the needle moves only then, on the UI clock.
class ZRNeedleMeter : public ZRWidget {
    ZR_TYPED_OBJECT(ZRNeedleMeter, ZRWidget)

public:
    ZRNeedleMeter();
    ~ZRNeedleMeter() override;

    std::string_view cssTypeName() const override { return "ZRNeedleMeter"; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;
    void setValueDouble(double v) override { drawing.setValue(float(v)); }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    // One frame of ballistics; repaints only when the tip moved visibly.
    void tickFrame();
    NeedleMeter& meter() { return drawing; }

private:
    void resolveColors(const PaintProps& props);

    NeedleMeter drawing;
    WidgetColorCache colorCache;
    double lastStep = -1.0;
    float paintedNeedle = 0.0f;
};

} // namespace zr
