/*
 * Turns pointer input over the design surface into selection, moves and resizes of the edited
 * widgets, and paints outlines and handles above them. A press picks a handle or a widget and
 * takes a snapshot of rectangles, layout parameters and coordinate space; mouse moves recompute
 * the result from that snapshot, and the release writes the changed properties to the document in
 * one undo group. The sizing target decides whether the rectangle, the layout sizes or both follow
 * a resize. Hit testing and painting share getHandleRect, so handles are caught where they are
 * drawn.
 */
#include "resource_editor/content_container.h"

#include "resource_editor/resource_editor_data.h"
#include "resource_editor/window_designer.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/resource/property/widget_registry.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

using namespace sizing_target;

// A floor for scales, so that dividing by one never meets zero.
constexpr double kMinScale = 0.0001;
constexpr int kHandleUnits = 10;
constexpr int kOutlineMinimumUnits = 4;

bool isHandle(DragSizing d) {
    // Relies on the enum order: the eight handles are contiguous from TopLeft to BottomRight, with
    // None and Move outside. The loops over handles rely on it as well.
    return d >= DragSizing::TopLeft && d <= DragSizing::BottomRight;
}
bool movesLeftEdge(DragSizing d) {
    return d == DragSizing::TopLeft || d == DragSizing::Left || d == DragSizing::BottomLeft;
}
bool movesRightEdge(DragSizing d) {
    return d == DragSizing::TopRight || d == DragSizing::Right || d == DragSizing::BottomRight;
}
bool movesTopEdge(DragSizing d) {
    return d == DragSizing::TopLeft || d == DragSizing::Top || d == DragSizing::TopRight;
}
bool movesBottomEdge(DragSizing d) {
    return d == DragSizing::BottomLeft || d == DragSizing::Bottom || d == DragSizing::BottomRight;
}
bool changesWidth(DragSizing d) {
    return movesLeftEdge(d) || movesRightEdge(d);
}
bool changesHeight(DragSizing d) {
    return movesTopEdge(d) || movesBottomEdge(d);
}

LayoutParams paramsOf(const ZRWidget* widget) {
    const LayoutParams* p = widget->getLayoutParams();
    return p != nullptr ? *p : LayoutParams();
}

bool sameParams(const LayoutParams& a, const LayoutParams& b) {
    return a.minWidth == b.minWidth && a.prefWidth == b.prefWidth && a.maxWidth == b.maxWidth &&
           a.minHeight == b.minHeight && a.prefHeight == b.prefHeight && a.maxHeight == b.maxHeight;
}

// One dimension's minimum, preferred and maximum after the dragged size v.
void fitSizes(int& min, int& pref, int& max, int v, SizingTarget target) {
    // Unset limits stay unset when a neighbour is pushed; only the targeted size itself gets a
    // value in place of unset.
    constexpr int unset = LayoutParams::kUnset;
    auto raise = [v](int& x) {
        if (x != unset) x = std::max(x, v);
    };
    auto lower = [v](int& x) {
        if (x != unset) x = std::min(x, v);
    };
    // The dragged size wins and pushes the others to keep minimum <= preferred <= maximum. From
    // 50, 80, 120, dragging the minimum to 100 gives 100, 100, 120; dragging the maximum to 60
    // gives 50, 60, 60. With several targets, all of them end at v.
    if (target & kMin) {
        min = v;
        raise(pref);
        raise(max);
    }
    if (target & kPref) {
        pref = v;
        lower(min);
        raise(max);
    }
    if (target & kMax) {
        max = v;
        lower(pref);
        lower(min);
    }
}

