#include "zr/containers/dock/zr_dock_container_window.h"

#include "zr/runtime/animation_manager.h"
#include "zr/runtime/viewport_mgr.h"
#include "zr/runtime/viewport_root.h"

namespace zr {

ZRDockContainerWindow::ZRDockContainerWindow() {
    ZRWidget::addChildRelative(&contentLayout, WidgetZRel::Before, nullptr, InvokeInfo::Internal);
    contentLayout.setRect(getPaddingRect());
    setText(qk::ImmutableString("Container"));
}

ZRDockContainerWindow::~ZRDockContainerWindow() {
    contentLayout.deleteAllChildren();
    if (contentLayout.getParent() == this) ZRWidget::removeChild(&contentLayout, InvokeInfo::Internal);
}

void ZRDockContainerWindow::addContentChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                                    InvokeInfo info) {
    contentLayout.addContentChildRelative(child, rel, reference, info);
}

bool ZRDockContainerWindow::canReceiveDock(DockSlot slot) const {
    return slot == DockSlot::Center && contentLayout.getChildCount() == 0 && ZRDockWindow::canReceiveDock(slot);
}

ZRDockContainerWindow* ZRDockContainerWindow::createWindowAndAddChild(ZRWidget* widget) {
    if (widget == nullptr) return nullptr;
    if (auto* already = typedCast<ZRDockContainerWindow>(widget)) return already;
    WidgetSafePtr alive(widget);
    auto* baseWindow = typedCast<ZRBaseWindow>(widget);
    ViewportMgr* viewports = ViewportMgr::current();
    if (baseWindow != nullptr && viewports != nullptr)
        if (Viewport* owned = baseWindow->getOwnedViewport()) viewports->markLastActive(owned);
    auto* made = new ZRDockContainerWindow();
    {
        AnimationBlocker blocker(true);
        made->setIsAutoCreated(true);
        made->setRect(widget->getRect());
        made->showTitleBar(false, false);
        if (ZRWidget* parent = widget->getParent()) {
            parent->addChildRelative(made, WidgetZRel::Before, widget, InvokeInfo::Internal);
            // A window that owned its viewport hands the ownership on.
            auto* root = typedCast<ZRViewportRoot>(widget->getParentRoot());
            if (root != nullptr && baseWindow != nullptr && root->getOwnerWindow() == baseWindow)
                root->setOwnerWindow(made);
            parent->removeChild(widget, InvokeInfo::Normal);
        }
        if (alive) made->contentLayout.addContentChildRelative(widget, WidgetZRel::Before, nullptr,
                                                               InvokeInfo::Internal);
    }
    made->showTitleBar(true, true);
    return made;
}

} // namespace zr
