#pragma once

#include "qk/math/rect.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// Children placed in a fixed design space and shown uniformly scaled: each
// child's pixel rectangle is its design rectangle times the scale with the
// edges rounded, and the children's UI scale is the same factor. With a
// design size set, every resize picks the scale that fits the design.
class ZRScaleContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRScaleContainer, ZRWidget)

public:
    static constexpr double kMinScale = 0.000001;

    ZRScaleContainer() = default;
    ~ZRScaleContainer() override = default;

    static WidgetTypeProperties& staticTypeProperties();
    WidgetTypeProperties& getTypeProperties() const override { return staticTypeProperties(); }

    // Records the child's design rectangle and places it; the caller adds
    // the child itself.
    void setChildBaseRect(ZRWidget* child, const qk::RectT<double>& design);
    bool childBaseRect(const ZRWidget* child, qk::RectT<double>& out) const;
    // Every child's current pixel rectangle becomes its design rectangle.
    void captureBaseRects();
    // Places every child from its design rectangle (children without one
    // keep their current rectangle as theirs).
    void applyScale();

    void setScale(double s);
    double scale() const { return scaleFactor; }
    void setDesignSize(double width, double height);
    double designWidth() const { return designW; }
    double designHeight() const { return designH; }
    void fitDesign();

    float childUIScale() const override { return float(scaleFactor); }
    void onResized(qk::Vec2T<int> oldSize) override;
    void onInflate(const InflateInfo& info) override;

    // The pixel rectangle of a design rectangle at scale s: edges rounded.
    static qk::RectT<int> placeRect(const qk::RectT<double>& design, double s);

private:
    void placeChild(ZRWidget* child);

    double scaleFactor = 1.0;
    double designW = 0;
    double designH = 0;
};

} // namespace zr
