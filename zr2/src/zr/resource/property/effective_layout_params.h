#pragma once

#include "zr/resource/property/property_value_types.h"

namespace zr {

class ZRWidget;

// The layout parameters a widget shows as effective: its own, with every
// unset field taken from its preferred size in design units.
struct EffectiveLayoutParams {
    static LayoutParams get(ZRWidget* widget);
};

} // namespace zr
