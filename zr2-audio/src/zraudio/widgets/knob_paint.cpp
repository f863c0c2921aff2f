/*
 * Draws the knob either as one frame cut from a film strip or as shapes computed from the value's
 * angle. The strip is the CSS background image; its geometry also sets the widget's size, so the
 * size is worked out again after changes to frames, columns, style, padding or UI scale. Painting
 * derives the geometry afresh, so no frame data is cached here. Procedural drawing fits a circle
 * into the padding box and takes its colours from the stored style.
 */
#include "zraudio/widgets/zr_knob.h"

#include "zr/graphics/image/bitmap_fragment.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The knob's film strip and procedural drawing.

namespace zr {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
constexpr StrokeFlags kRoundCaps = 0x15, kSquareCaps = 0x19;
constexpr FillFlags kConvexAA = 4;

struct Dial {
    float cx, cy, r;
};

// Largest circle that fits, centred in the box.
Dial dialOf(const qk::RectT<int>& box) {
    const float m = float(std::min(box.w, box.h));
    return {box.x + box.w / 2.0f, box.y + box.h / 2.0f, m / 2};
}

// Only builds the path; the caller strokes it.
void radialLine(DrawList* list, const Dial& d, float angle, float from, float to) {
    const float c = std::cos(angle), s = std::sin(angle);
    list->beginPath();
    list->moveTo(d.cx + c * from, d.cy + s * from);
    list->lineTo(d.cx + c * to, d.cy + s * to);
}

} // namespace

// Splits the image into equal cells. Without a frame count the cells are taken as square: 128 x
// 640 with 2 columns gives fw 64, n 20, 10 rows and fh 64. The row count rounds up for a last row
// that is not full, and the lower limits of 1 keep later divisions and frameAt valid. On false the
// outputs are untouched.
bool ZRKnob::stripGeometry(int imageW, int imageH, int frameCount, int cols, int& fw, int& fh, int& n, int& rows) {
    if (imageW <= 0 || imageH <= 0) return false;
    cols = std::max(cols, 1);
    fw = std::max(imageW / cols, 1);
    n = frameCount > 0 ? frameCount : std::max(cols * (imageH / fw), 1);
    rows = std::max((n + cols - 1) / cols, 1);
    fh = std::max(imageH / rows, 1);
    return true;
}

bool ZRKnob::stripGeometry(BitmapFragment* image, int& fw, int& fh, int& n, int& rows) const {
    if (image == nullptr) return false;
    return stripGeometry(image->size.x, image->size.y, frames, columns, fw, fh, n, rows);
}

// Rounds to the nearest frame: 0.26 of 5 frames gives 1.54, cut to 1. n must be at least 1, or the
// clamp's bounds cross.
int ZRKnob::frameAt(double p, int n) { return std::clamp(int(std::trunc(p * (n - 1) + 0.5)), 0, n - 1); }

void ZRKnob::updateSizeFromStrip() {
    BitmapFragment* image = getCSSBackgroundFragment();
    setPaintNoBackground(image != nullptr);
    int fw = 0, fh = 0, n = 0, rows = 0;
    if (isProcedural || !stripGeometry(image, fw, fh, n, rows)) return;
    LayoutParams params;
    params.setWidth(fw);
    params.setHeight(fh);
    const LayoutParams* old = getLayoutParams();
    // Runs from layout and style hooks, so parameters are set only when the size differs.
    if (old == nullptr || old->getWidth() != fw || old->getHeight() != fh) setLayoutParams(params);
}

void ZRKnob::setStripFrames(int n) {
    // 0 stays allowed and means the count is derived from the image; the upper limit fits
    // uint16_t.
    n = std::clamp(n, 0, 65535);
    if (n == frames) return;
    frames = uint16_t(n);
    updateSizeFromStrip();
    invalidate();
}

void ZRKnob::setStripColumns(int n) {
    n = std::clamp(n, 1, 65535);
    if (n == columns) return;
    columns = uint16_t(n);
    updateSizeFromStrip();
    invalidate();
}

void ZRKnob::setProcedural(bool on) {
    if (on == isProcedural) return;
    isProcedural = on;
    invalidate();
}

void ZRKnob::setProceduralShape(ProceduralShape s) {
    if (s == shape) return;
    shape = s;
    if (isProcedural) invalidate();
}

void ZRKnob::setProceduralColors(const ProceduralStyle& s) {
    style = s;
    invalidate();
}

void ZRKnob::setProceduralSweep(float start, float sweepDegrees) {
    startAngle = start;
    sweepAngle = sweepDegrees;
    invalidate();
}

void ZRKnob::onPaddingRectChanged(const qk::RectT<int>& old) {
    ZRWidget::onPaddingRectChanged(old);
    updateSizeFromStrip();
}

void ZRKnob::onUIScaleChanged(float oldScale) {
    ZRWidget::onUIScaleChanged(oldScale);
    updateSizeFromStrip();
}

