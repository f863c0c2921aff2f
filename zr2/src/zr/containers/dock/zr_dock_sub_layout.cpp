#include "zr/containers/dock/zr_dock_sub_layout.h"

#include "zr/containers/dock/zr_dock_window.h"
#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation_manager.h"
#include "zr/widget/widget_listener.h"

namespace zr {

namespace {

bool hasDyingAncestor(const ZRWidget* w) { return w->isDying(); }

int toPx(const ZRWidget& w, int dip) { return w.dimConv().dipToPx(qk::Vec2T<int>{dip, 0}).x; }

} // namespace

ZRDockSubLayout::ZRDockSubLayout() : ZRBoxLayout(LayoutAxis::X) {
    setGravity(Gravity::All);
    setMainAxisDistribution(LayoutDistribution::Gravity);
    setCrossAxisSize(CrossAxisSize::Available);
    setMainAxisAlign(MainAxisAlign::Start);
    setGapDragMode(LayoutGapDrag::Adaptive);
    setFlag(wflag::kNoWindowActivate, true);
}

ZRDockSubLayout* ZRDockSubLayout::createAutoDeleteLayout(AutoDelete mode) {
    auto* layout = new ZRDockSubLayout();
    layout->setAutoDelete(mode);
    return layout;
}

void ZRDockSubLayout::addContentChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                              InvokeInfo info) {
    if (auto* window = typedCast<ZRDockWindow>(child)) window->setDockedState(true);
    ZRBoxLayout::addChildRelative(child, rel, reference, info);
}

void ZRDockSubLayout::onChildRemoved(ZRWidget* child, InvokeInfo info) {
    ZRBoxLayout::onChildRemoved(child, info);
    if (info == InvokeInfo::Normal) doAutoDelete();
}

void ZRDockSubLayout::doAutoDelete() {
    if (isDying() || autoDelete == AutoDelete::Never || getChildCount() > 1) return;
    auto* parent = typedCast<ZRDockSubLayout>(getParent());
    if (parent == nullptr || hasDyingAncestor(parent)) return;
    if (getChildCount() == 1) {
        if (autoDelete != AutoDelete::One) return;
        collapseIntoParent(parent);
    }
    removeSelf();
}

void ZRDockSubLayout::collapseIntoParent(ZRDockSubLayout* parent) {
    ZRWidget* child = getFirstChild();
    bool selfContracting = false, childContracting = false;
    const bool selfAnimating = parent->isChildAnimating(this, selfContracting);
    const bool childAnimating = isChildAnimating(child, childContracting);
    deleteAnimationObject();
    removeChild(child, InvokeInfo::Internal);
    parent->replaceChild(child, this, InvokeInfo::Internal);
    if (!childAnimating) return;
    const ContextOptions& o = ZRSystem::getOptions();
    if (childContracting) {
        if (!selfContracting)
            parent->animateChildContract(child, ContractEndAction::Delete, o.windowAnimEasingUndock,
                                         o.windowAnimDurationUndock);
    } else if (!selfAnimating) {
        parent->animateChildExpand(child, true, o.windowAnimEasingDock, o.windowAnimDurationDock);
    }
}

void ZRDockSubLayout::removeSelf() {
    AnimationBlocker blocker(true);
    WidgetSafePtr self(this);
    if (ZRWidget* parent = getParent()) parent->removeChild(this, InvokeInfo::Normal);
    if (!self) return;
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current()) animations->abortAnimations(this);
    if (!self) return;
    if (ZRWidget* parent = getParent()) parent->removeChild(this, InvokeInfo::Normal);
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current())
        animations->queueWidgetForDeletion(this);
}

bool ZRDockSubLayout::startAnimationsDying() {
    auto* parent = typedCast<ZRDockSubLayout>(getParent());
    if (parent == nullptr) return false;
    if (parent->hasNonDyingChildren()) {
        const ContextOptions& o = ZRSystem::getOptions();
        parent->animateChildContract(this, ContractEndAction::Delete, o.windowAnimEasingUndock,
                                     o.windowAnimDurationUndock);
        return true;
    }
    if (parent->getAutoDelete() != AutoDelete::Never && !parent->isDying() &&
        typedCast<ZRDockSubLayout>(parent->getParent()) != nullptr)
        parent->die();
    return true;
}

PreferredSize ZRDockSubLayout::onCalculatePreferredContentSize(SizeConstraints) {
    PreferredSize size;
    size.minWidth = size.minHeight = toPx(*this, 20);
    size.prefWidth = size.prefHeight = toPx(*this, ZRSystem::getOptions().dockSideDockPreferredSize);
    size.maxWidth = size.maxHeight = 30000;
    return size;
}

ZRDockSubLayout* ZRDockSubLayout::getFromWindow(const ZRDockWindow* window) {
    return window != nullptr ? typedCast<ZRDockSubLayout>(window->getParent()) : nullptr;
}

ZRDockSubLayout* ZRDockSubLayout::getFirstDockLayoutAncestor(ZRWidget* widget) {
    for (ZRWidget* w = widget; w != nullptr; w = w->getParent())
        if (auto* layout = typedCast<ZRDockSubLayout>(w)) return layout;
    return nullptr;
}

ZRDockSubLayout* ZRDockSubLayout::getLastDockLayoutAncestor(ZRWidget* widget) {
    ZRDockSubLayout* top = getFirstDockLayoutAncestor(widget);
    while (top != nullptr)
        if (auto* up = typedCast<ZRDockSubLayout>(top->getParent()))
            top = up;
        else
            break;
    return top;
}

} // namespace zr
