#pragma once

#include "qk/math/rect.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// Draws its whole subtree at one uniform scale, about its top-left corner.
// Children keep design coordinates: they are placed with setChildBaseRect
// and stay put when the container is resized.
class ZRRenderScaleContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRRenderScaleContainer, ZRWidget)

public:
    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }
    std::string_view cssTypeName() const override { return "ZRRenderScaleContainer"; }

    // Non-positive and NaN scales become a tiny positive one.
    void setScale(double value);
    double scale() const { return scaleFactor; }
    void applyRenderScale();
    // Rounds each edge on its own, so children whose design rectangles touch
    // still touch on screen.
    static void setChildBaseRect(ZRWidget* child, const qk::RectT<double>& rect);

    void onInflate(const InflateInfo& info) override;
    void onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>& clip) override;
    void onResized(qk::Vec2T<int> oldSize) override;

private:
    double scaleFactor = 1.0;
};

} // namespace zr
