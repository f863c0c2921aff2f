/*
 * Draws a gradient as a strip and lets the pointer and keyboard edit its stops and midpoints. A
 * press hit-tests stops, then midpoints, and records what is dragged in dragMode and dragIndex;
 * moves turn the pointer's x into a position or midpoint, and losing the capture ends the drag.
 * Positions run from 0 to 1 across the padding rect, and painting and hit tests share the same
 * conversions, so handles are hit where they are drawn. Edits made through the public setters end
 * in notify, which reports a finished change, while drag moves report one in progress.
 */
#include "zr/controls/value/zr_gradient_editor.h"

#include "zr/controls/value/color_picker_parts.h"
#include "zr/controls/value/design_units.h"
#include "zr/controls/value/number_edit_math.h"
#include "zr/graphics/render/draw_list.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr FocusReason kPointerFocus = 2;


// An empty gradient gives index 0, so callers must still check the count before using the index on
// the stops.
int clampIndex(int index, int count) { return count <= 0 ? 0 : std::clamp(index, 0, count - 1); }

void strokeLine(DrawList* list, float x0, float y0, float x1, float y1, qk::Color color, float width) {
    list->beginPath();
    list->moveTo(x0, y0);
    list->lineTo(x1, y1);
    list->strokePath(color, width, 25);
}

} // namespace

bool sameGradient(const qk::Gradient& a, const qk::Gradient& b) {
    if (a.count() != b.count() || a.type != b.type) return false;
    // Floats are compared exactly, so the smallest move of a stop counts as a difference.
    for (int i = 0; i < a.count(); ++i) {
        const qk::GradientStop &s = a.stops[size_t(i)], &t = b.stops[size_t(i)];
        if (s.color != t.color || s.position != t.position || s.midpoint != t.midpoint) return false;
    }
    return true;
}

void paintGradientStrip(DrawList* list, const ZRWidget& widget, const qk::RectT<int>& r,
                        const qk::Gradient& gradient) {
    if (r.w <= 0 || r.h <= 0) return;
    paintCheckerboard(list, r, designUnitsToPxInt(widget.dimConv(), 5), qk::Color(0xFFFFFFFFu),
                      qk::Color(0xFFD3D3D3u));
    // The strip is cut into slices about two pixels wide, within 32 to 128 slices: a width of 200
    // gives 100 slices of 2, a width of 640 gives 128 slices of 5.
    const int n = std::clamp(r.w / 2, 32, 128);
    const float s = float(r.w) / float(n);
    qk::Color left = gradient.colorAt(0.0f);
    for (int k = 0; k < n; ++k) {
        const qk::Color right = gradient.colorAt(float(k + 1) / float(n));
        list->fillQuadMultiColor(float(r.x) + float(k) * s, float(r.y), s + 1, float(r.h), left, right, right, left);
        // The right colour becomes the next left one, so neighbouring slices meet in the same
        // colour and each boundary is sampled once.
        left = right;
    }
}

// ---- Swatch ------------------------------------------------------------------------

void ZRGradientSwatch::setGradient(const qk::Gradient& g) {
    if (sameGradient(g, gradient)) return;
    gradient = g;
    invalidate();
}

void ZRGradientSwatch::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    paintGradientStrip(list, *this, getPaddingRect(), gradient);
}

PreferredSize ZRGradientSwatch::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size = ZRWidget::onCalculatePreferredContentSize(constraints);
    const qk::DimensionConverter conv = dimConv();
    // These sizes replace what the base class computed, whereas the editor below only raises its
    // own.
    size.minWidth = designUnitsToPxInt(conv, 60);
    size.prefWidth = designUnitsToPxInt(conv, 120);
    size.minHeight = designUnitsToPxInt(conv, 14);
    size.prefHeight = designUnitsToPxInt(conv, 16);
    return size;
}

// ---- Editor --------------------------------------------------------------------------

ZRGradientEditor::ZRGradientEditor() {
    // Stops are added to the gradient directly, not through addStop, so construction sends no
    // event.
    gradient.addStop(0.0f, qk::Color(0xFF, 0x00, 0x00), 0.5f);
    gradient.addStop(0.5f, qk::Color(0x00, 0xC8, 0x00), 0.5f);
    gradient.addStop(1.0f, qk::Color(0x00, 0xDC, 0xFF), 0.5f);
    setIsFocusable(true);
}

void ZRGradientEditor::sendChanged(bool inProgress) {
    WidgetEvent changed(EventType::Changed);
    changed.inProgress = inProgress;
    invokeEvent(changed);
}

// Ends the in-progress state before reporting, so a change from code during a drag goes out as
// final. emitChange differs in that it keeps the dragging flag and passes it on.
void ZRGradientEditor::notify() {
    dragging = false;
    invalidate();
    sendChanged(false);
}

