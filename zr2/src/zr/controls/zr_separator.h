#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A separator line along an axis, or along its parent layout's axis.
class ZRSeparator : public ZRWidget {
    ZR_TYPED_OBJECT(ZRSeparator, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRSeparator"; }
    void setUseParentAxis(bool on) { useParentAxis = on; }
    bool getUseParentAxis() const { return useParentAxis; }
    void setAxis(LayoutAxis value) { axis = value; }
    LayoutAxis getAxis() const { return axis; }

private:
    LayoutAxis axis = LayoutAxis::X;
    bool useParentAxis = true;
};

} // namespace zr
