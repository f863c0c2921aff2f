/*
 * Draws a hue ring around a saturation and lightness triangle and turns pointer input into an HSLA
 * colour. onEvent chooses ring or triangle on the press and holds to it during the drag;
 * setColorHslInternal then stores the colour, asks for a repaint and sends Changed. Painting and
 * picking share the same radius and corner helpers, so what is drawn and what is picked agree.
 * Angles run counterclockwise from the right; as y grows downwards, sines are subtracted.
 */
#include "zr/controls/value/zr_hsl_color_wheel.h"

#include "zr/controls/value/color_picker_parts.h"
#include "zr/controls/value/design_units.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;
// Inner radius of the ring as a share of the outer one. Painting, the hit test and the triangle's
// size all depend on it.
constexpr float kInner = 0.78f;
constexpr int kSegments = 96;
constexpr FocusReason kPointerFocus = 2;

// The ring's unit circle, vertex colours and triangle indices, shared by
// every wheel.
struct RingMesh {
    float cosines[kSegments + 1];
    float sines[kSegments + 1];
    // Two vertices per angle, the inner at 2 * i and the outer at 2 * i + 1; onPaint must lay out
    // its positions the same way.
    qk::Color colors[2 * (kSegments + 1)];
    uint16_t indices[6 * kSegments];
};

const RingMesh& makeHslWheelRing() {
    static const RingMesh mesh = [] {
        RingMesh m{};
        // The loop includes kSegments, so the first angle comes twice, as hue 0 and as hue 1. The
        // closing segment thus has its own vertices and needs no index that wraps around.
        for (int i = 0; i <= kSegments; ++i) {
            const float a = float(i) * kTwoPi / kSegments;
            m.cosines[i] = std::cos(a);
            m.sines[i] = std::sin(a);
            m.colors[2 * i] = m.colors[2 * i + 1] = qk::Color(qk::ColorHSLA(float(i) / kSegments, 1, 0.5f, 1));
        }
        for (int j = 0; j < kSegments; ++j) {
            const uint16_t v = uint16_t(2 * j);
            // Two triangles fill the gap between one inner and outer pair and the next: segment 0
            // uses 0, 2, 1 and 1, 2, 3. The highest index is 2 * 95 + 3 = 193, the last of the 194
            // vertices.
            const uint16_t tri[6] = {v, uint16_t(v + 2), uint16_t(v + 1), uint16_t(v + 1), uint16_t(v + 2), uint16_t(v + 3)};
            std::copy(tri, tri + 6, m.indices + 6 * j);
        }
        return m;
    }();
    return mesh;
}

// The comparison is exact and includes the hue, so turning the ring on a grey counts as a change
// although the visible colour stays the same.
bool sameHsla(const qk::ColorHSLA& a, const qk::ColorHSLA& b) {
    return a.hue == b.hue && a.saturation == b.saturation && a.lightness == b.lightness && a.alpha == b.alpha;
}

qk::Vec2T<float> centreOf(const qk::RectT<int>& r) { return {float(r.x) + float(r.w) / 2, float(r.y) + float(r.h) / 2}; }

} // namespace

ZRHslColorWheel::ZRHslColorWheel() { setIsFocusable(true); }

// The limits are one step of an 8-bit channel away from grey, black and white, where the hue no
// longer shows.
bool ZRHslColorWheel::isHueUndefined(const qk::ColorHSLA& c) {
    return c.saturation < 1.0f / 255 || c.lightness < 1.0f / 255 || c.lightness > 254.0f / 255;
}

void ZRHslColorWheel::setColorHsl(qk::ColorHSLA c) {
    if (isHueUndefined(c)) c.hue = hsla.hue;
    setColorHslInternal(c, false);
}

// An equal colour is dropped unless forced. onEvent forces it because the drag flag alone may have
// changed, and listeners need that event too. The colour is stored before the event, so handlers
// read the new one.
void ZRHslColorWheel::setColorHslInternal(const qk::ColorHSLA& c, bool force) {
    if (!force && sameHsla(c, hsla)) return;
    hsla = c;
    invalidate();
    WidgetEvent changed(EventType::Changed);
    changed.inProgress = changeInProgress;
    invokeEvent(changed);
}

// Half the shorter side less a margin, and 0 when the margin uses it up. At one pixel per design
// unit, 256 by 200 gives 100 - 8 = 92, and triangleRadius then gives 0.78 * 92 - 4 = 67.76.
float ZRHslColorWheel::outerRadius(const qk::RectT<int>& rect) const {
    return std::max(float(std::min(rect.w, rect.h)) / 2 - float(designUnitsToPx(dimConv(), 8.0)), 0.0f);
}

