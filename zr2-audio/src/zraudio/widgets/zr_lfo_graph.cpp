/*
 * Keeps a sampled LFO curve and, when editable, lets the pointer reshape it. onPress chooses one
 * gesture and records it in dragNode, dragCurve, dragCell or rubberBand; onDrag continues
 * whichever is set, and onRelease clears it. Pointer edits end in edited(), which resamples,
 * repaints and reports the shape. Coordinates pass between pixels and the 0..1 shape space through
 * screenOf, levelAt and positionAt. The context menu is prepared separately, and its clicks return
 * by item id to onMenuClick.
 */
#include "zraudio/widgets/zr_lfo_graph.h"

#include "zr/controls/menu/zr_menu_window.h"
#include "zr/model/menu_item.h"
#include "zraudio/widgets/widget_menu.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zr {

namespace {

constexpr float kSameX = 0.0001f;

float frac(float v) { return v - std::trunc(v); }

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

ZRLfoGraph::ZRLfoGraph() { setIsFocusable(false); }

ZRLfoGraph::~ZRLfoGraph() = default;

ZRID ZRLfoGraph::lfoRadioItemId(int i) {
    static const char* const kNames[] = {"lfo-radio-0", "lfo-radio-1", "lfo-radio-2", "lfo-radio-3",
                                         "lfo-radio-4", "lfo-radio-5", "lfo-radio-6", "lfo-radio-7"};
    return makeZRID(kNames[i >= 0 && i < 8 ? i : 0]);
}

// Direction 1 reads the shape backwards. Direction 2 plays it forwards and then back within one
// cycle: x of 0.25, 0.5 and 0.75 read the shape at 0.5, 1 and 0.5. The 0..1 level is then
// stretched to -1..1, and an empty shape gives the bottom, -1.
float ZRLfoGraph::plottedValue(const LfoShape& shape, int dir, float x) {
    if (shape.count <= 0) return -1;
    if (dir == 1) x = 1 - x;
    else if (dir == 2) x = 1 - std::fabs(2 * x - 1);
    return 2 * shape.eval(x) - 1;
}

// Segments running the same way as rising get amount and the others its negative, so 0.4 with
// rising true gives 0.4 on the way up and -0.4 on the way down. A flat segment counts as rising. A
// segment's curve is stored in its first point, so the last point is left alone.
void ZRLfoGraph::bendAllSegments(LfoShape& shape, float amount, bool rising) {
    for (int i = 0; i + 1 < shape.count; ++i) {
        const bool r = shape.points[i].y <= shape.points[i + 1].y;
        shape.points[i].curve = std::clamp(r == rising ? amount : -amount, -1.0f, 1.0f);
    }
}

// ---- State ----

void ZRLfoGraph::setEditable(bool on) {
    // Gestures in progress are dropped, so none carries over into the new mode.
    dragCurve = dragCell = dragNode = relativeAnchor = -1;
    clearSelection();
    rubberBand = false;
    editable = on;
    // Editing needs a single cycle, because positionAt maps the full plot width to one pass
    // through the shape.
    cycles = on ? 1 : std::max(cycles, 1);
    regen();
    invalidate();
}

void ZRLfoGraph::setEditShape(const LfoShape& shape) {
    // Updates are ignored during a drag, since dragNode and dragCurve are indices into the current
    // points and a new shape could leave them on other points.
    if (dragNode >= 0 || dragCurve >= 0 || dragCell >= 0) return;
    if (!editable) {
        // Outside edit mode the shape is only stored; setEditable resamples when editing is turned
        // on.
        editShape = shape;
        return;
    }
    if (editShape.equals(shape)) return;
    editShape = shape;
    regen();
    invalidate();
}

void ZRLfoGraph::setDirection(int d) {
    if (d == direction) return;
    direction = d;
    regen();
    invalidate();
}

void ZRLfoGraph::setPhase(float p) {
    // Phases from 0 up wrap into one cycle, so 1.25 becomes 0.25. A negative phase is stored as it
    // is.
    if (p >= 0) p -= std::floor(p);
    if (p == phase) return;
    phase = p;
    invalidate();
}

// Must run after a change to the shown shape, direction or cycles, as the samples are not derived
// anywhere else here. An empty shape only marks them invalid and leaves the old numbers in place.
float ZRLfoGraph::regen() {
    const LfoShape* shape = shown();
    if (shape == nullptr || shape->count <= 0) {
        samplesValid = false;
        return samples[kSamples - 1];
    }
    for (int i = 0; i < kSamples; ++i) {
        // The fraction restarts the shape for each cycle: with two cycles, the sample halfway
        // along reads position 0 again.
        const float d = shape->count == 1 ? 0.0f : frac(float(i) / kSamples * float(cycles));
        samples[i] = shape->count == 1 ? 2 * shape->points[0].y - 1 : plottedValue(*shape, direction, d);
    }
    samplesValid = true;
    return samples[kSamples - 1];
}

void ZRLfoGraph::reportEdit() {
    if (onShapeChange) onShapeChange(editShape);
}

void ZRLfoGraph::edited() {
    regen();
    invalidate();
    reportEdit();
}

// ---- Moves and selection ----

float ZRLfoGraph::relativeWeight(int a, int b) const {
    if (a < 0 || b < 0 || a >= editShape.count || b >= editShape.count) return 0;
    const float d = std::fabs(editShape.points[a].x - editShape.points[b].x);
    // The weight falls off as a raised cosine of the horizontal distance: 1 at the anchor, 0.5 at
    // distance 0.5 and 0 at distance 1.
    return d >= 1 ? 0.0f : (std::cos(std::numbers::pi_v<float> * d) + 1) / 2;
}

// The first pass shortens dy until no weighted point would leave 0..1, and only then does the
// second move anything, so the points keep their proportions. With the anchor at 0.5 and a point
// at 0.9 of weight 0.5, a dy of 0.3 is cut to 0.2, ending at 0.7 and 1. Returns the dy really
// applied.
float ZRLfoGraph::moveRelativeBy(int anchor, float dy) {
    for (int i = 0; i < editShape.count; ++i) {
        const float w = relativeWeight(anchor, i), y = editShape.points[i].y;
        if (w <= 0) continue;
        if (y + dy * w > 1) dy = (1 - y) / w;
        if (y + dy * w < 0) dy = -y / w;
    }
    for (int i = 0; i < editShape.count; ++i) {
        const float w = relativeWeight(anchor, i);
        if (w > 0) editShape.points[i].y = clamp01(editShape.points[i].y + dy * w);
    }
    return dy;
}

// The selection moves as a rigid group, stopped by the first point to reach an edge: selected
// points at 0.5 and 0.9 asked to rise by 0.3 both rise by 0.1.
float ZRLfoGraph::moveSelectedBy(float dy) {
    for (int i = 0; i < editShape.count; ++i) {
        if (!isSelected(i)) continue;
        const float y = editShape.points[i].y;
        if (y + dy > 1) dy = 1 - y;
        if (y + dy < 0) dy = -y;
    }
    for (int i = 0; i < editShape.count; ++i)
        if (isSelected(i)) editShape.points[i].y = clamp01(editShape.points[i].y + dy);
    return dy;
}

void ZRLfoGraph::clearSelection() {
    std::fill(std::begin(selected), std::end(selected), false);
    selectedCount = 0;
}

void ZRLfoGraph::selectWithin(qk::Vec2T<int> a, qk::Vec2T<int> b) {
    clearSelection();
    const qk::RectT<int> pad = getPaddingRect();
    // plotArea takes 5 pixels off each side, so a padding rectangle under 12 leaves less than 2
    // pixels to aim at.
    if (pad.w < 12 || pad.h < 12) return;
    const float x0 = float(std::min(a.x, b.x)), x1 = float(std::max(a.x, b.x));
    const float y0 = float(std::min(a.y, b.y)), y1 = float(std::max(a.y, b.y));
    for (int i = 0; i < editShape.count; ++i) {
        const qk::Vec2T<float> s = screenOf(editShape.points[i]);
        if (s.x < x0 || s.x > x1 || s.y < y0 || s.y > y1) continue;
        selected[i] = true;
        ++selectedCount;
    }
}

// ---- Geometry ----

qk::RectT<float> ZRLfoGraph::plotArea() const {
    const qk::RectT<int> p = getPaddingRect();
    return {float(p.x + 5), float(p.y + 5), float(p.w - 10), float(p.h - 10)};
}

qk::Vec2T<float> ZRLfoGraph::screenOf(const LfoShape::Point& pt, int c) const {
    // Shape y grows upwards and screen y downwards, hence 1 - y. Dividing by c squeezes one cycle
    // into its share of the width.
    const qk::RectT<float> p = plotArea();
    return {p.x + pt.x * p.w / float(std::max(c, 1)), p.y + (1 - pt.y) * p.h};
}

int ZRLfoGraph::nodeAt(qk::Vec2T<float> at) const {
    const qk::RectT<int> pad = getPaddingRect();
    if (pad.w < 12 || pad.h < 12) return -1;
    const float reach = unit(9) * unit(9);
    int best = -1;
    float bestD = 0;
    for (int i = 0; i < editShape.count; ++i) {
        const qk::Vec2T<float> s = screenOf(editShape.points[i]);
        const float d = (s.x - at.x) * (s.x - at.x) + (s.y - at.y) * (s.y - at.y);
        // Distances are compared squared, which avoids a square root. On a tie the later point
        // wins.
        if (d <= reach && (best < 0 || d <= bestD)) {
            best = i;
            bestD = d;
        }
    }
    return best;
}

// Measures horizontal distance only, so it finds a point however far the pointer is above or below
// it; the context menu falls back on this.
int ZRLfoGraph::nearestNode(qk::Vec2T<float> at) const {
    if (editShape.count <= 0 || getPaddingRect().w < 12) return -1;
    int best = 0;
    for (int i = 1; i < editShape.count; ++i)
        if (std::fabs(screenOf(editShape.points[i]).x - at.x) < std::fabs(screenOf(editShape.points[best]).x - at.x))
            best = i;
    return best;
}

// Segments include their left end but not their right, so the zero-width segment of a vertical
// step is never chosen. A position at or past the last point, such as x = 1, falls to the last
// segment.
int ZRLfoGraph::segmentAt(float x) const {
    if (editShape.count < 2) return -1;
    for (int i = 0; i + 1 < editShape.count; ++i)
        if (editShape.points[i].x <= x && x < editShape.points[i + 1].x) return i;
    return editShape.count - 2;
}

float ZRLfoGraph::levelAt(float y) const {
    const qk::RectT<float> p = plotArea();
    return clamp01(1 - (y - p.y) / std::max(p.h, 1.0f));
}

float ZRLfoGraph::positionAt(float x) const {
    const qk::RectT<float> p = plotArea();
    return clamp01((x - p.x) / std::max(p.w, 1.0f));
}

qk::Vec2T<float> ZRLfoGraph::snapped(qk::Vec2T<float> v, bool alt) const {
    if (!alt) return v;
    // With gridX at 8, 0.3 becomes 2.4, rounds to 2 and lands on 0.25. A grid of 0 leaves that
    // axis free.
    if (gridX > 0) v.x = clamp01(float(roundPx(v.x * float(gridX))) / float(gridX));
    if (gridY > 0) v.y = clamp01(float(roundPx(v.y * float(gridY))) / float(gridY));
    return v;
}

// ---- Painting cells ----

void ZRLfoGraph::setBoundaryPoint(float x, float y, bool isStart, bool sameCell) {
    LfoShape& s = editShape;
    int first = -1, last = -1;
    // A cell boundary can hold one point, or several at the same x that form a vertical step, so
    // both the first and last match are kept.
    for (int i = 0; i < s.count; ++i) {
        if (std::fabs(s.points[i].x - x) > kSameX) continue;
        if (first < 0) first = i;
        last = i;
    }
    const float cx = clamp01(x), cy = clamp01(y);
    if (first < 0) {
        s.insertPoint(cx, cy);
        return;
    }
    // A boundary that starts a cell belongs to the level on its right, hence the last of the
    // points there; one that ends a cell takes the first.
    const int pick = isStart ? last : first;
    if (sameCell || first != last) {
        s.points[pick].x = cx;
        s.points[pick].y = cy;
        return;
    }
    // At the outer edges there is no neighbouring cell to preserve, and at an equal level no step
    // is needed, so the single point is simply moved.
    if (x >= 0.9999f || x <= 0.0001f || std::fabs(s.points[first].y - y) <= 0.000001f) {
        s.points[first].x = cx;
        s.points[first].y = cy;
        return;
    }
    // A step: two points at x, the later (start) or the earlier (end) new.
    const float old = s.points[first].y;
    if (s.count >= LfoShape::kMaxPoints) return;
    const int added = s.insertPoint(cx, cy);
    // If the new point took the old one's index, the old one has shifted up by one. Both levels
    // are then written explicitly, so the result does not depend on where the insert landed.
    // Painting 0.8 to the right of a boundary at 0.2 leaves the earlier point at 0.2 and the later
    // at 0.8.
    const int other = added == first ? first + 1 : first;
    const int later = std::max(added, other), earlier = std::min(added, other);
    s.points[isStart ? later : earlier].y = cy;
    s.points[isStart ? earlier : later].y = clamp01(old);
}

void ZRLfoGraph::paintCell(int cell, float y) {
    const int n = std::max(gridX, 1);
    if (cell < 0 || cell >= n) return;
    const float d = float(cell) / float(n), e = float(cell + 1) / float(n);
    // Walks backwards so a removal does not shift points still to be checked. The kSameX margin
    // spares the points on both boundaries: with four columns, cell 1 clears what lies strictly
    // between 0.25 and 0.5.
    for (int i = editShape.count - 1; i >= 0; --i)
        if (editShape.points[i].x > d + kSameX && editShape.points[i].x < e - kSameX) editShape.removePoint(i);
    editShape.updateModulated();
    // Mode 2 paints a ramp from 0 up to 1 and mode 3 one from 1 down to 0, both ignoring the
    // pointer's height; other modes paint a flat cell at y.
    const float start = paintMode == 3 ? 1.0f : paintMode == 2 ? 0.0f : y;
    const float end = paintMode == 3 ? 0.0f : paintMode == 2 ? 1.0f : y;
    const bool same = cell == dragCell;
    setBoundaryPoint(d, start, true, same);
    setBoundaryPoint(e, end, false, same);
    // The middle of the cell identifies the segment just painted, whichever index it has after the
    // inserts and removals.
    const float mid = (d + e) / 2;
    for (int i = 0; i + 1 < editShape.count; ++i)
        if (editShape.points[i].x <= mid && mid < editShape.points[i + 1].x) {
            editShape.points[i].curve = 0;
            break;
        }
}

// ---- Input ----

void ZRLfoGraph::paintAt(qk::Vec2T<float> at) {
    const int n = std::max(gridX, 1);
    // positionAt can return exactly 1, which would give cell n, so the result is held to the last
    // cell.
    const int cell = std::min(int(positionAt(at.x) * float(n)), n - 1);
    paintCell(cell, levelAt(at.y));
    // Set only after paintCell, which compares the cell with the previous dragCell to tell a
    // repaint from a newly entered cell.
    dragCell = cell;
    edited();
}

void ZRLfoGraph::onPress(const WidgetEvent& e) {
    const qk::Vec2T<float> at{float(e.targetX), float(e.targetY)};
    // The tests run in order of precedence: painting, marker toggle, double click, point, curve,
    // and finally the rubber band.
    if (paintMode != 0) {
        paintAt(at);
        return;
    }
    const int k = nodeAt(at);
    const ModifierKeys m = e.modifierKeys;
    const bool super = (m & modifier::kSuper) != 0, alt = (m & modifier::kAlt) != 0;
    if (k >= 0 && super && (m & modifier::kShift) != 0) {
        editShape.markerIndex = editShape.markerIndex == k ? -1 : k;
        edited();
        return;
    }
    if (e.count >= 2) {
        // A double click removes an inner point. Anywhere else, the two end points included, it
        // inserts one, so the ends cannot be deleted this way.
        if (k > 0 && k < editShape.count - 1) editShape.removePoint(k);
        else {
            const qk::Vec2T<float> p = snapped({positionAt(at.x), levelAt(at.y)}, alt);
            editShape.insertPoint(p.x, p.y);
        }
        edited();
        return;
    }
    if (k >= 0) {
        relativeAnchor = super ? k : -1;
        // Pressing a point outside the selection drops the selection, while pressing a selected
        // one keeps it so the whole group can be dragged.
        if (!super && !isSelected(k)) clearSelection();
        dragNode = k;
        dragStartValue = editShape.points[k].y;
        return;
    }
    const qk::RectT<float> p = plotArea();
    const float x = positionAt(at.x);
    // The curve is hit by vertical distance alone, measured from its height at the pointer's x.
    if (std::fabs(at.y - (p.y + (1 - editShape.eval(x)) * p.h)) <= unit(10)) {
        dragCurve = segmentAt(x);
        if (dragCurve < 0) return;
        curveAtDragStart = editShape.points[dragCurve].curve;
        dragStartY = at.y;
        return;
    }
    rubberBand = true;
    bandStart = bandEnd = {e.targetX, e.targetY};
    clearSelection();
    invalidate();
}

void ZRLfoGraph::dragPoint(qk::Vec2T<float> at, bool alt) {
    LfoShape& s = editShape;
    const int k = dragNode;
    float level = levelAt(at.y);
    if (alt && gridY > 0) level = clamp01(float(roundPx(level * float(gridY))) / float(gridY));
    float x = s.points[k].x;
    if (k > 0 && k < s.count - 1) {
        x = positionAt(at.x);
        if (alt && gridX > 0) x = clamp01(float(roundPx(x * float(gridX))) / float(gridX));
        // Inner points stay 0.001 inside their neighbours, which preserves the order by x: between
        // 0.25 and 0.5 the range is 0.251 to 0.499. The end points keep their x.
        x = std::max(std::min(x, s.points[k + 1].x - 0.001f), s.points[k - 1].x + 0.001f);
    }
    if (relativeAnchor >= 0) {
        moveRelativeBy(relativeAnchor, level - dragStartValue);
        // The next move is measured from the level actually reached, since moveRelativeBy may have
        // shortened this one.
        dragStartValue = s.points[k].y;
        edited();
        return;
    }
    if (selectedCount > 1 && isSelected(k)) {
        moveSelectedBy(level - dragStartValue);
        // Reads the level back after the group move, so the assignment below does not push the
        // dragged point past the limit the group met. Sideways, only the dragged point moves.
        level = s.points[k].y;
        dragStartValue = level;
    }
    s.points[k].x = clamp01(x);
    s.points[k].y = clamp01(level);
    edited();
}

void ZRLfoGraph::dragSegment(float y, bool alt) {
    LfoShape& s = editShape;
    const int i = dragCurve;
    if (i < 0 || i + 1 >= s.count) return;
    // The sign flips on falling segments, so the same drag gives them the opposite curve value.
    // Dragging the full plot height changes the curve by 2: with a height of 200, 50 pixels up
    // adds 0.5 on a rising segment and takes 0.5 off a falling one.
    const float sign = s.points[i + 1].y < s.points[i].y ? -1.0f : 1.0f;
    const float value = curveAtDragStart + sign * 2 * (dragStartY - y) / std::max(plotArea().h, 1.0f);
    if (alt) bendAllSegments(s, value, s.points[i].y <= s.points[i + 1].y);
    else s.points[i].curve = std::clamp(value, -1.0f, 1.0f);
    edited();
}

void ZRLfoGraph::onDrag(const WidgetEvent& e) {
    const qk::Vec2T<float> at{float(e.targetX), float(e.targetY)};
    const bool held = isPointerHeld(e), alt = (e.modifierKeys & modifier::kAlt) != 0;
    if (paintMode != 0 && held) paintAt(at);
    else if (rubberBand) {
        bandEnd = {e.targetX, e.targetY};
        selectWithin(bandStart, bandEnd);
        invalidate();
    } else if (dragNode >= 0 && held) dragPoint(at, alt);
    else if (dragCurve >= 0 && held) dragSegment(at.y, alt);
}

bool ZRLfoGraph::onRelease() {
    // A finished band changed the selection but not the shape, so nothing is reported.
    if (rubberBand) {
        rubberBand = false;
        invalidate();
        return true;
    }
    if (dragNode < 0 && dragCurve < 0 && dragCell < 0) return false;
    // The drag indices are cleared before the report, so a callback that answers with setEditShape
    // is not ignored as being in mid-drag.
    relativeAnchor = dragCurve = dragCell = dragNode = -1;
    reportEdit();
    return true;
}

bool ZRLfoGraph::prepareContextMenu(qk::Vec2T<float> at) {
    menuNode = nodeAt(at);
    if (menuNode < 0) menuNode = nearestNode(at);
    qk::ImmutableString labels[16];
    // The count returned by the callback is held to the 16 labels there is room for.
    int entries = menuNode >= 0 && nodeMenuEntries ? std::clamp(nodeMenuEntries(menuNode, labels, 16), 0, 16) : 0;
    if (optionCount <= 0 && extraMenuLabel.empty() && entries == 0) return false;
    if (menuSource == nullptr) menuSource = std::make_unique<MenuItemSource>();
    // The options and the extra entry are built once and kept. Point entries follow them and are
    // replaced on each opening, because they depend on the point.
    if (menuSource->getNumChildren(menuSource->getRootIndex()) == 0) {
        for (int i = 0; i < optionCount; ++i) {
            const char* label = optionLabels != nullptr && optionLabels[i] != nullptr ? optionLabels[i] : "";
            auto* item = new MenuItem(qk::ImmutableString(label), lfoRadioItemId(i), 0);
            item->setCheckKind(ItemCheckKind::Checkmark);
            menuSource->addMenuItem(item);
        }
        if (!extraMenuLabel.empty()) {
            auto* item = new MenuItem(extraMenuLabel, kExtraItemId, 0);
            item->setCheckKind(ItemCheckKind::Checkmark);
            menuSource->addMenuItem(item);
        }
        fixedMenuItems = menuSource->getNumChildren(menuSource->getRootIndex());
    }
    const ItemIndex root = menuSource->getRootIndex();
    // Deleting at the same index each time works because the following entries move up into its
    // place.
    for (int i = 0; i < nodeMenuCount; ++i)
        menuSource->deleteItem(menuSource->getIndexChild(fixedMenuItems, root), false);
    for (int i = 0; i < entries; ++i) menuSource->addMenuItem(new MenuItem(labels[i], kNodeItemBase + ZRID(i), 0));
    nodeMenuCount = entries;
    const int selected = getSelectedOption ? getSelectedOption() : -1;
    for (int i = 0; i < fixedMenuItems; ++i) {
        MenuItem* item = menuSource->itemOf(menuSource->getIndexChild(i, root));
        if (item == nullptr) continue;
        // Rows below optionCount are the options, with the selected one checked; the remaining
        // fixed row is the extra entry, which asks its own callback.
        item->setIsChecked(i < optionCount ? i == selected : (extraMenuChecked ? extraMenuChecked() : false));
    }
    return true;
}

bool ZRLfoGraph::onMenuClick(const WidgetEvent& e) {
    const ZRID id = menuClickItemId(e);
    for (int i = 0; i < optionCount && i < 8; ++i)
        if (id == lfoRadioItemId(i) && onOptionChosen) {
            onOptionChosen(i);
            return true;
        }
    if (id == kExtraItemId && extraMenuAction) {
        extraMenuAction();
        return true;
    }
    // Recovers the entry number from the id given in prepareContextMenu. The signed 64-bit
    // subtraction makes an id below the base negative, so the range test rejects it.
    const int64_t k = int64_t(id) - int64_t(kNodeItemBase);
    if (k >= 0 && k < nodeMenuCount && menuNode >= 0 && onNodeMenuAction) {
        onNodeMenuAction(menuNode, int(k));
        return true;
    }
    return false;
}

bool ZRLfoGraph::onEvent(const WidgetEvent& e) {
    // The context menu and its clicks are handled before the editable test, so they work on a
    // display-only graph too.
    if (e.type == EventType::ContextMenu && e.target == this) {
        if (prepareContextMenu({float(e.targetX), float(e.targetY)}))
            showWidgetMenu(new ZRMenuWindow(this, makeZRID("popupmenu"), 0), menuSource.get(), {e.targetX, e.targetY},
                           -1);
        return true;
    }
    if (e.type == EventType::Click && e.targetId() == makeZRID("popupmenu")) return onMenuClick(e);
    if (!editable) return false;
    const bool pointer = e.button == MouseButton::Left || e.touch || isTouchEventType(e.type);
    if ((e.type == EventType::MouseDown || e.type == EventType::TouchDown) && pointer) {
        onPress(e);
        return true;
    }
    if ((e.type == EventType::MouseMove && e.button == MouseButton::Left) || e.type == EventType::TouchMove) {
        onDrag(e);
        return true;
    }
    if ((e.type == EventType::MouseUp || e.type == EventType::TouchUp) && pointer) return onRelease();
    return false;
}

HitStatus ZRLfoGraph::getHitStatus(qk::Vec2T<int> point, bool touch) const {
    // A graph that cannot be edited and has no options lets the pointer through to whatever lies
    // behind it.
    if (!editable && optionCount < 1) return HitStatus::None;
    return ZRWidget::getHitStatus(point, touch) == HitStatus::None ? HitStatus::None : HitStatus::HitNoChildren;
}

} // namespace zr
