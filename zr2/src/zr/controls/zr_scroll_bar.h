#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// The scroll bar as scroll containers drive it: limits, a value and the
// length of the thumb. Dragging and painting come with the controls; until
// then it keeps the numbers and has a fixed thickness.
class ZRScrollBar : public ZRWidget {
    ZR_TYPED_OBJECT(ZRScrollBar, ZRWidget)

public:
    explicit ZRScrollBar(LayoutAxis axis = LayoutAxis::Y) : axis(axis) {}

    std::string_view cssTypeName() const override { return "ZRScrollBar"; }
    void setAxis(LayoutAxis a) override { axis = a; }
    LayoutAxis getAxis() const override { return axis; }

    void setLimits(double minimum, double maximum, double visibleAmount);
    double getMinimum() const { return minimum; }
    double getMaximum() const { return maximum; }
    double getVisibleAmount() const { return visibleAmount; }
    void setValueDouble(double v) override;
    double getValueDouble() const override { return value; }
    void setValue(int v) override { setValueDouble(v); }
    int getValue() const override { return int(value); }

    void setHideFullThumb(bool on) { hideFullThumb = on; }
    bool getHideFullThumb() const { return hideFullThumb; }
    void setWheelEnabled(bool on) { wheelEnabled = on; }
    bool getWheelEnabled() const { return wheelEnabled; }

    PreferredSize onCalculatePreferredContentSize(SizeConstraints constraints) override;

private:
    LayoutAxis axis;
    double minimum = 0, maximum = 0, visibleAmount = 0, value = 0;
    bool hideFullThumb = true;
    bool wheelEnabled = true;
};

} // namespace zr
