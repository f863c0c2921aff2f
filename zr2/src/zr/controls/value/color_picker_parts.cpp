// The saturation/value square and the hue and opacity bars of the colour
// picker.

#include "zr/controls/value/color_picker_parts.h"

#include "zr/controls/value/design_units.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

// Red, green and blue are equal in each of these, so the channel order of the packed value doesn't
// matter for them.
constexpr qk::Color kWhite{0xFFFFFFFFu}, kLightGrey{0xFFD3D3D3u}, kBlack{0xFF000000u};

// Callers store the new value and the progress flag before calling this, so that a listener that
// reads the widget back finds the state the event reports.
void sendChanged(ZRWidget* widget, bool inProgress) {
    WidgetEvent changed(EventType::Changed);
    changed.inProgress = inProgress;
    widget->invokeEvent(changed);
}

// NaN fails both comparisons and comes back unchanged.
double clamp01(double v) { return v < 0.0 ? 0.0 : (v > 1.0 ? 1.0 : v); }

// The pointer's place in the padding rectangle as fractions of its size.
qk::Vec2T<double> pointerFraction(const ZRWidget* widget, const WidgetEvent& event) {
    // The fractions are not limited: in a 200 pixel wide rectangle an offset of 50 gives 0.25, and
    // a drag to 250 gives 1.25, so callers clamp. An empty side gives 0 instead of a division by
    // zero.
    const qk::RectT<int> r = widget->getPaddingRect();
    return {r.w > 0 ? double(event.targetX - r.x) / r.w : 0.0, r.h > 0 ? double(event.targetY - r.y) / r.h : 0.0};
}

// 1 at the top, 0 at and below the bottom.
float fromTop(double t) { return t > 1.0 ? 0.0f : float(1.0 - std::max(t, 0.0)); }

// Press, drag while captured and (for the square and hue bar) the click
// that ends the drag; whether the event is one of those.
bool isPickEvent(const ZRWidget* widget, const WidgetEvent& event, bool withClick) {
    if (event.type == EventType::MouseDown) return true;
    // Without capture a move is mere hovering and must not change the colour.
    if (event.type == EventType::MouseMove) return ZRWidget::getCapturedWidget() == widget;
    return withClick && event.type == EventType::Click;
}

// Only raises what the base class worked out: a preferred width of 240 pixels stays when width
// converts to 200. The large maximum lets a layout stretch the widget.
PreferredSize raisePreferred(PreferredSize size, const ZRWidget* widget, int width, int height) {
    const qk::DimensionConverter conv = widget->dimConv();
    size.prefWidth = std::max(size.prefWidth, designUnitsToPxInt(conv, width));
    size.prefHeight = std::max(size.prefHeight, designUnitsToPxInt(conv, height));
    size.maxWidth = std::max(size.maxWidth, 10000);
    size.maxHeight = std::max(size.maxHeight, 10000);
    return size;
}

void paintBarMarkers(DrawList* list, const ZRWidget* widget, const qk::RectT<int>& r, int markerY) {
    const qk::DimensionConverter conv = widget->dimConv();
    const float unit = float(designUnitsToPx(conv, 1.0));
    // The arrow size is 10 design units, but on a narrow bar about a third of its width, so that
    // the two tips don't meet. At one pixel per unit a bar 10 wide gives int(3.5 + 1) = 4; the
    // arrows are then 5 long across a span of 12, which leaves 2 pixels between the tips.
    const int m = std::min(designUnitsToPxInt(conv, 10), int(0.35 * r.w + unit));
    renderArrowsForVerticalBar(list, {float(r.x - 1), float(markerY)}, {float(m + 1), float(m)}, float(r.w + 2), unit);
}

} // namespace

// Exact comparison without tolerance. The setters use it to stay silent when given the colour they
// already hold, which also ends a round of widgets updating each other.
bool sameHsva(const qk::ColorHSVA& a, const qk::ColorHSVA& b) {
    return a.hue == b.hue && a.saturation == b.saturation && a.value == b.value && a.alpha == b.alpha;
}