qk::RectT<int> roundedRect(const qk::RectT<double>& r) {
    auto half = [](double v) { return int(std::round(v)); };
    // Rounds the edges and takes the size from them, so the far edge stays within half a pixel: x
    // 0.4 and width 1.2 give edges 0 and 2, not a width of 1.
    const int x0 = half(r.x), y0 = half(r.y), x1 = half(r.x + r.w), y1 = half(r.y + r.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

} // namespace

ContentContainer::ContentContainer(ResourceEditorData& data, WindowDesigner* owner) : document(data), designer(owner) {
    setIsFocusable(false);
    LayoutParams lp;
    lp.minWidth = 1;
    lp.minHeight = 1;
    setLayoutParams(lp);
}

const DesignTheme* ContentContainer::theme() const {
    // Null without a designer. onPaintChildren then paints no overlays at all, and the paint
    // helpers it calls count on that or test again.
    return designer != nullptr ? &designer->getTheme() : nullptr;
}

double ContentContainer::getSizingHandleWidth() const {
    return double(dimConv().scaleFloat(float(kHandleUnits)));
}

double ContentContainer::getBorderStrokeWidth() const {
    return double(dimConv().scaleFloat(1.0f));
}

ContentContainer::LocalSpace ContentContainer::localSpaceOf(const ZRWidget* widget) const {
    LocalSpace space;
    if (widget == nullptr || !isAncestorOf(widget)) return space;
    // Conversion yields whole pixels, so mapping a single unit would lose the fraction of the
    // zoom. Over 1000 units, a zoom of 1.25 shows as a distance of 1250.
    constexpr int probe = 1000;
    const qk::Vec2T<int> a = widget->convertToAncestor({0, 0}, this);
    const qk::Vec2T<int> b = widget->convertToAncestor({probe, probe}, this);
    space.origin = {double(a.x), double(a.y)};
    const double sx = double(b.x - a.x) / probe, sy = double(b.y - a.y) / probe;
    // One scale serves both axes, the mean of the two measured.
    space.scale = std::max((sx + sy) * 0.5, kMinScale);
    return space;
}

// ---- Finding widgets -------------------------------------------------------------------

ZRWidget* ContentContainer::findSelectableWidgetAtRecursive(const ZRNode* node, qk::Vec2T<int> point) const {
    // Later siblings are tried first because they paint on top, and descendants before the node
    // itself, so the topmost, deepest widget wins. A child reaching outside its parent's rectangle
    // can still be hit.
    for (const ZRNode* c = node->getLastChild(); c != nullptr; c = static_cast<const ZRNode*>(c->getPrev()))
        if (ZRWidget* found = findSelectableWidgetAtRecursive(c, point)) return found;
    // A node without a usable widget is no hit itself, but its descendants have already been
    // tried.
    ZRWidget* w = document.getWidgetFromNode(node);
    if (w == nullptr || !w->isVisibleCombined() || !isAncestorOf(w)) return nullptr;
    const qk::Vec2T<int> local = w->convertFromAncestor(point, this);
    const qk::RectT<int>& r = w->getRect();
    return local.x >= 0 && local.y >= 0 && local.x < r.w && local.y < r.h ? w : nullptr;
}

ZRWidget* ContentContainer::getSelectableWidgetAt(qk::Vec2T<int> point) const {
    // The primary widget's own subtree goes first, so a press inside it stays there even where
    // another widget overlaps it.
    if (ZRWidget* primary = document.getPrimarySelectedWidget()) {
        const ZRNode* node = document.getNodeFromWidget(primary);
        if (node != nullptr)
            if (ZRWidget* inside = findSelectableWidgetAtRecursive(node, point)) return inside;
    }
    return findSelectableWidgetAtRecursive(&document.getRoot(), point);
}

// ---- Handles ------------------------------------------------------------------------------

qk::RectT<double> ContentContainer::getHandleRect(DragSizing kind, double scale) const {
    const ZRWidget* primary = document.getPrimarySelectedWidget();
    const double w = primary != nullptr ? primary->getRect().w : 0, h = primary != nullptr ? primary->getRect().h : 0;
    scale = std::max(scale, kMinScale);
    // Dividing by the scale keeps the border and handles at a steady size on screen, since the
    // result is in the widget's own units and is magnified later.
    const double b = getBorderStrokeWidth() / scale;
    // A handle is never smaller than one local unit, so at a high zoom it grows with the widget.
    const double s = std::max(getSizingHandleWidth() / scale, 1.0);
    const double o = s / 2;
    // Handles centre on a line one border width outside the widget. With width 100, scale 2, a 10
    // pixel handle and a 1 pixel border, s is 5 and b 0.5: left is -3 and right 98, so the centres
    // lie at -0.5 and 100.5. An empty widget counts as one unit wide.
    const double left = -(o + b), centre = std::max(w, 1.0) * 0.5 - o, right = b + std::max(w, 1.0) - o;
    const double top = -(o + b), middle = std::max(h, 1.0) * 0.5 - o, bottom = b + std::max(h, 1.0) - o;
    switch (kind) {
    case DragSizing::TopLeft: return {left, top, s, s};
    case DragSizing::Top: return {centre, top, s, s};
    case DragSizing::TopRight: return {right, top, s, s};
    case DragSizing::Left: return {left, middle, s, s};
    case DragSizing::Right: return {right, middle, s, s};
    case DragSizing::BottomLeft: return {left, bottom, s, s};
    case DragSizing::Bottom: return {centre, bottom, s, s};
    case DragSizing::BottomRight: return {right, bottom, s, s};
    default: return {};
    }
}

DragSizing ContentContainer::hitTestHandle(qk::Vec2T<double> p, double scale) const {
    if (sizingTarget == 0 || document.getPrimarySelectedWidget() == nullptr) return DragSizing::None;
    // On a small widget handles overlap, and the first in enum order takes the point.
    for (int k = int(DragSizing::TopLeft); k <= int(DragSizing::BottomRight); ++k) {
        const qk::RectT<double> r = getHandleRect(DragSizing(k), scale);
        if (p.x >= r.x && p.y >= r.y && p.x < r.x + r.w && p.y < r.y + r.h) return DragSizing(k);
    }
    return DragSizing::None;
}

MouseCursor ContentContainer::cursorForSizingMode(DragSizing mode) {
    switch (mode) {
    case DragSizing::TopLeft: return int32_t(MouseCursorKind::NwResize);
    case DragSizing::Top: return int32_t(MouseCursorKind::NResize);
    case DragSizing::TopRight: return int32_t(MouseCursorKind::NeResize);
    case DragSizing::Left: return int32_t(MouseCursorKind::WResize);
    case DragSizing::Right: return int32_t(MouseCursorKind::EResize);
    case DragSizing::BottomLeft: return int32_t(MouseCursorKind::SwResize);
    case DragSizing::Bottom: return int32_t(MouseCursorKind::SResize);
    case DragSizing::BottomRight: return int32_t(MouseCursorKind::SeResize);
    default: return int32_t(MouseCursorKind::Default);
    }
}

MouseCursor ContentContainer::onGetMouseCursor() {
    if (dragMode == DragSizing::Move) return cursorForSizingMode(DragSizing::None);
    // During a resize the dragged handle decides the cursor, even when the pointer has run ahead
    // of it or hovers over another.
    return cursorForSizingMode(isHandle(dragMode) ? dragMode : hoveredHandle);
}

HitStatus ContentContainer::getHitStatus(qk::Vec2T<int>, bool) const {
    return HitStatus::Hit;
}

void ContentContainer::updateSelectedWidget(SizingTarget target, bool notSettable) {
    sizingTarget = target;
    rectNotSettable = notSettable;
    invalidate();
}

PreferredSize ContentContainer::onCalculatePreferredContentSize(SizeConstraints constraints) {
    return document.getBuildContainer().getPreferredSize(constraints);
}

void ContentContainer::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    BuildContainer& build = document.getBuildContainer();
    // The build container may be parented elsewhere; it is then left for that parent to size.
    if (build.getParent() == this) build.setRect(getPaddingRect());
}

