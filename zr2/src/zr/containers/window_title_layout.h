#pragma once

#include "zr/layout/zr_box_layout.h"

namespace zr {

// The row of a window's title bar. Its extent across the row is fixed at
// what its content prefers, so the bar keeps one thickness however the
// window is sized.
class ZRWindowTitleLayout : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRWindowTitleLayout, ZRBoxLayout)

public:
    ZRWindowTitleLayout();
    PreferredSize onCalculatePreferredSize(SizeConstraints constraints) override;
};

} // namespace zr
