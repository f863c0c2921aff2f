/*
 * Adds, removes, reorders and destroys widgets, and keeps the sibling list, the CSS node links,
 * the style context references and the dirty flags in step with one another. Adding announces the
 * child, links it, notifies again and then marks styles, fonts and layout; removing notifies
 * first, unlinks, and then notifies once more. Signals, hooks and listeners can delete or move the
 * widgets involved, so the operations check after such calls whether they may go on. Deletion is
 * built on removal, first of the widget from its parent and then of its children. The listener and
 * event handler lists are kept here as well.
 */
#include "zr/styling/css/css_node_links.h"
#include "zr/styling/css/style_context.h"
#include "zr/widget/widget_alive_watch.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_side_pool.h"
#include "zr/widget/widget_value.h"
#include "zr/widget/zr_widget.h"
#include "zr/widget/zr_widget_array_based.h"

namespace zr {

namespace {

// Watches the widgets a tree operation works on: callbacks it makes may
// delete or move them, after which the operation must stop.
struct TreeGuard {
    WidgetAliveWatch self;
    WidgetAliveWatch child;
    ZRWidget* childWidget;
    TreeGuard(ZRWidget* s, ZRWidget* c) : self(s), child(c), childWidget(c) {}
    // childWidget is read only after both watches hold, so a deleted child is not touched. A child
    // that lives on under another parent counts as lost too.
    bool lost(const ZRWidget* expectedParent) const {
        return !self || !child || childWidget->getParent() != expectedParent;
    }
};

// Emits a tree-mutation signal with the add/remove guard byte set.
template <typename Signal, typename... Args>
void emitGuarded(WidgetContextState* ctx, Signal WidgetContextState::*signal, Args... args) {
    if (ctx == nullptr) return;
    ctx->addRemoveGuard = 1;
    (ctx->*signal).emit(args...);
    ctx->addRemoveGuard = 0;
}

// Only chains that the widget belongs to are marked, so adding or removing an unrelated widget
// leaves the others valid.
void markChains(WidgetContextState* ctx, const ZRWidget* w) {
    if (ctx == nullptr) return;
    if (w->getFlag(wflag::kFocusChain)) ctx->interactionFlags |= WidgetContextState::kFocusChainInvalid;
    if (w->getFlag(wflag::kHoverChain)) ctx->interactionFlags |= WidgetContextState::kHoverChainInvalid;
    if (w->getFlag(wflag::kCaptureChain)) ctx->interactionFlags |= WidgetContextState::kCaptureChainInvalid;
}

// Siblings whose position moved when a child came or went between prev and
// next: :nth-child() counts from the front, so every later one moved, and
// :nth-last-child() from the back, so every earlier one did.
void restyleMovedSiblings(const css::StyleContext* ctx, ZRWidget* prev, ZRWidget* next) {
    if (ctx == nullptr) return;
    // The walk is linear in the number of siblings, so it is made only when the style rules count
    // positions. When the third of five children goes, next leads to the fourth and fifth, which
    // become third and fourth.
    if (ctx->summary.usesNthChild)
        for (ZRWidget* w = next; w; w = w->getNextSibling())
            if (w->getStateFlag(sflag::kCssRelevance0)) w->invalidateCSS();
    if (ctx->summary.usesNthLastChild)
        for (ZRWidget* w = prev; w; w = w->getPrevSibling())
            if (w->getStateFlag(sflag::kCssRelevance0)) w->invalidateCSS();
}

} // namespace

// ---- CSS node links ------------------------------------------------------------

void ZRWidget::linkCSSNode(ZRWidget* child) {
    // The neighbours come from the sibling list, so the child must already be in it.
    ZRWidget* prev = child->getPrevSibling();
    ZRWidget* next = child->getNextSibling();
    css::linkChildNode(cssNode, child->cssNode, prev ? &prev->cssNode : nullptr, next ? &next->cssNode : nullptr);
    child->cssNode.validStamp = 0;
    cssNode.validStamp = 0;
    restyleMovedSiblings(cssNode.styleContext, prev, next);
}

void ZRWidget::unlinkCSSNode(ZRWidget* child) {
    css::CSSNode& node = child->cssNode;
    // A child whose CSS node was never linked here, or is linked elsewhere, is left as it is.
    if (node.parent != &cssNode) return;
    restyleMovedSiblings(cssNode.styleContext, child->getPrevSibling(), child->getNextSibling());
    css::unlinkChildNode(cssNode, node);
    node.validStamp = 0;
    cssNode.validStamp = 0;
}

// ---- Adding and removing -----------------------------------------------------

void ZRWidget::addChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference, InvokeInfo info) {
    // The child must come without a parent. A null reference picks an end of the list: Before puts
    // the child last, After puts it first.
    WidgetContextState* ctx = WidgetContextState::current();
    TreeGuard guard(this, child);
    // Set before the child is linked, so that slots of childAdding see the new parent and the
    // guard can tell if one of them moves the child.
    child->parent = this;
    // The sibling that will follow the child. With children A, B, C, Before B gives B, After B
    // gives C, After null gives A, and Before null gives null for the end.
    ZRWidget* before =
        rel == WidgetZRel::Before ? reference : (reference ? reference->getNextSibling() : getFirstChild());
    emitGuarded(ctx, &WidgetContextState::childAdding, this, child, before, info);
    if (guard.lost(this)) {
        // Not linked yet: a child whose new parent went stays detached.
        if (!guard.self && guard.child && child->parent == this) child->parent = nullptr;
        return;
    }

    qk::Link* link = &child->siblingLink;
    if (rel == WidgetZRel::Before)
        reference ? children.addBefore(link, &reference->siblingLink) : children.addLast(link);
    else
        reference ? children.addAfter(link, &reference->siblingLink) : children.addFirst(link);
    // Widgets with kChildArray hold their children in an array besides the list, and both must get
    // the child at the same place.
    if (getFlag(wflag::kChildArray))
        static_cast<ZRWidgetArrayBased*>(this)->addToArray(child, rel, reference);

    if (!child->getStateFlag(sflag::kFixedCssType)) {
        const ZRID type = child->cssTypeId();
        if (type != child->cssNode.typeHash) {
            child->cssNode.typeHash = type;
            child->refreshCSSBloomBits();
        }
    }
    if (!child->getFlag(wflag::kStyleRoot)) {
        // A detached child held a reference to its context; attached, it
        // uses its parent's without one.
        css::StyleContext* old = child->cssNode.styleContext;
        if (old != cssNode.styleContext) child->propagateStyleContextRecursive(cssNode.styleContext);
        // The detached reference is dropped even when both contexts are the same, since an
        // attached child borrows its parent's. The subtree has been switched over before this, so
        // it does not use the old context afterwards.
        if (old != nullptr) old->release();
    }
    linkCSSNode(child);

    emitGuarded(ctx, &WidgetContextState::childAdded, this, child, info);
    if (guard.lost(this)) return;
    onChildAdded(child, info);
    if (guard.lost(this)) return;
    if (!child->getFlag(wflag::kInitDone)) {
        // Set before the call, so that onInit() runs once in a widget's life even if it leads to
        // the widget being added again.
        child->setFlag(wflag::kInitDone, true);
        child->onInit();
        if (guard.lost(this)) return;
    }
    child->onAdded(info);
    if (guard.lost(this)) return;
    WidgetListener::invokeWidgetAdded(this, child, info);
    if (guard.lost(this)) return;

    markChains(ctx, child);
    child->invokeUIScaleUpdate(childUIScale(), false);

    // An inline font reaches the child either from this widget itself or from further up, and in
    // the second case only if this widget inherits its font.
    bool passInline = inlineFontSpec.bits != 0 || inlineFontSpec.family != kFamilyUndefined ||
                      (getFlag(wflag::kAncestorInlineFont) && getInheritFont());
    if (child->getFlag(wflag::kAncestorInlineFont) != passInline) {
        child->setFlag(wflag::kAncestorInlineFont, passInline);
        child->propagateAncestorInlineFont();
    }
    // A font worked out under an earlier parent may not hold under this one, so it is resolved
    // again, along with those of the descendants.
    if (child->getFlag(wflag::kFontSpecValid)) {
        child->setFlag(wflag::kFontSpecValid, false);
        if (!child->getFlag(wflag::kInProcess)) child->markDescendantFontInvalid();
    }

    if (cssNode.styleContext != nullptr) {
        child->setFlag(wflag::kCssDirty, true);
        if (child->getChildCount() > 0) child->setFlag(wflag::kRestyleDescendants, true);
        if (child->getStateFlag(sflag::kCssRelevance0)) child->cssNode.validStamp = 0;
        // Both neighbours now stand next to a different widget, which can change the rules that
        // match them.
        for (ZRWidget* s : {child->getPrevSibling(), child->getNextSibling()})
            if (s && s->getStateFlag(sflag::kCssRelevance0)) {
                s->setFlag(wflag::kCssDirty, true);
                s->cssNode.validStamp = 0;
            }
    }

    // Carry the child's font and CSS news up the tree.
    const bool fontNews = child->getFlag(wflag::kChildFontInvalid) || !child->getFlag(wflag::kFontSpecValid);
    // The walk stops at the first ancestor that needs neither mark, because whoever marked it has
    // already carried the news further up. Adding many children in a row thus climbs the whole way
    // only once.
    for (ZRWidget* w = this; w; w = w->parent) {
        if (w->getFlag(wflag::kInProcess)) break;
        const bool wantFont = fontNews && !w->getFlag(wflag::kChildFontInvalid);
        const bool wantCss = w->cssNode.styleContext != nullptr && !w->getFlag(wflag::kChildCssDirty);
        if (!wantFont && !wantCss) break;
        if (wantFont) w->setFlag(wflag::kChildFontInvalid, true);
        if (wantCss) w->setFlag(wflag::kChildCssDirty, true);
    }

    setFlag(wflag::kNeedsPaint, true);
    invalidateLayout(3, true);
}