float ZRHslColorWheel::triangleRadius(const qk::RectT<int>& rect) const {
    return std::max(kInner * outerRadius(rect) - float(designUnitsToPx(dimConv(), 4.0)), 0.0f);
}

// p0 is the pure hue, p1 white and p2 black, each a third of a turn further on. onPaint,
// slSelectorPos and barycentricToSL rely on this order.
void ZRHslColorWheel::triangleCorners(const qk::RectT<int>& rect, qk::Vec2T<float>& p0, qk::Vec2T<float>& p1,
                                      qk::Vec2T<float>& p2) const {
    const qk::Vec2T<float> c = centreOf(rect);
    const float r = triangleRadius(rect), a = hsla.hue * kTwoPi;
    const auto at = [&](float angle) { return qk::Vec2T<float>{c.x + std::cos(angle) * r, c.y - std::sin(angle) * r}; };
    p0 = at(a);
    p1 = at(a + kTwoPi / 3);
    p2 = at(a + 2 * kTwoPi / 3);
}

qk::Vec2T<float> ZRHslColorWheel::hueSelectorPos(const qk::RectT<int>& rect) const {
    const qk::Vec2T<float> c = centreOf(rect);
    // The marker rides the middle of the band, at 0.89 of the outer radius.
    const float R = outerRadius(rect), mid = (R + kInner * R) / 2, a = hsla.hue * kTwoPi;
    return {c.x + std::cos(a) * mid, c.y - std::sin(a) * mid};
}

qk::Vec2T<float> ZRHslColorWheel::slSelectorPos(const qk::RectT<int>& rect) const {
    qk::Vec2T<float> p0, p1, p2;
    triangleCorners(rect, p0, p1, p2);
    const float s = hsla.saturation, l = hsla.lightness;
    // These weights undo barycentricToSL: saturation is the share of p0, lightness less half the
    // saturation that of white, and black gets the rest. Saturation 0 with lightness 0.5 gives 0,
    // 0.5, 0.5, the middle of the edge between white and black.
    const float w1 = std::max(l - s / 2, 0.0f), w2 = std::max(1 - s - (l - s / 2), 0.0f);
    return {p0.x * s + p1.x * w1 + p2.x * w2, p0.y * s + p1.y * w1 + p2.y * w2};
}

void ZRHslColorWheel::barycentricToSL(const qk::RectT<int>& rect, qk::Vec2T<float> p, float& s, float& l) const {
    qk::Vec2T<float> p0, p1, p2;
    triangleCorners(rect, p0, p1, p2);
    const double det = double(p1.y - p2.y) * (p0.x - p2.x) + double(p2.x - p1.x) * (p0.y - p2.y);
    double u = 1, v = 0, w = 0;
    // A triangle shrunk to a point has no area to divide by; the starting shares then stand and
    // give saturation 1 and lightness 0.5.
    if (std::fabs(det) > 1e-6) {
        u = (double(p1.y - p2.y) * (p.x - p2.x) + double(p2.x - p1.x) * (p.y - p2.y)) / det;
        v = (double(p2.y - p0.y) * (p.x - p2.x) + double(p0.x - p2.x) * (p.y - p2.y)) / det;
        w = 1 - u - v;
    }
    const auto unit = [](double x) { return std::isnan(x) ? 0.0 : std::clamp(x, 0.0, 1.0); };
    // A point outside the triangle has a negative share. Cutting it to 0 and dividing by the new
    // sum brings the pick back to the border: 0.5, 0.8, -0.3 becomes about 0.385, 0.615, 0, hence
    // saturation 0.385 and lightness 0.808.
    u = unit(u), v = unit(v), w = unit(w);
    const double sum = u + v + w;
    if (sum > 1e-6) u /= sum, v /= sum;
    s = float(std::min(u, 1.0));
    l = float(u / 2 + v);
}

