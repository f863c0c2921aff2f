#pragma once

#include "zraudio/widgets/horizontal_playback_meter.h"
#include "zraudio/widgets/vertical_playback_meter.h"
#include "zraudio/widgets/widget_color_cache.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// The playback meters as widgets: the level in dB arrives through the
// widget value on the UI thread; the bar fills the padding rectangle and
// takes its colours from "--zr-hpmeter-*" or "--zr-vpmeter-*".
class ZRHorizontalPlaybackMeter : public ZRWidget {
    ZR_TYPED_OBJECT(ZRHorizontalPlaybackMeter, ZRWidget)

public:
    ZRHorizontalPlaybackMeter();
    ~ZRHorizontalPlaybackMeter() override;

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void setValueDouble(double dB) override;
    double getValueDouble() const override { return value; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    HorizontalPlaybackMeter& meter() { return drawing; }

private:
    HorizontalPlaybackMeter drawing;
    WidgetColorCache colorCache;
    double value = 0.0;
};

class ZRVerticalPlaybackMeter : public ZRWidget {
    ZR_TYPED_OBJECT(ZRVerticalPlaybackMeter, ZRWidget)

public:
    ZRVerticalPlaybackMeter();
    ~ZRVerticalPlaybackMeter() override;

    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;
    void setValueDouble(double dB) override;
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    VerticalPlaybackMeter& meter() { return drawing; }

private:
    VerticalPlaybackMeter drawing;
    WidgetColorCache colorCache;
};

// Resolves the ten colour slots from the variables "--zr-{prefix}-{role}".
void resolvePlaybackMeterColors(const ZRWidget& widget, const PaintProps& props, const char* prefix,
                                PlaybackMeterState& state);

} // namespace zr