void ZRWidget::addContentChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                       InvokeInfo info) {
    // Goes down one content root at a time and ends at a widget that is its own content root.
    ZRWidget* content = getContentRoot();
    if (content == this)
        addChildRelative(child, rel, reference, info);
    else
        content->addContentChildRelative(child, rel, reference, info);
}

// Detaches the child without deleting it, so the caller has to keep or delete it. The sibling
// links stay intact until children.remove(), because the CSS steps before it look up neighbours
// through them.
void ZRWidget::removeChild(ZRWidget* child, InvokeInfo info) {
    if (child->siblingLink.getList() != &children) {
        // Announced but never linked (its addition was cut short).
        if (child->parent == this) child->parent = nullptr;
        return;
    }
    WidgetContextState* ctx = WidgetContextState::current();
    TreeGuard guard(this, child);
    markChains(ctx, child);
    // Focus moves only for a normal removal from a parent that is not dying. setZ() removes with
    // Internal, so restacking a focused widget does not take the focus away.
    if (info == InvokeInfo::Normal && ctx && ctx->focused == child && !isDying()) {
        if (ctx->moveFocusSequential) ctx->moveFocusSequential(parent, 44);
        // Moving on may have found no other widget, or there may be no mover at all; then the
        // focus is cleared.
        if (ctx->focused == child) setFocusedWidget(nullptr, 44);
        if (guard.lost(this)) return;
    }
    // The hook, the listeners and the childRemoving signal all run while the child is still
    // linked, so they can look at its place among its siblings.
    onChildRemove(child, info);
    if (guard.lost(this)) return;
    child->onRemove(info);
    if (guard.lost(this)) return;
    WidgetListener::invokeWidgetRemove(this, child, info);
    if (guard.lost(this)) return;
    emitGuarded(ctx, &WidgetContextState::childRemoving, this, child, info);
    if (guard.lost(this)) return;

    if (cssNode.styleContext != nullptr) {
        for (ZRWidget* s : {child->getPrevSibling(), child->getNextSibling()})
            if (s && s->getStateFlag(sflag::kCssRelevance0)) s->markCSSDirty();
    }
    // Once detached, the child can outlive this widget, so it takes its own reference to the
    // context it borrowed. addChildRelative() or the destructor gives that reference back.
    if (!child->getFlag(wflag::kStyleRoot) && child->cssNode.styleContext != nullptr)
        child->cssNode.styleContext->addRef();
    unlinkCSSNode(child);
    child->layoutData.setNull();
    if (getFlag(wflag::kChildArray)) static_cast<ZRWidgetArrayBased*>(this)->removeFromArray(child);
    children.remove(&child->siblingLink);
    child->parent = nullptr;
    // A detached child has no ancestor to pass it a font.
    if (child->getFlag(wflag::kAncestorInlineFont)) {
        child->setFlag(wflag::kAncestorInlineFont, false);
        child->propagateAncestorInlineFont();
    }

    emitGuarded(ctx, &WidgetContextState::childRemoved, this, child, info);
    // lost() would always be true here, as the child's parent was just cleared, so the two watches
    // are tested one by one.
    if (!guard.self) return;
    setFlag(wflag::kNeedsPaint, true);
    invalidateLayout(3, true);
    // A child deleted by a slot is not handed on as a dangling pointer.
    if (!guard.child) return;
    onChildRemoved(child, info);
    if (!guard.self || !guard.child) return;
    child->onRemoved(this, info);
}