// pos is the middle of the left arrow's base and size.y is half of its height. With pos (0, 50),
// size (5, 4) and barWidth 12 the left arrow is (0, 54), (0, 46), (5, 50) and the right one has
// its tip at (7, 50).
void renderArrowsForVerticalBar(DrawList* list, qk::Vec2T<float> pos, qk::Vec2T<float> size, float barWidth,
                                float lineWidth) {
    const float right = pos.x + barWidth;
    // The right arrow starts at its upper corner and the left one at its lower, so both outlines
    // run in the same direction.
    const qk::Vec2T<float> arrows[2][3] = {
        {{pos.x, pos.y + size.y}, {pos.x, pos.y - size.y}, {pos.x + size.x, pos.y}},
        {{right, pos.y - size.y}, {right, pos.y + size.y}, {right - size.x, pos.y}},
    };
    for (const auto& arrow : arrows) {
        list->beginPath();
        list->moveTo(arrow[0]);
        list->lineTo(arrow[1]);
        list->lineTo(arrow[2]);
        list->closePath();
        list->fillPath(kWhite, 5);
        list->strokePath(kBlack, lineWidth, 24);
    }
}

void drawPickerCursor(DrawList* list, qk::Vec2T<float> centre, float radius, float lineWidth, qk::Color color) {
    // color is a copy, so the caller's colour keeps its alpha.
    color.setA(255);
    list->beginPath();
    list->circle(centre, radius);
    list->fillPath(color, 4);
    list->beginPath();
    list->circle(centre, radius + lineWidth / 2);
    list->strokePath(kBlack, 1.5f * lineWidth, 25);
    list->beginPath();
    list->circle(centre, radius);
    list->strokePath(kWhite, lineWidth, 25);
}

void paintCheckerboard(DrawList* list, const qk::RectT<int>& rect, int cell, qk::Color first, qk::Color second) {
    list->fillQuad(rect, first);
    // A cell size of zero or less would keep the loops below from advancing.
    if (cell <= 0) return;
    const int right = rect.x + rect.w, bottom = rect.y + rect.h;
    int row = 0;
    // The first colour already covers everything, so only every second cell is drawn, shifted by
    // one cell in odd rows. For a width of 10 and cells of 4, row 0 fills 0 to 4 and 8 to 10, and
    // row 1 fills 4 to 8.
    for (int y = rect.y; y < bottom; y += cell, ++row) {
        const int h = std::min(cell, bottom - y);
        for (int x = rect.x + (row % 2 == 0 ? 0 : cell); x < right; x += 2 * cell)
            list->fillQuad(qk::RectT<int>(x, y, std::min(cell, right - x), h), second);
    }
}

// ---- Saturation and value --------------------------------------------------------

void ZRColorSaturationValueSelector::setColorInternal(const qk::ColorHSVA& c, bool force) {
    if (!force && sameHsva(c, hsva)) return;
    hsva = c;
    invalidate();
    // The flag is passed on as it stands, so a colour set from code during a drag is reported as
    // still in progress.
    sendChanged(this, changeInProgress);
}

bool ZRColorSaturationValueSelector::onEvent(const WidgetEvent& event) {
    if (!isPickEvent(this, event, true)) return false;
    const bool inProgress = event.type != EventType::Click;
    const qk::Vec2T<double> f = pointerFraction(this, event);
    const float s = float(clamp01(f.x)), v = fromTop(f.y);
    // A change of the flag alone is enough: the click that ends a drag at the last position must
    // still send a Changed that is no longer in progress. If losing the capture has already sent
    // it, a click at the same place sends nothing.
    if (inProgress != changeInProgress || s != hsva.saturation || v != hsva.value) {
        changeInProgress = inProgress;
        // Hue and alpha are left alone, so dragging to grey or black doesn't lose the hue. A press
        // at (50, 50) in a 200 pixel square gives saturation 0.25 and value 0.75.
        hsva.saturation = s;
        hsva.value = v;
        invalidate();
        sendChanged(this, changeInProgress);
    }
    // The click is used but returned as unhandled, unlike the press and the drag.
    return event.type != EventType::Click;
}

