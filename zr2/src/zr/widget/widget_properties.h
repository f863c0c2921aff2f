#pragma once

#include "qk/math/dimension_converter.h"
#include "qk/math/edge_inset.h"

namespace zr {

class ZRValue;
class ZRWidget;

// Padding written as one number for every side, two for vertical and
// horizontal, or four from the top clockwise, converted to pixels. False
// (and out untouched) for any other form.
bool paddingFromValue(const qk::DimensionConverter& conv, const ZRValue& value, qk::EdgeInset& out);

// Padding as a reflected value: only padding the widget was given reads
// back, so a widget that follows its skin's padding writes nothing.
struct SetGetPadding {
    static void set(ZRWidget* widget, const qk::EdgeInset& inset);
    // The custom padding, or null when the widget has none.
    static const qk::EdgeInset* get(ZRWidget* widget);
    // The padding in use, custom or not.
    static qk::EdgeInset getEffective(ZRWidget* widget);
};

} // namespace zr
