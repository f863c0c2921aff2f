#pragma once

#include "zraudio/analysis/empty_scroll_view.h"

namespace zr {

// The spectrum analyzer view; for now an empty scroll view that draws no spectrum.
class ZRSpectrumAnalyzer : public EmptyScrollView {
    ZR_TYPED_OBJECT(ZRSpectrumAnalyzer, ZRScrollContainerBase)
};

} // namespace zr
