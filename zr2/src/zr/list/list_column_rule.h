#pragma once

#include "zr/layout/zr_box_layout.h"

namespace zr {

// The CSS column rule of any widget (width in pixels and colour); empty
// when the style draws none.
ZRBoxLayout::GapRule resolveColumnRule(const ZRWidget& w);
// The same for the CSS row rule, drawn between rows.
ZRBoxLayout::GapRule resolveRowRule(const ZRWidget& w);

} // namespace zr