// ---- Pointer input ---------------------------------------------------------------------------

bool ContentContainer::onEvent(const WidgetEvent& event) {
    const qk::Vec2T<int> point{event.targetX, event.targetY};
    ZRWidget* primary = document.getPrimarySelectedWidget();
    // A running drag gets its moves and release before the target is checked, so it goes on over
    // other widgets.
    if (captured && primary != nullptr) {
        if (event.type == EventType::MouseUp || event.type == EventType::TouchUp) {
            handleDragMouseUp();
            return true;
        }
        if (event.type == EventType::MouseMove || event.type == EventType::TouchMove) {
            handleDragMouseMove(point);
            return true;
        }
    }
    if (event.target != this) return false;
    if (event.type == EventType::MouseMove) {
        updateHover(point);
        // Hovering only updates the highlights and leaves the event unhandled.
        return false;
    }
    // A touch acts on Click, and a MouseDown flagged as touch is passed over, so one tap is not
    // handled twice.
    const bool press = (event.type == EventType::MouseDown && !event.touch && event.button == MouseButton::Left) ||
                       (event.type == EventType::Click && event.touch);
    return press && handlePress(event);
}

void ContentContainer::onCaptureChanged(bool nowCaptured) {
    // Losing the capture ends the drag like a release, keeping and writing what was dragged so
    // far. After a normal release captured is already false and nothing happens here.
    if (!nowCaptured && captured) handleDragMouseUp();
}

