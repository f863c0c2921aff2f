#pragma once

#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A patch of one colour.
class ZRColorSwatch : public ZRWidget {
    ZR_TYPED_OBJECT(ZRColorSwatch, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRColorSwatch"; }
    // Repaints only when the colour changes.
    void setColor(qk::Color value) {
        if (value.value == color.value) return;
        color = value;
        invalidate();
    }
    qk::Color getColor() const { return color; }

private:
    qk::Color color;
};

} // namespace zr
