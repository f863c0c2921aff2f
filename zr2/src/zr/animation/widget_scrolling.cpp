/*
 * Drives smooth scrolling and zooming by handing targets to kinetic scrollers held by the current
 * ScrollerManager. A request first looks for a scroller already running on the widget or an
 * ancestor, and otherwise finds the nearest scrollable widget and takes a scroller for it. Scroll
 * requests move the widget directly while animations are blocked. The scroll-into-view functions
 * work out a position or delta from the widget's scroll info and then go through the same paths.
 * No state is kept here between calls: positions and ranges are read from the widget each time.
 */
#include "zr/animation/widget_scrolling.h"

#include "zr/animation/scroller_manager.h"
#include "zr/runtime/animation_manager.h"

#include <algorithm>
#include <cstdlib>

namespace zr {

namespace {

// While animations are blocked scrolls jump instead of gliding.
bool animationsBlocked() {
    // Without an animation manager the answer is false, so scrolls glide as usual.
    const AnimationManager* manager = AnimationManager::currentOrNull();
    return manager != nullptr && manager->isBlocked();
}

bool scrollsOnEitherAxis(const ScrollInfo& info) {
    return info.x.isScrollable() || info.y.isScrollable();
}

bool isStarted(const Scroller* scroller) {
    return scroller != nullptr && scroller->getState() != ScrollerState::Idle;
}

qk::Vec2T<int64_t> positionOf(const ScrollInfo& info) {
    return {info.x.position, info.y.position};
}

// Uniform zoom needs both axes: with only x zoomable the answer is false when uniform and true
// otherwise.
bool isZoomable(const ZoomInfo& zoom) {
    const bool x = zoom.x.isZoomable(), y = zoom.y.isZoomable();
    return zoom.uniform ? x && y : x || y;
}

} // namespace

Scroller* getScroller(const ZRWidget* widget) {
    // The flag is tested first, so a widget without it costs no manager lookup; ancestor walks
    // call this for each widget on the chain.
    if (widget == nullptr || !widget->getFlag(wflag::kHasScroller)) return nullptr;
    ScrollerManager* manager = ScrollerManager::current();
    return manager != nullptr ? manager->getScroller(manager->find(widget)) : nullptr;
}

Scroller* getOrCreateScroller(ZRWidget* widget) {
    if (Scroller* scroller = getScroller(widget)) return scroller;
    ScrollerManager* manager = ScrollerManager::current();
    return manager != nullptr && widget != nullptr ? manager->allocScroller(widget) : nullptr;
}

void deleteScroller(ZRWidget* widget) {
    // The manager needs no null check, because getScroller returns a scroller only when there is a
    // current one.
    if (Scroller* scroller = getScroller(widget)) ScrollerManager::current()->freeScroller(scroller);
}

Scroller* findStartedScroller(const ZRWidget* widget) {
    for (const ZRWidget* w = widget; w != nullptr; w = w->getParent()) {
        Scroller* scroller = getScroller(w);
        if (isStarted(scroller)) return scroller;
    }
    return nullptr;
}

Scroller* getReadyScroller(ZRWidget* widget, bool x, bool y, bool stopAtBarrier) {
    // A running scroller wins over the search, even when it belongs to an ancestor. Callers that
    // give it an absolute position must therefore compare getTarget() with their widget first.
    if (Scroller* started = findStartedScroller(widget)) return started;
    ZRWidget* scrollable = findScrollableWidget(widget, x, y, stopAtBarrier);
    return scrollable != nullptr ? getOrCreateScroller(scrollable) : nullptr;
}

ZRWidget* findScrollableWidget(ZRWidget* widget, bool, bool, bool stopAtBarrier) {
    bool barrier = false;
    for (ZRWidget* q = widget; q != nullptr; q = q->getParent()) {
        // The flag counts from the widget that carries it upwards: that widget or the next
        // scrolling one above it is accepted without the content test below.
        if (stopAtBarrier && q->getStateFlag(sflag::kScrollSearchStop)) barrier = true;
        if (!scrollsOnEitherAxis(q->getScrollInfo())) continue;
        // A scroll container counts only for what lies in its scrolled
        // content, not for its own scroll bars.
        ZRWidget* root = q->getScrollRoot();
        if (q == widget || barrier || root == widget || (root != nullptr && root->isAncestorOf(widget)))
            return q;
    }
    return nullptr;
}

ZRWidget* findZoomableWidget(ZRWidget* widget) {
    for (ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (isZoomable(w->getZoomInfo())) return w;
    return nullptr;
}

// When the ready scroller belongs to another widget, this widget's absolute position means nothing
// to it, so it gets the distance instead: from 100 to 300 it is asked to scroll by 200.
bool scrollToSmooth(ZRWidget* widget, qk::Vec2T<int64_t> position) {
    if (animationsBlocked()) {
        widget->scrollTo(position, true);
        deleteScroller(widget);
        return true;
    }
    const qk::Vec2T<int64_t> current = positionOf(widget->getScrollInfo());
    if (position == current) return false;
    Scroller* scroller = getReadyScroller(widget, true, true, false);
    if (scroller == nullptr) return false;
    // The wheel sensitivity scales scroll-by amounts, which would carry a
    // scroll to a position past it.
    if (scroller->getTarget() == widget)
        scroller->onScrollTo(position.x, position.y);
    else
        scroller->onScrollBy(position.x - current.x, position.y - current.y, false);
    return true;
}

bool scrollBySmooth(ZRWidget* widget, qk::Vec2T<int> delta, const qk::Vec2T<double>& speed) {
    if (delta.x != 0 && delta.y != 0 &&
        (widget->getScrollOptions().lockFlags & ScrollOptions::kLockDominantAxis)) {
        // The larger magnitude wins and a tie keeps y: (3, -5) becomes (0, -5), and (4, 4) becomes
        // (0, 4).
        if (std::abs(delta.x) > std::abs(delta.y))
            delta.y = 0;
        else
            delta.x = 0;
    }
    const ScrollInfo info = widget->getScrollInfo();
    const qk::Vec2T<int64_t> current = positionOf(info);
    if (animationsBlocked()) {
        widget->scrollTo({current.x + delta.x, current.y + delta.y}, true);
        return true;
    }
    // The upper bound is raised to at least min because std::clamp is undefined when the bounds
    // are reversed; such a range collapses onto min. At position 90 in 0..100, a delta of 30 gives
    // 100, so the scroller is later asked for 10.
    const auto clampAxis = [](const ScrollInfo::Axis& a, int d) {
        return std::clamp(a.position + d, a.min, std::max(a.min, a.max));
    };
    const qk::Vec2T<int64_t> target(clampAxis(info.x, delta.x), clampAxis(info.y, delta.y));
    if (target == current) return false;
    Scroller* scroller = getReadyScroller(widget, target.x != current.x, target.y != current.y, false);
    if (scroller == nullptr) return false;
    scroller->onScrollBy(target.x - current.x, target.y - current.y, true, speed.x, speed.y);
    return true;
}

// Ancestors are asked from the parent upwards and the first to accept ends the search. A zero
// result thus means either that there was nothing to correct or that an ancestor took it.
qk::Vec2T<int> reportScrollCorrection(ZRWidget* widget, qk::Vec2T<int> delta) {
    if (delta.x == 0 && delta.y == 0) return {};
    for (ZRWidget* a = widget->getParent(); a != nullptr; a = a->getParent())
        if (a->onScrollCorrection(widget, delta)) return {};
    widget->scrollByRecursive(delta);
    return delta;
}

void zoomSmooth(ZRWidget* widget, double zoom, qk::Vec2T<int> anchor) {
    const ZoomInfo info = widget->getZoomInfo();
    if (!isZoomable(info)) return;
    // Clamping comes before the comparison, so asking for more than the maximum while already
    // there starts nothing. The x axis supplies the range and the current value, and the result is
    // applied to both axes.
    zoom = std::clamp(zoom, info.x.min, info.x.max);
    if (zoom == info.x.current) return;
    if (Scroller* started = findStartedScroller(widget)) {
        if (started->getTarget() == widget) {
            started->onSmoothZoomTo({zoom, zoom}, anchor);
            return;
        }
        // An ancestor's running scroller is stopped before this widget's own one takes over the
        // zoom.
        started->stop();
    }
    if (Scroller* own = getOrCreateScroller(widget)) own->onSmoothZoomTo({zoom, zoom}, anchor);
}

void scrollIntoView(ZRWidget* widget, const qk::RectT<int>& rect, bool smooth) {
    const ScrollInfo info = widget->getScrollInfo();
    const qk::RectT<int> p = widget->getPaddingRect();
    // Along one axis: scroll so that [start, start + size) shows in the
    // view [pos + viewStart, pos + viewStart + viewSize).
    const auto axis = [](int64_t pos, int viewStart, int viewSize, int start, int size) {
        // With pos 100, viewStart 0 and viewSize 200, an item at 50 scrolls to 50, one at 280 of
        // size 40 ends at 320 and scrolls to 120, and one at 150 of size 40 leaves 100 unchanged.
        if (start <= pos + viewStart) return int64_t(start);
        if (start + size > pos + viewStart + viewSize) return int64_t(start + size - viewSize);
        return pos;
    };
    qk::Vec2T<int64_t> next(axis(info.x.position, p.x, p.w, rect.x, rect.w),
                            axis(info.y.position, p.y, p.h, rect.y, rect.h));
    // An axis that cannot scroll keeps its position, so it neither moves nor defeats the equality
    // test below.
    if (!info.x.isScrollable()) next.x = info.x.position;
    if (!info.y.isScrollable()) next.y = info.y.position;
    if (next == positionOf(info)) return;
    if (smooth)
        scrollToSmooth(widget, next);
    else
        widget->scrollTo(next, true);
}

void scrollIntoViewRecursive(ZRWidget* widget) {
    qk::RectT<int> r = widget->getRect();
    for (ZRWidget* a = widget->getParent(); a != nullptr; a = a->getParent()) {
        a->invokeProcess();
        scrollIntoView(a, r, true);
        // Added only after a has been handled: a widget at 10 in a parent at 40 is passed to the
        // parent as 10 and to the grandparent as 50.
        r.x += a->getRect().x;
        r.y += a->getRect().y;
    }
}

void scrollDescendantIntoView(ZRWidget* widget, ZRWidget* descendant, ScrollIntoViewAlign alignX,
                              ScrollIntoViewAlign alignY) {
    if (alignX == ScrollIntoViewAlign::None && alignY == ScrollIntoViewAlign::None) return;
    // The result is a distance from the present position, hence the addition below.
    const qk::Vec2T<int> d = Scroller::calculateScrollToDelta(widget, descendant, alignX, alignY);
    const qk::Vec2T<int64_t> current = positionOf(widget->getScrollInfo());
    widget->scrollTo({current.x + d.x, current.y + d.y}, true);
}

void scrollDescendantIntoViewSmooth(ZRWidget* widget, ZRWidget* descendant, ScrollIntoViewAlign alignX,
                                    ScrollIntoViewAlign alignY, double duration) {
    if (alignX == ScrollIntoViewAlign::None && alignY == ScrollIntoViewAlign::None) return;
    // Only an existing scroller is used and none is created; without one the descendant is brought
    // into view at once and duration has no effect.
    Scroller* scroller = animationsBlocked() ? nullptr : getScroller(widget);
    if (scroller == nullptr) {
        scrollDescendantIntoView(widget, descendant, alignX, alignY);
        return;
    }
    scroller->scrollIntoView(descendant, alignX, alignY, duration);
}

} // namespace zr