void ContentContainer::updateHover(qk::Vec2T<int> point) {
    ZRWidget* now = getSelectableWidgetAt(point);
    if (now != hovered.get()) {
        hovered = now;
        invalidate();
    }
    ZRWidget* primary = document.getPrimarySelectedWidget();
    // While a widget holds the capture, the highlighted handle stays as it was.
    if (getCapturedWidget() != nullptr || primary == nullptr) return;
    const LocalSpace space = localSpaceOf(primary);
    const DragSizing handle = hitTestHandle(space.toLocal(point), space.scale);
    if (handle != hoveredHandle) {
        hoveredHandle = handle;
        invalidate();
    }
}

bool ContentContainer::handlePress(const WidgetEvent& event) {
    const qk::Vec2T<int> point{event.targetX, event.targetY};
    ZRWidget* primary = document.getPrimarySelectedWidget();
    const LocalSpace space = localSpaceOf(primary);
    // Handles are tested before widgets because they stick out over the neighbours; otherwise a
    // press on the outer half would select what lies beneath.
    const bool onHandle = primary != nullptr && hitTestHandle(space.toLocal(point), space.scale) != DragSizing::None;
    if (!onHandle) {
        ZRWidget* hit = getSelectableWidgetAt(point);
        // A press on empty space counts as handled and leaves the selection alone.
        if (hit == nullptr) return true;
        using namespace modifier;
        ResEditWindowBase* origin = designer;
        const ModifierKeys mods = event.modifierKeys;
        // With several modifiers held, Alt goes before Shift and Shift before Super.
        if (mods & kAlt) document.removeSelectedWidget(hit, origin, true);
        else if (mods & kShift) document.addSelectedWidget(hit, origin, true);
        else if (mods & kSuper) document.toggleSelectedWidget(hit, origin, true);
        else document.setSelectedWidget(hit, origin, true);
        // The selection has just changed, and removing or toggling may have left no primary
        // widget, in which case there is nothing to drag.
        primary = document.getPrimarySelectedWidget();
        if (primary == nullptr) return true;
    }
    // Set before the call, not after, because handleDragMouseDown clears it again when the widget
    // may not be moved.
    captured = true;
    handleDragMouseDown(point, primary);
    return true;
}

void ContentContainer::captureInitialDragState(ZRWidget* primary) {
    initialParams = paramsOf(primary);
    initialRect = primary->getRect();
    initialSpace = localSpaceOf(primary);
    dragged.clear();
    for (ZRWidget* w : document.getSelectedWidgets()) {
        // Left-out widgets stay selected but do not follow the drag.
        if (!dragIncludesWidget(sizingTarget, primary->getParent(), w)) continue;
        dragged.push_back({WidgetSafePtr(w), w->getRect(), paramsOf(w)});
    }
}

bool ContentContainer::dragIncludesWidget(SizingTarget target, const ZRWidget* primaryParent, const ZRWidget* widget) {
    if (widget == nullptr || widget->getParent() == nullptr) return false;
    // Rectangles are in the parent's coordinates, so one offset only fits widgets sharing the
    // primary's parent. When just layout sizes are dragged, any parent will do.
    return (target & kRect) == 0 || widget->getParent() == primaryParent;
}

void ContentContainer::handleDragMouseDown(qk::Vec2T<int> point, ZRWidget* primary) {
    captureInitialDragState(primary);
    const qk::Vec2T<double> p = initialSpace.toLocal(point);
    pressedHandle = hoveredHandle = hitTestHandle(p, initialSpace.scale);
    if (isHandle(pressedHandle)) {
        dragMode = pressedHandle;
        const double w = std::max(initialRect.w, 1), h = std::max(initialRect.h, 1);
        // Chosen so that a later difference reads directly as an edge: for the right or bottom
        // edge it is the new far edge, for the left or top one the shift. With width 100 and a
        // press at 101, the start is 1, and moving to 121 gives 120. The small miss at the press
        // never makes the widget jump.
        dragStart.x = movesRightEdge(dragMode) ? p.x - w : movesLeftEdge(dragMode) ? p.x : 0;
        dragStart.y = movesBottomEdge(dragMode) ? p.y - h : movesTopEdge(dragMode) ? p.y : 0;
        return;
    }
    // Only moving is ruled out here; a press on a handle has already returned above and resizes as
    // usual.
    if (rectNotSettable) {
        dragMode = DragSizing::None;
        captured = false;
        return;
    }
    dragMode = DragSizing::Move;
    dragStart = p;
}

