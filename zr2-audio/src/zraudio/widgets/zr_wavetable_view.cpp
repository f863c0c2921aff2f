/*
 * Shows a wavetable as a 3D stack of curves or as one flat curve, and can instead show a sample
 * overview or a zone map. Curves are sampled ahead of painting: rebuild fills the unwarped stack
 * and the peak used for scaling, while sampleCurrent computes the single curve at the current
 * position with both warps applied. Changing position or warp therefore redoes only that one
 * curve, but a different wavetable needs a rebuild. Input follows the mode too: a press edits the
 * sample view, draws values through a callback, or toggles between 3D and flat.
 */
#include "zraudio/widgets/zr_wavetable_view.h"

#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

namespace warp = dsp::synth::warp;

// Modes that bend the phase before the table is read. In this and the next two tests an amount of
// 0.0001 or less means the warp is off, and no mode passes more than one of them.
bool isPhaseWarp(int mode, float amount) {
    static constexpr int kModes[] = {4, 5, 6, 12, 33, 35, 44, 45, 46, 47, 50};
    return amount > 0.0001f && std::find(std::begin(kModes), std::end(kModes), mode) != std::end(kModes);
}
// Modes that reshape the value after the table is read.
bool isShaper(int mode, float amount) { return amount > 0.0001f && ((mode >= 1 && mode <= 3) || (mode >= 22 && mode <= 32)); }
bool isBalance(int mode, float amount) { return amount > 0.0001f && mode == 15; }

qk::Color withAlpha(qk::Color c, int alpha) {
    return qk::Color((c.value & 0x00FFFFFFu) | uint32_t(std::clamp(alpha, 0, 255)) << 24);
}

} // namespace

ZRWavetableView::ZRWavetableView() { setIsFocusable(false); }

// Needs a wavetable; callers check the pointer first.
float ZRWavetableView::sampleAt(float phase, float framePosition) const {
    return wavetable->sampleAtLevel(phase, 0, framePosition, false);
}

// The order matters: phase warps choose where to read, the balance mix combines two reads, and
// shapers then bend the result. Slot 1 is applied before slot 2. Without a wavetable the previous
// curve is kept.
void ZRWavetableView::sampleCurrent() {
    if (wavetable == nullptr || wavetable->frameCount < 1) return;
    // Position 0.5 in a table of 8 frames gives frame 3.5, halfway between two frames.
    const float frame = std::max(position, 0.0f) * float(wavetable->frameCount - 1);
    const bool balance1 = isBalance(warpMode1, warpAmount1), balance2 = isBalance(warpMode2, warpAmount2);
    const float l = balance1 ? warpAmount1 : warpAmount2;
    for (int i = 0; i < kPoints; ++i) {
        // Covers one cycle without repeating its end: the last point lies one step before phase 1.
        float p = float(i) / kPoints;
        if (isPhaseWarp(warpMode1, warpAmount1)) p = warp::warpPhase(p, warpMode1, warpAmount1);
        if (isPhaseWarp(warpMode2, warpAmount2)) p = warp::warpPhase(p, warpMode2, warpAmount2);
        float value = 0;
        if (balance1 || balance2) {
            // The second read is half a cycle away, wrapped into 0..1: phase 0.75 reads 0.25.
            const float m = sampleAt(p, frame), o = sampleAt(p + 0.5f - std::floor(p + 0.5f), frame);
            // Blends the sum of the two reads, which holds the even harmonics, with their
            // difference, which holds the odd ones. At 0.5 the result is m, the unchanged wave; at
            // 1 only 0.5 * (m + o) remains, and near 0 only 0.5 * (m - o).
            value = std::min(l, 0.5f) * (m + o) + (l <= 0.5f ? 0.5f : 1 - l) * (m - o);
        } else {
            value = sampleAt(p, frame);
        }
        // The amount drives the shaper's input: 0.5 multiplies the value by 5 before shaping.
        if (isShaper(warpMode1, warpAmount1)) value = warp::warpShapeIdeal((1 + 8 * warpAmount1) * value, warpMode1);
        if (isShaper(warpMode2, warpAmount2)) value = warp::warpShapeIdeal((1 + 8 * warpAmount2) * value, warpMode2);
        current[i] = value;
    }
}

