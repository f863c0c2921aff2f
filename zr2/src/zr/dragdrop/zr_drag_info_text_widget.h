#pragma once

#include "zr/controls/zr_label.h"

namespace zr {

// The small label that follows the pointer during a drag and says what is
// being dragged; the skin styles it by its own type name.
class ZRDragInfoTextWidget : public ZRLabel {
    ZR_TYPED_OBJECT(ZRDragInfoTextWidget, ZRLabel)

public:
    std::string_view cssTypeName() const override { return "ZRDragInfoTextWidget"; }
};

} // namespace zr