void ZRGradientEditor::emitChange() {
    invalidate();
    sendChanged(dragging);
}

// Unlike the swatch, this reports a change even when the new gradient equals the old one. The
// selection is clamped because the new gradient may have fewer stops.
void ZRGradientEditor::setGradient(const qk::Gradient& g) {
    gradient.stops = g.stops;
    gradient.type = g.type;
    selectedIndex = clampIndex(selectedIndex, gradient.count());
    notify();
}

// Selecting repaints but sends no event; an index out of range moves to the nearest stop.
void ZRGradientEditor::setSelectedIndex(int index) {
    if (gradient.count() == 0) return;
    index = clampIndex(index, gradient.count());
    if (index == selectedIndex) return;
    selectedIndex = index;
    invalidate();
}

void ZRGradientEditor::setType(qk::GradientType type) {
    if (type == gradient.type) return;
    gradient.type = type;
    notify();
}

// This and the next two setters report only when the gradient says that it took the value.
void ZRGradientEditor::setStopColor(int index, qk::Color color) {
    if (gradient.setStopColor(index, color)) notify();
}

void ZRGradientEditor::setStopPosition(int index, float position) {
    if (gradient.setStopPosition(index, position)) notify();
}

void ZRGradientEditor::setStopMidpoint(int index, float midpoint) {
    if (gradient.setStopMidpoint(index, midpoint)) notify();
}

void ZRGradientEditor::reverse() {
    gradient.reverse();
    // The selection stays on the same stop, whose index is mirrored: of 5 stops, selected 1
    // becomes 3.
    selectedIndex = clampIndex(gradient.count() - 1 - selectedIndex, gradient.count());
    notify();
}

int ZRGradientEditor::addStop(float position) {
    // The new stop becomes the selected one, so Delete right after adding removes it again.
    const int index = gradient.addStopSampled(position);
    selectedIndex = index;
    notify();
    return index;
}

void ZRGradientEditor::removeSelected() {
    // At least two stops always remain after a removal.
    if (gradient.count() <= 2 || selectedIndex < 0 || selectedIndex >= gradient.count()) return;
    gradient.removeStop(selectedIndex);
    // Removing the last stop would leave the index past the end: with 4 stops and 3 selected, 3
    // stops remain and 2 is selected.
    selectedIndex = clampIndex(selectedIndex, gradient.count());
    notify();
}

float ZRGradientEditor::units(double designUnits) const { return float(designUnitsToPx(dimConv(), designUnits)); }

float ZRGradientEditor::handleRadius(bool selected) const { return units(selected ? 8.0 : 6.0); }

// Pointer positions beyond the strip stick to its ends. For a strip at x 10 with width 200, x 60
// gives 0.25 and x 300 gives 1. A strip without width gives 0 rather than dividing by zero.
float ZRGradientEditor::positionFromX(int x) const {
    const qk::RectT<int> r = getPaddingRect();
    if (r.w < 1) return 0.0f;
    return std::clamp(float(x - r.x) / float(r.w), 0.0f, 1.0f);
}

int ZRGradientEditor::xFromPosition(float p) const {
    const qk::RectT<int> r = getPaddingRect();
    return number_edit::roundToInt(double(r.x) + double(p) * r.w);
}

int ZRGradientEditor::centreY() const {
    const qk::RectT<int> r = getPaddingRect();
    return r.y + r.h / 2;
}

int ZRGradientEditor::midpointX(int i) const {
    const qk::GradientStop &a = gradient.stops[size_t(i)], &b = gradient.stops[size_t(i + 1)];
    return xFromPosition(a.position + a.midpoint * (b.position - a.position));
}

int ZRGradientEditor::hitTestStop(qk::Vec2T<int> point) const {
    int best = -1;
    double bestDistance = 0;
    const int cy = centreY();
    for (int i = 0; i < gradient.count(); ++i) {
        const double dx = point.x - xFromPosition(gradient.stops[size_t(i)].position), dy = point.y - cy;
        // The reach is 3 units wider than the drawn handle, so 11 for the selected stop and 9 for
        // the others.
        const double d2 = dx * dx + dy * dy, reach = handleRadius(i == selectedIndex) + units(3.0);
        // Where handles overlap the nearest centre wins, and on a tie the lower index stays.
        if (d2 <= reach * reach && (best < 0 || d2 < bestDistance)) best = i, bestDistance = d2;
    }
    return best;
}

int ZRGradientEditor::hitTestMidpoint(qk::Vec2T<int> point) const {
    if (gradient.count() < 2 || std::abs(point.y - centreY()) > units(10.0)) return -1;
    // The first tick within reach wins, not the nearest.
    for (int i = 0; i + 1 < gradient.count(); ++i)
        if (std::abs(point.x - midpointX(i)) <= units(4.0)) return i;
    return -1;
}

