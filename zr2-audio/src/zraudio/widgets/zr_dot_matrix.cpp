/*
 * Turns the owner's dot bytes into a texture and draws it. Writing to pixels() and calling
 * changed() only marks the matrix dirty; the next onPaint converts the dots to RGBA, creates or
 * updates the texture and draws the quad. A resize drops the texture, so an existing one matches
 * columns and rows.
 */
#include "zraudio/widgets/zr_dot_matrix.h"

#include "zraudio/widgets/sampling_properties.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/zr_system.h"
#include "zr/styling/css/computed_style.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {
constexpr TextureFormat kRGBA = 1;
constexpr TextureFlags kMatrixTextureFlags = 5;
constexpr TextureFlags kSampleNearest = 5, kSampleLinear = 6;
} // namespace

ZRDotMatrix::ZRDotMatrix() {
    setIsFocusable(false);
    setIgnoreDirectInput(true);
}

ZRDotMatrix::~ZRDotMatrix() { destroyTexture(); }

void ZRDotMatrix::destroyTexture() {
    if (texture != kInvalidTexture) ZRSystem::destroyTexture(texture);
    texture = kInvalidTexture;
}

void ZRDotMatrix::setMatrixSize(int width, int height) {
    width = std::max(width, 0);
    height = std::max(height, 0);
    if (width == columns && height == rows) return;
    columns = width;
    rows = height;
    // The buffer may move here, so a pointer from an earlier pixels() call must be fetched again
    // after a size change.
    dots.assign(size_t(width) * size_t(height), 0);
    uploadBuffer.assign(dots.size() * 4, 0);
    destroyTexture();
    dirty = true;
    invalidate();
}

void ZRDotMatrix::changed() {
    dirty = true;
    invalidate();
}

void ZRDotMatrix::upload() {
    for (size_t i = 0; i < dots.size(); ++i) {
        const qk::Color c = dots[i] != 0 ? onColor : offColor;
        // Four bytes per dot: with 3 columns, column 2 of row 1 is dot 5 and fills bytes 20 to 23.
        uint8_t* texel = &uploadBuffer[i * 4];
        texel[0] = c.r();
        texel[1] = c.g();
        texel[2] = c.b();
        texel[3] = c.a();
    }
    if (texture != kInvalidTexture)
        ZRSystem::updateTexture(texture, 0, 0, columns, rows, uploadBuffer.data());
    else if (columns > 0 && rows > 0 && columns < 65536 && rows < 65536)
        texture = ZRSystem::createTexture(uint16_t(columns), uint16_t(rows), uploadBuffer.data(), kRGBA,
                                          kMatrixTextureFlags);
    dirty = false;
}

qk::RectT<float> ZRDotMatrix::pictureRect() const {
    const qk::RectT<int> pad = getPaddingRect();
    if (columns <= 0 || rows <= 0 || pad.w <= 0 || pad.h <= 0) return {};
    double s = std::min(double(pad.w) / columns, double(pad.h) / rows);
    // Scales below 1 keep their fraction, since cutting it off would give 0. A 32 by 16 matrix in
    // 100 by 60 has s = min(3.125, 3.75), cut to 3, so it is drawn 96 by 48, inset by 2 and 6.
    if (wholeScale && s >= 1.0) s = std::trunc(s);
    const double w = s * columns, h = s * rows;
    return {float(std::trunc(pad.x + (pad.w - w) * 0.5)), float(std::trunc(pad.y + (pad.h - h) * 0.5)), float(w),
            float(h)};
}

void ZRDotMatrix::onPaint(DrawList* list, PaintProps& props, const qk::RectT<int>&) {
    if (columns <= 0 || rows <= 0) return;
    const css::ComputedStyle* style = cssCurrentStyle();
    const qk::Color on(props.textColor);
    const qk::Color off = style != nullptr ? style->backgroundColor : qk::Color(0u);
    // The colours are baked into the texels, so a new text or background colour needs an upload
    // even when no dot has changed.
    if (on != onColor || off != offColor) {
        onColor = on;
        offColor = off;
        dirty = true;
    }
    if (dirty) upload();
    const qk::RectT<float> dst = pictureRect();
    if (texture == kInvalidTexture || dst.w <= 0.0f || dst.h <= 0.0f) return;
    list->pushState();
    list->globalTextureFlags(nearest ? kSampleNearest : kSampleLinear);
    list->fillQuad(dst, qk::RectT<float>{0.0f, 0.0f, float(columns), float(rows)}, texture);
    list->popState();
}

void ZRDotMatrix::setFilterNearest(bool on) {
    nearest = on;
    invalidate();
}

void ZRDotMatrix::setIntegerScale(bool on) {
    wholeScale = on;
    invalidate();
}

void ZRDotMatrix::onInflate(const InflateInfo& info) {
    inflateSampling(*this, info);
    ZRWidget::onInflate(info);
}

WidgetTypeProperties& ZRDotMatrix::staticTypeProperties() {
    static WidgetTypeProperties properties = samplingProperties<ZRDotMatrix>("ZRDotMatrix");
    return properties;
}

} // namespace zr
