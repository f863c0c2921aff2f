#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// The spectrogram view; for now a plain widget that draws no history.
class ZRSpectrogram : public ZRWidget {
    ZR_TYPED_OBJECT(ZRSpectrogram, ZRWidget)
};

} // namespace zr
