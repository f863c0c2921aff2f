#pragma once

#include "zraudio/analysis/empty_scroll_view.h"

namespace zr {

// The oscilloscope view; for now an empty scroll view that draws no trace.
class ZROscilloscope : public EmptyScrollView {
    ZR_TYPED_OBJECT(ZROscilloscope, ZRScrollContainerBase)
};

} // namespace zr