// Adding the new child right after the old one and only then removing the old one keeps the
// position. The old child is not deleted.
void ZRWidget::replaceChild(ZRWidget* newChild, ZRWidget* oldChild, InvokeInfo info) {
    WidgetAliveWatch keep(this);
    addChildRelative(newChild, WidgetZRel::After, oldChild, info);
    if (keep && oldChild->parent == this) removeChild(oldChild, info);
}

void ZRWidget::deleteAllChildren() {
    if (children.isEmpty()) return;
    WidgetAliveWatch self(this);
    const bool hadArray = getFlag(wflag::kChildArray);
    const bool hadProcess = getFlag(wflag::kInProcess);
    // The in-process flag makes the upward marking in addChildRelative() stop at this widget until
    // the children are gone.
    setFlag(wflag::kInProcess, true);
    // The array is emptied once and its flag taken off, so that removeChild() skips the array for
    // each child. The flag comes back after the loop.
    if (hadArray) {
        static_cast<ZRWidgetArrayBased*>(this)->clearArray();
        setFlag(wflag::kChildArray, false);
    }
    // If a callback cuts a removal short and the child still has this parent, the loop ends;
    // otherwise it would fetch the same child for ever.
    while (ZRWidget* last = getLastChild()) {
        removeChild(last, InvokeInfo::Normal);
        if (!self) return;
        // A callback may have moved the child elsewhere; then it lives on.
        if (last->parent == nullptr)
            delete last;
        else if (last->parent == this)
            break;
        if (!self) return;
    }
    setFlag(wflag::kChildArray, hadArray);
    setFlag(wflag::kInProcess, hadProcess);
    setFlag(wflag::kNeedsPaint, true);
    invalidateLayout(3, true);
}