// Call it again whenever the wavetable or its contents change; the curves are copies. It requests
// no repaint. With no usable table the flag is cleared, so onPaint draws no curves.
void ZRWavetableView::rebuild() {
    if (wavetable == nullptr || wavetable->frameCount < 1) {
        tablesValid = false;
        frameCurveCount = 0;
        return;
    }
    const int n = wavetable->frameCount;
    float largest = 0;
    for (int i = 0; i < kStackRows; ++i)
        for (int j = 0; j < kPoints; ++j) {
            // Rows are spread evenly from the first frame to the last, whatever the frame count; a
            // table with one frame gives identical rows.
            stackRows[i][j] = sampleAt(float(j) / kPoints, float(i) / (kStackRows - 1) * float(n - 1));
            largest = std::max(largest, std::fabs(stackRows[i][j]));
        }
    frameCurveCount = std::min(n, kMaxFrameCurves);
    for (int i = 0; i < frameCurveCount; ++i) {
        // While the frame count is within kMaxFrameCurves, each curve falls on a real frame. Above
        // that, the curves are spread evenly over the table.
        const float at = frameCurveCount > 1 ? float(i) / float(frameCurveCount - 1) * float(n - 1) : 0.0f;
        for (int j = 0; j < kPoints; ++j) {
            frameCurves[i][j] = sampleAt(float(j) / kPoints, at);
            largest = std::max(largest, std::fabs(frameCurves[i][j]));
        }
    }
    // The floor keeps the peak above zero for a silent table. Warped output is not part of this
    // measurement.
    peak = std::max(largest, 0.001f);
    tablesValid = true;
    sampleCurrent();
}

void ZRWavetableView::setWarp(int mode1, float amount1, int mode2, float amount2) {
    if (mode1 == warpMode1 && amount1 == warpAmount1 && mode2 == warpMode2 && amount2 == warpAmount2) return;
    warpMode1 = mode1;
    warpAmount1 = amount1;
    warpMode2 = mode2;
    warpAmount2 = amount2;
    // Without valid tables the new warp is only stored; the next rebuild samples with it.
    if (tablesValid) sampleCurrent();
    invalidate();
}

void ZRWavetableView::setPosition(float p) {
    p = std::clamp(p, 0.0f, 1.0f);
    // Builds the tables on first use. This path skips the threshold below, so the curve appears
    // even if the position equals the stored one.
    if (!tablesValid && wavetable != nullptr && wavetable->frameCount > 0) {
        rebuild();
        if (!tablesValid) return;
        position = p;
        // The rebuild sampled the curve at the old position, so it is sampled again here.
        sampleCurrent();
        invalidate();
        return;
    }
    // Compares with the last accepted position, so slow drift still adds up: from 0.5, a move to
    // 0.50005 is ignored but a later 0.5002 is taken.
    if (std::fabs(p - position) < 0.0001f) return;
    position = p;
    sampleCurrent();
    invalidate();
}

void ZRWavetableView::setSampleWindow(float start, float end) {
    // While a marker is dragged, outside updates are dropped so that they cannot pull it away from
    // the pointer. They are not replayed afterwards.
    if (dragMarker >= 0) return;
    start = std::max(start, 0.0f);
    end = std::min(end, 1.0f);
    if (start == windowStart && end == windowEnd) return;
    windowStart = start;
    windowEnd = end;
    if (sampleMode) invalidate();
}

void ZRWavetableView::setLoopRegion(float start, float end, float fade) {
    fade = std::clamp(fade, 0.0f, 1.0f);
    if (start == loopStart && end == loopEnd && fade == loopFade) return;
    loopStart = start;
    loopEnd = end;
    loopFade = fade;
    if (sampleMode) invalidate();
}

// Accepts the ends in either order and keeps the view at least 0.002 wide. Two ends at 0.5 give
// 0.5..0.502; two at 0.999 would pass the end, so the view becomes 0.998..1.
void ZRWavetableView::setSampleView(float a, float b) {
    float lo = std::max(std::min(a, b), 0.0f), hi = std::min(std::max(a, b), 1.0f);
    if (hi - lo < 0.002f) hi = lo + 0.002f;
    if (hi > 1) {
        lo = 0.998f;
        hi = 1;
    }
    if (lo == viewStart && hi == viewEnd) return;
    viewStart = lo;
    viewEnd = hi;
    invalidate();
}

// Locking returns to the full view; unlocking leaves the view where it is.
void ZRWavetableView::setSampleViewLocked(bool on) {
    viewLocked = on;
    if (on && (viewStart != 0 || viewEnd != 1)) {
        viewStart = 0;
        viewEnd = 1;
        invalidate();
    }
}

