#pragma once

#include "qk/math/color_spaces.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class DrawList;

// A ring of hues around a triangle of the pure hue, white and black: the
// ring sets the hue (the triangle turns with it), the triangle saturation
// and lightness. The colour is kept as HSLA so that greys, black and white
// keep the hue. Each change is a Changed event carrying the drag flag.
class ZRHslColorWheel : public ZRWidget {
    ZR_TYPED_OBJECT(ZRHslColorWheel, ZRWidget)

public:
    enum DragTarget : int32_t { None = 0, Ring = 1, Triangle = 2 };

    ZRHslColorWheel();

    std::string_view cssTypeName() const override { return "ZRHslColorWheel"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    void setColor(qk::Color c) { setColorHsl(qk::ColorHSLA(c)); }
    void setColorHsl(qk::ColorHSLA c);
    void setColorHslInternal(const qk::ColorHSLA& c, bool force);
    qk::Color getColor() const { return qk::Color(hsla); }
    const qk::ColorHSLA& getColorHsl() const { return hsla; }
    bool isChangeInProgress() const { return changeInProgress; }

    static bool isHueUndefined(const qk::ColorHSLA& c);
    float outerRadius(const qk::RectT<int>& rect) const;
    float triangleRadius(const qk::RectT<int>& rect) const;
    void triangleCorners(const qk::RectT<int>& rect, qk::Vec2T<float>& p0, qk::Vec2T<float>& p1,
                         qk::Vec2T<float>& p2) const;
    qk::Vec2T<float> hueSelectorPos(const qk::RectT<int>& rect) const;
    qk::Vec2T<float> slSelectorPos(const qk::RectT<int>& rect) const;
    void barycentricToSL(const qk::RectT<int>& rect, qk::Vec2T<float> point, float& s, float& l) const;
    void drawCursor(DrawList* list, qk::Vec2T<float> centre, qk::Color color);

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onCaptureChanged(bool captured) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    qk::ColorHSLA hsla{0.0f, 1.0f, 0.5f, 1.0f};
    int32_t dragTarget = None;
    bool changeInProgress = false;
};

} // namespace zr