bool ZRHslColorWheel::onEvent(const WidgetEvent& event) {
    const bool move = event.type == EventType::MouseMove && getCapturedWidget() == this;
    if (event.type != EventType::Click && event.type != EventType::MouseDown && !move) return false;
    const qk::RectT<int> rect = getPaddingRect();
    if (rect.w < 1 || rect.h < 1) return false;
    const qk::Vec2T<float> c = centreOf(rect);
    const float dx = float(event.targetX) - c.x, dy = float(event.targetY) - c.y;
    if (event.type == EventType::MouseDown) {
        setFocusedWidget(this, kPointerFocus);
        const float R = outerRadius(rect), distance = std::sqrt(dx * dx + dy * dy);
        // A press off the band counts as the triangle, even beyond the outer edge. The choice
        // holds for the moves that follow, so a ring drag may stray into the middle and still turn
        // the hue.
        dragTarget = distance >= kInner * R && distance <= R ? Ring : Triangle;
    }
    const bool inProgress = event.type != EventType::Click;
    qk::ColorHSLA next = hsla;
    if (dragTarget == Ring) {
        // atan2 yields -0.5 to 0.5 of a turn, and negative results are shifted up by one: a
        // pointer straight below the centre gives -0.25, stored as 0.75.
        float h = std::atan2(-dy, dx) / kTwoPi;
        next.hue = h < 0 ? h + 1 : h;
    } else {
        barycentricToSL(rect, {float(event.targetX), float(event.targetY)}, next.saturation, next.lightness);
    }
    // A move that alters neither colour nor flag sends nothing. A press on the current colour
    // still sends, as it raises the flag, and the Click that ends it sends again to lower it.
    if (inProgress != changeInProgress || !sameHsla(next, hsla)) {
        changeInProgress = inProgress;
        setColorHslInternal(next, true);
    }
    return event.type != EventType::Click;
}

// Ends a drag that loses the capture before a Click has ended it; the colour keeps its last
// dragged value. After a Click, changeInProgress is already false and nothing is sent here.
void ZRHslColorWheel::onCaptureChanged(bool captured) {
    if (captured || !changeInProgress) return;
    changeInProgress = false;
    dragTarget = None;
    WidgetEvent changed(EventType::Changed);
    invokeEvent(changed);
}

void ZRHslColorWheel::drawCursor(DrawList* list, qk::Vec2T<float> centre, qk::Color color) {
    const qk::DimensionConverter conv = dimConv();
    const float r = float(designUnitsToPx(conv, getCapturedWidget() == this ? 7.0 : 6.0));
    drawPickerCursor(list, centre, r, float(designUnitsToPx(conv, 1.5)), color);
}

void ZRHslColorWheel::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> rect = getPaddingRect();
    if (rect.w < 1 || rect.h < 1) return;
    const float R = outerRadius(rect);
    if (!(R > 0)) return;
    const RingMesh& mesh = makeHslWheelRing();
    const qk::Vec2T<float> c = centreOf(rect);
    const float r = kInner * R;
    float positions[4 * (kSegments + 1)];
    for (int i = 0; i <= kSegments; ++i) {
        positions[4 * i] = c.x + mesh.cosines[i] * r;
        positions[4 * i + 1] = c.y - mesh.sines[i] * r;
        positions[4 * i + 2] = c.x + mesh.cosines[i] * R;
        positions[4 * i + 3] = c.y - mesh.sines[i] * R;
    }
    list->indexedTriList(positions, nullptr, 2 * (kSegments + 1), mesh.colors, 2 * (kSegments + 1), mesh.indices,
                         6 * kSegments, 0);
    qk::Vec2T<float> p0, p1, p2;
    triangleCorners(rect, p0, p1, p2);
    const float corners[6] = {p0.x, p0.y, p1.x, p1.y, p2.x, p2.y};
    const qk::Color pure(qk::ColorHSLA(hsla.hue, 1, 0.5f, 1));
    const qk::Color cornerColors[3] = {pure, qk::Color(0xFFFFFFFFu), qk::Color(0xFF000000u)};
    static constexpr uint16_t kTriangle[3] = {0, 1, 2};
    list->indexedTriList(corners, nullptr, 3, cornerColors, 3, kTriangle, 3, 0);
    // The markers come last so that they lie over the ring and the triangle. The hue marker shows
    // the pure hue whatever the saturation.
    drawCursor(list, hueSelectorPos(rect), pure);
    drawCursor(list, slSelectorPos(rect), getColor());
}

PreferredSize ZRHslColorWheel::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size = ZRWidget::onCalculatePreferredContentSize(constraints);
    const int side = designUnitsToPxInt(dimConv(), 256);
    // The preferred side is at least 256 design units, while a maximum of at least 10000 leaves a
    // layout room to enlarge the wheel.
    size.prefWidth = std::max(size.prefWidth, side);
    size.prefHeight = std::max(size.prefHeight, side);
    size.maxWidth = std::max(size.maxWidth, 10000);
    size.maxHeight = std::max(size.maxHeight, 10000);
    return size;
}

} // namespace zr