// Unlike deleteAllChildren(), leaves the children alive, each holding its own reference to a style
// context it had borrowed.
void ZRWidget::removeAllChildren() {
    WidgetAliveWatch self(this);
    const bool hadArray = getFlag(wflag::kChildArray);
    if (hadArray) {
        static_cast<ZRWidgetArrayBased*>(this)->clearArray();
        setFlag(wflag::kChildArray, false);
    }
    while (ZRWidget* last = getLastChild()) {
        removeChild(last, InvokeInfo::Normal);
        if (!self) return;
        if (last->parent == this) break;
    }
    setFlag(wflag::kChildArray, hadArray);
}

void ZRWidget::setZ(WidgetZ z) {
    if (parent == nullptr) return;
    // The front is the end of the sibling list. A widget that is already at the wanted end is not
    // removed and added again, so no signals are sent.
    if (z == WidgetZ::Front ? getNextSibling() == nullptr : getPrevSibling() == nullptr) return;
    ZRWidget* p = parent;
    WidgetAliveWatch self(this);
    p->removeChild(this, InvokeInfo::Internal);
    // A callback during the removal may have deleted the widget or given it a new parent, and that
    // outcome stands.
    if (!self || parent != nullptr) return;
    p->addChildRelative(this, z == WidgetZ::Front ? WidgetZRel::Before : WidgetZRel::After, nullptr,
                        InvokeInfo::Internal);
}

// ---- Death and deletion --------------------------------------------------------

