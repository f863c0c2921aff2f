/*
 * Fills the widget's whole area with one colour, looked up again when colorKey.refresh reports a
 * change.
 */
#include "zraudio/widgets/analyzer_backdrop.h"

#include "zr/graphics/render/draw_list.h"

namespace zr {

void ZRAnalyzerBackdrop::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    if (colorKey.refresh(*this, props)) color = cssVarColor(*this, "--zr-analyzer-backdrop", qk::Color(0xA0000000u));
    list->fillQuad(qk::RectT<int>(0, 0, getRect().w, getRect().h), color);
}

} // namespace zr
