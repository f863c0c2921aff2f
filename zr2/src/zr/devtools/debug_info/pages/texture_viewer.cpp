/*
 * Draws part of a texture, zoomed, over a plain or checkered background, and lets a scroll
 * container drive the zoom. Texture, part and zoom feed updateSize(), which derives the display
 * size and the layout size; onPaint() then centres that display size in the padding box. The
 * scroll container reports its zoom limits, passes each new zoom to the viewer and announces it
 * with a Custom event "zoom".
 */
#include "zr/devtools/debug_info/pages/texture_viewer.h"

#include "qk/math/dimension_converter.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/resource/property/property_value_types.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr uint32_t kStretchTextureFlags = 5;

struct Checker {
    qk::Color base;
    qk::Color square;
};

} // namespace

void paintTextureBackground(DrawList* list, const qk::RectT<int>& area, const qk::RectT<int>& clip,
                            TextureBackground kind, qk::Color custom, int tile) {
    if (list == nullptr || area.empty() || clip.empty() || !area.intersects(clip)) return;
    const qk::RectT<int> shown = area.clip(clip);
    Checker checker{};
    switch (kind) {
    case TextureBackground::Black: list->fillQuad(shown, qk::Color(0xFF000000u)); return;
    case TextureBackground::White: list->fillQuad(shown, qk::Color(0xFFFFFFFFu)); return;
    case TextureBackground::Custom: {
        qk::Color opaque = custom;
        // Forced opaque, so a translucent custom colour does not let the content behind show
        // through.
        opaque.setA(255);
        list->fillQuad(shown, opaque);
        return;
    }
    case TextureBackground::LightChecker: checker = {qk::Color(0xFFCCCCCCu), qk::Color(0xFF999999u)}; break;
    case TextureBackground::DarkChecker: checker = {qk::Color(0xFF303030u), qk::Color(0xFF000000u)}; break;
    default: list->fillQuad(shown, qk::Color()); return;
    }
    list->fillQuad(shown, checker.base);
    // Keeps the divisions below from dividing by zero when the tile size is 0.
    const int side = std::max(tile, 1);
    // Only tiles that touch the shown part are visited. With area.x 0, side 8 and pixels 10 to 29
    // shown, columns 1 to 3 are drawn; the -1 keeps a tile that starts exactly at the right edge
    // out. Counting from the area, not the clip, keeps the pattern in place during partial
    // repaints.
    const int firstCol = (shown.x - area.x) / side, lastCol = (shown.right() - 1 - area.x) / side;
    const int firstRow = (shown.y - area.y) / side, lastRow = (shown.bottom() - 1 - area.y) / side;
    for (int row = firstRow; row <= lastRow; ++row) {
        for (int col = firstCol; col <= lastCol; ++col) {
            // The base colour already covers the odd tiles, so only those with an even sum are
            // painted, starting with the corner tile.
            if ((row + col) % 2 != 0) continue;
            const qk::RectT<int> square(area.x + col * side, area.y + row * side, side, side);
            list->fillQuad(square.clip(shown), checker.square);
        }
    }
}

// ---- Viewer ------------------------------------------------------------------

void TextureViewer::take(uint16_t handle, const qk::RectT<int>& newPart) {
    texture = handle;
    part = newPart;
    updateSize();
    invalidate();
}

void TextureViewer::setTexture(uint16_t handle) {
    const qk::Vec2T<int> size = ZRSystem::getTextureSize(handle);
    if (size.x > 0 && size.y > 0) {
        const qk::RectT<int> whole(0, 0, size.x, size.y);
        if (handle != texture || part != whole) take(handle, whole);
        return;
    }
    // A handle without a size gets an empty part, which brings the display size to zero. A viewer
    // that already holds kNone and an empty part is left alone.
    if (texture != kNone || !part.empty()) take(handle, {});
}

void TextureViewer::setTexture(uint16_t handle, const qk::RectT<int>& newPart) {
    if (handle != texture || newPart != part) take(handle, newPart);
}

void TextureViewer::setZoom(double value) {
    zoom = value;
    updateSize();
}

void TextureViewer::setBackground(TextureBackground kind, qk::Color colour) {
    background = kind;
    customColour = colour;
    invalidate();
}

void TextureViewer::updateSize() {
    if (part.w <= 0 || part.h <= 0) {
        displaySize = {0, 0};
        clearLayoutParams();
        return;
    }
    // Rounded to whole pixels, halves away from zero: 33 x 20 at zoom 0.5 becomes 17 x 10. A 4
    // pixel side at 0.1 becomes 0, and onPaint() then draws nothing.
    displaySize = {int(std::lround(zoom * part.w)), int(std::lround(zoom * part.h))};
    const qk::DimensionConverter conv = dimConv();
    LayoutParams params;
    // The display size is in scaled pixels, so it is converted back to the unscaled units used for
    // layout.
    params.setWidth(conv.unscaleInt(displaySize.x));
    params.setHeight(conv.unscaleInt(displaySize.y));
    setLayoutParams(params);
}

void TextureViewer::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>& clip) {
    if (list == nullptr || displaySize.x <= 0 || displaySize.y <= 0) return;
    const qk::RectT<int> box = getPaddingRect();
    // A display 40 wide in a box of 100 starts 30 in; one of 140 starts at -20 and overhangs both
    // sides equally.
    const qk::RectT<int> area(box.x + (box.w - displaySize.x) / 2, box.y + (box.h - displaySize.y) / 2, displaySize.x,
                              displaySize.y);
    paintTextureBackground(list, area, clip, background, customColour, dimConv().scaleInt(8));
    // Tested at each paint because the viewer keeps only a handle and the texture may have gone
    // since. The background is already drawn by then and remains visible.
    if (!ZRSystem::isTextureValid(texture) || part.w <= 0 || part.h <= 0) return;
    // The saved state limits the texture flags to this one quad.
    list->pushState();
    list->globalTextureFlags(kStretchTextureFlags);
    list->fillQuad(area, part, texture);
    list->popState();
}

// ---- Scroll container ----------------------------------------------------------

TextureScrollContainer::TextureScrollContainer() : viewer(new TextureViewer()) { setContent(viewer); }

ZoomInfo TextureScrollContainer::getZoomInfo() const {
    ZoomInfo info;
    info.x = {0.1, 100.0, viewer->getZoom()};
    info.y = info.x;
    info.uniform = true;
    return info;
}

void TextureScrollContainer::onZoom(const qk::Vec2T<double>& zoom, qk::Vec2T<int>, bool, bool& adjusted) {
    // Taking x alone is enough because getZoomInfo() declares the zoom uniform. The viewer is
    // updated before the event, so handlers can read the new zoom from it.
    viewer->setZoom(zoom.x);
    adjusted = true;
    WidgetEvent zoomed(EventType::Custom);
    zoomed.value = int32_t(makeZRID("zoom"));
    invokeEvent(zoomed);
}

} // namespace zr