void ZRWidget::die() {
    // Makes a second die() from within one of the callbacks below return at once.
    if (getFlag(wflag::kDying)) return;
    setFlag(wflag::kDying, true);
    WidgetAliveWatch self(this);
    onDie();
    if (!self) return;
    bool handled = WidgetListener::invokeWidgetDying(this);
    if (!self) return;
    WidgetContextState* ctx = WidgetContextState::current();
    if (ctx) {
        ctx->widgetDying.emit(this, handled);
        if (!self) return;
    }
    // A handled death leaves the deletion to whoever handled it, but only while the widget has a
    // parent. A detached one goes on to be deleted here.
    if (handled && parent != nullptr) return;
    // A widget whose own process still runs is handed to the animation manager instead of being
    // deleted on the spot.
    if (getStateFlag(sflag::kOwnProcessRunning) && ctx) {
        if (WidgetAnimationManager* manager = WidgetAnimationManager::current()) {
            manager->queueWidgetForDeletion(this);
            return;
        }
    }
    if (parent != nullptr) {
        parent->removeChild(this, InvokeInfo::Normal);
        if (!self) return;
    }
    delete this;
}

ZRWidget::~ZRWidget() {
    WidgetContextState* ctx = WidgetContextState::current();
    if (ctx) {
        // The pointers are cleared directly and before the removal below, so removeChild() finds
        // no focus to move.
        if (ctx->hovered == this) ctx->hovered = nullptr;
        if (ctx->captured == this) ctx->captured = nullptr;
        if (ctx->focused == this) ctx->focused = nullptr;
        markChains(ctx, this);
    }
    if (parent != nullptr) parent->removeChild(this, InvokeInfo::Internal);
    parent = nullptr;
    setFlag(wflag::kDying, true);
    // From here addListener() refuses, since a listener added after the deletion notice would not
    // hear of it.
    setFlag(wflag::kDeleting, true);
    // Its animations end with it; they hear no events from a widget that is
    // already half gone.
    if (WidgetAnimationManager* manager = WidgetAnimationManager::current()) manager->abortAnimations(this);
    // Listeners hear of the deletion with or without a context: weak
    // pointers must never be left pointing at freed memory.
    WidgetListener::invokeWidgetDelete(this);
    if (ctx) {
        --ctx->liveWidgets;
        ctx->widgetDeleted.emit(this);
    }
    // Must come before the release of the style context: the children borrow it, and each takes a
    // reference of its own as it is removed.
    deleteAllChildren();
    removeAllEventHandlers();
    releaseSideRecords();
    WidgetSidePool<LayoutParams>::instance().free(layoutParamsHandle);
    WidgetSidePool<RenderTransform>::instance().free(renderTransformHandle);
    // Also takes the widget out of the value it was connected to, which would otherwise keep a
    // link to it.
    freeWidgetConnector(connectorHandle);
    cssNode.freeAttrs();
    clearCSSTransitions();
    clearCSSAnimations();
    // The widget has no parent by now, so it holds a reference: removeChild() took one for it
    // unless it is a style root.
    if (cssNode.styleContext != nullptr && (parent == nullptr || getFlag(wflag::kStyleRoot)))
        cssNode.styleContext->release();
    cssNode.styleContext = nullptr;
    cssNode.styleTable = nullptr;
    setCacheDrawList(false);
    layoutData.setNull();
    data.setNull();
}