void ZRWavetableView::setZoneBands(const int* low, const int* high, int count) {
    count = std::clamp(count, 0, kMaxZones);
    bool changed = count != zoneCount;
    for (int i = 0; i < count && low != nullptr && high != nullptr; ++i) {
        // Each band is held to 0..127 and put in order, so 72 and 60 are stored as 60..72.
        const int a = std::clamp(low[i], 0, 127), b = std::clamp(high[i], 0, 127);
        const int lo = std::min(a, b), hi = std::max(a, b);
        changed |= lo != zoneLow[i] || hi != zoneHigh[i];
        zoneLow[i] = lo;
        zoneHigh[i] = hi;
    }
    zoneCount = count;
    if (changed && zoneMapMode) invalidate();
}

// The result can have a negative size in a tiny widget: a padding width of 10 gives -2. Callers
// check it before drawing or dividing.
qk::RectT<float> ZRWavetableView::contentArea() const {
    const qk::RectT<int> p = getPaddingRect();
    return {float(p.x + 6), float(p.y + 6), float(p.w - 12), float(p.h - 12)};
}

// The inverse of sampleXFor. With a view of 0.25..0.75 over 200 pixels, a point 100 pixels in
// gives 0.5. Points outside the rectangle give positions outside the view.
float ZRWavetableView::sampleNormFor(float x, const qk::RectT<float>& r) const {
    if (r.w < 1) return viewStart;
    return viewStart + (x - r.x) / r.w * (viewEnd - viewStart);
}

// Positions outside the view land outside the rectangle; nothing is clamped here.
float ZRWavetableView::sampleXFor(float pos, const qk::RectT<float>& r) const {
    const float span = viewEnd - viewStart;
    if (span <= 0.000000001f) return r.x;
    return r.x + (pos - viewStart) / span * r.w;
}

// ---- Input ----

bool ZRWavetableView::onDrawEvent(const WidgetEvent& e) {
    const bool press = (e.type == EventType::MouseDown && (e.button == MouseButton::Left || e.touch)) ||
                       e.type == EventType::TouchDown;
    const bool release = e.type == EventType::MouseUp || e.type == EventType::TouchUp;
    const bool move = e.type == EventType::MouseMove || e.type == EventType::TouchMove;
    // Handled before the size check, so a gesture that has begun is ended even if the widget has
    // shrunk meanwhile.
    if (release && drawing) {
        drawing = false;
        if (onDrawGesture) onDrawGesture(false);
        return true;
    }
    // Moves count only between a press and its release.
    if (!press && !(move && drawing)) return false;
    const qk::RectT<float> r = contentArea();
    if (r.w < 2 || r.h < 2) return true;
    // The top edge is 1, the middle 0 and the bottom -1; a quarter of the way down gives 0.5.
    const float value = std::clamp(1 - 2 * (float(e.targetY) - r.y) / r.h, -1.0f, 1.0f);
    if (press) {
        drawing = true;
        // Announced before the first value is sent, so the listener sees the gesture start ahead
        // of its edits.
        if (onDrawGesture) onDrawGesture(true);
    }
    if (onDraw) {
        const float u = std::clamp((float(e.targetX) - r.x) / r.w, 0.0f, 0.99999f);
        // Maps the width to slots: halfway across with a resolution of 256 gives slot 128. The
        // resolution must be at least 1 for the clamp bounds to be in order.
        onDraw(std::clamp(int(u * float(drawResolution)), 0, drawResolution - 1), value);
    }
    return true;
}

bool ZRWavetableView::onEvent(const WidgetEvent& e) {
    // Comes first so that the menu works in each mode. After it, sample mode takes precedence over
    // drawing, and the 3D toggle is what remains.
    if (e.type == EventType::ContextMenu && onContextMenu) {
        onContextMenu(this);
        return true;
    }
    if (sampleMode) return onSampleEvent(e);
    if (onDraw) return onDrawEvent(e);
    const bool press = (e.type == EventType::MouseDown && (e.button == MouseButton::Left || e.touch)) ||
                       e.type == EventType::TouchDown;
    if (!press || e.target != this) return false;
    show3D = !show3D;
    invalidate();
    return true;
}

// Keeps children out of hit testing, so this widget receives the input itself. The right and
// bottom edges are exclusive.
HitStatus ZRWavetableView::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    const qk::RectT<int> p = getPaddingRect();
    if (point.x < p.x || point.y < p.y || point.x >= p.x + p.w || point.y >= p.y + p.h) return HitStatus::None;
    return ZRWidget::getHitStatus(point, touch) == HitStatus::None ? HitStatus::None : HitStatus::HitNoChildren;
}

// ---- Painting ----

