/*
 * Sizes, animates and routes events for tab buttons, and lets their bar draw the drop marker. The
 * bar finds its container two parents up, and a button asks the bar for it. Button events go to
 * the container's drag handling, then to its tab handling, and last to the plain button. Indices
 * count just the live buttons of the tab group among the bar's children, so a dying tab or any
 * other child has none, and the marker's slots are counted the same way.
 */
#include "zr/containers/tabs/zr_tab_button.h"

#include "zr/containers/tabs/zr_tab_container.h"
#include "zr/graphics/render/draw_list.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/paint_props.h"
#include "zr/widget/widget_event.h"

#include <algorithm>
#include <cmath>

namespace zr {

namespace {

constexpr ZRID kTabGroup = makeZRID("tab");
constexpr ZRID kTabClose = makeZRID("tab-close");

int nearest(double v) { return int(std::lround(v)); }

} // namespace

// ---- ZRTabButton --------------------------------------------------------------------------

PreferredSize ZRTabButton::onCalculatePreferredSize(SizeConstraints constraints) {
    PreferredSize size = ZRButton::onCalculatePreferredSize(constraints);
    auto* bar = typedCast<ZRTabButtonLayout>(getParent());
    ZRTabContainer* container = bar != nullptr ? bar->getTabContainer() : nullptr;
    // Outside a container there are no tab limits, so the plain button size stands.
    if (container == nullptr) return size;
    // The limits apply along the direction the text runs in: to the width for horizontal text,
    // otherwise to the height.
    const bool alongWidth = bar->getTextDirection() == TextDirection::Horizontal;
    int& minE = alongWidth ? size.minWidth : size.minHeight;
    int& prefE = alongWidth ? size.prefWidth : size.prefHeight;
    int& maxE = alongWidth ? size.maxWidth : size.maxHeight;
    const double s = childUIScale();
    // A maximum below 1 means no limit, and the preferred extent then serves as the cap.
    const int cap = container->getMaxTabWidth() >= 1 ? nearest(s * container->getMaxTabWidth()) : prefE;
    int floor = container->getTabOverflowMode() == TabOverflowMode::Shrink ? nearest(s * container->getMinTabWidth())
                                                                            : 0;
    floor = std::min(floor, cap);
    // In Shrink mode at scale 1, with a minimum of 80 and a maximum of 200, a preferred 300
    // becomes 200, 40 becomes 80 and 120 stays. In the other modes the floor is 0. A minimum above
    // the maximum has been lowered to it, so the cap wins.
    const int extent = prefE > cap ? cap : std::max(prefE, floor);
    minE = prefE = extent;
    maxE = std::max(maxE, extent);
    return size;
}

bool ZRTabButton::startAnimationsAdded() {
    auto* bar = typedCast<ZRTabButtonLayout>(getParent());
    // Without a bar there is nothing to animate in, and false tells the caller that no animation
    // was started.
    if (bar == nullptr) return false;
    const ContextOptions& o = ZRSystem::getOptions();
    bar->animateChildExpand(this, true, o.windowAnimEasingDock, o.windowAnimDurationDock);
    return true;
}

bool ZRTabButton::startAnimationsDying() {
    auto* bar = typedCast<ZRTabButtonLayout>(getParent());
    if (bar == nullptr) return false;
    const ContextOptions& o = ZRSystem::getOptions();
    // The bar deletes the button when the contraction ends.
    bar->animateChildContract(this, ContractEndAction::Delete, o.windowAnimEasingUndock, o.windowAnimDurationUndock);
    return true;
}

bool ZRTabButton::onEvent(const WidgetEvent& original) {
    // The container may delete or move this button while handling.
    WidgetSafePtr self(this);
    // Presses on the label count as presses on the tab; the close button
    // keeps its own identity.
    WidgetEvent event = original;
    // Just the copy gets the new target; the plain button still receives the event as it came.
    if (event.target != this && event.target != nullptr && isAncestorOf(event.target)) {
        bool inClose = false;
        // The ID may sit on any widget between the target and this button, so a press on something
        // inside the close button keeps its target too.
        for (ZRWidget* w = event.target; w != nullptr && w != this; w = w->getParent())
            inClose |= w->getID() == kTabClose;
        if (!inClose) event.target = this;
    }
    if (ZRTabContainer* container = ZRTabContainer::getTabContainerFromTabButton(this)) {
        if (container->handleTabDragEvent(event)) return true;
        // An empty pointer means the handler deleted this button. The event then counts as taken,
        // and no member may be touched any more.
        if (!self) return true;
        if (container->handleTabEvent(event)) {
            // The press still captures the pointer, so moves and the release
            // come back here.
            if (self && event.type == EventType::MouseDown) ZRButton::onEvent(original);
            return true;
        }
        if (!self) return true;
    } else if (auto* container = typedCast<ZRTabContainer>(getParent()); container != nullptr) {
        // While dragged the tab is the container's own child.
        if (container->handleTabDragEvent(event)) return true;
        if (!self) return true;
        if (container->handleTabEvent(event)) return true;
    }
    // What the container leaves alone is handled as on any other button, with the original target.
    return ZRButton::onEvent(original);
}

// ---- ZRTabButtonLayout ----------------------------------------------------------------------

ZRTabButtonLayout::ZRTabButtonLayout() : ZRBoxLayout(LayoutAxis::X) {
    setIsGroupRoot(true);
    // The same ID that isTabButton looks for on the buttons.
    setGroupID(kTabGroup);
    setFlag(wflag::kTextSelectPress, false);
}

ZRTabContainer* ZRTabButtonLayout::getTabContainer() const {
    // The bar sits in a layout inside the container, hence the two steps up. During a drag the
    // tab's parent is the container itself, which onEvent handles apart.
    ZRWidget* layout = getParent();
    return layout != nullptr ? typedCast<ZRTabContainer>(layout->getParent()) : nullptr;
}

Align ZRTabButtonLayout::getAlignment() const {
    ZRTabContainer* container = getTabContainer();
    return container != nullptr ? container->getTabAlignment() : Align::Top;
}

bool ZRTabButtonLayout::isTabButton(const ZRWidget* widget) {
    // Any button carrying the group ID counts, not just a ZRTabButton. Dying buttons are left out,
    // so the indices close up as soon as a tab starts to die.
    return widget != nullptr && typedCast<ZRButton>(const_cast<ZRWidget*>(widget)) != nullptr &&
           widget->getGroupID() == kTabGroup && !widget->isDying();
}

void ZRTabButtonLayout::setTextDirection(TextDirection direction) {
    if (direction == textDirection) return;
    textDirection = direction;
    // Reaches the live buttons that are children now, in the tab group or not. A button added
    // later is not updated here.
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (auto* b = typedCast<ZRButton>(c); b != nullptr && !b->getFlag(wflag::kDying)) b->setTextDirection(direction);
}

void ZRTabButtonLayout::setTextAlign(TextAlign align) {
    if (align == textAlign) return;
    textAlign = align;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (auto* b = typedCast<ZRButton>(c); b != nullptr && !b->getFlag(wflag::kDying)) b->setTextAlign(align);
}

ZRButton* ZRTabButtonLayout::getTabButtonAtIndex(int index) const {
    if (index < 0) return nullptr;
    // The index counts down on tab buttons alone, because other children fail the first test. For
    // index 1 in the row tab, spacer, tab, the second tab is returned.
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (isTabButton(c) && index-- == 0) return static_cast<ZRButton*>(c);
    return nullptr;
}

int ZRTabButtonLayout::getTabIndexOfButton(const ZRButton* button) const {
    // A dying button may still be a child of the bar, but it no longer has an index.
    if (button == nullptr || button->getParent() != this || button->isDying()) return -1;
    int index = 0;
    for (ZRWidget* c = getFirstChild(); c != nullptr && c != button; c = c->getNextSibling())
        if (isTabButton(c)) ++index;
    return isTabButton(button) ? index : -1;
}

int ZRTabButtonLayout::getNumTabButtons() const {
    int n = 0;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling())
        if (isTabButton(c)) ++n;
    return n;
}

