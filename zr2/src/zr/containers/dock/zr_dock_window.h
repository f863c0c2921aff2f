#pragma once

#include "zr/containers/dock/dock_slot.h"
#include "zr/containers/zr_window.h"

namespace zr {

class ZRDockContainer;
class ZRDockSubLayout;

// A framed window that can leave its floating place for a dock tree:
// beside another docked window, into a tab group with it, or into a given
// layout; and float again at the size it had before.
class ZRDockWindow : public ZRWindow {
    ZR_TYPED_OBJECT(ZRDockWindow, ZRWindow)

public:
    ZRDockWindow();

    virtual bool dockTo(ZRDockWindow* target, DockSlot slot);
    virtual void dockTo(ZRDockContainer* container);
    virtual void dockTo(ZRDockSubLayout* layout, WidgetZRel rel, ZRWidget* reference);
    virtual void undock(bool immediate, qk::Vec2T<int> offset);
    virtual void onBeforeUndock(bool) {}
    virtual void onDocked(bool docked);
    virtual void setDockedState(bool docked);
    virtual bool isDockTarget() const { return dockTarget; }
    virtual void setIsDockTarget(bool on) { dockTarget = on; }
    virtual bool isDockable() const { return dockable; }
    virtual void setIsDockable(bool on) { dockable = on; }
    virtual bool canReceiveDock(DockSlot slot) const;
    virtual bool canReceiveDock(const ZRDockWindow* window) const;
    virtual bool canReceiveDock(DockSlot slot, const ZRDockWindow* window) const;
    virtual bool isAutoCreated() const { return false; }

    bool isDocked() const { return docked; }
    bool isDockedToDockLayout() const;
    bool isDockedToTabContainer() const;
    // Remembers the floating rectangle while the window still floats.
    void checkStoreRestoreRect();
    const qk::RectT<int>& getRestoreRect() const { return restoreRect; }
    bool hasRestoreRect() const { return restoreRect.w != 0 && restoreRect.h != 0; }
    void setText(const qk::ImmutableString& text) override;
    PreferredSize getPreferredSize(SizeConstraints constraints) override;
    static ZRDockWindow* getFirstDockWindowAncestor(ZRWidget* widget, bool onlyTargets);
    static void startAnimationsDocked(ZRWidget* widget);

private:
    void takeFromParent();
    // Out of the tree or off the root, ready to go in elsewhere.
    void leaveForDock();
    void besideReference(ZRWidget* reference, ZRDockWindow* target, DockSlot slot);
    void finishDock(bool wasActive);

    qk::RectT<int> restoreRect;
    bool docked = false;
    bool dockTarget = true;
    bool dockable = true;
};

} // namespace zr
