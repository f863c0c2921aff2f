#include "zr/containers/dock/zr_dock_container.h"

#include "zr/containers/dock/zr_dock_window.h"
#include "zr/widget/base_activating_widget.h"

#include <cmath>

namespace zr {

namespace {

using AutoDelete = ZRDockSubLayout::AutoDelete;

ZRDockSubLayout* makeWrapper(LayoutAxis axis) {
    ZRDockSubLayout* wrapper = ZRDockSubLayout::createAutoDeleteLayout(AutoDelete::One);
    wrapper->setAxis(axis);
    wrapper->setGravity(Gravity::All);
    wrapper->setMainAxisDistribution(LayoutDistribution::Gravity);
    return wrapper;
}

int roundAway(double v) { return int(std::lround(v)); }

} // namespace

ZRDockContainer::ZRDockContainer() {
    outerLayout.setMainAxisDistribution(LayoutDistribution::Available);
    outerLayout.setCrossAxisSize(CrossAxisSize::Available);
    outerLayout.setGravity(Gravity::All);
    contentRoot.setGravity(Gravity::All);
    LayoutParams params;
    params.maxWidth = params.maxHeight = 10000;
    contentRoot.setLayoutParams(params);
    outerLayout.ZRBoxLayout::addChildRelative(&contentRoot, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    ZRWidget::addChildRelative(&outerLayout, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
}

ZRDockContainer::~ZRDockContainer() {
    // The members leave first, the content root from wherever the tree put it.
    if (ZRWidget* parent = contentRoot.getParent()) parent->removeChild(&contentRoot, InvokeInfo::Internal);
    contentRoot.deleteAllChildren();
    outerLayout.deleteAllChildren();
    if (outerLayout.getParent() == this) ZRWidget::removeChild(&outerLayout, InvokeInfo::Internal);
}

void ZRDockContainer::onResized(qk::Vec2T<int> oldSize) {
    ZRWidget::onResized(oldSize);
    outerLayout.setOuterRect(getPaddingRect());
}

ZRDockContainer* ZRDockContainer::getFirstDockContainerAncestor(ZRWidget* widget) {
    for (ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (auto* container = typedCast<ZRDockContainer>(w)) return container;
    return nullptr;
}

qk::RectT<int> ZRDockContainer::getAnimStartRect(double fraction, qk::RectT<int> r, DockSlot slot) {
    switch (slot) {
    case DockSlot::Left: r.x += roundAway(fraction * r.w); break;
    case DockSlot::Right: r.x -= roundAway(fraction * r.w); break;
    case DockSlot::Top: r.y += roundAway(fraction * r.h); break;
    case DockSlot::Bottom: r.y -= roundAway(fraction * r.h); break;
    default: break;
    }
    return r;
}

ZRDockSubLayout* ZRDockContainer::addColumn(ZRDockSubLayout* into, DockSlot slot) {
    ZRDockSubLayout* column = ZRDockSubLayout::createAutoDeleteLayout(AutoDelete::Zero);
    column->setAxis(dockSlotAxis(slot));
    column->setGravity(dockSlotGravity(slot));
    column->setMainAxisDistribution(LayoutDistribution::Available);
    into->ZRBoxLayout::addChildRelative(column, dockSlotLeads(slot) ? WidgetZRel::After : WidgetZRel::Before,
                                        nullptr, InvokeInfo::Normal);
    return column;
}

// Puts the outer layout's child into a new wrapper of the axis.
ZRDockSubLayout* ZRDockContainer::wrapOuterChild(LayoutAxis axis) {
    ZRWidget* child = outerLayout.getFirstChild();
    outerLayout.removeChild(child, InvokeInfo::Internal);
    ZRDockSubLayout* wrapper = makeWrapper(axis);
    outerLayout.ZRBoxLayout::addChildRelative(wrapper, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    wrapper->setOuterRect(getPaddingRect());
    wrapper->ZRBoxLayout::addChildRelative(child, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    return wrapper;
}

void ZRDockContainer::dockWindowToSide(ZRDockWindow* window, DockSlot slot) {
    // Refused before anything moves: only the four edges have a side.
    if (window == nullptr || !isEdgeSlot(slot)) return;
    window->checkStoreRestoreRect();
    if (ZRWidget* parent = window->getParent()) parent->removeChild(window, InvokeInfo::Normal);
    WidgetSafePtr alive(window);
    const bool wasActive = window->isActive();
    outerLayout.fadeInOut(true);
    const LayoutAxis axis = dockSlotAxis(slot);
    const WidgetZRel rel = dockSlotLeads(slot) ? WidgetZRel::After : WidgetZRel::Before;
    ZRWidget* outerChild = outerLayout.getFirstChild();
    auto* wrapper = typedCast<ZRDockSubLayout>(outerChild);
    if (outerChild == &contentRoot || wrapper == nullptr) {
        ZRDockSubLayout* made = wrapOuterChild(axis);
        addColumn(made, slot)->addContentChildRelative(window, WidgetZRel::Before, nullptr);
    } else {
        if (wrapper->getChildCount() == 1) wrapper->setAxis(axis);
        if (wrapper->getAxis() == axis) {
            ZRWidget* candidate = dockSlotLeads(slot) ? wrapper->getLastChild() : wrapper->getFirstChild();
            auto* column = typedCast<ZRDockSubLayout>(candidate);
            if (wrapper->getChildCount() == 1 || column == nullptr || column->getGravity() != dockSlotGravity(slot))
                column = addColumn(wrapper, slot);
            column->addContentChildRelative(window, rel, nullptr);
        } else {
            ZRDockSubLayout* made = wrapOuterChild(axis);
            addColumn(made, slot)->addContentChildRelative(window, WidgetZRel::Before, nullptr);
        }
    }
    if (!alive) return;
    if (wasActive) window->activate(activation::kFocus, 0);
    window->onDocked(true);
    outerLayout.fadeInOut(true);
}

} // namespace zr
