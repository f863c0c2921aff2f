#include "editor/orv_plate.h"

#include "editor/orvane_sprites.h"
#include "zr/graphics/image/bitmap_fragment.h"

namespace orvane {

void OrvPlate::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    picture.painted(*this);
    const zr::BitmapFragment* fragment = getCSSBackgroundFragment();
    if (fragment == nullptr) return;
    const kvui::SpriteSheet* sheet = orvane_sprites::kTable.find(fragment->id);
    const float w = sheet != nullptr ? sheet->fullW : float(fragment->size.x);
    const float h = sheet != nullptr ? sheet->fullH : float(fragment->size.y);
    kvui::drawPart(list, &orvane_sprites::kTable, fragment, 0, 0, float(getRect().w), float(getRect().h), 0, 0, w, h,
                   0xFFFFFFFFu);
}

} // namespace orvane
