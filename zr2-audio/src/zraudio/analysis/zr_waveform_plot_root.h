#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// The widget a waveform plot draws its samples into; for now a plain widget.
class ZRWaveformPlotRoot : public ZRWidget {
    ZR_TYPED_OBJECT(ZRWaveformPlotRoot, ZRWidget)
};

} // namespace zr
