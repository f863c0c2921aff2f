#pragma once

#include "qk/math/color_spaces.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class DrawList;

// The square that picks saturation (left to right) and value (bottom to
// top) for the hue it shows.
class ZRColorSaturationValueSelector : public ZRWidget {
    ZR_TYPED_OBJECT(ZRColorSaturationValueSelector, ZRWidget)

public:
    void setColor(qk::Color c) { setColorHsv(qk::ColorHSVA(c)); }
    void setColorHsv(const qk::ColorHSVA& c) { setColorInternal(c, false); }
    void setColorInternal(const qk::ColorHSVA& c, bool force);
    const qk::ColorHSVA& getColorHsv() const { return hsva; }

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onCaptureChanged(bool captured) override;
    bool isChangeInProgress() const { return changeInProgress; }

private:
    qk::ColorHSVA hsva{0, 0, 0, 1};
    bool changeInProgress = false;
};

// The vertical hue bar: red at the top, through the spectrum to red again.
class ZRColorHueSlider : public ZRWidget {
    ZR_TYPED_OBJECT(ZRColorHueSlider, ZRWidget)

public:
    void setHue(float h) { setHue(h, false); }
    void setHue(float h, bool force);
    float getHue() const { return hue; }
    void setFromColorHsv(const qk::ColorHSVA& c) { setHue(c.hue); }
    void setValueDouble(double v) override { setHue(float(v)); }
    double getValueDouble() const override { return hue; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onCaptureChanged(bool captured) override;
    bool isChangeInProgress() const { return changeInProgress; }

private:
    float hue = 0.0f;
    bool changeInProgress = false;
};

// The vertical opacity bar over a checkerboard: opaque at the top.
class ZRColorOpacitySlider : public ZRWidget {
    ZR_TYPED_OBJECT(ZRColorOpacitySlider, ZRWidget)

public:
    void setColorOpacity(float a) { setColorOpacity(a, false); }
    void setColorOpacity(float a, bool force);
    float getColorOpacity() const { return hsva.alpha; }
    void setColor(qk::Color c) { setColorHsv(qk::ColorHSVA(c)); }
    void setColorHsv(const qk::ColorHSVA& c);
    const qk::ColorHSVA& getColorHsv() const { return hsva; }
    void setValueDouble(double v) override { setColorOpacity(float(v)); }
    double getValueDouble() const override { return hsva.alpha; }
    ZRValue::Type getSyncType() const override { return ZRValue::Double; }

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;
    void onCaptureChanged(bool captured) override;
    bool isChangeInProgress() const { return changeInProgress; }

private:
    qk::ColorHSVA hsva{0, 0, 0, 1};
    bool changeInProgress = false;
};

// All four components equal.
bool sameHsva(const qk::ColorHSVA& a, const qk::ColorHSVA& b);

// The two arrows that mark a position on a vertical bar.
void renderArrowsForVerticalBar(DrawList* list, qk::Vec2T<float> pos, qk::Vec2T<float> size, float barWidth,
                                float lineWidth);

// A round cursor: the colour made opaque inside a black and a white ring.
void drawPickerCursor(DrawList* list, qk::Vec2T<float> centre, float radius, float lineWidth, qk::Color color);

// A checkerboard of two colours over a rectangle, cells cut at its edges.
void paintCheckerboard(DrawList* list, const qk::RectT<int>& rect, int cell, qk::Color first, qk::Color second);

} // namespace zr
