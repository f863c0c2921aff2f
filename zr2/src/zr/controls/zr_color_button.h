#pragma once

#include "qk/math/color.h"
#include "zr/widget/zr_widget.h"

namespace zr {

// A button showing a colour; the colour is its value.
class ZRColorButton : public ZRWidget {
    ZR_TYPED_OBJECT(ZRColorButton, ZRWidget)

public:
    std::string_view cssTypeName() const override { return "ZRColorButton"; }
    void setColor(qk::Color value) { color = value; }
    qk::Color getColor() const { return color; }

private:
    qk::Color color;
};

} // namespace zr
