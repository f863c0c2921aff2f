/*
 * Marks a widget for repainting when its visibility, opacity or render transform changes, and
 * answers questions that depend on its whole parent chain. The marks climb from the widget through
 * its ancestors in invalidate(), which reads the current visibility, so setVisibility must order
 * its calls around the change of state. The transform and the cached draw list live in pools
 * outside the widget, which holds only a handle to each.
 */
#include "zr/graphics/render/draw_list_manager.h"
#include "zr/widget/render_transform_math.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_side_pool.h"
#include "zr/widget/zr_widget.h"

#include <cmath>

namespace zr {

namespace {

// The size test matters: a hidden widget of 0 by 20 gives false here, so invalidate() still marks
// it.
bool hiddenWithArea(const ZRWidget* w) {
    return w->getVisibility() != Visibility::Visible && w->getRect().w >= 1 && w->getRect().h >= 1;
}

qk::Vec2T<int> roundPoint(qk::Vec2T<double> p) {
    return {roundPx(p.x), roundPx(p.y)};
}

} // namespace

void ZRWidget::invalidate() {
    if (hiddenWithArea(this)) return;
    setFlag(wflag::kNeedsPaint, true);
    if (getFlag(wflag::kInProcess)) return;
    // An ancestor already marked ends the climb, as the walk that marked it went on upwards from
    // there.
    for (ZRWidget* a = parent; a; a = a->parent) {
        if (a->getFlag(wflag::kChildNeedsPaint) || hiddenWithArea(a)) break;
        a->setFlag(wflag::kChildNeedsPaint, true);
    }
}

void ZRWidget::setVisibility(Visibility v) {
    const Visibility old = getVisibility();
    if (v == old) return;
    WidgetAliveWatch self(this);
    if (v == Visibility::Gone) {
        // Set directly, because invalidate() would return early for a widget that is Invisible and
        // has an area.
        setFlag(wflag::kNeedsPaint, true);
        invalidateLayout(3, true);
    } else if (old == Visibility::Visible) {
        // Must run before the flags change: once hidden, a widget with an area is turned away by
        // invalidate().
        invalidate();
    }
    flags = (flags & ~(uint64_t(3) << wflag::kVisibility)) | (uint64_t(v) << wflag::kVisibility);
    if (old == Visibility::Gone) {
        setFlag(wflag::kNeedsPaint, true);
        invalidateLayout(3, true);
    } else if (old == Visibility::Invisible) {
        // The reverse case: only after the flags change does invalidate() accept a widget that was
        // Invisible.
        invalidate();
    }
    onVisibilityChanged();
    // The handler may delete this widget, so the watch is tested before parent is read.
    if (self && parent != nullptr) parent->onChildVisibilityChanged(this, old);
}

void ZRWidget::setOpacity(float value) {
    // NaN needs its own test, since clamp would pass it through and it never equals the stored
    // opacity.
    value = std::isnan(value) ? 0.0f : std::clamp(value, 0.0f, 1.0f);
    if (value == opacity) return;
    opacity = value;
    invalidate();
}

void ZRWidget::setGroupOpacity(bool on) {
    if (getFlag(wflag::kGroupOpacity) == on) return;
    setFlag(wflag::kGroupOpacity, on);
    if (opacity < 1.0f) invalidate();
}

bool ZRWidget::isVisibleCombined() const {
    for (const ZRWidget* w = this; w; w = w->parent)
        if (w->getVisibility() != Visibility::Visible || !(w->opacity > 0.0f)) return false;
    return true;
}

bool ZRWidget::isEnabledCombined() const {
    for (const ZRWidget* w = this; w; w = w->parent)
        if (w->hasState(WidgetState::Disabled)) return false;
    return true;
}

bool ZRWidget::isInteractableCombined() const {
    for (const ZRWidget* w = this; w; w = w->parent)
        if (w->getIgnoreInput() || w->hasState(WidgetState::Disabled) || w->getFlag(wflag::kDying) ||
            w->getVisibility() != Visibility::Visible || !(w->opacity > 0.0f))
            return false;
    return true;
}

// ---- Render transform ------------------------------------------------------------

void ZRWidget::setRenderTransform(const RenderTransform& transform) {
    auto& pool = WidgetSidePool<RenderTransform>::instance();
    if (renderTransformHandle == kNoHandle) renderTransformHandle = pool.alloc();
    // When the pool yields no slot the transform is dropped, though the repaint is still
    // requested.
    if (RenderTransform* slot = pool.get(renderTransformHandle)) *slot = transform;
    invalidate();
}

const RenderTransform* ZRWidget::getRenderTransform() const {
    return WidgetSidePool<RenderTransform>::instance().get(renderTransformHandle);
}

qk::Vec2T<int> ZRWidget::applyRenderTransform(qk::Vec2T<int> point) const {
    const RenderTransform* t = getRenderTransform();
    if (t == nullptr) return point;
    // Applying takes the inverse and removing the forward mapping. Both round to whole pixels, so
    // a round trip need not return the starting point.
    return roundPoint(renderTransformInverse(*t, rect.getSize(), {double(point.x), double(point.y)}));
}

qk::Vec2T<int> ZRWidget::removeRenderTransform(qk::Vec2T<int> point) const {
    const RenderTransform* t = getRenderTransform();
    if (t == nullptr) return point;
    return roundPoint(renderTransformForward(*t, rect.getSize(), {double(point.x), double(point.y)}));
}

// ---- Draw-list cache ----------------------------------------------------------------

void ZRWidget::setCacheDrawList(bool on) {
    // Switching off an already uncached widget still goes on when a handle is left, so that its
    // list is freed.
    if (getFlag(wflag::kCacheDrawList) == on && (on || drawListHandle == kNoHandle)) return;
    setFlag(wflag::kCacheDrawList, on);
    if (on) return;
    DrawListManager* lists = DrawListManager::current();
    if (lists != nullptr && drawListHandle != kNoHandle && lists->isLive(drawListHandle)) lists->free(drawListHandle);
    drawListHandle = kNoHandle;
}

DrawList* ZRWidget::getCachedDrawList(bool create) {
    DrawListManager* lists = DrawListManager::current();
    if (!getFlag(wflag::kCacheDrawList) || lists == nullptr) return nullptr;
    // A handle can outlive its list; a dead one is replaced as if there were none.
    if (drawListHandle == kNoHandle || !lists->isLive(drawListHandle)) {
        if (!create) return nullptr;
        drawListHandle = lists->alloc(2);
        if (drawListHandle == kNoDrawList) return nullptr;
    }
    return lists->list(drawListHandle);
}

void ZRWidget::releaseCachedDrawListsRecursive() {
    DrawListManager* lists = DrawListManager::current();
    for (ZRWidget* w = this; w != nullptr; w = w->findNextDeep(this, 0)) {
        if (lists != nullptr && w->drawListHandle != kNoHandle && lists->isLive(w->drawListHandle))
            lists->free(w->drawListHandle);
        // The caching flag stays set, so getCachedDrawList(true) can allocate a new list later.
        w->drawListHandle = kNoHandle;
    }
}

} // namespace zr
