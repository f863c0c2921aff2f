#pragma once

#include "zr/containers/dock/zr_dock_sub_layout.h"
#include "zr/containers/dock/zr_dock_window.h"

namespace zr {

// A floating window holding a small dock tree of its own. Made on the fly
// when a window docks onto a floating one, or when a docked tab group is
// dragged out; such a window is dissolved again when it docks into a tree.
class ZRDockContainerWindow : public ZRDockWindow {
    ZR_TYPED_OBJECT(ZRDockContainerWindow, ZRDockWindow)

public:
    ZRDockContainerWindow();
    ~ZRDockContainerWindow() override;

    // Wraps widget into a new automatically made container window in its
    // place; a container window is returned as it is, null stays null.
    static ZRDockContainerWindow* createWindowAndAddChild(ZRWidget* widget);

    void addContentChildRelative(ZRWidget* child, WidgetZRel rel, ZRWidget* reference,
                                 InvokeInfo info = InvokeInfo::Normal) override;
    ZRWidget* getContentRoot() override { return &contentLayout; }
    bool canReceiveDock(DockSlot slot) const override;
    using ZRDockWindow::canReceiveDock;
    void setAxis(LayoutAxis axis) { contentLayout.setAxis(axis); }
    LayoutAxis getAxis() const { return contentLayout.getAxis(); }
    void setAutoClose(bool on) { autoClose = on; }
    bool getAutoClose() const { return autoClose; }
    void setIsAutoCreated(bool on) { autoCreated = on; }
    bool isAutoCreated() const override { return autoCreated; }
    ZRDockSubLayout& getContentLayout() { return contentLayout; }

private:
    ZRDockSubLayout contentLayout;
    bool autoClose = false;
    bool autoCreated = false;
};

} // namespace zr