qk::Vec2T<double> ContentContainer::initialLocalToParent(qk::Vec2T<double> local) const {
    return {initialRect.x + local.x, initialRect.y + local.y};
}

void ContentContainer::handleDragMouseMove(qk::Vec2T<int> point) {
    if (dragMode == DragSizing::None) return;
    // Uses the coordinate space from the press, not the current one: the widget moves under the
    // pointer, and measuring against it would feed each step back into the next.
    const qk::Vec2T<double> p = initialSpace.toLocal(point);
    const double dx = p.x - dragStart.x, dy = p.y - dragStart.y;
    const qk::Vec2T<double> origin = initialLocalToParent({0, 0});
    if (dragMode == DragSizing::Move) {
        const qk::Vec2T<double> moved = initialLocalToParent({dx, dy});
        // The offset is rounded once and added to the rectangles from the snapshot, so rounding
        // errors do not build up over a long drag and all widgets keep their distances.
        const int ox = int(std::lround(moved.x - origin.x)), oy = int(std::lround(moved.y - origin.y));
        for (Dragged& d : dragged) {
            ZRWidget* w = d.widget.get();
            // A widget may be destroyed during the drag; its pointer then reads null and the
            // others carry on.
            if (w == nullptr) continue;
            w->setRect({d.rect.x + ox, d.rect.y + oy, d.rect.w, d.rect.h});
            w->invalidateLayout(LayoutInvalidation(3));
        }
        invalidate();
        return;
    }
    const double iw = initialRect.w, ih = initialRect.h;
    // h, g, m and l are the new left, right, top and bottom edges in the widget's old coordinates.
    // An edge that is not dragged keeps its place, and a dragged one stops at the opposite edge,
    // so the primary's size ends at 0 instead of turning negative.
    const double h = movesLeftEdge(dragMode) ? std::min(dx, iw) : 0;
    const double g = movesRightEdge(dragMode) ? std::max(dx, 0.0) : iw;
    const double m = movesTopEdge(dragMode) ? std::min(dy, ih) : 0;
    const double l = movesBottomEdge(dragMode) ? std::max(dy, 0.0) : ih;
    const qk::Vec2T<double> edge = initialLocalToParent({h, m});
    const int ox = int(std::lround(edge.x - origin.x)), oy = int(std::lround(edge.y - origin.y));
    // A left edge dragged by 10 on a width of 100 gives h 10 and g 100: the widget shifts by 10
    // and its width changes by -10.
    const int dw = int(std::lround(g - h - iw)), dh = int(std::lround(l - m - ih));
    for (Dragged& d : dragged) {
        ZRWidget* w = d.widget.get();
        if (w == nullptr) continue;
        // The primary's change applies to every dragged widget, so a narrower one needs its own
        // floor: width 30 with a change of -50 becomes 0.
        const qk::RectT<int> r{d.rect.x + ox, d.rect.y + oy, std::max(d.rect.w + dw, 0), std::max(d.rect.h + dh, 0)};
        if (sizingTarget & kRect) w->setRect(r);
        // Starts from the parameters in the snapshot, so a limit pushed aside by a wide drag comes
        // back when the pointer returns.
        const LayoutParams next = updateLayoutParamsFromRect(d.params, r);
        if (!sameParams(next, paramsOf(w))) w->setLayoutParams(next);
        w->invalidateLayout(LayoutInvalidation(3));
    }
    invalidate();
}

LayoutParams ContentContainer::updateLayoutParamsFromRect(const LayoutParams& params, const qk::RectT<int>& rect) const {
    LayoutParams out = params;
    const SizingTarget sizes = sizingTarget & (kMin | kPref | kMax);
    if (sizes == 0) return out;
    // Layout sizes are design units; the rectangle is pixels.
    const qk::DimensionConverter conv = dimConv();
    // Only the dimension the pressed handle changes is rewritten; dragging the right edge leaves
    // all heights alone.
    if (changesWidth(pressedHandle)) fitSizes(out.minWidth, out.prefWidth, out.maxWidth, conv.unscaleInt(rect.w), sizes);
    if (changesHeight(pressedHandle))
        fitSizes(out.minHeight, out.prefHeight, out.maxHeight, conv.unscaleInt(rect.h), sizes);
    return out;
}

