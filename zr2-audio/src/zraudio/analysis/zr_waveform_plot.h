#pragma once

#include "zraudio/analysis/empty_scroll_view.h"

namespace zr {

// The waveform plot; for now an empty scroll view that plots no samples.
class ZRWaveformPlot : public EmptyScrollView {
    ZR_TYPED_OBJECT(ZRWaveformPlot, ZRScrollContainerBase)
};

} // namespace zr
