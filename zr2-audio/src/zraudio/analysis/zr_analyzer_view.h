#pragma once

#include "zr/layout/zr_box_layout.h"

namespace zr {

// The analyzer panel: its views and rows of settings chips in a box; for now an empty box.
class ZRAnalyzerView : public ZRBoxLayout {
    ZR_TYPED_OBJECT(ZRAnalyzerView, ZRBoxLayout)
};

} // namespace zr
