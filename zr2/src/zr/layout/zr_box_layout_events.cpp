/*
 * Turns wheel events on a box layout into smooth scrolling, and pointer events into dragging the
 * gaps between its children. A press starts a gap drag while the box holds the capture, moves feed
 * the drag and the release ends it. The drag itself is shared between boxes through GapDragState.
 * Outside a drag, mouse moves and hover changes set or clear the hot gap.
 */
#include "zr/animation/widget_scrolling.h"
#include "zr/layout/gap_drag_state.h"
#include "zr/layout/zr_box_layout.h"
#include "zr/widget/widget_context_state.h"

#include <utility>

namespace zr {

namespace {

bool isCaptured(const ZRWidget* w) {
    const WidgetContextState* s = WidgetContextState::current();
    return s != nullptr && s->captured == w;
}

bool isHoveredBox(const ZRWidget* w) {
    const WidgetContextState* s = WidgetContextState::current();
    return s != nullptr && s->hovered == w;
}

// Whether an axis can still move the way d points.
bool canMove(const ScrollInfo::Axis& a, float d) {
    // A delta of 0 counts as no movement. At position 100 of a 0 to 100 range, d = 1 gives false
    // and d = -1 gives true.
    return (d > 0 && a.position < a.max) || (d < 0 && a.position > a.min);
}

} // namespace

bool ZRBoxLayout::onEvent(const WidgetEvent& event) {
    if (event.type == EventType::Wheel) return onWheel(event);
    return onGapPointerEvent(event);
}

bool ZRBoxLayout::onWheel(const WidgetEvent& event) {
    // Only a plain wheel or Shift, which turns a vertical wheel sideways.
    if (event.modifierKeys != modifier::kNone && event.modifierKeys != modifier::kShift) return false;
    qk::Vec2T<float> delta(event.wheelDeltaX, event.wheelDeltaY);
    // A delta of (0, 1) becomes (1, 0), so the checks below test the horizontal axis.
    if (event.modifierKeys == modifier::kShift) std::swap(delta.x, delta.y);
    const ScrollInfo info = getScrollInfo();
    // One axis that can move is enough to take the event.
    if (!canMove(info.x, delta.x) && !canMove(info.y, delta.y)) return false; // the parent may scroll
    const qk::RectT<int> padding = getPaddingRect();
    const qk::Vec2T<int> amount = calculateScrollAmount(delta, this, {padding.w, padding.h});
    scrollBySmooth(this, amount, {double(delta.x), double(delta.y)});
    return true;
}

bool ZRBoxLayout::onGapPointerEvent(const WidgetEvent& event) {
    if (settings.gapDrag == LayoutGapDrag::Off) return false;
    // With the children shifted by -30, a pointer at 50 is tested at 50 - (-30) = 80.
    const qk::Vec2T<int> shift = getChildTranslation();
    // Events come in the box's own coordinates; gaps live in the children's.
    const qk::Vec2T<int> p(event.targetX - shift.x, event.targetY - shift.y);
    const bool touch = event.touch;
    const GapDragState* s = GapDragState::current();
    switch (event.type) {
    case EventType::MouseDown: {
        if (!isCaptured(this)) return false;
        ZRWidget* gap = hitTestGap(p, touch);
        // A gap whose child is still animating can't be grabbed.
        if (gap == nullptr || isChildAnimating(gap)) return false;
        gapDragStart(p, gap, touch);
        return true;
    }
    case EventType::MouseUp:
        if (getGapOwner(true) == nullptr) return false;
        // The drag ends before the hot gap is looked up again, since the pointer may have been
        // released away from the dragged gap.
        gapDragStop();
        setHotGap(hitTestGap(p, touch), p, touch);
        return true;
    case EventType::MouseMove: {
        // The box being dragged may be another one than this; the pointer is then converted to
        // that box's coordinates.
        ZRBoxLayout* dragBox = getGapOwner(true);
        if (isCaptured(this) && dragBox != nullptr && s != nullptr) {
            ZRWidget* dragged = s->dragGap;
            if (dragged != nullptr && dragged->getParent() == dragBox) {
                dragBox->gapDragMove(dragged, dragBox == this ? p : dragBox->convertFromAncestor(p, this),
                                     s->dragOffset, touch);
                return true;
            }
            gapDragStop(); // the dragged child left its box
        }
        // Touch moves leave the hot gap alone, and so do moves while a drag has an owner.
        if (touch || (s != nullptr && s->dragOwner != nullptr)) return false;
        if (event.target == this) {
            setHotGap(hitTestGap(p, touch), p, touch);
        } else if (settings.hotGapOwner) {
            // The pointer is over some other widget. The hot gap stays if that widget is a box
            // with gap dragging of its own, and is cleared otherwise.
            const auto* box = typedCast<ZRBoxLayout>(event.target);
            if (box == nullptr || box->getGapDragMode() == LayoutGapDrag::Off) clearHotGap();
        }
        return false;
    }
    case EventType::HoverChanged:
        // During a drag the hot gap must survive the pointer leaving the box, so it is cleared
        // just when no drag has an owner.
        if (getGapOwner(false) != nullptr && (s == nullptr || s->dragOwner == nullptr) && !isHoveredBox(this))
            clearHotGap();
        return false;
    default: return false;
    }
}

} // namespace zr
