#include "editor/orv_plate.h"

#include "editor/orvane_sprites.h"
#include "qk/hash/mix64.h"
#include "vg/command_list.h"
#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/styling/css/computed_style.h"
#include "zr/runtime/process_env.h"

#include <bit>
#include <cstdint>

namespace orvane {

namespace {

// Names what the plate's layer holds: the picture it samples and the size
// and scale it is drawn at. Another look or scale names another layer, so
// a kept one is never shown in their place.
uint64_t plateKey(const zr::BitmapFragment& fragment, int w, int h, float scale) {
    uint64_t key = qk::mix64(0x6f72762d706c6174ull ^ uint64_t(fragment.id));
    key = qk::mix64(key ^ uint64_t(fragment.image));
    key = qk::mix64(key ^ (uint64_t(uint32_t(fragment.size.x)) << 32 | uint32_t(fragment.size.y)));
    key = qk::mix64(key ^ uint64_t(fragment.atlas));
    key = qk::mix64(key ^ (uint64_t(uint32_t(w)) << 32 | uint32_t(h)));
    key = qk::mix64(key ^ std::bit_cast<uint32_t>(scale));
    key = qk::mix64(key ^ (uint64_t(zr::ProcessEnv::ms_processEnv.layerGeneration) << 40));
    return key | 1;
}

} // namespace

// The plate is the largest picture of the panel and is sampled well below
// its own size: drawn once into a layer of the window's pixels and shown
// from there, a frame that draws a changed box copies its pixels 1:1
// instead of filtering the large picture again.
void OrvPlate::onPaint(zr::DrawList* list, zr::PaintProps&, const qk::RectT<int>&) {
    picture.painted(*this);
    const zr::BitmapFragment* fragment = getCSSBackgroundFragment();
    if (fragment == nullptr) return;
    const kvui::SpriteSheet* sheet = orvane_sprites::kTable.find(fragment->id);
    const float w = sheet != nullptr ? sheet->fullW : float(fragment->size.x);
    const float h = sheet != nullptr ? sheet->fullH : float(fragment->size.y);
    const int width = getRect().w, height = getRect().h;
    zr::LayerDesc layer;
    layer.rect = {0, 0, float(width), float(height)};
    layer.key = plateKey(*fragment, width, height, uiScale);
    layer.flags = uint8_t(vg::LayerFlags::Keyed | vg::LayerFlags::KeyNamesContent);
    list->beginLayer(layer);
    // The backing under the picture's translucent pixels makes the layer
    // opaque, so a redrawn box starts at the plate.
    const zr::css::ComputedStyle* style = cssCurrentStyle();
    if (style != nullptr && style->backgroundColor.a() == 255) {
        list->beginPath();
        list->rect(0, 0, float(width), float(height));
        list->fillPath(style->backgroundColor, zr::fillflag::kConvex);
    }
    kvui::drawPart(list, &orvane_sprites::kTable, fragment, 0, 0, float(width), float(height), 0, 0, w, h,
                   0xFFFFFFFFu);
    list->endLayer();
}

} // namespace orvane