// Brings the widget back to a plain state in place. Its parent, children, listeners and event
// handlers stay.
void ZRWidget::reset() {
    if (WidgetContextState* ctx = WidgetContextState::current()) {
        if (ctx->hovered == this) ctx->hovered = nullptr;
        if (ctx->captured == this) ctx->captured = nullptr;
        if (ctx->focused == this) ctx->focused = nullptr;
        markChains(ctx, this);
    }
    const bool cached = getFlag(wflag::kCacheDrawList);
    setCacheDrawList(false);
    // Puts the flag back after the list is dropped, so a widget that cached its drawing goes on
    // doing so.
    setFlag(wflag::kCacheDrawList, cached);
    WidgetSidePool<LayoutParams>::instance().free(layoutParamsHandle);
    WidgetSidePool<RenderTransform>::instance().free(renderTransformHandle);
    freeWidgetConnector(connectorHandle);
    setFlag(wflag::kGroupRoot, false);
    setStateRaw(WidgetState::None);
    clearCSSTransitions();
    clearCSSAnimations();
    // Clears 23 neighbouring bits starting at kTransitionState: (1 << 23) - 1 is 0x7FFFFF, which
    // is 23 ones, shifted into place. The other state flags keep their values.
    stateFlags &= ~(((uint64_t(1) << 23) - 1) << sflag::kTransitionState);

    // Restyling is asked for only if there was a class or an attribute to lose. Slot i has a hash
    // at i and another at kClassSlots + i, and zero in both means that it is empty.
    bool hadTokens = cssNode.hasAttrs() || !cssNode.classString.empty();
    for (int i = 0; i < css::CSSNode::kClassSlots; ++i)
        hadTokens |= cssNode.classHashes[i] != 0 || cssNode.classHashes[css::CSSNode::kClassSlots + i] != 0;
    if (hadTokens) {
        for (int i = 0; i < css::CSSNode::kClassSlots; ++i)
            cssNode.classHashes[i] = cssNode.classHashes[css::CSSNode::kClassSlots + i] = 0;
        cssNode.classString = qk::ImmutableString();
        cssNode.freeAttrs();
        markCSSDirty();
        if (getChildCount() > 0) {
            setFlag(wflag::kRestyleDescendants, true);
            if (getStateFlag(sflag::kCssRelevance3)) setStateFlag(sflag::kRecheckDescendants, true);
        }
        // Comes after the hashes and attributes are cleared, so that the bits reflect the emptied
        // node.
        refreshCSSBloomBits();
    }
    updatePadding();
}

// ---- Listeners and event handlers --------------------------------------------

bool ZRWidget::addListener(WidgetListener* listener) {
    if (getFlag(wflag::kDeleting)) return false;
    if (listener == nullptr) return true;
    // The list link is part of the listener, so it can be in one list at a time. Adding it here
    // takes it away from any other widget.
    if (listener->getList() != nullptr) listener->getList()->remove(listener);
    listeners.addLast(listener);
    return true;
}

void ZRWidget::removeListener(WidgetListener* listener) {
    if (listener != nullptr && listener->getList() == &listeners) listeners.remove(listener);
}

void ZRWidget::addEventHandler(const EventHandler& handler, uint64_t handlerId) {
    static uint64_t nextSerial = 0;
    // Ids may repeat, but serials do not, even across widgets. invokeEventHandlers() relies on
    // that to see whether a slot still holds the same entry.
    eventHandlers.push_back({handler, handlerId, ++nextSerial});
}

void ZRWidget::removeEventHandler(uint64_t handlerId) {
    for (size_t i = 0; i < eventHandlers.size();) {
        if (eventHandlers[i].id != handlerId) {
            ++i;
            continue;
        }
        // Fills the gap with the last entry, so the order is not kept: removing id 5 from 5, 7, 8
        // leaves 8, 7. The index stays, because the moved entry has to be checked too.
        eventHandlers[i] = std::move(eventHandlers.back());
        eventHandlers.pop_back();
    }
}

void ZRWidget::removeAllEventHandlers() {
    while (!eventHandlers.empty())
        eventHandlers.pop_back();
}

bool ZRWidget::invokeEventHandlers(const WidgetEvent& event) {
    if (eventHandlers.empty()) return false;
    WidgetAliveWatch self(this);
    bool handled = false;
    // Each handler runs even if an earlier one handled the event. The size is read anew each time,
    // so handlers added during the loop are called as well.
    for (size_t i = 0; i < eventHandlers.size();) {
        // A copy, so that a handler removing itself is not destroyed mid-call.
        EventHandler handler = eventHandlers[i].handler;
        const uint64_t serial = eventHandlers[i].serial;
        if (handler) handled |= handler(this, event);
        // Reports the event as handled when the widget is gone, without touching its members
        // again.
        if (!self) return true;
        // A handler that removed itself had the last entry moved into its
        // place, which has not run yet.
        if (i < eventHandlers.size() && eventHandlers[i].serial != serial) continue;
        ++i;
    }
    return handled;
}

} // namespace zr
