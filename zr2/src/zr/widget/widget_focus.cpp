/*
 * Moves the keyboard focus, finds members of widget groups, walks the tree in document order and
 * finds the widget under a point. setFocusedWidget is the centre of the focus part: it follows
 * redirects, checks the target, brings in window activation, updates the context's focused widget
 * and only then tells the widgets and listeners, whose code may move the focus again or delete
 * widgets. The focus and group searches build on findNextDeep, which visits a parent before its
 * children. Hit testing goes through siblings from last to first, so the frontmost wins.
 */
#include "zr/input/focus_mover.h"
#include "zr/input/input_state.h"
#include "zr/input/widget_scroller_i.h"
#include "zr/widget/base_activating_widget.h"
#include "zr/runtime/viewport_root.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_value.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

namespace zr {

// ---- Focus --------------------------------------------------------------------------

bool ZRWidget::isFocusChangeBlocked() {
    // A counter, so that blocks can nest: the focus is free again when the last one ends.
    const WidgetContextState* s = WidgetContextState::current();
    return s && s->focusChangeBlockCount > 0;
}

namespace {

// Keyboard navigation scrolls the newly focused widget into view.
void scrollIntoView(ZRWidget* w) {
    const InputState* input = InputState::current();
    if (input != nullptr && input->scrollers != nullptr) input->scrollers->scrollIntoView(w);
}

bool chainRefusesFocus(const ZRWidget* w) {
    // Only the widget itself has to be focusable, but a disabled, dying, hidden or fully
    // transparent ancestor is enough to refuse.
    if (!w->isFocusable()) return true;
    for (const ZRWidget* a = w; a; a = a->getParent()) {
        if (a->hasState(WidgetState::Disabled) || a->getFlag(wflag::kDying)) return true;
        if (a->getVisibility() != Visibility::Visible || !(a->getOpacity() > 0)) return true;
    }
    return false;
}

// Ends the pressed look a click key gave the widget.
void dropKeyPress(ZRWidget* w) {
    // A press that did not come from a click key is left alone.
    if (!w->getFlag(wflag::kKeyClickPress)) return;
    w->setState(WidgetState::Pressed, false);
    // The hovered look stays if the pointer really is over the widget.
    if (ZRWidget::getHoveredWidget() != w) w->setState(WidgetState::Hovered, false);
    w->setFlag(wflag::kKeyClickPress, false);
}

void notifyFocus(WidgetContextState* ctx, ZRWidget* w, bool focused, FocusReason reason) {
    WidgetSafePtr alive(w);
    // Each call below may delete the widget or move the focus. News of a gain stops once the focus
    // is elsewhere; news of a loss stays true and needs only a living widget.
    auto stillOk = [&] { return alive && (!focused || ctx->focused == w); };
    if (!focused) dropKeyPress(w);
    w->onFocusChanged(focused, reason);
    if (!stillOk()) return;
    WidgetListener::invokeWidgetFocusChanged(w, focused, reason);
    if (!stillOk()) return;
    if (InputState* input = InputState::current()) input->focusChanged.emit(w, focused, reason);
}

} // namespace

bool ZRWidget::setFocusedWidget(ZRWidget* widget, FocusReason reason, InvokeInfo info) {
    WidgetContextState* ctx = WidgetContextState::current();
    if (ctx == nullptr || ctx->focusChangeBlockCount > 0) return false;
    ZRWidget* target = widget;
    // The hop limit ends redirects that form a cycle: with A and B pointing at each other, a
    // request for A stops at A after four hops.
    for (int hop = 0; target != nullptr && hop < 4; ++hop) {
        ZRWidget* next = target->resolveFocusRedirect(reason);
        if (next == nullptr || next == target) break;
        target = next;
    }
    // Asking for the widget that already has the focus, or for none when none has it, succeeds
    // without notifying anyone.
    if (target == ctx->focused) {
        invalidateFocusChain();
        return true;
    }
    // The spatial memory survives navigation and reason 0; any other reason resets it.
    if (reason != 0 && (reason & FocusMover::kNavigationBit) == 0)
        if (FocusMover* mover = FocusMover::current()) mover->resetSpatialMemory();
    if (target != nullptr && chainRefusesFocus(target)) {
        invalidateFocusChain();
        return false;
    }
    if (target != nullptr) {
        // Recorded before the window is looked at, so the root remembers the target even if the
        // focus has to wait for an activation.
        if (auto* root = typedCast<ZRViewportRoot>(target->getParentRoot())) root->setLastFocus(target);
        // Focus inside an inactive window goes through its activation, which
        // focuses the widget it remembers.
        if (auto* window = static_cast<ZRBaseActivatingWidget*>(target->getParentWindow(true))) {
            // The window must know the target before activate is called, because activation
            // focuses what it remembers. The static_cast holds since getParentWindow returns
            // nothing but widgets of that type or null.
            window->setLastFocus(target);
            if (!window->isActiveWindow()) {
                window->activate(4, reason);
                if ((reason & FocusMover::kNavigationBit) != 0) scrollIntoView(target);
                return true;
            }
        }
    } else if (reason == 1) {
        if (ZRBaseActivatingWidget* active = ZRBaseActivatingWidget::getActiveWindow()) active->deactivate(3);
    }
    // Read only here, so that a focus change made while deactivating the window above is taken
    // into account.
    ZRWidget* old = ctx->focused;
    if (old != nullptr) old->invalidate();
    ctx->focused = target;
    // Listeners told below see the chain's states already.
    updateFocusChain(true);
    invalidateStates();
    if (target != nullptr) {
        target->invalidate();
        if ((reason & FocusMover::kNavigationBit) != 0) scrollIntoView(target);
    }
    // Internal moves still update states and repaint, but no widget or listener hears of them.
    if (info != InvokeInfo::Normal) return true;
    if (old != nullptr) notifyFocus(ctx, old, false, reason);
    // The loss is told first. If its handlers moved the focus on, the target no longer holds it
    // and must not be told that it does.
    if (target != nullptr && ctx->focused == target) notifyFocus(ctx, target, true, reason);
    return true;
}

void ZRWidget::setFocusVisible(bool visible) {
    WidgetContextState* ctx = WidgetContextState::current();
    if (ctx == nullptr) return;
    // The system option overrides a request to hide the focus mark.
    const bool effective = visible || ZRSystem::getOptions().alwaysShowFocusVisible;
    if (effective == ((ctx->interactionFlags & WidgetContextState::kFocusVisible) != 0)) return;
    if (effective)
        ctx->interactionFlags |= WidgetContextState::kFocusVisible;
    else
        ctx->interactionFlags &= ~WidgetContextState::kFocusVisible;
    if (ctx->focused) ctx->focused->invalidate();
}

bool ZRWidget::isFocusVisible() {
    const WidgetContextState* ctx = WidgetContextState::current();
    return ctx && (ctx->interactionFlags & WidgetContextState::kFocusVisible) != 0;
}

bool ZRWidget::setFocusRecursive(FocusReason reason) {
    if (isFocusChangeBlocked() || children.isEmpty()) return false;
    WidgetAliveWatch self(this);
    // Tries the descendants in document order until one accepts; refused attempts just move on to
    // the next.
    for (ZRWidget* w = findNextDeep(this, 0); w && self; w = w->findNextDeep(this, 0))
        if (setFocusedWidget(w, reason)) return true;
    return false;
}

bool ZRWidget::setFocusClosestParent(FocusReason reason) {
    if (isFocusChangeBlocked()) return false;
    // Begins with this widget itself, before its parents.
    for (ZRWidget* w = this; w; w = w->parent)
        if (setFocusedWidget(w, reason)) return true;
    return false;
}

// ---- Groups -------------------------------------------------------------------------

void ZRWidget::setIsGroupRoot(bool on) {
    if (isGroupRoot() == on) return;
    setFlag(wflag::kGroupRoot, on);
    if (on) {
        // The connector serves both the group and a value connection, so an existing one is
        // reused.
        if (connectorHandle == kNoHandle) connectorHandle = allocWidgetConnector();
        return;
    }
    if (WidgetConnector* connector = getWidgetConnector(connectorHandle)) {
        connector->group.reset();
        // Kept while a value is still connected through it.
        if (connector->connection.value == nullptr) freeWidgetConnector(connectorHandle);
    }
}

ZRWidget* ZRWidget::getGroupRootWidget(bool anyRoot) const {
    const ZRWidget* w = this;
    // The loop stops short of the tree's root, which counts as a group root even without the flag.
    // With anyRoot the result is never null; otherwise the root must carry the same group id.
    for (; w->parent; w = w->parent)
        if (w->isGroupRoot() && (anyRoot || w->groupId == groupId)) return const_cast<ZRWidget*>(w);
    return anyRoot || w->groupId == groupId ? const_cast<ZRWidget*>(w) : nullptr;
}

ZRWidget* ZRWidget::getFirstInGroup(const ZRWidget* scope) const {
    if (groupId == 0) return nullptr;
    if (scope == nullptr) scope = getGroupRootWidget(false);
    // The scope itself is tested too, ahead of its descendants.
    for (const ZRWidget* w = scope; w; w = w->findNextDeep(scope, 0))
        if (w->groupId == groupId) return const_cast<ZRWidget*>(w);
    return nullptr;
}

ZRWidget* ZRWidget::getNextInGroup(bool wrap, const ZRWidget* scope) const {
    if (groupId == 0) return nullptr;
    if (scope == nullptr) scope = getGroupRootWidget(false);
    if (scope == nullptr) return nullptr;
    // Starts behind this widget and stays inside scope, so earlier members are reached only
    // through wrap.
    for (const ZRWidget* w = findNextDeep(scope, 0); w; w = w->findNextDeep(scope, 0))
        if (w != this && w->groupId == groupId) return const_cast<ZRWidget*>(w);
    return wrap ? getFirstInGroup(scope) : nullptr;
}

ZRWidget* ZRWidget::getPrevInGroup(bool wrap) const {
    if (groupId == 0) return nullptr;
    const ZRWidget* w = this;
    while (true) {
        if (ZRWidget* prev = w->getPrevSibling()) {
            w = prev;
            // Backwards, a sibling's subtree comes before the sibling itself. For a parent P with
            // children A and this, where A holds A1 and A2, the order is A2, A1, A, P.
            while (w->getLastChild())
                w = w->getLastChild();
        } else {
            w = w->parent;
        }
        if (w == nullptr) break;
        // A group root ends the walk, except one that is a sibling of this widget.
        if (w->isGroupRoot() && w->parent != parent) break;
        if (w != this && w->groupId == groupId) return const_cast<ZRWidget*>(w);
    }
    return wrap ? getLastInGroup(nullptr) : nullptr;
}

ZRWidget* ZRWidget::getLastInGroup(const ZRWidget* scope) const {
    if (groupId == 0) return nullptr;
    if (scope == nullptr) scope = getGroupRootWidget(false);
    if (scope == nullptr) return nullptr;
    const ZRWidget* last = nullptr;
    // Runs through the whole scope and keeps the last match. The scope itself is not tested here.
    for (const ZRWidget* w = findNextDeep(scope, 0); w; w = w->findNextDeep(scope, 0))
        if (w->groupId == groupId) last = w;
    return const_cast<ZRWidget*>(last);
}

bool ZRWidget::isFromSameGroupAs(const ZRWidget* other) const {
    // Ids count within their group root, so equal ids under different roots are different groups.
    return other != nullptr && other->groupId == groupId &&
           other->getGroupRootWidget(false) == getGroupRootWidget(false);
}

// ---- Tree walks ---------------------------------------------------------------------

ZRWidget* ZRWidget::getLowestCommonAncestor(ZRWidget*& a, ZRWidget*& b) {
    // On success a and b are replaced by the children of the common ancestor that lead to them,
    // which makes them comparable as siblings. If x lies in P, and P and Q share a parent, then x
    // and Q become P and Q. An argument that is the common ancestor itself is left unchanged.
    if (a == nullptr || b == nullptr) return nullptr;
    if (a == b) return a;
    int da = a->getDepthToRoot(), db = b->getDepthToRoot();
    ZRWidget *x = a, *y = b, *belowX = nullptr, *belowY = nullptr;
    for (; da > db; --da)
        belowX = x, x = x->parent;
    for (; db > da; --db)
        belowY = y, y = y->parent;
    while (x != y) {
        belowX = x, belowY = y;
        x = x->parent, y = y->parent;
        // Both are at equal depth here, so running out of parents means separate trees; a and b
        // are untouched in that case.
        if (x == nullptr || y == nullptr) return nullptr;
    }
    if (belowX) a = belowX;
    if (belowY) b = belowY;
    return x;
}

bool ZRWidget::findDeepAllow(const ZRWidget* w, FindDeepFlags findFlags) {
    if (findFlags & find_deep::kSkipRestoredWindows) {
        const auto* window = typedCast<ZRBaseActivatingWidget>(w);
        if (window && window->isRestoredWindow()) return false;
    }
    // Looks at the widget alone. Hidden ancestors are covered by the walks, which do not enter the
    // children of a refused widget.
    if ((findFlags & find_deep::kSkipHidden) &&
        (w->getVisibility() != Visibility::Visible || !(w->opacity > 0)))
        return false;
    return true;
}

bool ZRWidget::findDeepAllowChildren(const ZRWidget* w, FindDeepFlags findFlags) {
    if (!findDeepAllow(w, findFlags)) return false;
    return !((findFlags & find_deep::kNoKeyFocusChildren) && w->getNoKeyFocusChildren());
}

namespace {

const ZRWidget* innerFindNextDeep(const ZRWidget* w, const ZRWidget* root, FindDeepFlags f) {
    // The root's children are visited even if the root itself fails the filter.
    if (w == root || ZRWidget::findDeepAllowChildren(w, f)) {
        for (ZRWidget* c = w->getFirstChild(); c; c = c->getNextSibling())
            if (ZRWidget::findDeepAllow(c, f)) return c;
    }
    // Climbs to the nearest ancestor with a next sibling without leaving root's subtree. That
    // sibling is returned unfiltered, so the caller has to test it.
    for (const ZRWidget* x = w; x && x != root; x = x->getParent())
        if (ZRWidget* next = x->getNextSibling()) return next;
    return nullptr;
}

const ZRWidget* innerFindPrevDeep(const ZRWidget* w, FindDeepFlags f) {
    if (const ZRWidget* x = w->getPrevSibling()) {
        // Goes down only while children may be entered, and otherwise stops at the closed widget
        // itself.
        while (ZRWidget::findDeepAllowChildren(x, f) && x->getLastChild())
            x = x->getLastChild();
        return x;
    }
    return w->getParent();
}

} // namespace

ZRWidget* ZRWidget::findNextDeep(const ZRWidget* root, FindDeepFlags findFlags) const {
    const ZRWidget* w = this;
    do {
        w = innerFindNextDeep(w, root, findFlags);
    } while (w && !findDeepAllow(w, findFlags));
    return const_cast<ZRWidget*>(w);
}

ZRWidget* ZRWidget::findPrevDeep(FindDeepFlags findFlags) const {
    const ZRWidget* w = this;
    do {
        w = innerFindPrevDeep(w, findFlags);
    } while (w && !findDeepAllow(w, findFlags));
    return const_cast<ZRWidget*>(w);
}

ZRWidget* ZRWidget::findLastLeaf() const {
    // Null for a widget without children; the widget never counts as its own leaf.
    ZRWidget* w = getLastChild();
    while (w && w->getLastChild())
        w = w->getLastChild();
    return w;
}

ZRWidget* ZRWidget::findLastLeaf(FindDeepFlags findFlags) const {
    if (!findDeepAllowChildren(this, findFlags)) return nullptr;
    ZRWidget* w = getLastChild();
    while (w && findDeepAllowChildren(w, findFlags) && w->getLastChild())
        w = w->getLastChild();
    return w;
}

ZRWidget* ZRWidget::getParentWindow(bool activatableOnly) const {
    for (const ZRWidget* w = this; w; w = w->parent) {
        const auto* window = typedCast<ZRBaseActivatingWidget>(w);
        // The search includes this widget, so a window can be its own parent window.
        if (window && (!activatableOnly || window->canActivate())) return const_cast<ZRWidget*>(w);
    }
    return nullptr;
}

bool ZRWidget::isInFrontOf(const ZRWidget* other) const {
    if (other == nullptr || other == this) return false;
    ZRWidget* a = const_cast<ZRWidget*>(this);
    ZRWidget* b = const_cast<ZRWidget*>(other);
    ZRWidget* common = getLowestCommonAncestor(a, b);
    // Different trees: viewports decide, and there are none yet.
    if (common == nullptr) return false;
    // An ancestor lies behind its descendants, so this widget is not in front of something inside
    // it, while a descendant is in front of its ancestor.
    if (common == this) return false;
    if (common == other) return true;
    // a and b are now siblings, and later siblings lie in front.
    for (const ZRWidget* s = b->getNextSibling(); s; s = s->getNextSibling())
        if (s == a) return true;
    return false;
}

bool ZRWidget::isEventDestinationFor(const ZRWidget* other) const {
    // Bounded, so that a cycle of destinations cannot hang the caller.
    for (int steps = 0; other != nullptr && steps < 4096; ++steps) {
        if (other == this) return true;
        other = other->getEventDestination();
    }
    return false;
}

// The point is in this widget's coordinates. The result is below the root, never the root itself,
// because getWidgetAt returns only descendants.
ZRWidget* ZRWidget::findWidgetAtPointInViewports(qk::Vec2T<int> point, const ZRWidget* exclude) const {
    // Viewports join later; until then the topmost widget of this tree is
    // the only candidate root.
    return getParentRoot()->getWidgetAt(convertToRoot(point), true, exclude);
}

// ---- Hit testing --------------------------------------------------------------------

HitStatus ZRWidget::getHitStatus(qk::Vec2T<int> point, bool flag) const {
    (void)flag;
    if (getIgnoreInput() || hasState(WidgetState::Disabled) || isDying() ||
        getVisibility() != Visibility::Visible || !(opacity > 0))
        return HitStatus::None;
    const qk::EdgeInset b = getBorderWidthInset();
    // The border lies outside the rectangle but takes hits: with a left border of 2, x = -1 is
    // still inside.
    const qk::RectT<int> area = qk::RectT<int>(0, 0, rect.w, rect.h).expand(b.left, b.top, b.right, b.bottom);
    if (!area.contains(point)) return HitStatus::None;
    const bool direct = getIgnoreDirectInput(), children = getNoInputToChildren();
    if (direct && children) return HitStatus::None;
    if (direct) return HitStatus::HitChildrenOnly;
    if (children) return HitStatus::HitNoChildren;
    return HitStatus::Hit;
}

ZRWidget* ZRWidget::getWidgetAt(qk::Vec2T<int> point, bool deep, const ZRWidget* exclude) const {
    if (isDying()) return nullptr;
    const qk::Vec2T<int> t = getChildTranslation();
    for (ZRWidget* c = getLastChild(); c; c = c->getPrevSibling()) {
        if (c == exclude || c->getFlag(wflag::kDying)) continue;
        // Brings the point into the child's coordinates: x 50 with a translation of -10 and a
        // child at 20 becomes 50 + 10 - 20 = 40 before the child's transform.
        qk::Vec2T<int> q = c->applyRenderTransform({point.x - t.x - c->rect.x, point.y - t.y - c->rect.y});
        // The container's flag lets a point beside a child count as on its edge: for a width of
        // 30, -5 becomes 0 and 40 becomes 29. The inner max keeps the upper bound from going below
        // 0 for an empty child.
        if (getFlag(wflag::kClampHitX)) q.x = std::clamp(q.x, 0, std::max(c->rect.w - 1, 0));
        if (getFlag(wflag::kClampHitY)) q.y = std::clamp(q.y, 0, std::max(c->rect.h - 1, 0));
        const HitStatus s = c->getHitStatus(q, false);
        if (s == HitStatus::None) continue;
        if (deep && s != HitStatus::HitNoChildren)
            if (ZRWidget* r = c->getWidgetAt(q, true, exclude)) return r;
        // A child that takes hits only for its children is passed over when none of them was hit,
        // and the siblings behind it get their turn.
        if (s != HitStatus::HitChildrenOnly) return c;
    }
    return nullptr;
}

} // namespace zr