void ZRWavetableView::draw3DCurve(DrawList* list, const qk::RectT<float>& r, float a, const float* values, qk::Color c,
                                  float width) const {
    // Depth a runs from 0 at the back to 1 in front. The back curve spans 0.3 to 0.95 of the width
    // at 0.12 of the height; the front one spans the full width at 0.74, with a larger vertical
    // scale.
    const float left = r.x + 0.3f * r.w * (1 - a), right = r.x + r.w * (1 - 0.05f * (1 - a));
    const float base = r.y + r.h * (0.12f + 0.62f * a);
    // Peaks above 1 shrink the curve to fit, while quieter tables keep their true size instead of
    // being enlarged.
    const float scale = (0.07f + 0.13f * a) * r.h / std::max(peak, 1.0f);
    list->beginPath();
    for (int i = 0; i < kPoints; ++i) {
        const float x = left + float(i) / (kPoints - 1) * (right - left), y = base - values[i] * scale;
        if (i == 0) list->moveTo(x, y);
        else list->lineTo(x, y);
    }
    list->strokePath(c, width, 25);
}

void ZRWavetableView::draw2D(DrawList* list, const qk::RectT<float>& r, float width) const {
    const float mid = r.y + r.h / 2, scale = 0.42f * r.h / std::max(peak, 1.0f);
    list->beginPath();
    list->moveTo(r.x, r.y + r.h);
    for (int i = 0; i < kPoints; ++i) list->lineTo(r.x + float(i) / (kPoints - 1) * r.w, mid - current[i] * scale);
    list->lineTo(r.x + r.w, r.y + r.h);
    list->closePath();
    list->fillPath(withAlpha(fillColor, 40), 5);
    // The outline needs its own path: stroking the filled shape would also draw its sides and
    // bottom edge.
    list->beginPath();
    for (int i = 0; i < kPoints; ++i) {
        const float x = r.x + float(i) / (kPoints - 1) * r.w, y = mid - current[i] * scale;
        if (i == 0) list->moveTo(x, y);
        else list->lineTo(x, y);
    }
    list->strokePath(lineColor, 1.4f * width, 25);
}

void ZRWavetableView::drawUnisonLines(DrawList* list, const qk::RectT<float>& r, float width) const {
    // A single voice has no spread to show, and the division below needs at least two.
    if (unisonCount < 2) return;
    list->beginPath();
    for (int i = 0; i < unisonCount; ++i) {
        // Places the lines evenly around the centre: three of them at spread 1 stand at 0.05, 0.5
        // and 0.95 of the width.
        const float x = r.x + r.w / 2 + (2.0f * float(i) / float(unisonCount - 1) - 1) * unisonSpread * 0.45f * r.w;
        list->moveTo(x, r.y + 0.06f * r.h);
        list->lineTo(x, r.y + 0.94f * r.h);
    }
    list->strokePath(unisonColor, 0.5f * width, 25);
}

void ZRWavetableView::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<float> r = contentArea();
    if (r.w < 5 || r.h < 5) return;
    // Zero and values of -5555 or less bypass scaling and are passed on unchanged.
    const float w = lineWidth == 0 || lineWidth <= -5555 ? lineWidth : dimConv().scaleFloat(lineWidth);
    if (zoneMapMode) return drawZoneMap(list, r, w);
    // Sample mode with fewer than two frames falls through to the wavetable curves, if those are
    // valid.
    if (sampleMode && sampleData != nullptr && sampleFrames > 1) return drawSampleOverview(list, r, w);
    if (!tablesValid) return;
    if (show3D) {
        // Painted from back to front, with nearer curves more opaque: the rows go from alpha 30 to
        // 120.
        for (int i = 0; i < kStackRows; ++i) {
            const float e = float(i) / (kStackRows - 1);
            draw3DCurve(list, r, e, stackRows[i], withAlpha(backColor, int(30 + 90 * e)), 0.85f * w);
        }
        for (int i = 0; i < frameCurveCount; ++i) {
            const float e = frameCurveCount > 1 ? float(i) / float(frameCurveCount - 1) : 1.0f;
            draw3DCurve(list, r, e, frameCurves[i], withAlpha(frameColor, int(120 + 120 * e)), w);
        }
        // The position doubles as the depth, so the current curve slides through the stack to the
        // place of the frame it shows. It is drawn last so that no other curve covers it.
        draw3DCurve(list, r, std::max(position, 0.0f), current, lineColor, 1.7f * w);
    } else {
        draw2D(list, r, w);
    }
    drawUnisonLines(list, r, w);
}

} // namespace zr