void ZRColorSaturationValueSelector::onCaptureChanged(bool captured) {
    // Ends a drag whose capture goes away, whether or not a click follows. Clearing the flag
    // before sending keeps a later click at the same place from reporting the end again.
    if (captured || !changeInProgress) return;
    changeInProgress = false;
    sendChanged(this, false);
}

void ZRColorSaturationValueSelector::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> r = getPaddingRect();
    if (r.w < 1 || r.h < 1) return;
    const qk::Color pure(qk::ColorHSVA(hsva.hue, 1, 1, 1));
    // The corners go clockwise from the top left. The first layer runs from white to the pure hue
    // across, the second from transparent to black downwards; together they show each saturation
    // and value at its place.
    list->fillQuadMultiColor(r, kWhite, pure, pure, kWhite);
    list->fillQuadMultiColor(r, qk::Color(0), qk::Color(0), kBlack, kBlack);
    // Keeps the cursor's centre 2 pixels inside the edges. The inner max is for squares under 4
    // pixels, where the upper bound would fall below the lower one, which std::clamp does not
    // allow.
    const int cx = std::clamp(int(r.x + 0.5 + clamp01(hsva.saturation) * r.w), r.x + 2, std::max(r.x + 2, r.x + r.w - 2));
    const int cy =
        std::clamp(int(r.y + 0.5 + clamp01(1.0 - hsva.value) * r.h), r.y + 2, std::max(r.y + 2, r.y + r.h - 2));
    const qk::DimensionConverter conv = dimConv();
    // The cursor grows while the square holds the capture.
    const float radius = float(designUnitsToPx(conv, getCapturedWidget() == this ? 10.0 : 7.5));
    const float line = float(designUnitsToPx(conv, 1.5));
    drawPickerCursor(list, {float(cx), float(cy)}, radius, line, qk::Color(hsva));
}

PreferredSize ZRColorSaturationValueSelector::onCalculatePreferredContentSize(SizeConstraints constraints) {
    return raisePreferred(ZRWidget::onCalculatePreferredContentSize(constraints), this, 200, 200);
}

// ---- Hue -----------------------------------------------------------------------------

void ZRColorHueSlider::setHue(float h, bool force) {
    // h is stored as given; only the pointer path clamps it to 0..1, so other callers have to keep
    // to that range.
    if (!force && h == hue) return;
    hue = h;
    invalidate();
    sendChanged(this, changeInProgress);
    invalidate();
}

bool ZRColorHueSlider::onEvent(const WidgetEvent& event) {
    if (!isPickEvent(this, event, true)) return false;
    const bool inProgress = event.type != EventType::Click;
    // Hue grows downwards, so the fraction is used directly and not turned round as value and
    // opacity are.
    const float h = float(clamp01(pointerFraction(this, event).y));
    if (inProgress != changeInProgress || h != hue) {
        // Set before setHue, which sends the flag with its event. The call is forced because the
        // flag may have changed while the hue did not.
        changeInProgress = inProgress;
        setHue(h, true);
    }
    return event.type != EventType::Click;
}

void ZRColorHueSlider::onCaptureChanged(bool captured) {
    if (captured || !changeInProgress) return;
    changeInProgress = false;
    sendChanged(this, false);
}

