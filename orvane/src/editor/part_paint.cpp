/*
 * Paints picture parts scaled to a control's box, and repaints a widget whose background picture
 * came after its paint.
 */
#include "editor/part_paint.h"

#include "editor/orvane_sprites.h"
#include "zr/widget/zr_widget.h"

namespace orvane {

void PictureWatch::painted(const zr::ZRWidget& widget) { missing = widget.getCSSBackgroundFragment() == nullptr; }

void PictureWatch::poll(zr::ZRWidget& widget) {
    if (!missing || widget.getCSSBackgroundFragment() == nullptr) return;
    // Cleared before the request, so one arrival asks for one repaint; the next painted() sets it
    // afresh.
    missing = false;
    widget.invalidate();
}

void paintPart(zr::DrawList* list, const zr::ZRWidget& widget, const orvrender::Part& part, float cx, float cy,
               float boxW, float boxH, uint32_t color) {
    // A box twice refW wide draws the part at twice drawnW.
    const float w = boxW / part.refW * part.drawnW;
    const float h = boxH / part.refH * part.drawnH;
    kvui::drawPart(list, &orvane_sprites::kTable, widget.getCSSBackgroundFragment(), cx - w / 2, cy - h / 2, w, h,
                   part.srcX, part.srcY, part.srcW, part.srcH, color);
}

} // namespace orvane
