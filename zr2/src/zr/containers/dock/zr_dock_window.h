#pragma once

#include "zr/containers/dock/dock_slot.h"
#include "zr/containers/zr_window.h"

namespace zr {

class ZRDockContainer;
class ZRDockSlotButtonContainer;
class ZRDockSubLayout;
class ZRDockTabContainer;

// A framed window that can leave its floating place for a dock tree:
// beside another docked window, into a tab group with it, or into a given
// layout; and float again at the size it had before.
class ZRDockWindow : public ZRWindow {
    ZR_TYPED_OBJECT(ZRDockWindow, ZRWindow)

public:
    ZRDockWindow();
    ~ZRDockWindow() override;

    virtual bool dockTo(ZRDockWindow* target, DockSlot slot);
    virtual void dockTo(ZRDockContainer* container);
    virtual void dockTo(ZRDockSubLayout* layout, WidgetZRel rel, ZRWidget* reference);
    virtual void undock(bool immediate, qk::Vec2T<int> offset);
    virtual void onBeforeUndock(bool immediate);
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
    static void startAnimationsUndockDelete(ZRWidget* widget);
    bool startAnimationsAdded() override;
    bool startAnimationsDying() override;
    // An active pane leaving its layout hands the activation to a neighbour.
    void onRemove(InvokeInfo info) override;

    // Dragging by the title bar: docked windows undock past a threshold,
    // and while the drag is in docking mode drop targets follow the pointer.
    bool onEvent(const WidgetEvent& event) override;
    void onProcess(const ProcessProps& props) override;
    void onMoved(qk::Vec2T<int> delta) override;
    void processWindowDragging();
    void handleMove(qk::Vec2T<int> rootPoint, ZRWidget* root);
    void showDockButtons(DockSlotFlags shown);
    void hideDockButtons();
    void hideDockContainerButtons();
    void setButtonHover(bool hover);
    void updateButtonPositions();
    uint8_t getDragState() const { return dragState; }
    void setDragState(uint8_t state) { dragState = state; }
    ZRWidget* getDragTarget() const { return dragTarget.get(); }
    ZRWidget* getPendingDragTarget() const { return pendingDragTarget.get(); }
    ZRDockContainer* getDragContainer() const;
    ZRDockSlotButtonContainer* getSlotButtonContainer() const;
    ZRWidget* getHoveredSlotButton() const { return hoveredSlotButton.get(); }
    ZRWidget* getDropPreview() const { return dropPreview.get(); }

private:
    void takeFromParent();
    // Out of the tree or off the root, ready to go in elsewhere.
    void leaveForDock();
    void besideReference(ZRWidget* reference, ZRDockWindow* target, DockSlot slot);
    void finishDock(bool wasActive);
    double grabFraction(const qk::RectT<int>& rootRect) const;
    void keepGrab(qk::RectT<int>& rect, double fraction);
    bool dockFloatingTarget(ZRDockWindow* target, DockSlot slot);
    ZRDockTabContainer* ownGroup(DockSlot& slot);
    void joinGroup(ZRDockTabContainer* group, ZRDockTabContainer* own);
    void endDrag();
    bool dragUndock(const WidgetEvent& event);
    bool dropOnHoveredButton();
    void checkTearOut();
    // Moves the window's own platform window so the grabbed point stays
    // under the pointer, which the program keeps through the drag.
    void followPointer();
    // A press in the window's own platform window starts a move by the
    // program, which keeps the pointer.
    void holdPointerForMove();
    void setFollowsPointer(bool on);
    bool isOwnPlatformWindow() const;
    ZRWidget* findCandidate(ZRWidget* hit, DockSlotFlags& shown, ZRDockContainer*& container);
    void switchTarget(ZRWidget* candidate, DockSlotFlags shown, ZRDockContainer* container, double now);

    WidgetSafePtr dragTarget, pendingDragTarget, dragContainer, pendingDragContainer, slotButtonContainer,
        hoveredSlotButton, dropPreview;

    qk::RectT<int> restoreRect;
    bool docked = false;
    bool dockTarget = true;
    bool dockable = true;
    uint8_t dragState = 0;
    // Torn out in this drag, or pressed while in a platform window of its
    // own: the program moves the platform window itself,
    // keeping the pointer at pointerGrab (root pixels of its viewport).
    bool followsPointer = false;
    qk::Vec2T<int> pointerGrab;
    double lastTargetSwitchTime = 0;
};

} // namespace zr