void ZRColorHueSlider::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> r = getPaddingRect();
    if (r.w < 1 || r.h < 1) return;
    list->beginClip(ClipRule::In);
    list->beginPath();
    list->roundedRect(r, 20.0f);
    list->fillPath(qk::Color(0x7F0000FFu), 4);
    list->endClip();
    // Seven stops bound six bands, so i + 1 stays in range at i = 5. The first and last are the
    // same red, as hue 0 and hue 1 are the same colour.
    static constexpr uint32_t kBands[] = {0xFF0000FF, 0xFF00FFFF, 0xFF00FF00, 0xFFFFFF00,
                                          0xFFFF0000, 0xFFFF00FF, 0xFF0000FF};
    for (int i = 0; i < 6; ++i) {
        // Worked out in floats so that the six bands fill the bar exactly: 200 pixels make bands
        // of 33.3, where whole pixels would leave 2 over.
        const float top = float(r.y) + float(r.h) * float(i) / 6.0f, height = float(r.h) / 6.0f;
        list->fillQuadMultiColor(float(r.x), top, float(r.w), height, qk::Color(kBands[i]), qk::Color(kBands[i]),
                                 qk::Color(kBands[i + 1]), qk::Color(kBands[i + 1]));
    }
    // The arrows reach one pixel past the bar on both sides, so the rounded clip has to go first.
    list->resetClip();
    paintBarMarkers(list, this, r, int(hue * r.h + r.y + 0.5f));
}

PreferredSize ZRColorHueSlider::onCalculatePreferredContentSize(SizeConstraints constraints) {
    return raisePreferred(ZRWidget::onCalculatePreferredContentSize(constraints), this, 20, 200);
}

// ---- Opacity ---------------------------------------------------------------------------

void ZRColorOpacitySlider::setColorOpacity(float a, bool force) {
    if (!force && a == hsva.alpha) return;
    hsva.alpha = a;
    invalidate();
    sendChanged(this, changeInProgress);
    invalidate();
}

void ZRColorOpacitySlider::setColorHsv(const qk::ColorHSVA& c) {
    if (sameHsva(c, hsva)) return;
    const bool alphaChanged = c.alpha != hsva.alpha;
    hsva = c;
    invalidate();
    // This widget's value is the opacity alone: another hue, saturation or value repaints the bar
    // but sends no Changed.
    if (alphaChanged) sendChanged(this, changeInProgress);
}

bool ZRColorOpacitySlider::onEvent(const WidgetEvent& event) {
    // Clicks are not taken here, so the end of a drag is reported by onCaptureChanged alone.
    if (!isPickEvent(this, event, false)) return false;
    const float a = fromTop(pointerFraction(this, event).y);
    if (!changeInProgress || a != hsva.alpha) {
        changeInProgress = true;
        setColorOpacity(a, true);
    }
    return true;
}

void ZRColorOpacitySlider::onCaptureChanged(bool captured) {
    if (captured || !changeInProgress) return;
    changeInProgress = false;
    sendChanged(this, false);
}

void ZRColorOpacitySlider::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> r = getPaddingRect();
    if (r.w < 1 || r.h < 1) return;
    paintCheckerboard(list, r, designUnitsToPxInt(dimConv(), 4), kWhite, kLightGrey);
    qk::Color opaque(qk::ColorHSVA(hsva.hue, hsva.saturation, hsva.value, 1));
    // Same colour with alpha 0 rather than transparent black, so the fade doesn't darken on the
    // way.
    qk::Color clear = opaque;
    clear.setA(0);
    const GradientHandle gradient =
        list->createLinearGradient(float(r.x), float(r.y), float(r.x + r.w), float(r.y + r.h), opaque, clear);
    list->beginPath();
    list->rect(r);
    list->fillPath(gradient, 4);
    // Opacity counts from the bottom: with the bar at y 10 and 200 high, alpha 0.25 puts the
    // marker at 160.
    paintBarMarkers(list, this, r, int(r.y + 0.5f + r.h - hsva.alpha * r.h));
}

PreferredSize ZRColorOpacitySlider::onCalculatePreferredContentSize(SizeConstraints constraints) {
    return raisePreferred(ZRWidget::onCalculatePreferredContentSize(constraints), this, 20, 200);
}

} // namespace zr
