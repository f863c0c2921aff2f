/*
 * Runs the pass that processes the widget tree and works out which state bits a widget shows.
 * invokeProcess walks down from a widget, skips children that need nothing or lie too far outside
 * the visible part, and gathers paint, font, style and layout needs in the parent on the way back.
 * updateChain flags the widgets from the focused, hovered or captured one upwards, and
 * getAutoState combines these flags with the raw state and the current WidgetContextState. A flag
 * must therefore change before states are compared.
 */
#include "zr/styling/css/style_table.h"
#include "zr/widget/process_props.h"
#include "zr/widget/widget_context_state.h"
#include "zr/widget/widget_css_lookup.h"
#include "zr/widget/zr_widget.h"

#include <algorithm>

// The processing pass, the focus, hover and capture chains and the
// automatic widget state.

namespace zr {

namespace {

// Bits that getAutoState sets when the bit just below them is set: the mask contains 0x8, so a
// state with 0x4 also gains 0x8.
constexpr uint32_t kParentBitsMask = 0xA848;

// Rectangles that only touch do not overlap: one ending at x = 10 and one starting there fail 10 <
// 10. An empty rectangle inside another does pass, so callers test isEmpty as well.
bool rectsOverlap(const qk::RectT<int>& a, const qk::RectT<int>& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

bool isEmpty(const qk::RectT<int>& r) {
    return r.w <= 0 || r.h <= 0;
}

// Meant for rectangles that overlap. For spans 0 to 10 and 20 to 30 the width would come out as 10
// - 20 = -10.
qk::RectT<int> intersect(const qk::RectT<int>& a, const qk::RectT<int>& b) {
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
    return {x0, y0, x1 - x0, y1 - y0};
}

qk::RectT<int> grown(const qk::RectT<int>& r, int margin) {
    return {r.x - margin, r.y - margin, r.w + 2 * margin, r.h + 2 * margin};
}

// Children within 96 design units outside the visible part are still
// visited, so that what scrolls in next is ready.
int cullMargin(float uiScale) {
    // A scale of 1.5 gives a margin of 144 pixels. The mask keeps the result between 0 and 65535.
    return roundPx(double(uiScale) * 96.0) & 0xFFFF;
}

bool hasAnyFlag(const ZRWidget* w, std::initializer_list<int> bits) {
    for (int bit : bits)
        if (w->getFlag(bit)) return true;
    return false;
}

enum class Chain { Focus, Hover, Capture };

int chainBit(Chain chain) {
    return chain == Chain::Focus ? wflag::kFocusChain : chain == Chain::Hover ? wflag::kHoverChain
                                                                                : wflag::kCaptureChain;
}

uint32_t chainInvalidBit(Chain chain) {
    return chain == Chain::Focus   ? WidgetContextState::kFocusChainInvalid
           : chain == Chain::Hover ? WidgetContextState::kHoverChainInvalid
                                   : WidgetContextState::kCaptureChainInvalid;
}

std::vector<WidgetSafePtr>& chainList(WidgetContextState* state, Chain chain) {
    return chain == Chain::Focus ? state->focusChain : chain == Chain::Hover ? state->hoverChain
                                                                               : state->captureChain;
}

ZRWidget* chainStart(const WidgetContextState* state, Chain chain) {
    return chain == Chain::Focus ? state->focused : chain == Chain::Hover ? state->hovered : state->captured;
}

// Hover changes only repaint what reacts to the hovered state.
void markHoverMember(ZRWidget* w) {
    w->invalidate();
}

// The state bits a chain gives its members, as variants are picked (a
// hovered child counts as hovering).
uint32_t chainStateBits(Chain chain) {
    switch (chain) {
    case Chain::Focus:
        return uint32_t(WidgetState::Focused | WidgetState::FocusVisible | WidgetState::ChildFocused);
    case Chain::Hover:
        return uint32_t(WidgetState::Hovered);
    case Chain::Capture:
        break;
    }
    return uint32_t(WidgetState::Pressed | WidgetState::PressedRight | WidgetState::PressedOther |
                    WidgetState::ChildPressed);
}

// A widget joined or left a chain, so it shows another variant: siblings
// whose selectors look at it are repainted, and a variant that moves the
// layout or what children inherit says so.
void chainMembershipChanged(ZRWidget* w, Chain chain, bool joined) {
    const uint32_t bits = chainStateBits(chain);
    // Done before the early return below, because a sibling's selector may look at this widget
    // even if its own style ignores hovering.
    w->cssInvalidateSiblingDependents(WidgetState(bits));
    if (chain == Chain::Hover && !w->reactsToHoverState()) return;
    const uint32_t now = css_lookup::paintStateMapping(uint32_t(w->getAutoState()));
    // The state before the change is rebuilt from the present one, so the member flag must already
    // be updated. For a widget that left, all of the chain's bits are added, which may be more
    // than it really showed.
    const uint32_t before = joined ? now & ~bits : now | bits;
    if (w->getFlag(wflag::kLayoutOnState))
        w->cssCheckLayoutInvalidationBetween(WidgetState(before), WidgetState(now));
    w->cssCheckAutoStateCascadeInvalidation(WidgetState(bits));
}

// Marks the old members, then clears the mark on those met while walking the new chain; what is
// still marked has left. From A, B, C to D, B, C: D joins, B and C lose their marks untouched, and
// A leaves.
void updateChain(Chain chain, bool force) {
    WidgetContextState* state = WidgetContextState::current();
    if (state == nullptr) return;
    const uint32_t invalidBit = chainInvalidBit(chain);
    if (!force && (state->interactionFlags & invalidBit) == 0) return;
    // Cleared before the walk, so an invalidation raised during the update stays for the next
    // call.
    state->interactionFlags &= ~invalidBit;
    const int memberBit = chainBit(chain);
    std::vector<WidgetSafePtr>& old = chainList(state, chain);
    for (WidgetSafePtr& entry : old)
        if (ZRWidget* w = entry.get()) w->setFlag(wflag::kChainMark, true);
    std::vector<WidgetSafePtr>& scratch = state->chainScratch;
    scratch.clear();
    ZRWidget* first = chainStart(state, chain);
    // The focus chain follows event destinations, which may differ from the parents that the other
    // two chains use.
    for (ZRWidget* m = first; m != nullptr; m = chain == Chain::Focus ? m->getEventDestination() : m->getParent()) {
        scratch.emplace_back(m);
        // Must come before the membership test, or a widget that stays in the chain would be taken
        // for one that left.
        m->setFlag(wflag::kChainMark, false);
        if (m->getFlag(memberBit)) continue;
        m->setFlag(memberBit, true);
        if (chain != Chain::Hover)
            m->invalidate();
        else if (m != first && m->reactsToHoverState())
            markHoverMember(m);
        chainMembershipChanged(m, chain, true);
    }
    for (WidgetSafePtr& entry : old) {
        ZRWidget* w = entry.get();
        if (w == nullptr || !w->getFlag(wflag::kChainMark)) continue;
        w->setFlag(wflag::kChainMark, false);
        if (!w->getFlag(memberBit)) continue;
        w->setFlag(memberBit, false);
        w->invalidate();
        chainMembershipChanged(w, chain, false);
    }
    // The swap stores the new chain and keeps both vectors' memory for the next update. Clearing
    // drops the references to the old members.
    old.swap(scratch);
    scratch.clear();
}

} // namespace

// ---- Processing pass -----------------------------------------------------------

void ZRWidget::invokeProcess(const qk::RectT<int>& visibleRect) {
    ProcessProps props;
    props.visibleRect = visibleRect;
    // Adds up the offsets of the widget and all its ancestors: at (5, 5) in a parent at (10, 20),
    // it starts at (15, 25).
    for (const ZRWidget* w = this; w != nullptr; w = w->parent) {
        props.rootPosition.x += w->rect.x;
        props.rootPosition.y += w->rect.y;
    }
    // Has to be read here, as invokeProcessInternal clears the pending level before onProcess
    // runs.
    props.layoutInvalidation = uint32_t(getPendingLayoutLevel());
    makeWidgetDefaultsCurrent();
    invokeProcessInternal(props, false, false);
}

void ZRWidget::makeWidgetDefaultsCurrent() {
    WidgetContextState* state = WidgetContextState::current();
    if (state == nullptr) return;
    state->defaultFontSpec = getFontSpec();
    state->uiScale = uiScale;
}

void ZRWidget::invokeProcess() {
    invokeProcess(ownBox());
}

void ZRWidget::invokeProcessInternal(const ProcessProps& props, bool force, bool transformed) {
    // Saved and restored rather than cleared at the end, so that a nested run does not end the
    // outer one's mark.
    const bool ownRunning = getStateFlag(sflag::kOwnProcessRunning);
    // Cleared first, so that a level requested during onProcess or by the children is still
    // pending when the parent reads it.
    clearPendingLayoutLevel();
    setFlag(wflag::kInProcess, true);
    setStateFlag(sflag::kOwnProcessRunning, true);
    onProcess(props);
    if (children.isEmpty()) {
        onProcessAfterChildren();
        setFlag(wflag::kChildFontInvalid, false);
        setFlag(wflag::kInProcess, false);
        setStateFlag(sflag::kOwnProcessRunning, ownRunning);
        return;
    }
    const bool childForce = force || getFlag(wflag::kNeedsPaint);
    // Below a render transform, plain rectangles no longer tell where a widget appears, so culling
    // is off for the whole subtree.
    const bool childTransformed = transformed || renderTransformHandle != kNoHandle;
    const qk::RectT<int> cull = grown(props.visibleRect, cullMargin(uiScale));
    const qk::Vec2T<int> translation = getChildTranslation();
    int maxLevel = 0;
    bool anyPaint = false, anyFont = false, anyCSS = false;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        if (c->getVisibility() == Visibility::Gone) continue;
        // Noted before the tests that skip a child, so that the style change of a culled child
        // still reaches the ancestors.
        anyCSS |= hasAnyFlag(c, {wflag::kCssDirty, wflag::kChildCssDirty});
        // The layout level takes two neighbouring flag bits; testing both finds any level but 0.
        const bool candidate = childForce || childTransformed ||
                               hasAnyFlag(c, {wflag::kNeedsPaint, wflag::kChildNeedsPaint, wflag::kLayoutLevel,
                                              wflag::kLayoutLevel + 1});
        if (!candidate) continue;
        const qk::RectT<int> childRect{c->rect.x + translation.x, c->rect.y + translation.y, c->rect.w, c->rect.h};
        // A child without width or height is not culled, as its rectangle says nothing about
        // whether it is in view.
        const bool culled = !childTransformed && c->renderTransformHandle == kNoHandle && c->rect.w > 0 &&
                            c->rect.h > 0 && (isEmpty(cull) || !rectsOverlap(childRect, cull));
        if (culled) continue;
        // Stays empty for a child that lies only within the margin: it is processed, but sees no
        // visible area.
        qk::RectT<int> clip{props.visibleRect.x, props.visibleRect.y, 0, 0};
        if (!isEmpty(props.visibleRect) && !isEmpty(childRect) && rectsOverlap(props.visibleRect, childRect))
            clip = intersect(props.visibleRect, childRect);
        ProcessProps childProps;
        // Moved into the child's coordinates. With {0, 0, 100, 100} visible and a child at {90,
        // 20, 50, 30}, the clip is {90, 20, 10, 30} and the child gets {0, 0, 10, 30}.
        childProps.visibleRect = {clip.x - childRect.x, clip.y - childRect.y, clip.w, clip.h};
        childProps.rootPosition = {props.rootPosition.x + c->rect.x, props.rootPosition.y + c->rect.y};
        c->invokeProcessInternal(childProps, childForce, childTransformed);
        maxLevel = std::max(maxLevel, int(c->getPendingLayoutLevel()));
        anyPaint |= hasAnyFlag(c, {wflag::kNeedsPaint, wflag::kChildNeedsPaint});
        anyFont |= !c->getFlag(wflag::kFontSpecValid) || c->getFlag(wflag::kChildFontInvalid);
    }
    onProcessAfterChildren();
    // This flag is overwritten and so can be cleared here, while the paint and style flags below
    // are only ever added.
    setFlag(wflag::kChildFontInvalid, anyFont);
    if (anyPaint) setFlag(wflag::kChildNeedsPaint, true);
    if (anyCSS) setFlag(wflag::kChildCssDirty, true);
    setFlag(wflag::kInProcess, false);
    // The widget is asked only if a child needs more than is already pending. onInvalidateLayout
    // may answer with a lower level, but the pending one never drops.
    if (maxLevel > getPendingLayoutLevel()) {
        const int answered = onInvalidateLayout(maxLevel) & 3;
        setPendingLayoutLevel(std::max(int(getPendingLayoutLevel()), answered));
    }
    setStateFlag(sflag::kOwnProcessRunning, ownRunning);
}

void ZRWidget::invokeProcessStates(bool force) {
    WidgetContextState* state = WidgetContextState::current();
    if (!force && (state == nullptr || (state->interactionFlags & WidgetContextState::kStatesInvalid) == 0)) return;
    if (state != nullptr) state->interactionFlags &= ~WidgetContextState::kStatesInvalid;
    onProcessStates();
    // Children are forced, because the request bit is already cleared and would stop them at the
    // first test.
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (c->getVisibility() != Visibility::Gone) c->invokeProcessStates(true);
}

// ---- Chains and automatic state -----------------------------------------------------

void ZRWidget::updateFocusChain(bool force) {
    updateChain(Chain::Focus, force);
}

void ZRWidget::updateHoverChain(bool force) {
    updateChain(Chain::Hover, force);
}

void ZRWidget::updateCaptureChain(bool force) {
    updateChain(Chain::Capture, force);
}

bool ZRWidget::reactsToHoverState() const {
    if (getStateFlag(sflag::kCssRelevance2)) return true;
    const css::StyleTable* table = cssNode.styleTable;
    if (table == nullptr) return false;
    // States that matter only to siblings count as well, so a widget can react without changing
    // its own look.
    return ((table->stateMask | table->pseudoStateMask | table->siblingOnlyStates) &
            uint32_t(WidgetState::Hovered)) != 0;
}

bool ZRWidget::reactsToPressState() const {
    if (getStateFlag(sflag::kCssRelevance2)) return true;
    const css::StyleTable* table = cssNode.styleTable;
    if (table == nullptr) return false;
    return ((table->stateMask | table->pseudoStateMask | table->siblingOnlyStates) &
            uint32_t(WidgetState::Pressed)) != 0;
}

ItemIndex ZRWidget::getParentItemIndex() const {
    // onGetItemIndex is not const: a widget may look its index up lazily.
    for (ZRWidget* w = const_cast<ZRWidget*>(this); w != nullptr; w = w->getEventDestination()) {
        // The search starts at the widget itself, and the nearest valid index wins.
        const ItemIndex index = w->onGetItemIndex();
        if (index.isValid()) return index;
    }
    return ItemIndex::kInvalidIndex;
}

WidgetState ZRWidget::getAutoState(WidgetState extra) const {
    uint32_t s = uint32_t(getStateRaw());
    const WidgetContextState* ctx = WidgetContextState::current();
    if (ctx != nullptr) {
        const uint32_t flags = ctx->interactionFlags;
        bool pressed = false;
        if ((flags & WidgetContextState::kNoPressedState) == 0) {
            if (ctx->captured == this) {
                pressed = true;
                // This is the button setCapturedWidget stored: 1 gives Pressed, 3 PressedRight and
                // any other value PressedOther. A widget held only by touches gets Pressed.
                const uint32_t button = flags & WidgetContextState::kCaptureButtonMask;
                s |= uint32_t(button == 1   ? WidgetState::Pressed
                              : button == 3 ? WidgetState::PressedRight
                                            : WidgetState::PressedOther);
            } else if (getFlag(wflag::kHasTouches)) {
                pressed = true;
                s |= uint32_t(WidgetState::Pressed);
            }
        }
        // With kHoverOnlyPressed, the hovered state shows only while the widget is pressed too.
        if (ctx->hovered == this && (!getFlag(wflag::kHoverOnlyPressed) || pressed))
            s |= uint32_t(WidgetState::Hovered) | uint32_t(WidgetState::ParentHovered);
        if (ctx->focused == this)
            s |= uint32_t((flags & WidgetContextState::kFocusVisible) != 0 ? WidgetState::FocusVisible
                                                                            : WidgetState::Focused);
        // The chain includes the focused widget itself, so it also gets ChildFocused if it is
        // focusable. Members that cannot take the focus do not get the bit.
        if (getFlag(wflag::kFocusable) && getFlag(wflag::kFocusChain)) s |= uint32_t(WidgetState::ChildFocused);
        if (ctx->hovered != nullptr && getFlag(wflag::kHoverChain) &&
            (!ctx->hovered->getFlag(wflag::kHoverOnlyPressed) ||
             ((flags & WidgetContextState::kNoPressedState) == 0 && ctx->hovered == ctx->captured)))
            s |= uint32_t(WidgetState::ChildHovered);
        if (getFlag(wflag::kCaptureChain)) s |= uint32_t(WidgetState::ChildPressed);
    }
    // Only s is shifted; bits passed in extra are added as they are and bring no further bits with
    // them.
    return WidgetState(uint32_t(extra) | s | ((s << 1) & kParentBitsMask));
}

} // namespace zr