PreferredSize ZRTabButtonLayout::onCalculatePreferredContentSize(SizeConstraints constraints) {
    PreferredSize size = ZRBoxLayout::onCalculatePreferredContentSize(constraints);
    // The bar never asks for room for all its tabs; overflow is handled.
    if (getAxis() == LayoutAxis::X) {
        // Cuts the size along the bar's axis alone. A row whose tabs want 600 asks for 1, while
        // across the axis it still asks for the room its tabs need.
        size.minWidth = std::min(size.minWidth, 1);
        size.prefWidth = std::min(size.prefWidth, 1);
    } else {
        size.minHeight = std::min(size.minHeight, 1);
        size.prefHeight = std::min(size.prefHeight, 1);
    }
    return size;
}

// Gives 3 px at scale 1 and 6 px at scale 2. At 0.5 the division yields 1, and the lower bound
// raises it to 2.
int ZRTabButtonLayout::markerThickness(float uiScale) { return std::max(nearest(96.0 * uiScale) / 32, 2); }

qk::RectT<int> ZRTabButtonLayout::markerRect(int slot, const ZRWidget* skip) const {
    if (slot < 0) return {};
    ZRWidget* reference = nullptr;
    int n = slot;
    ZRWidget* last = nullptr;
    for (ZRWidget* c = getFirstChild(); c != nullptr; c = c->getNextSibling()) {
        // The skipped widget takes no slot, so the slot is a place among the remaining tabs.
        if (c == skip || !isTabButton(c)) continue;
        last = c;
        if (reference == nullptr && n-- == 0) reference = c;
    }
    // With three tabs, slot 1 is the leading edge of the second. Slot 3 or more has no tab of its
    // own and falls back to the trailing edge of the third. With no tabs at all the rectangle is
    // empty.
    const bool trailing = reference == nullptr;
    if (trailing) reference = last;
    if (reference == nullptr) return {};
    const qk::RectT<int>& r = reference->getRect();
    if (r.w <= 0 || r.h <= 0) return {};
    const int t = markerThickness(uiScale);
    if (getAxis() == LayoutAxis::X) {
        const int edge = trailing ? r.x + r.w : r.x;
        // Centred on the edge: 3 px at an edge of 100 cover 99 to 102.
        return {edge - t / 2, r.y, t, r.h};
    }
    const int edge = trailing ? r.y + r.h : r.y;
    return {r.x, edge - t / 2, r.w, t};
}

