/*
 * Keeps the envelope's values, maps them to pixels and turns pointer drags back into values.
 * Painting aids and hit tests share the same Layout, built from the current values, so handles are
 * found where the geometry puts them. A press picks one target in onPress, dragTo edits it on each
 * held move, and onRelease ends it; the begin and end gesture callbacks bracket the changes in
 * between. While a node or curve is dragged, the setter for the same values ignores the owner, so
 * its echo can't fight the pointer.
 */
#include "zraudio/widgets/zr_env_graph.h"

#include "zr/graphics/render/draw_list.h"
#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zraudio/widgets/widget_menu.h"
#include "zraudio/widgets/env_curve.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

float clampTo(float v, const qk::RangeT<float>& r) { return std::clamp(v, r.min, r.max); }

// Left and top edges are inside, right and bottom edges are not, so touching rectangles don't
// share a point.
bool inside(const qk::RectT<float>& r, qk::Vec2T<float> p) {
    return p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h;
}

} // namespace

ZREnvGraph::ZREnvGraph() { setIsFocusable(false); }

ZREnvGraph::~ZREnvGraph() = default;

// ---- Setters ----

void ZREnvGraph::setValues(float a, float h, float d, float s, float r) {
    // Dropped, not queued: the owner has to send the values again after the drag if they should
    // apply.
    if (dragNode >= 0) return;
    s = std::clamp(s, 0.0f, 1.0f);
    if (a == attack && h == hold && d == decay && s == sustain && r == release) return;
    attack = a;
    hold = h;
    decay = d;
    sustain = s;
    release = r;
    invalidate();
}

void ZREnvGraph::setEndpoints(float start, float end) {
    if (dragNode >= 0 || (start == startLevel && end == endLevel)) return;
    startLevel = start;
    endLevel = end;
    invalidate();
}

// Blocked by a curve drag only. During a node drag the new curves are stored without a repaint
// request, since dragTo requests one on each move.
void ZREnvGraph::setCurves(float a, float d, float r) {
    if (dragCurve >= 0) return;
    a = std::clamp(a, -1.0f, 1.0f);
    d = std::clamp(d, -1.0f, 1.0f);
    r = std::clamp(r, -1.0f, 1.0f);
    if (a == attackCurve && d == decayCurve && r == releaseCurve) return;
    attackCurve = a;
    decayCurve = d;
    releaseCurve = r;
    if (dragNode < 0) invalidate();
}

// Copies the shapes, so the caller's array need not outlive the call. Only differing entries are
// written, and a null array changes just the count. During a drag the data is stored without a
// repaint request of its own.
void ZREnvGraph::setGhostEnvelopes(const EnvShape* shapes, int count) {
    count = std::clamp(count, 0, kMaxGhosts);
    bool changed = count != ghostCount;
    for (int i = 0; i < count && shapes != nullptr; ++i) {
        if (ghosts[i] == shapes[i]) continue;
        ghosts[i] = shapes[i];
        changed = true;
    }
    ghostCount = count;
    if (changed && dragNode < 0 && dragCurve < 0) invalidate();
}

void ZREnvGraph::setPlayheads(const Playhead* heads, int count) {
    count = std::clamp(count, 0, kMaxPlayheads);
    bool changed = count != playheadCount;
    for (int i = 0; i < count && heads != nullptr; ++i) {
        if (playheads[i] == heads[i]) continue;
        playheads[i] = heads[i];
        changed = true;
    }
    playheadCount = count;
    // Unlike the ghosts, playheads ask for a repaint during drags too, so they keep moving.
    if (changed) invalidate();
}

// The floor of 1 keeps the tempo positive. A new tempo needs a repaint only when the tempo grid is
// on.
void ZREnvGraph::setBpm(float value) {
    value = std::max(value, 1.0f);
    if (value == bpm) return;
    bpm = value;
    if (tempoGrid) invalidate();
}

// ---- Geometry ----

float ZREnvGraph::unit(float designUnits) const { return dimConv().scaleFloat(designUnits); }

int ZREnvGraph::rulerH() const { return dimConv().scaleInt(10); }

// The plot is the padding box less 6 pixels on each side, with the ruler's height taken off the
// bottom.
qk::RectT<float> ZREnvGraph::area() const {
    const qk::RectT<int> p = getPaddingRect();
    return {float(p.x + 6), float(p.y + 6), float(p.w - 12), float(p.h - rulerH() - 12)};
}

