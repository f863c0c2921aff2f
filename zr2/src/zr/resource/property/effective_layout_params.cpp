#include "zr/resource/property/effective_layout_params.h"

#include "zr/widget/zr_widget.h"

namespace zr {

LayoutParams EffectiveLayoutParams::get(ZRWidget* widget) {
    LayoutParams params;
    if (const LayoutParams* own = widget->getLayoutParams()) params = *own;
    // Both sizes fixed: nothing to measure.
    if (params.getWidth() != LayoutParams::kUnset && params.getHeight() != LayoutParams::kUnset) return params;

    const LayoutParams measured = layoutParamsFromPreferredSizePx(widget->getPreferredSize({}), widget->dimConv());
    int LayoutParams::*const fields[] = {&LayoutParams::minWidth,  &LayoutParams::prefWidth,
                                         &LayoutParams::maxWidth,  &LayoutParams::minHeight,
                                         &LayoutParams::prefHeight, &LayoutParams::maxHeight};
    for (int LayoutParams::*field : fields)
        if (params.*field == LayoutParams::kUnset) params.*field = measured.*field;
    return params;
}

} // namespace zr
