#include "zraudio/widgets/strip_sizing.h"

#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/widget/zr_widget.h"

namespace zr {

bool applyStripSize(ZRWidget& widget, int frames) {
    const BitmapFragment* strip = widget.getCSSBackgroundFragment();
    widget.setPaintNoBackground(strip != nullptr);
    if (strip == nullptr || strip->size.x <= 0 || strip->size.y <= 0) return false;
    LayoutParams params;
    params.setWidth(strip->size.x);
    params.setHeight(strip->size.y / frames);
    const LayoutParams* current = widget.getLayoutParams();
    // Setting the same sizes again would only invalidate the layout.
    if (current == nullptr || current->getWidth() != params.getWidth() || current->getHeight() != params.getHeight())
        widget.setLayoutParams(params);
    return true;
}

} // namespace zr