// Milliseconds that the plot's width stands for. Locked, the whole envelope fits: 5 + 0 + 200 + 40
// gives 245 ms. Unlocked, the zoom divides that, so zoom 2 shows 122.5 ms and the rest runs past
// the right edge. Both floors keep the result above zero, as layoutFor divides by it.
float ZREnvGraph::timeWindow(float a, float h, float d, float r) const {
    float t = std::max(a + h + d + r, 0.001f);
    if (!timeLocked) t /= std::max(zoom, 0.001f);
    return std::max(t, 0.001f);
}

ZREnvGraph::Layout ZREnvGraph::layoutAtScale(const qk::RectT<float>& rect, float a, float h, float d, float s, float r,
                                             float ppm) const {
    const auto level = [&rect](float v) { return rect.y + rect.h * (1 - std::clamp(v, 0.0f, 1.0f)); };
    Layout l;
    l.pixelsPerMs = ppm;
    l.p0 = {rect.x, level(startLevel)};
    l.p1 = {rect.x + a * ppm, rect.y};
    l.p2 = {l.p1.x + h * ppm, rect.y};
    l.p3 = {l.p2.x + d * ppm, level(s)};
    // Sustain takes no time, so the release starts at the very point where the decay ends.
    l.p4 = l.p3;
    l.p5 = {l.p3.x + r * ppm, level(endLevel)};
    return l;
}

ZREnvGraph::Layout ZREnvGraph::layoutFor(const qk::RectT<float>& rect, float a, float h, float d, float s,
                                         float r) const {
    return layoutAtScale(rect, a, h, d, s, r, rect.w / timeWindow(a, h, d, r));
}

ZREnvGraph::Layout ZREnvGraph::layout(const qk::RectT<float>& rect) const {
    return layoutFor(rect, attack, hold, decay, sustain, release);
}

qk::RectT<float> ZREnvGraph::lockRect() const {
    const qk::RectT<int> p = getPaddingRect();
    const float e = unit(9), gap = unit(4);
    return {float(p.x + p.w) - e - gap, float(p.y) + gap, e, e};
}

// Sits below the lock in the same column and ends above the ruler. The minimum height of 4 keeps
// the rectangle usable in a very low widget.
qk::RectT<float> ZREnvGraph::zoomRect() const {
    const qk::RectT<int> p = getPaddingRect();
    const qk::RectT<float> lock = lockRect();
    const float y = float(p.y) + unit(4) + unit(9) + unit(4);
    const float h = std::max(float(p.y + p.h - rulerH() - 6) - y, 4.0f);
    return {lock.x, y, unit(9), h};
}