void ContentContainer::handleDragMouseUp() {
    captured = false;
    // A second call for the same drag, as after a lost capture, returns here and writes nothing
    // twice.
    if (dragMode == DragSizing::None) return;
    dragMode = DragSizing::None;
    pressedHandle = DragSizing::None;
    updatePropertiesInSource();
    invalidate();
}

void ContentContainer::nudge(NudgeDirection direction) {
    // Positions can only be nudged while the rectangle is a sizing target.
    if (document.getPrimarySelectedWidget() == nullptr || (sizingTarget & kRect) == 0) return;
    const int dx = direction == NudgeDirection::Left ? -1 : direction == NudgeDirection::Right ? 1 : 0;
    const int dy = direction == NudgeDirection::Up ? -1 : direction == NudgeDirection::Down ? 1 : 0;
    for (ZRWidget* w : document.getSelectedWidgets()) {
        if (w->getParent() == nullptr) continue;
        const qk::DimensionConverter conv = w->dimConv();
        qk::RectT<int> r = w->getRect();
        // The step is one design unit, not one pixel: at a factor of 2, x 10 is unit 5, becomes 6
        // and lands on 12. The round trip also puts the position on a whole unit.
        r.x = conv.scaleInt(conv.unscaleInt(r.x) + dx);
        r.y = conv.scaleInt(conv.unscaleInt(r.y) + dy);
        w->setRect(r);
        w->invalidateLayout(LayoutInvalidation(3));
    }
    // Each nudge becomes an undo group of its own.
    updatePropertiesInSource();
}

void ContentContainer::updatePropertiesInSource() {
    ZRWidget* primary = document.getPrimarySelectedWidget();
    if (primary == nullptr) return;
    document.beginUndoGroup();
    // The property descriptions come from the primary widget and serve for the whole selection.
    const PropertyBase* rect = ResourceEditorData::findProperty(primary, "rect");
    const PropertyBase* lp = ResourceEditorData::findProperty(primary, "lp");
    for (ZRWidget* w : document.getSelectedWidgets()) {
        if ((sizingTarget & kRect) && rect != nullptr)
            document.writeChangedProperty(PropertyContext(w, rect, 0), designer, false);
        if ((sizingTarget & (kMin | kPref | kMax)) && lp != nullptr)
            document.writeChangedProperty(PropertyContext(w, lp, 0), designer, false);
    }
    document.endUndoGroup();
}

// ---- Painting ------------------------------------------------------------------------------------

void ContentContainer::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                       ZRWidget* firstChild) {
    // The edited widgets paint first, so that the overlays end up on top.
    ZRWidget::onPaintChildren(list, props, clip, firstChild);
    if (list == nullptr || theme() == nullptr) return;
    paintCornerMarks(*list);
    // No event is relied on for the pointer leaving: a stale hover is dropped at painting time,
    // and also while anything holds the capture.
    if (getHoveredWidget() != this || getCapturedWidget() != nullptr) hovered = nullptr;
    ZRWidget* primary = document.getPrimarySelectedWidget();
    ZRWidget* hover = hovered.get();
    if (primary != nullptr) {
        ZRWidget* parent = primary->getParent();
        // The parent's outline is left out for the build container, which is no edited widget, and
        // for a hovered parent, which gets the hover outline below.
        if (parent != nullptr && parent != &document.getBuildContainer() && parent != hover)
            paintWidgetOverlay(*list, parent, OverlayPaint::Parent, false);
    }
    for (ZRWidget* w : document.getSelectedWidgets())
        paintWidgetOverlay(*list, w, w == primary ? OverlayPaint::Primary : OverlayPaint::Selected, true);
    if (hover != nullptr && hover != primary) paintWidgetOverlay(*list, hover, OverlayPaint::Hover, true);
    // Painted last, so no outline covers the handles.
    if (primary != nullptr) paintSizerOverlay(*list, localSpaceOf(primary).scale);
}

void ContentContainer::paintCornerMarks(DrawList& list) const {
    const float u = float(getBorderStrokeWidth());
    const float w = float(getRect().w), h = float(getRect().h);
    // The marks lie outside the container: with a unit of 1, the top left corner gets lines from
    // -15 to -5 on both axes, leaving the corner itself free.
    const float near = 5 * u, far = 15 * u;
    list.beginPath();
    for (const auto& [cx, cy, sx, sy] : {std::tuple{0.0f, 0.0f, -1.0f, -1.0f}, std::tuple{w, 0.0f, 1.0f, -1.0f},
                                         std::tuple{0.0f, h, -1.0f, 1.0f}, std::tuple{w, h, 1.0f, 1.0f}}) {
        list.moveTo(cx + sx * far, cy);
        list.lineTo(cx + sx * near, cy);
        list.moveTo(cx, cy + sy * far);
        list.lineTo(cx, cy + sy * near);
    }
    list.strokePath(theme()->cornerMarks, u, 0);
}

