#include "zr/containers/dock/zr_dock_region_indicator.h"

#include "zr/runtime/animation_manager.h"
#include "zr/runtime/context_options.h"
#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation.h"
#include "zr/widget/widget_animation_manager.h"

namespace zr {

ZRDockRegionIndicator::ZRDockRegionIndicator(ZRWidget* parent, DockSlot slot, ZRWidget* target,
                                             bool containerRegion, ZRWidget* above)
    : target(target), slot(slot), containerRegion(containerRegion) {
    setIgnoreInput(true);
    updateRect();
    addCSSClass(makeZRID("preview"));
    if (parent == nullptr) return;
    const bool sibling = above != nullptr && above->getParent() == parent;
    parent->addChildRelative(this, WidgetZRel::After, sibling ? above : nullptr);
}

qk::RectT<int> ZRDockRegionIndicator::regionRect(const qk::RectT<int>& t, DockSlot slot, bool containerRegion) {
    const int x = t.x, y = t.y, w = t.w, h = t.h;
    if (containerRegion) {
        switch (slot) {
        case DockSlot::Left: return {x, y, w / 4, h};
        case DockSlot::Right: return {x + (3 * w) / 4, y, w / 4, h};
        case DockSlot::Top: return {x, y, w, h / 4};
        case DockSlot::Bottom: return {x, y + (3 * h) / 4, w, h / 4};
        case DockSlot::Center: return t;
        }
        return {};
    }
    switch (slot) {
    case DockSlot::Left: return {x, y, w / 2, h};
    case DockSlot::Right: return {x + w / 2, y, w - w / 2, h};
    case DockSlot::Top: return {x, y, w, h / 2};
    case DockSlot::Bottom: return {x, y + h / 2, w, h - h / 2};
    case DockSlot::Center: return t;
    }
    return {};
}

void ZRDockRegionIndicator::updateRect() {
    ZRWidget* t = target.get();
    if (t == nullptr || t->getParent() == nullptr) return;
    setRect(regionRect(t->getRectInRoot(), slot, containerRegion));
}

bool ZRDockRegionIndicator::startAnimationsAdded() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (manager == nullptr) return false;
    manager->startAnimation(new WidgetAnimationOpacity(this, 0.001f, 1.0f, false), qk::Easing::SmoothStep,
                            ZRSystem::getOptions().windowAnimDurationDockRectFadeIn);
    return true;
}

bool ZRDockRegionIndicator::startAnimationsDying() {
    AnimationManager* manager = AnimationManager::currentOrNull();
    if (manager == nullptr) return false;
    if (WidgetAnimationManager* animations = WidgetAnimationManager::current()) animations->abortAnimations(this);
    manager->startAnimation(new WidgetAnimationOpacity(this, getOpacity(), 0.001f, true), qk::Easing::SmoothStep,
                            ZRSystem::getOptions().windowAnimDurationDockRectFadeOut);
    return true;
}

} // namespace zr
