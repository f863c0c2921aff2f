/*
 * Uploads the caller's RGBA pixels to a texture and draws the used part of it, scaled and centred.
 * setFrame() checks its input, gets room from ensureTexture() and uploads; onPaint() then asks
 * pictureRect() where the picture goes. frame is the size of the current picture and capacity that
 * of the texture behind it, so a zero frame means there is nothing to show even while a texture is
 * kept.
 */
#include "zraudio/widgets/zr_framebuffer_view.h"

#include "zraudio/widgets/sampling_properties.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/zr_system.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {
constexpr TextureFormat kRGBA = 1;
constexpr TextureFlags kFrameTextureFlags = 85;
constexpr TextureFlags kSampleNearest = 5, kSampleLinear = 6;
// Sides must stay below this, because ensureTexture() narrows them to 16 bits.
constexpr int kMaxSide = 65536;
} // namespace

ZRFramebufferView::ZRFramebufferView() { setIsFocusable(false); }

ZRFramebufferView::~ZRFramebufferView() {
    if (ZRSystem::isTextureValid(texture)) ZRSystem::destroyTexture(texture);
}

bool ZRFramebufferView::ensureTexture(int width, int height) {
    if (texture != kInvalidTexture && capacity.x >= width && capacity.y >= height) return true;
    if (texture != kInvalidTexture) ZRSystem::destroyTexture(texture);
    // Each side grows on its own: after 640 by 480, a frame of 320 by 600 makes the texture 640 by
    // 600.
    capacity = {std::max(capacity.x, width), std::max(capacity.y, height)};
    texture = ZRSystem::createTexture(uint16_t(capacity.x), uint16_t(capacity.y), nullptr, kRGBA, kFrameTextureFlags);
    if (texture != kInvalidTexture) return true;
    // Forgetting the capacity lets the next frame ask for just its own size.
    capacity = {};
    return false;
}

void ZRFramebufferView::setFrame(const uint8_t* rgba, int width, int height, int strideBytes) {
    // Width is checked before the stride, so 4 * width cannot overflow.
    if (rgba == nullptr || width <= 0 || width >= kMaxSide || height <= 0 || height >= kMaxSide ||
        strideBytes < 4 * width)
        return;
    if (!ensureTexture(width, height)) {
        frame = {};
        invalidate();
        return;
    }
    ZRSystem::updateTexture(texture, 0, 0, width, height, rgba, unsigned(strideBytes));
    frame = {width, height};
    invalidate();
}

void ZRFramebufferView::clearFrame() {
    if (frame.x == 0 && frame.y == 0) return;
    // The texture stays allocated for the next frame.
    frame = {};
    invalidate();
}

void ZRFramebufferView::setDisplayAspect(float aspect) {
    // A NaN fails the comparison too and so selects the frame's own aspect.
    const float value = aspect > 0.0f ? aspect : 0.0f;
    if (value == displayAspect) return;
    displayAspect = value;
    invalidate();
}

void ZRFramebufferView::setFilterNearest(bool on) {
    nearest = on;
    invalidate();
}

void ZRFramebufferView::setIntegerScale(bool on) {
    wholeScale = on;
    invalidate();
}

qk::RectT<float> ZRFramebufferView::pictureRect() const {
    const qk::RectT<int> pad = getPaddingRect();
    if (frame.x == 0 || frame.y == 0 || pad.w <= 0 || pad.h <= 0) return {};
    const double a = displayAspect > 0.0f ? double(displayAspect) : double(frame.x) / double(frame.y);
    // The greatest height that fits both ways: an aspect of 2 in 800 by 600 gives min(400, 600) =
    // 400 and a width of 800.
    double h = std::min(pad.w / a, double(pad.h));
    // A 240 line frame with room for 600 is shown at 480. A frame taller than the room skips this
    // and is scaled down freely, since truncation would give 0.
    if (wholeScale && frame.y <= h) h = frame.y * std::trunc(h / frame.y);
    const double w = a * h;
    return {float(std::floor(pad.x + (pad.w - w) / 2 + 0.5)), float(std::floor(pad.y + (pad.h - h) / 2 + 0.5)),
            float(w), float(h)};
}

void ZRFramebufferView::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    if (frame.x == 0 || !ZRSystem::isTextureValid(texture)) return;
    const qk::RectT<float> dst = pictureRect();
    if (dst.w <= 0.0f || dst.h <= 0.0f) return;
    list->pushState();
    // The filter setting sits between pushState() and popState() so that it does not reach later
    // drawing.
    list->globalTextureFlags(nearest ? kSampleNearest : kSampleLinear);
    // The source rectangle covers the frame only, as the texture may be larger and hold remains of
    // earlier frames.
    list->fillQuad(dst, qk::RectT<float>{0.0f, 0.0f, float(frame.x), float(frame.y)}, texture);
    list->popState();
}

void ZRFramebufferView::onInflate(const InflateInfo& info) {
    inflateSampling(*this, info);
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRFramebufferView::staticTypeProperties() {
    static WidgetTypeProperties properties = samplingProperties<ZRFramebufferView>("ZRFramebufferView");
    return properties;
}

} // namespace zr
