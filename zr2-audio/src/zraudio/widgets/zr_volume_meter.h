#pragma once

#include "zraudio/widgets/volume_meter.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// The volume meter as a widget, with its ruler, in the padding rectangle;
// the level in dB arrives through the widget value on the UI thread.
class ZRVolumeMeter : public ZRWidget {
    ZR_TYPED_OBJECT(ZRVolumeMeter, ZRWidget)

public:
    ZRVolumeMeter();
    ~ZRVolumeMeter() override;

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void setValueDouble(double dB) override;
    double getValueDouble() const override { return drawing.getCurrentLevel(); }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    VolumeMeter& meter() { return drawing; }

private:
    void updateBounds();
    void resolveColors(const PaintProps& props);

    VolumeMeter drawing;
    WidgetColorCache colorCache;
};

} // namespace zr
