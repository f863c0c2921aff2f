/*
 * Implements the base widget's construction, state bits, tree queries, context-wide lookups,
 * tooltip text and cursor lookup. Every state change funnels into setStateRaw, which stores the
 * bits, requests a repaint and then lets the CSS checks compare the old state with the new one.
 * The static queries read WidgetContextState::current() and fall back to null, false or zero when
 * no context is current. Tooltip texts live outside the widget in a table keyed by its address,
 * with the kHasTooltip flag telling whether an entry exists, so flag and table have to change
 * together.
 */
#include "zr/widget/zr_widget.h"

#include "zr/widget/widget_context_state.h"
#include "zr/widget/zr_widget_array_based.h"

#include <unordered_map>

namespace zr {

namespace {

// Built on first use and shared by all widgets. Keys are plain addresses that own nothing, so an
// entry has to be erased before its widget goes away.
std::unordered_map<const ZRWidget*, qk::ImmutableString>& tooltipTable() {
    static std::unordered_map<const ZRWidget*, qk::ImmutableString> table;
    return table;
}

constexpr uint32_t kFocused = uint32_t(WidgetState::Focused);
constexpr uint32_t kHovered = uint32_t(WidgetState::Hovered);
constexpr uint32_t kPressed = uint32_t(WidgetState::Pressed);

} // namespace

ZRWidget::ZRWidget() {
    // asWidget turns a list link back into its widget through owner, so this must be set before
    // the widget is linked into a parent.
    siblingLink.owner = this;
    cssNode.widget = this;
    setFlag(wflag::kCssDirty, true);
    flags |= uint64_t(Gravity::Default) << wflag::kGravity;
    if (WidgetContextState* state = WidgetContextState::current()) {
        ++state->liveWidgets;
        fontSpec = state->defaultFontSpec;
        uiScale = state->uiScale;
    }
    // Without a current context, or with an empty default spec, the font stays marked as not
    // valid.
    const bool emptyFont = fontSpec.bits == 0 && fontSpec.family == kFamilyUndefined;
    setFlag(wflag::kFontSpecValid, !emptyFont);
}

// ---- State ---------------------------------------------------------------------

void ZRWidget::setState(WidgetState bits, bool on) {
    const uint32_t old = uint32_t(getStateRaw());
    // With state 0b001, switching 0b100 on gives 0b101; switching 0b001 off then leaves 0b100.
    setStateRaw(WidgetState(on ? old | uint32_t(bits) : old & ~uint32_t(bits)));
}

void ZRWidget::setStateRaw(WidgetState state) {
    const uint64_t mask = uint64_t(kWidgetStateMask) << sflag::kState;
    // Masked before shifting, so stray high bits cannot spill into the text-decoration bits that
    // sit directly above the state.
    const uint64_t bits = (uint64_t(state) & kWidgetStateMask) << sflag::kState;
    if ((stateFlags & mask) == bits) return;
    const WidgetState old = getStateRaw();
    // Stored before the checks below, which are handed only the old state; the XOR at the end
    // reads the new one back.
    stateFlags = (stateFlags & ~mask) | bits;
    invalidate();
    // Variants for every state the rules tell apart are computed already:
    // only layout, inherited fonts and sibling selectors need more.
    if (getFlag(wflag::kLayoutOnState)) cssCheckStateLayoutInvalidation(old);
    cssCheckStateCascadeInvalidation(old);
    // XOR keeps just the bits that flipped: 0b0101 to 0b0110 passes 0b0011.
    cssInvalidateSiblingDependents(WidgetState(uint32_t(old) ^ uint32_t(getStateRaw())));
}

bool ZRWidget::isDying() const {
    // A widget counts as dying as soon as any ancestor is, even if its own flag is clear.
    for (const ZRWidget* w = this; w; w = w->parent)
        if (w->getFlag(wflag::kDying)) return true;
    return false;
}

void ZRWidget::setID(ZRID newId) {
    if (id == newId) return;
    id = newId;
    // The CSS node holds its own copy of the id, so both must change together.
    cssNode.idHash = newId;
    invalidateCSS();
    if (getChildCount() > 0) {
        setFlag(wflag::kRestyleDescendants, true);
        if (getStateFlag(sflag::kCssRelevance3)) setStateFlag(sflag::kRecheckDescendants, true);
    }
    refreshCSSBloomBits();
}

// ---- Tree queries -------------------------------------------------------------

ZRWidget* ZRWidget::getChild(int index) const {
    // The flag alone decides the downcast, so it may be set only on a ZRWidgetArrayBased.
    if (getFlag(wflag::kChildArray))
        return static_cast<const ZRWidgetArrayBased*>(this)->getChildInArray(index);
    if (index < 0 || index >= getChildCount()) return nullptr;
    return asWidget(children.getLink(index));
}

int ZRWidget::getIndexOfChild(const ZRWidget* child) const {
    // Rejects strangers first: getPosition is asked only about a link whose widget names this one
    // as parent.
    if (child == nullptr || child->parent != this) return -1;
    if (getFlag(wflag::kChildArray))
        return static_cast<const ZRWidgetArrayBased*>(this)->getArrayIndexOfChild(child);
    return children.getPosition(&child->siblingLink);
}

bool ZRWidget::isAncestorOf(const ZRWidget* other) const {
    // The walk starts at other itself, so a widget counts as its own ancestor; null gives false.
    for (; other; other = other->parent)
        if (other == this) return true;
    return false;
}

ZRWidget* ZRWidget::getParentRoot() const {
    const ZRWidget* w = this;
    while (w->parent)
        w = w->parent;
    return const_cast<ZRWidget*>(w);
}

int ZRWidget::getDepthToRoot() const {
    int depth = 0;
    for (const ZRWidget* w = parent; w; w = w->parent)
        ++depth;
    return depth;
}

bool ZRWidget::hasNonDyingChildren() const {
    // isDying covers the ancestors too, so the loop needs to test only each child's own flag.
    if (isDying()) return false;
    for (ZRWidget* c = getFirstChild(); c; c = c->getNextSibling())
        if (!c->getFlag(wflag::kDying)) return true;
    return false;
}

bool ZRWidget::hasNonDyingSiblings() const {
    // The widget's own dying flag plays no part here; a root has no siblings to report.
    if (parent == nullptr || parent->isDying()) return false;
    for (ZRWidget* s = getNextSibling(); s; s = s->getNextSibling())
        if (!s->getFlag(wflag::kDying)) return true;
    for (ZRWidget* s = getPrevSibling(); s; s = s->getPrevSibling())
        if (!s->getFlag(wflag::kDying)) return true;
    return false;
}

ZRWidget* ZRWidget::getWidgetInternal(ZRID widgetId, const void* typeId) const {
    // Pre-order walk without recursion, so deep trees cannot exhaust the stack.
    const ZRWidget* w = this;
    while (w) {
        // Id 0 and a null typeId each match anything, and the walk starts at this widget, so
        // passing both returns the widget itself.
        if ((widgetId == 0 || w->id == widgetId) && (typeId == nullptr || w->isOfTypeId(typeId)))
            return const_cast<ZRWidget*>(w);
        w = w->findNextDeep(this, 0);
    }
    return nullptr;
}

// ---- Context-wide -------------------------------------------------------------

ZRWidget* ZRWidget::getFocusedWidget() {
    const WidgetContextState* s = WidgetContextState::current();
    return s ? s->focused : nullptr;
}

ZRWidget* ZRWidget::getHoveredWidget() {
    const WidgetContextState* s = WidgetContextState::current();
    return s ? s->hovered : nullptr;
}

ZRWidget* ZRWidget::getCapturedWidget() {
    const WidgetContextState* s = WidgetContextState::current();
    return s ? s->captured : nullptr;
}

ZRWidget* ZRWidget::getCapturedOrHoveredWidget() {
    ZRWidget* captured = getCapturedWidget();
    return captured ? captured : getHoveredWidget();
}

bool ZRWidget::isAddRemoveBlocked() {
    const WidgetContextState* s = WidgetContextState::current();
    // The guard blocks for any nonzero value, not just one.
    return s && s->addRemoveGuard != 0;
}

static void setInteractionBit(uint32_t bit) {
    // Only ever sets bits, so repeated requests before the chains are updated merge into one.
    if (WidgetContextState* s = WidgetContextState::current()) s->interactionFlags |= bit;
}

void ZRWidget::invalidateFocusChain() {
    setInteractionBit(WidgetContextState::kFocusChainInvalid);
}
void ZRWidget::invalidateHoverChain() {
    setInteractionBit(WidgetContextState::kHoverChainInvalid);
}
void ZRWidget::invalidateCaptureChain() {
    setInteractionBit(WidgetContextState::kCaptureChainInvalid);
}
void ZRWidget::invalidateStates() {
    setInteractionBit(WidgetContextState::kStatesInvalid);
}

int64_t ZRWidget::getLiveWidgetCount() {
    const WidgetContextState* s = WidgetContextState::current();
    return s ? s->liveWidgets : 0;
}

// ---- Tooltip and cursor -------------------------------------------------------

void ZRWidget::setTooltipText(const qk::ImmutableString& text) {
    if (text.empty()) {
        // Empty text removes the entry instead of storing an empty one; the flag check skips the
        // lookup for widgets that never had a tooltip.
        if (getFlag(wflag::kHasTooltip)) tooltipTable().erase(this);
        setFlag(wflag::kHasTooltip, false);
        return;
    }
    tooltipTable()[this] = text;
    setFlag(wflag::kHasTooltip, true);
}

qk::ImmutableString ZRWidget::getTooltipText() const {
    if (!getFlag(wflag::kHasTooltip)) return {};
    auto it = tooltipTable().find(this);
    return it == tooltipTable().end() ? qk::ImmutableString() : it->second;
}

bool ZRWidget::getTooltip(TooltipContent* content) const {
    if (!getFlag(wflag::kHasTooltip)) return false;
    // A null content asks only whether a tooltip exists.
    if (content == nullptr) return true;
    content->text = getTooltipText();
    return !content->text.empty();
}

MouseCursor ZRWidget::getMouseCursor() const {
    // The nearest widget that does not inherit its cursor decides, starting with this one; if all
    // inherit up to the root, the default cursor results.
    for (const ZRWidget* w = this; w; w = w->parent)
        if (!w->getInheritMouseCursor()) return const_cast<ZRWidget*>(w)->onGetMouseCursor();
    return {};
}

void ZRWidget::releaseSideRecords() {
    if (getFlag(wflag::kHasTooltip)) {
        tooltipTable().erase(this);
        setFlag(wflag::kHasTooltip, false);
    }
}

} // namespace zr
