/*
 * Passes input on to the menus it holds and removes itself when the last one goes. Deletion is
 * queued because the removal is still running on this widget.
 */
#include "zra/widgets/menu_layer.h"

#include "zr/runtime/zr_system.h"
#include "zr/widget/widget_animation_manager.h"

namespace zra {

MenuLayer::MenuLayer() {
    setIgnoreDirectInput(true);
    setPaintNoBackground(true);
    setGroupOpacity(true);
}

bool MenuLayer::animating() const {
    return zr::ZRSystem::getTime() < animationEnd;
}

void MenuLayer::onChildRemoved(zr::ZRWidget* child, zr::InvokeInfo info) {
    zr::ZRWidget::onChildRemoved(child, info);
    // A layer already dying must not be queued again.
    if (getChildCount() > 0 || isDying()) return;
    if (zr::WidgetAnimationManager* manager = zr::WidgetAnimationManager::current())
        manager->queueWidgetForDeletion(this);
}

} // namespace zra