bool ZRGradientEditor::handlePress(const WidgetEvent& event) {
    setFocusedWidget(this, kPointerFocus);
    const qk::Vec2T<int> at{event.targetX, event.targetY};
    // Stops go first, so a tick under a handle cannot be grabbed. This press sends an in-progress
    // event at once, before anything moves; a press on a midpoint sends none until it changes.
    if (const int stop = hitTestStop(at); stop >= 0) {
        selectedIndex = stop;
        dragMode = Stop;
        dragIndex = stop;
        dragging = true;
        invalidate();
        sendChanged(true);
    } else if (const int mid = hitTestMidpoint(at); mid >= 0) {
        dragMode = Midpoint;
        dragIndex = mid;
        dragging = true;
    } else if (event.count % 2 == 0) {
        // Reached only off the handles and ticks, on every even click of a run.
        addStop(positionFromX(at.x));
    } else {
        dragMode = None;
    }
    return true;
}

bool ZRGradientEditor::handleMove(const WidgetEvent& event) {
    if (dragMode == Midpoint && dragIndex >= 0 && dragIndex + 1 < gradient.count()) {
        const int xa = xFromPosition(gradient.stops[size_t(dragIndex)].position);
        const int xb = xFromPosition(gradient.stops[size_t(dragIndex + 1)].position);
        // The pointer becomes a fraction of the gap: between stops at x 100 and 200, x 130 gives
        // 0.3. Stops on the same pixel give 0.5, which avoids dividing by zero.
        const float u = xb <= xa ? 0.5f : float(event.targetX - xa) / float(xb - xa);
        if (gradient.setStopMidpoint(dragIndex, u)) emitChange();
        return true;
    }
    if (dragMode == Stop && dragIndex >= 0) {
        if (gradient.setStopPosition(dragIndex, positionFromX(event.targetX))) {
            invalidate();
            sendChanged(true);
        }
        return true;
    }
    return false;
}

bool ZRGradientEditor::onEvent(const WidgetEvent& event) {
    switch (event.type) {
    case EventType::MouseDown: return handlePress(event);
    // Moves count only while this widget holds the capture, so plain hovering changes nothing.
    case EventType::MouseMove: return getCapturedWidget() == this && handleMove(event);
    case EventType::KeyDown:
        if (event.key != Key::Delete && event.key != Key::Backspace) return false;
        // With two stops or fewer the key is reported as unhandled instead of being swallowed.
        if (gradient.count() < 3 || selectedIndex < 0) return false;
        removeSelected();
        return true;
    default: return false;
    }
}

// Closes a drag with one final event, even if nothing moved. If notify has already cleared
// dragging, no second final event follows.
void ZRGradientEditor::onCaptureChanged(bool captured) {
    if (captured || !dragging) return;
    dragging = false;
    dragMode = None;
    sendChanged(false);
}

void ZRGradientEditor::onPaint(DrawList* list, PaintProps&, const qk::RectT<int>&) {
    const qk::RectT<int> r = getPaddingRect();
    if (r.w <= 0 || r.h <= 0) return;
    paintGradientStrip(list, *this, r, gradient);
    const float cy = float(centreY());
    strokeLine(list, float(r.x), cy, float(r.x + r.w), cy, qk::Color(0xA0FFFFFFu), units(1.0));
    for (int i = 0; i + 1 < gradient.count(); ++i) {
        const float x = float(midpointX(i));
        strokeLine(list, x, cy - units(5.0), x, cy + units(5.0), qk::Color(0xC8000000u), units(1.5));
    }
    // Handles come last so that they cover the centre line and the ticks.
    for (int i = 0; i < gradient.count(); ++i) {
        const qk::GradientStop& stop = gradient.stops[size_t(i)];
        drawPickerCursor(list, {float(xFromPosition(stop.position)), cy}, handleRadius(i == selectedIndex), units(1.5),
                         stop.color);
    }
}

PreferredSize ZRGradientEditor::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size = ZRWidget::onCalculatePreferredContentSize(constraints);
    const qk::DimensionConverter conv = dimConv();
    size.prefWidth = std::max(size.prefWidth, designUnitsToPxInt(conv, 240));
    size.prefHeight = std::max(size.prefHeight, designUnitsToPxInt(conv, 48));
    // The maximum is raised to at least 10000 pixels, so a layout may stretch the editor well past
    // its preferred size.
    size.maxWidth = std::max(size.maxWidth, 10000);
    size.maxHeight = std::max(size.maxHeight, 10000);
    return size;
}

} // namespace zr
