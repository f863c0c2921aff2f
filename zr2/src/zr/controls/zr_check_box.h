#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// A check box; its int value is the checked state.
class ZRCheckBox : public ZRWidget {
    ZR_TYPED_OBJECT(ZRCheckBox, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRCheckBox"; }
    void setValue(int v) override { value = v; }
    int getValue() const override { return value; }
    ZRValue::Type getSyncType() const override { return ZRValue::Bool; }

private:
    int value = 0;
};

} // namespace zr
