#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A separator line along an axis, or along its parent layout's axis. The
// axis shows as the CSS class "x" or "y"; CSS draws the line.
class ZRSeparator : public ZRWidget {
    ZR_TYPED_OBJECT(ZRSeparator, ZRWidget)

public:
    ZRSeparator();

    std::string_view cssTypeName() const override { return "ZRSeparator"; }
    void setUseParentAxis(bool on);
    bool getUseParentAxis() const { return useParentAxis; }
    void setAxis(LayoutAxis value) override;
    LayoutAxis getAxis() const override { return axis; }
    // The parent's axis when following it, else the own one.
    LayoutAxis effectiveAxis() const;
    void updateAxisCSSClass();
    void onAdded(InvokeInfo info) override;

private:
    LayoutAxis axis = LayoutAxis::X;
    bool useParentAxis = true;
};

} // namespace zr
