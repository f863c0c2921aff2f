#include "zr/containers/dock/zr_dock_container.h"

#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation.h"

namespace zr {

namespace {

constexpr DockSlot kEdges[] = {DockSlot::Left, DockSlot::Top, DockSlot::Right, DockSlot::Bottom};

ZRID edgeButtonId(DockSlot slot) {
    switch (slot) {
    case DockSlot::Left: return makeZRID("dock_button_side_left");
    case DockSlot::Right: return makeZRID("dock_button_side_right");
    case DockSlot::Top: return makeZRID("dock_button_side_top");
    default: return makeZRID("dock_button_side_bottom");
    }
}

// Where an edge button sits on the area: against the slot's edge, centred
// along it.
qk::RectT<int> edgeButtonRect(const ZRWidget& w, DockSlot slot, const qk::RectT<int>& area) {
    const qk::Vec2T<int> px = w.dimConv().dipToPx(qk::Vec2T<int>{26, 48});
    const int across = px.x, along = px.y;
    switch (slot) {
    case DockSlot::Left: return {area.x, area.y + area.h / 2 - along / 2, across, along};
    case DockSlot::Right: return {area.x + area.w - across, area.y + area.h / 2 - along / 2, across, along};
    case DockSlot::Top: return {area.x + area.w / 2 - along / 2, area.y, along, across};
    default: return {area.x + area.w / 2 - along / 2, area.y + area.h - across, along, across};
    }
}

} // namespace

bool ZRDockContainer::ZRDockSlotButton::startAnimationsDying() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (manager == nullptr) return false;
    manager->startAnimation(new WidgetAnimationOpacity(this, 1.0f, 0.001f, true), qk::Easing::SmoothStep,
                            ZRSystem::getOptions().windowAnimDurationDockButtons);
    return true;
}

WidgetSafePtrT<ZRDockContainer::ZRDockSlotButton>* ZRDockContainer::edgeButtonPtr(DockSlot slot) {
    for (int i = 0; i < 4; ++i)
        if (kEdges[i] == slot) return &edgeButtons[i];
    return nullptr;
}

ZRDockContainer::ZRDockSlotButton* ZRDockContainer::getEdgeButton(DockSlot slot) const {
    for (int i = 0; i < 4; ++i)
        if (kEdges[i] == slot) return edgeButtons[i].get();
    return nullptr;
}

void ZRDockContainer::addContainerButton(DockSlot slot, const qk::RectT<int>& area) {
    ZRWidget* root = getParentRoot();
    if (root == nullptr) return;
    auto* button = new ZRDockSlotButton();
    const qk::RectT<int> r = edgeButtonRect(*this, slot, area);
    button->target = this;
    button->slot = slot;
    button->containerButton = true;
    button->addCSSClass(makeZRID("side"));
    button->setID(edgeButtonId(slot));
    root->addChildRelative(button, WidgetZRel::Before, nullptr);
    button->setRect(r);
    *edgeButtonPtr(slot) = button;
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (manager == nullptr || manager->isBlocked()) return;
    const ContextOptions& o = ZRSystem::getOptions();
    manager->startAnimation(new WidgetAnimationRect(button, getAnimStartRect(1.0, r, slot), r), o.windowAnimEasingDockButtons,
                            o.windowAnimDurationDockButtons, AnimationTimeStart::FirstUpdate);
    manager->startAnimation(new WidgetAnimationOpacity(button, 0.001f, 1.0f, false), qk::Easing::SmoothStep,
                            o.windowAnimDurationDockButtons, AnimationTimeStart::FirstUpdate);
}

void ZRDockContainer::showDockContainerButtons() {
    const qk::RectT<int> area = getPaddingRectInRoot();
    for (DockSlot slot : kEdges)
        if (!*edgeButtonPtr(slot)) addContainerButton(slot, area);
}

void ZRDockContainer::hideDockContainerButtons() {
    for (auto& button : edgeButtons) {
        if (ZRDockSlotButton* b = button.get(); b != nullptr && !b->isDying()) b->die();
        button = nullptr;
    }
}

void ZRDockContainer::onLayoutFadeAnimationStop(AnimationObject* animation, bool aborted) {
    auto* fade = typedCast<WidgetAnimationObject>(animation);
    if (aborted || fade == nullptr || fade->widget != &outerLayout || outerLayout.getOpacity() > 0.001f) return;
    if (ZRWidget* parent = contentRoot.getParent()) parent->removeChild(&contentRoot, InvokeInfo::Internal);
    contentRoot.deleteAllChildren();
    outerLayout.deleteAllChildren();
    contentRoot.setRect(outerLayout.getPaddingRect());
    outerLayout.ZRBoxLayout::addChildRelative(&contentRoot, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
}

} // namespace zr