bool ZRKnob::applyCSSLayoutAffecting(const css::ComputedStyle* cssStyle) {
    const bool changed = ZRWidget::applyCSSLayoutAffecting(cssStyle);
    updateSizeFromStrip();
    return changed;
}

PreferredSize ZRKnob::onCalculatePreferredContentSize(SizeConstraints constraints) {
    const LayoutParams* params = getLayoutParams();
    // Without a set width, tries the strip once more before the base measures.
    if (params == nullptr || params->prefWidth <= 0) updateSizeFromStrip();
    return ZRWidget::onCalculatePreferredContentSize(constraints);
}

void ZRKnob::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> box = getPaddingRect();
    if (!isProcedural) {
        paintStrip(list, box);
        return;
    }
    switch (shape) {
    case ProceduralShape::Dial: paintDial(list, box); break;
    case ProceduralShape::Arc: paintArc(list, box, false); break;
    case ProceduralShape::Line: paintArc(list, box, true); break;
    }
}

void ZRKnob::paintStrip(DrawList* list, const qk::RectT<int>& box) {
    BitmapFragment* image = getCSSBackgroundFragment();
    int fw = 0, fh = 0, n = 0, rows = 0;
    if (!stripGeometry(image, fw, fh, n, rows)) return;
    const int i = frameAt(getNormalizedValue(), n);
    // Target box, then source cell. Frames run down one column before the next: with 10 rows,
    // frame 13 is column 1, row 3.
    const float part[8] = {float(box.x), float(box.y), float(box.w), float(box.h),
                           float((i / rows) * fw), float((i % rows) * fh), float(fw), float(fh)};
    list->atlasImageStretchPart(image->image, part, qk::Color(0xFFFFFFFFu), 0);
}

void ZRKnob::paintDial(DrawList* list, const qk::RectT<int>& box) {
    if (std::min(box.w, box.h) < 3) return;
    const Dial d = dialOf(box);
    const float rw = std::max(0.22f * d.r, 2.0f);
    // Puts the ring's outer edge half a pixel inside the circle: r 20 gives rw 4.4 and fr 17.3,
    // and 17.3 + 2.2 = 19.5.
    float fr = d.r - rw / 2 - 0.5f;
    if (fr < 1) fr = d.r;
    list->beginPath();
    list->circle(d.cx, d.cy, fr);
    list->fillPath(style.face, kConvexAA);
    list->beginPath();
    list->circle(d.cx, d.cy, fr);
    list->strokePath(style.ring, rw, kSquareCaps);
    radialLine(list, d, float(valueAngle()) * kDegToRad, 0.18f * fr, 0.86f * fr);
    list->strokePath(style.pointer, std::max(0.26f * fr, 2.0f), kSquareCaps);
}

void ZRKnob::paintArc(DrawList* list, const qk::RectT<int>& box, bool line) {
    if (std::min(box.w, box.h) < 3) return;
    const Dial d = dialOf(box);
    const float t = std::max(d.r * style.thickness, 2.0f);
    // Leaves room for the end dot, whose resting radius is 0.6 t.
    float arcR = d.r - 0.6f * t - 1;
    if (arcR < 1) arcR = d.r;
    const bool captured = getCapturedWidget() == this;
    // While another widget holds the capture, hovering does not light this one.
    const bool hovered = getCapturedWidget() == nullptr && getCapturedOrHoveredWidget() == this;
    const float e = captured ? 0.3f : hovered ? 0.15f : 0.0f;
    const qk::Color valueColor = e > 0 ? style.value.lighten(e) : style.value;
    const float a0 = startAngle * kDegToRad, a1 = (startAngle + sweepAngle) * kDegToRad;
    const float av = float(valueAngle()) * kDegToRad;
    const qk::Color track = !line && e > 0 ? style.track.lighten(0.6f * e) : style.track;
    list->beginPath();
    list->arc(d.cx, d.cy, arcR, a0, a1, Winding::CW);
    list->strokePath(track, t, kRoundCaps);
    if (line) {
        radialLine(list, d, av, 0.28f * arcR, 0.72f * arcR);
        list->strokePath(valueColor, std::max(0.15f * d.r, 2.0f), kSquareCaps);
        return;
    }
    // Near zero there is no arc to show, only the end dot.
    if (getNormalizedValue() > 0.0005) {
        if (e > 0) {
            // Wider and translucent, so it goes beneath the value arc as a glow.
            list->beginPath();
            list->arc(d.cx, d.cy, arcR, a0, av, Winding::CW);
            list->strokePath(valueColor.withAlphaF(captured ? 0.3f : 0.18f), (captured ? 2.3f : 1.9f) * t, kRoundCaps);
        }
        list->beginPath();
        list->arc(d.cx, d.cy, arcR, a0, av, Winding::CW);
        list->strokePath(valueColor, t, kRoundCaps);
    }
    list->beginPath();
    list->circle(d.cx + std::cos(av) * arcR, d.cy + std::sin(av) * arcR, (captured ? 0.78f : 0.6f) * t);
    list->fillPath(valueColor, kConvexAA);
}

} // namespace zr