void ZRTabButtonLayout::onPaintChildren(DrawList* list, const PaintProps& props, const qk::RectT<int>& clip,
                                        ZRWidget* firstChild) {
    // The children are painted first, so that the marker lies on top of them.
    ZRBoxLayout::onPaintChildren(list, props, clip, firstChild);
    ZRTabContainer* container = getTabContainer();
    if (container == nullptr) return;
    const ZRTabContainer::DragState& drag = container->getDragState();
    int slot = container->getExternalDragInsertIndex();
    // A drag of the container's own tab overrides the insert index of an external one, and shows
    // no marker while it is outside.
    if (drag.active) slot = drag.outside ? -1 : drag.targetIndex;
    qk::RectT<int> marker = markerRect(slot, drag.placeholder.get());
    if (marker.w <= 0) return;
    // Child rectangles do not include the translation the children are painted with, so the marker
    // is shifted by it. It is clipped afterwards, so that a tab scrolled out of view puts no
    // marker beyond the bar.
    const qk::Vec2T<int> shift = getChildTranslation();
    marker.x += shift.x;
    marker.y += shift.y;
    marker = marker.clip(getPaddingRect());
    if (marker.w <= 0 || marker.h <= 0) return;
    qk::Color text(props.textColor);
    // The marker takes the text colour with a fixed alpha of 220, whatever alpha the text has. A
    // fully transparent text colour is replaced by white.
    const qk::Color color = text.a() == 0 ? qk::Color(255, 255, 255, 220) : qk::Color(text.r(), text.g(), text.b(), 220);
    list->fillQuad(marker, color);
}

} // namespace zr