void ContentContainer::paintWidgetOverlay(DrawList& list, const ZRWidget* widget, OverlayPaint kind,
                                          bool minimum) const {
    if (widget == nullptr || !isAncestorOf(widget) || !widget->isVisibleCombined()) return;
    const LocalSpace space = localSpaceOf(widget);
    qk::RectT<double> r{0, 0, double(widget->getRect().w), double(widget->getRect().h)};
    if (minimum) {
        // Keeps a collapsed widget visible: at scale 1 with a 1 pixel stroke, a width of 0 is
        // drawn as 4, centred from -2 to 2.
        const double m = std::max(kOutlineMinimumUnits * getBorderStrokeWidth() / space.scale, 1.0);
        if (r.w < m) r = {r.x - m / 2, r.y, m, r.h};
        if (r.h < m) r = {r.x, r.y - m / 2, r.w, m};
    }
    const qk::RectT<double> inContainer{space.origin.x + r.x * space.scale, space.origin.y + r.y * space.scale,
                                        r.w * space.scale, r.h * space.scale};
    paintOverlayRect(list, inContainer, kind, space.scale);
}

void ContentContainer::paintOverlayRect(DrawList& list, const qk::RectT<double>& rect, OverlayPaint kind,
                                        double) const {
    const DesignTheme* t = theme();
    if (t == nullptr) return;
    const qk::RectT<int> r = roundedRect(rect);
    // The rings need a whole pixel step of at least 1, or a thin stroke would put both on the
    // widget's edge.
    const int k = std::max(1, int(std::lround(getBorderStrokeWidth())));
    const float width = float(getBorderStrokeWidth());
    // Indexed by the overlay kind, so the order must match that enum.
    const qk::Color colours[] = {t->primary, t->secondary, t->parent, t->hover};
    const float shade = kind == OverlayPaint::Primary ? 0.5f : 0.2f;
    // A translucent black ring goes around the coloured one, darker for the primary widget, to set
    // it off from any background.
    list.strokeQuad(qk::RectT<int>(r.x - 2 * k, r.y - 2 * k, r.w + 4 * k, r.h + 4 * k),
                    qk::Color(0, 0, 0, uint8_t(std::lround(shade * 255))), width);
    list.strokeQuad(qk::RectT<int>(r.x - k, r.y - k, r.w + 2 * k, r.h + 2 * k), colours[int(kind)], width);
}

void ContentContainer::paintSizerOverlay(DrawList& list, double scale) const {
    const ZRWidget* primary = document.getPrimarySelectedWidget();
    if (primary == nullptr || sizingTarget == 0) return;
    const LocalSpace space = localSpaceOf(primary);
    const DesignTheme* t = theme();
    const qk::Color fill = t != nullptr ? t->handleFill : qk::Color(255, 255, 255, 255);
    const qk::Color stroke = t != nullptr ? t->handleStroke : qk::Color(0, 0, 0, 153);
    const float width = float(getBorderStrokeWidth());
    for (int k = int(DragSizing::TopLeft); k <= int(DragSizing::BottomRight); ++k) {
        const qk::RectT<double> h = getHandleRect(DragSizing(k), scale);
        // The handle's centre is taken from the widget's units to the container's, the reverse of
        // what toLocal does for hit testing.
        const float cx = float(space.origin.x + (h.x + h.w / 2) * space.scale);
        const float cy = float(space.origin.y + (h.y + h.h / 2) * space.scale);
        const float half = float(std::max(std::min(h.w, h.h) / 2, 1.0) * space.scale);
        list.beginPath();
        // The shape tells the mode: circles when the rectangle is dragged, diamonds when only
        // layout sizes are.
        if (sizingTarget & kRect) {
            list.circle(cx, cy, half);
        } else {
            list.moveTo(cx, cy - half);
            list.lineTo(cx + half, cy);
            list.lineTo(cx, cy + half);
            list.lineTo(cx - half, cy);
            list.closePath();
        }
        list.fillPath(fill, 0);
        list.strokePath(stroke, width, 0);
    }
}

} // namespace zr
