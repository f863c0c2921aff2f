/*
 * Decides which gap is lit or dragged and keeps crossing gaps of nested boxes in step. Hovering
 * and drag starts both hand over to an enclosing perpendicular box whose gap crosses at the
 * pointer, and that box then looks for crossing gaps inside its two neighbours. The result lives
 * in the context's GapDragState, with owner flags mirrored in the boxes' settings. onProcess of an
 * owner advances the fade, and pointer moves take effect only between beginGapDrag and
 * gapDragStop.
 */
#include "zr/layout/gap_drag_state.h"
#include "zr/layout/widget_animation_layout.h"
#include "zr/layout/zr_box_layout.h"

#include "zr/input/mouse_cursor.h"

#include <algorithm>

namespace zr {

namespace {

qk::Vec2T<int> relativeTo(qk::Vec2T<int> point, const ZRWidget* child) {
    return {point.x - child->getRect().x, point.y - child->getRect().y};
}

// Sets box for a box layout even when it returns false, so use it only after true. Boxes running
// along notAxis are refused, since their gaps can't cross.
bool isGapDragBox(const ZRWidget* w, LayoutAxis notAxis, const ZRBoxLayout*& box) {
    box = typedCast<ZRBoxLayout>(w);
    return box != nullptr && box->getGapDragMode() != LayoutGapDrag::Off && box->getAxis() != notAxis;
}

int cursorValue(MouseCursorKind kind) {
    return static_cast<int>(kind);
}

int resizeCursor(LayoutAxis axis) {
    return cursorValue(axis == LayoutAxis::X ? MouseCursorKind::ColResize : MouseCursorKind::RowResize);
}

} // namespace

// ---- The context's state -------------------------------------------------------

void ZRBoxLayout::setGapDragOwner(ZRBoxLayout* box) {
    GapDragState* s = GapDragState::current();
    if (s == nullptr) return;
    // The flag and the reference change together; the old owner is cleared first, so passing the
    // same box again leaves its flag set.
    if (ZRBoxLayout* previous = s->dragOwner) previous->settings.gapDragOwner = false;
    s->dragOwner = box;
    if (box != nullptr) box->settings.gapDragOwner = true;
}

void ZRBoxLayout::setGapHotOwner(ZRBoxLayout* box) {
    GapDragState* s = GapDragState::current();
    if (s == nullptr) return;
    if (ZRBoxLayout* previous = s->hotOwner) previous->settings.hotGapOwner = false;
    s->hotOwner = box;
    if (box != nullptr) box->settings.hotGapOwner = true;
}

// The hot fields stay, so the light can fade out after the drag.
void ZRBoxLayout::gapDragStop() {
    GapDragState* s = GapDragState::current();
    if (s == nullptr) return;
    setGapDragOwner(nullptr);
    s->dragGap = nullptr;
    s->dragInnerBefore = nullptr;
    s->dragInnerAfter = nullptr;
    s->dragOffset = s->dragInnerBeforeOffset = s->dragInnerAfterOffset = 0;
}

void ZRBoxLayout::clearHotGap() {
    GapDragState* s = GapDragState::current();
    if (s == nullptr || !s->highlight.armed) return;
    // Owner and gap stay set during the fade-out; tickGapHighlight drops them once the amount is
    // 0.
    s->highlight.armed = false;
    if (ZRBoxLayout* owner = s->hotOwner) owner->invalidateLayout(1, true);
}

bool ZRBoxLayout::tickGapHighlight() {
    GapDragState* s = GapDragState::current();
    if (s == nullptr) return false;
    const bool more = s->highlight.tick(s->dragOwner != nullptr);
    if (!s->highlight.armed && s->highlight.amount == 0) {
        setGapHotOwner(nullptr);
        s->hotGap = nullptr;
        s->hotInnerBefore = nullptr;
        s->hotInnerAfter = nullptr;
    }
    return more;
}

ZRBoxLayout* ZRBoxLayout::getGapOwner(bool dragging) const {
    // The box's own flag answers without a lookup; otherwise an owner counts only if it encloses
    // this box, as for an inner box of a crossing drag.
    if (dragging ? settings.gapDragOwner : settings.hotGapOwner) return const_cast<ZRBoxLayout*>(this);
    const GapDragState* s = GapDragState::current();
    ZRBoxLayout* owner = s == nullptr ? nullptr : dragging ? s->dragOwner.get() : s->hotOwner.get();
    return owner != nullptr && owner->isAncestorOf(this) ? owner : nullptr;
}

// ---- Crossings ---------------------------------------------------------------------

ZRWidget* ZRBoxLayout::findInnerGapDragWidget(ZRWidget* child, qk::Vec2T<int> p, bool touch) const {
    // Walks from the deepest widget under the point up to, but not including, this box, testing
    // perpendicular boxes on the way.
    if (child == nullptr) return nullptr;
    const qk::RectT<int>& r = child->getRect();
    // The point can lie in the gap beside the child, so it is pulled to the nearest edge: width
    // 200 turns 205 into 199. Widths up to 1 take 0, because clamp needs an upper bound not below
    // the lower.
    p.x = r.w <= 1 ? 0 : std::clamp(p.x, 0, r.w - 1);
    p.y = r.h <= 1 ? 0 : std::clamp(p.y, 0, r.h - 1);
    ZRWidget* deepest = child->getWidgetAt(p, true, nullptr);
    if (deepest == nullptr) deepest = child;
    const qk::Vec2T<int> shift = child->getChildTranslation();
    qk::Vec2T<int> q(p.x - shift.x, p.y - shift.y);
    if (deepest != child) q = deepest->convertFromAncestor(q, child);
    ZRWidget* found = nullptr;
    for (ZRWidget* w = deepest; w != nullptr && w != this; w = w->getParent()) {
        const ZRBoxLayout* box = nullptr;
        if (isGapDragBox(w, settings.axis, box)) {
            if (ZRWidget* gap = box->hitTestGap(q, touch)) found = gap; // an outer hit wins
        }
        // q must follow w to its parent's coordinates before the next test.
        if (w->getParent() != nullptr) q = w->convertToAncestor(q, w->getParent());
    }
    return found;
}

ZRBoxLayout* ZRBoxLayout::findOuterCrossingLayout(qk::Vec2T<int> point, bool touch, qk::Vec2T<int>& outPoint,
                                                  ZRWidget*& outGap) const {
    const ZRWidget* w = this;
    qk::Vec2T<int> p = point;
    // w trails a by one level, so at a hit it is the child of a on the way to this box.
    for (ZRWidget* a = w->getParent(); a != nullptr; w = a, a = a->getParent()) {
        p = w->convertToAncestor(p, a);
        const ZRBoxLayout* box = nullptr;
        if (!isGapDragBox(a, settings.axis, box)) continue;
        ZRWidget* gap = box->hitTestGap(p, touch);
        if (gap == nullptr) continue;
        ZRWidget* child = const_cast<ZRWidget*>(w);
        // A gap hit alone is not enough: the same child must hold a crossing gap at this point.
        // The outputs are written only on success.
        if (box->findInnerGapDragWidget(child, relativeTo(p, child), touch) == nullptr) continue;
        outPoint = p;
        outGap = gap;
        return const_cast<ZRBoxLayout*>(box);
    }
    return nullptr;
}

// ---- The lit gap -------------------------------------------------------------------

void ZRBoxLayout::setHotGap(ZRWidget* gapChild, qk::Vec2T<int> point, bool touch) {
    if (gapChild == nullptr) {
        clearHotGap();
        return;
    }
    qk::Vec2T<int> outerPoint;
    ZRWidget* outerGap = nullptr;
    // The outer box repeats this search, so ownership climbs until no further crossing box is
    // found.
    if (ZRBoxLayout* outer = findOuterCrossingLayout(point, touch, outerPoint, outerGap)) {
        outer->setHotGap(outerGap, outerPoint, touch);
        return;
    }
    GapDragState* s = GapDragState::current();
    if (s == nullptr) return;
    // Read before the owner and hotGap are overwritten, as the restart test needs the old pair.
    const bool wasOwner = s->hotOwner == this;
    const ZRWidget* oldGap = s->hotGap;
    setGapHotOwner(this);
    s->hotGap = gapChild;
    // Moving to another gap restarts the delay; staying on one does not.
    if (!(gapChild == oldGap && wasOwner && s->highlight.armed)) s->highlight.arm(true);
    s->highlight.armed = true;
    // Either neighbour may hold a crossing gap; a null result clears the entry from the previous
    // hover.
    s->hotInnerBefore = findInnerGapDragWidget(gapChild, relativeTo(point, gapChild), touch);
    ZRWidget* next = getNextNonCollapsedWidget(gapChild);
    s->hotInnerAfter = next != nullptr ? findInnerGapDragWidget(next, relativeTo(point, next), touch) : nullptr;
    invalidateLayout(1, true);
}

float ZRBoxLayout::gapHighlightAmount(const ZRWidget* child) const {
    const GapDragState* s = GapDragState::current();
    if (s == nullptr || !(s->highlight.amount > 0) || child == nullptr) return 0;
    bool lit;
    // During a drag the hover fields are ignored. Inner children match without an owner flag,
    // because they belong to other boxes than the owner.
    if (s->dragOwner != nullptr)
        lit = (settings.gapDragOwner && child == s->dragGap) || child == s->dragInnerBefore ||
              child == s->dragInnerAfter;
    else
        lit = (settings.hotGapOwner && child == s->hotGap) || child == s->hotInnerBefore ||
              child == s->hotInnerAfter;
    return lit ? s->highlight.amount : 0;
}

void ZRBoxLayout::invalidateHotGap() {
    invalidate();
    const GapDragState* s = GapDragState::current();
    if (s == nullptr) return;
    // Inner gaps lie in other boxes, which have to repaint as well.
    for (const ZRWidget* inner : {s->hotInnerBefore.get(), s->hotInnerAfter.get(), s->dragInnerBefore.get(),
                                  s->dragInnerAfter.get()})
        if (inner != nullptr && inner->getParent() != nullptr) inner->getParent()->invalidate();
}

// ---- The drag ------------------------------------------------------------------------

void ZRBoxLayout::gapDragStart(qk::Vec2T<int> point, ZRWidget* gapChild, bool touch) {
    // An enclosing perpendicular box whose gap crosses this one takes over,
    // unless the children beside its gap are animating.
    ZRBoxLayout* box = this;
    qk::Vec2T<int> outerPoint;
    ZRWidget* outerGap = nullptr;
    // Each round leaves point and gapChild in the new box's coordinates, so a drag in a third
    // nested box can climb two levels.
    while (ZRBoxLayout* outer = box->findOuterCrossingLayout(point, touch, outerPoint, outerGap)) {
        ZRWidget* next = outer->getNextNonCollapsedWidget(outerGap);
        if (next == nullptr) break;
        if (outer->getAnimationLayout() != nullptr &&
            (outer->isChildAnimating(outerGap) || outer->isChildAnimating(next)))
            break;
        box = outer;
        point = outerPoint;
        gapChild = outerGap;
    }
    box->beginGapDrag(point, gapChild, touch);
}

void ZRBoxLayout::beginGapDrag(qk::Vec2T<int> point, ZRWidget* gapChild, bool touch) {
    // Comes before the checks, so a refused start still ends an earlier drag and leaves its drag
    // fields cleared.
    gapDragStop();
    GapDragState* s = GapDragState::current();
    ZRWidget* next = getNextNonCollapsedWidget(gapChild);
    if (s == nullptr || next == nullptr || isChildAnimating(next)) return;
    setGapDragOwner(this);
    s->dragGap = gapChild;
    s->dragOffset = gapDragOffset(point, gapChild);
    setGapHotOwner(this);
    s->hotGap = gapChild;
    s->highlight.grab();
    invalidateLayout(1, true);

    // Crossing gaps inside the two neighbours move along.
    const auto inner = [&](ZRWidget* child, WidgetSafePtrT<ZRWidget>& dragged, WidgetSafePtrT<ZRWidget>& hot,
                           int& offset) {
        ZRWidget* i = findInnerGapDragWidget(child, relativeTo(point, child), touch);
        auto* innerBox = i != nullptr ? typedCast<ZRBoxLayout>(i->getParent()) : nullptr;
        // Without a crossing, the drag reference stays null and its offset 0, as gapDragStop left
        // them.
        if (innerBox == nullptr) return;
        dragged = i;
        hot = i;
        // Measured in the inner box's coordinates, the ones gapDragMove later converts the pointer
        // to.
        offset = innerBox->gapDragOffset(innerBox->convertFromAncestor(point, this), i);
    };
    inner(gapChild, s->dragInnerBefore, s->hotInnerBefore, s->dragInnerBeforeOffset);
    inner(next, s->dragInnerAfter, s->hotInnerAfter, s->dragInnerAfterOffset);
}

void ZRBoxLayout::gapDragMove(qk::Vec2T<int> point, bool touch) {
    const GapDragState* s = GapDragState::current();
    if (s == nullptr || !settings.gapDragOwner) return;
    // If the gap's child was deleted, dragGap reads null and the overload returns at once.
    gapDragMove(s->dragGap, point, s->dragOffset, touch);
}

void ZRBoxLayout::onProcess(const ProcessProps&) {
    validateLayout();
    // Boxes owning neither gap stop here. If hover and drag owners differ, the second tick at one
    // render time adds nothing, since tickAt needs time to have passed.
    if (!settings.hotGapOwner && !settings.gapDragOwner) return;
    const bool more = tickGapHighlight();
    invalidateHotGap();
    if (more) invalidateLayout(1, true);
}

// ---- Cursor -------------------------------------------------------------------------

MouseCursor ZRBoxLayout::onGetMouseCursor() {
    if (settings.gapDrag == LayoutGapDrag::Off) return ZRWidgetArrayBased::onGetMouseCursor();
    const GapDragState* s = GapDragState::current();
    // A drag sets the cursor without a hit test; the owner's axis is used, since this may be an
    // inner box running the other way.
    if (const ZRBoxLayout* owner = getGapOwner(true); owner != nullptr && s != nullptr) {
        const bool crossing = s->dragInnerBefore != nullptr || s->dragInnerAfter != nullptr;
        return crossing ? cursorValue(MouseCursorKind::Move) : resizeCursor(owner->settings.axis);
    }
    const qk::Vec2T<int> mouse = convertFromRoot(getMouseMoveRootPos());
    const qk::Vec2T<int> shift = getChildTranslation();
    const qk::Vec2T<int> p(mouse.x - shift.x, mouse.y - shift.y);
    ZRWidget* gap = hitTestGap(p, false);
    if (gap == nullptr) return ZRWidgetArrayBased::onGetMouseCursor();
    qk::Vec2T<int> outerPoint;
    ZRWidget* outerGap = nullptr;
    ZRWidget* next = getNextNonCollapsedWidget(gap);
    // A crossing can come from an enclosing box or from a box inside either neighbour.
    const bool crossing = findOuterCrossingLayout(p, false, outerPoint, outerGap) != nullptr ||
                          findInnerGapDragWidget(gap, relativeTo(p, gap), false) != nullptr ||
                          (next != nullptr && findInnerGapDragWidget(next, relativeTo(p, next), false) != nullptr);
    return crossing ? cursorValue(MouseCursorKind::Move) : resizeCursor(settings.axis);
}

} // namespace zr
