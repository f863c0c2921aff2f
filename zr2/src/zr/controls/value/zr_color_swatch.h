#pragma once

#include "qk/math/color_spaces.h"
#include "zr/containers/zr_popup_window.h"
#include "zr/widget/zr_widget.h"

namespace zr {

enum class ColorSwatchShape : uint8_t { Rect = 0, Circle = 1 };

// A patch of one colour, a rectangle or a circle, over a checkerboard when
// translucent, with an optional dash for a mixed value. An editable swatch
// opens a colour picker below itself on a click and follows its changes.
// The colour is kept as HSVA so that a hue survives greys.
class ZRColorSwatch : public ZRWidget {
    ZR_TYPED_OBJECT(ZRColorSwatch, ZRWidget)

public:
    ZRColorSwatch() = default;
    ~ZRColorSwatch() override;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRColorSwatch"; }
    ZRValue::Type getSyncType() const override { return ZRValue::Null; }

    // Repaints when the colour changes; sends no event.
    void setColor(qk::Color c) { setColorHsv(qk::ColorHSVA(c)); }
    void setColorHsv(const qk::ColorHSVA& c);
    // As setColorHsv, then a Changed event carrying the picker's drag flag.
    void setColorInternal(const qk::ColorHSVA& c, bool force);
    qk::Color getColor() const { return qk::Color(hsva); }
    const qk::ColorHSVA& getColorHsv() const { return hsva; }
    void setShape(ColorSwatchShape s);
    ColorSwatchShape getShape() const { return shape; }
    void setEditable(bool on);
    bool getEditable() const { return editable; }
    void setMixed(bool on);
    bool getMixed() const { return mixed; }
    ZRPopupWindow* getPopup() const { return popup.get(); }

    qk::RectT<int> colorRect() const;
    void paintCircle(DrawList* list, const qk::RectT<int>& rect);
    void paintRect(DrawList* list, const qk::RectT<int>& rect);
    void paintMixedDash(DrawList* list, const qk::RectT<int>& rect, qk::Color color);

    bool onEvent(const WidgetEvent& event) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onInflate(const InflateInfo& info) override;
    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    qk::ColorHSVA hsva{0, 0, 0, 1};
    WidgetSafePtrT<ZRPopupWindow> popup;
    ColorSwatchShape shape = ColorSwatchShape::Rect;
    bool editable = false;
    bool changeInProgress = false;
    bool mixed = false;
};

} // namespace zr
