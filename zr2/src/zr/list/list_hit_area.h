#pragma once

#include "zr/widget/zr_widget.h"

namespace zr {

// Hit test over a widget's rectangle grown by half a spacing on every side,
// so presses in the gaps between rows land on a row. Refuses what the
// widget base refuses (ignored, disabled, dying, not visible, transparent).
HitStatus hitStatusGrownBySpacing(const ZRWidget& w, qk::Vec2T<int> point, int spacing);

} // namespace zr
