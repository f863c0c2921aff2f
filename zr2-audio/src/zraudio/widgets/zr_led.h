#pragma once

#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// An indicator lamp with a brightness of 0 to 1. With a CSS background strip
// of three frames (off, on, glow) it shows the off or on frame and adds the
// glow; without one it draws a lens of its own. Display only: input passes
// through it.
class ZRLed : public ZRWidget {
    ZR_TYPED_OBJECT(ZRLed, ZRWidget)

public:
    struct ProceduralStyle {
        qk::Color off{0x22, 0x24, 0x2A};
        qk::Color on{0xFF, 0xA0, 0x30};
        qk::Color rim{0x10, 0x11, 0x14};
    };

    ZRLed();
    ~ZRLed() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRLed"; }
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onPaddingRectChanged(const qk::RectT<int>& oldPaddingRect) override;
    void onUIScaleChanged(float scale) override;
    HitStatus getHitStatus(qk::Vec2T<int>, bool) const override { return HitStatus::None; }
    void setValueDouble(double value) override { setBrightness(value); }
    double getValueDouble() const override { return brightness; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }
    bool applyCSSLayoutAffecting(const css::ComputedStyle* style) override;
    // Reads the properties' keys, which the widget base leaves to the class.
    void onInflate(const InflateInfo& info) override;

    // Clamped to 0..1; a change repaints and reports Changed.
    void setBrightness(double value);
    double getBrightness() const { return brightness; }
    void setLitThreshold(float value);
    float litThreshold() const { return threshold; }
    void setGlowGain(float value);
    float glowGain() const { return gain; }

    // The lens between the off and on colours at t (clamped to 0..1).
    static qk::Color lensColor(const ProceduralStyle& style, float t);
    void paintProcedural(DrawList* list);
    // Fixes the widget to one frame of the strip, when there is one.
    void updateSizeFromStrip();

private:
    void paintStrip(DrawList* list, const BitmapFragment& strip);

    ProceduralStyle style;
    double brightness = 0.0;
    float threshold = 0.5f;
    float gain = 1.0f;
};

} // namespace zr