// Returns 0 for the attack peak, 1 for decay and sustain, 2 for the release end, 3 for the start
// level, or -1 when none is within 11 design units. Distances stay squared, which spares the root.
// gestureForNode and dragTo depend on this numbering.
int ZREnvGraph::nodeAt(qk::Vec2T<float> at) const {
    const Layout l = layout(area());
    const Point nodes[4] = {l.p1, l.p3, l.p5, l.p0};
    const float reach = unit(11) * unit(11);
    int best = -1;
    float bestD = 0;
    for (int i = 0; i < 4; ++i) {
        const float dx = at.x - nodes[i].x, dy = at.y - nodes[i].y, d = dx * dx + dy * dy;
        // On a tie the later node wins.
        if (d <= reach && (best < 0 || d <= bestD)) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

// Curve 0 is the attack (p0 to p1), 1 the decay (p2 to p3) and 2 the release (p4 to p5). The
// handle sits halfway along in time, at the height the bias gives there, so it lies on the bent
// segment and not on the straight chord.
void ZREnvGraph::curveHandlePos(const Layout& l, int curve, float& x, float& y) const {
    const Point& a = curve == 0 ? l.p0 : curve == 1 ? l.p2 : l.p4;
    const Point& b = curve == 0 ? l.p1 : curve == 1 ? l.p3 : l.p5;
    const float value = curve == 0 ? attackCurve : curve == 1 ? decayCurve : releaseCurve;
    x = a.x + (b.x - a.x) * 0.5f;
    y = a.y + (b.y - a.y) * biasedFraction(0.5f, curveToBias(value));
}

// Unlike nodeAt, the first handle within reach wins, even if a later one is nearer.
int ZREnvGraph::curveHandleAt(qk::Vec2T<float> at) const {
    const Layout l = layout(area());
    const float reach = unit(8) * unit(8);
    for (int c = 0; c < 3; ++c) {
        float x = 0, y = 0;
        curveHandlePos(l, c, x, y);
        if ((at.x - x) * (at.x - x) + (at.y - y) * (at.y - y) <= reach) return c;
    }
    return -1;
}

// Adds to the list's path without beginning, closing or painting it, which leaves the caller free
// to stroke or fill. Attack, decay and release are bent; the hold is a straight line.
void ZREnvGraph::appendOutline(DrawList* list, const Layout& l, float attackBias, float decayBias,
                               float releaseBias) const {
    list->moveTo(l.p0.x, l.p0.y);
    addBiasedSegment(list, l.p0.x, l.p0.y, l.p1.x, l.p1.y, attackBias);
    list->lineTo(l.p2.x, l.p2.y);
    addBiasedSegment(list, l.p2.x, l.p2.y, l.p3.x, l.p3.y, decayBias);
    list->lineTo(l.p4.x, l.p4.y);
    addBiasedSegment(list, l.p4.x, l.p4.y, l.p5.x, l.p5.y, releaseBias);
}

// ---- Gestures ----

void ZREnvGraph::gestureForNode(int node, bool begin) {
    if (!onGesture) return;
    switch (node) {
    case 0: onGesture(0, begin); break;
    case 1:
        onGesture(1, begin);
        onGesture(2, begin);
        break;
    case 2:
        onGesture(3, begin);
        onGesture(5, begin);
        break;
    case 3: onGesture(4, begin); break;
    default: break;
    }
}

float& ZREnvGraph::curveRef(int curve) { return curve == 0 ? attackCurve : curve == 1 ? decayCurve : releaseCurve; }

// The order of the tests is the priority where targets overlap: nodes, curve handles, lock, then
// zoom. A failed test leaves its drag index at -1, which is the idle value.
bool ZREnvGraph::onPress(qk::Vec2T<float> at) {
    if ((dragNode = nodeAt(at)) >= 0) {
        gestureForNode(dragNode, true);
        return true;
    }
    if ((dragCurve = curveHandleAt(at)) >= 0) {
        dragStartY = at.y;
        curveAtDragStart = curveRef(dragCurve);
        if (onCurveGesture) onCurveGesture(dragCurve, true);
        return true;
    }
    if (inside(lockRect(), at)) {
        timeLocked = !timeLocked;
        // Locking drops the zoom, so a later unlock starts again from the full envelope.
        if (timeLocked) zoom = 1;
        invalidate();
        return true;
    }
    if (!timeLocked && inside(zoomRect(), at)) {
        zooming = true;
        zoomStartY = at.y;
        zoomAtStart = zoom;
        return true;
    }
    return false;
}

void ZREnvGraph::dragTo(qk::Vec2T<float> at) {
    const qk::RectT<float> plot = area();
    const float height = std::max(plot.h, 1.0f);
    if (zooming) {
        // Exponential, so equal distances multiply the zoom equally: dragging up by the plot's
        // full height gives 8 times the starting zoom. Working from the start values keeps
        // rounding from piling up over many moves.
        zoom = std::clamp(zoomAtStart * std::exp2(3 * (zoomStartY - at.y) / height), 1.0f, 200.0f);
        invalidate();
        return;
    }
    // Built afresh for each move, because edited times change the window and with it the scale.
    const Layout l = layout(plot);
    if (dragNode >= 0) {
        const float level = std::clamp(1 - (at.y - plot.y) / height, 0.0f, 1.0f);
        const float s = std::max(l.pixelsPerMs, 0.000001f);
        const auto report = [this](int index, float v) {
            if (onValueChange) onValueChange(index, v);
        };
        switch (dragNode) {
        case 0:
            attack = clampTo((at.x - l.p0.x) / s, attackRange);
            report(0, attack);
            break;
        case 1:
            // Time is measured from the segment's own start. With p2 at x 10 and 2 pixels per ms,
            // a pointer at 210 gives 100 ms, before the range is applied.
            decay = clampTo((at.x - l.p2.x) / s, decayRange);
            sustain = level;
            report(1, decay);
            report(2, sustain);
            break;
        case 2:
            release = clampTo((at.x - l.p4.x) / s, releaseRange);
            endLevel = level;
            report(3, release);
            report(5, endLevel);
            break;
        default:
            startLevel = level;
            report(4, startLevel);
            break;
        }
        invalidate();
        return;
    }
    if (dragCurve < 0) return;
    const Point& a = dragCurve == 0 ? l.p0 : dragCurve == 1 ? l.p2 : l.p4;
    const Point& b = dragCurve == 0 ? l.p1 : dragCurve == 1 ? l.p3 : l.p5;
    // The sign flips for a falling segment, so the same upward drag changes the curve value the
    // opposite way. On a rising one, a quarter of the plot's height adds 0.4 to the value held at
    // the press.
    const float d = b.y < a.y ? 1.0f : -1.0f;
    const float value = std::clamp(curveAtDragStart + 1.6f * d * (dragStartY - at.y) / height, -1.0f, 1.0f);
    curveRef(dragCurve) = value;
    if (onCurveChange) onCurveChange(dragCurve, value);
    invalidate();
}

bool ZREnvGraph::onRelease() {
    if (zooming) {
        zooming = false;
        return true;
    }
    if (dragNode >= 0) {
        const int node = dragNode;
        // Cleared before the end callback runs, so values the owner sets from inside it are
        // accepted by setValues.
        dragNode = -1;
        gestureForNode(node, false);
        return true;
    }
    if (dragCurve >= 0) {
        const int curve = dragCurve;
        dragCurve = -1;
        if (onCurveGesture) onCurveGesture(curve, false);
        return true;
    }
    return false;
}

// Builds the entries on the first call and only refreshes their check marks afterwards. The extra
// entry exists only if its label was set by then; a label set later adds nothing.
void ZREnvGraph::prepareContextMenu() {
    if (menuSource == nullptr) menuSource = std::make_unique<MenuItemSource>();
    if (gridItem == nullptr) {
        gridItem = new MenuItem(qk::ImmutableString("Tempo Grid"), makeZRID("env-grid"), 0);
        gridItem->setCheckKind(ItemCheckKind::Checkmark);
        menuSource->addMenuItem(gridItem);
        if (!extraMenuLabel.empty()) {
            extraItem = new MenuItem(extraMenuLabel, kExtraItemId, 0);
            extraItem->setCheckKind(ItemCheckKind::Checkmark);
            menuSource->addMenuItem(extraItem);
        }
    }
    gridItem->setIsChecked(tempoGrid);
    if (extraItem != nullptr) extraItem->setIsChecked(extraMenuChecked ? extraMenuChecked() : false);
}

bool ZREnvGraph::onEvent(const WidgetEvent& e) {
    if (e.type == EventType::ContextMenu && e.target == this) {
        prepareContextMenu();
        showWidgetMenu(new ZRMenuWindow(this, makeZRID("popupmenu"), 0), menuSource.get(), {e.targetX, e.targetY}, -1);
        return true;
    }
    // Choices come back as a click carrying the popup's id, so this must match the id given to the
    // menu window above.
    if (e.type == EventType::Click && e.targetId() == makeZRID("popupmenu")) {
        const ZRID chosen = menuClickItemId(e);
        if (chosen == makeZRID("env-grid")) {
            tempoGrid = !tempoGrid;
            invalidate();
            return true;
        }
        if (chosen == kExtraItemId) {
            if (extraMenuAction) extraMenuAction();
            return true;
        }
    }
    const bool pointer = e.button == MouseButton::Left || e.touch || isTouchEventType(e.type);
    const qk::Vec2T<float> at{float(e.targetX), float(e.targetY)};
    if ((e.type == EventType::MouseDown || e.type == EventType::TouchDown) && pointer) return onPress(at);
    if ((e.type == EventType::MouseMove || e.type == EventType::TouchMove) && pointer && isPointerHeld(e)) {
        // Held moves are consumed even when nothing was grabbed; dragTo then changes nothing.
        dragTo(at);
        return true;
    }
    if ((e.type == EventType::MouseUp || e.type == EventType::TouchUp) && pointer) return onRelease();
    return false;
}

// The point is relative to the widget. HitNoChildren makes the graph itself the target for the
// whole of its rectangle.
HitStatus ZREnvGraph::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    if (point.x < 0 || point.y < 0 || point.x >= rect.w || point.y >= rect.h) return HitStatus::None;
    // The base's refusals (ignored, disabled, hidden, dying) still hold.
    return ZRWidget::getHitStatus(point, touch) == HitStatus::None ? HitStatus::None : HitStatus::HitNoChildren;
}

} // namespace zr
