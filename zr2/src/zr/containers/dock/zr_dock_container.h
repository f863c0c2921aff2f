#pragma once

#include "zr/containers/dock/dock_slot.h"
#include "zr/containers/dock/zr_dock_sub_layout.h"
#include "zr/widget/zr_widget.h"

namespace zr {

class ZRDockWindow;

// Hosts a dock tree inside a window: an outer layout that always has one
// child, and the content root that side columns gather around. Docking at
// an edge wraps the tree in a box of the edge's axis when needed and opens
// a new outermost column there.
class ZRDockContainer : public ZRWidget {
    ZR_TYPED_OBJECT(ZRDockContainer, ZRWidget)

public:
    // A drop target: docks a dragged window into its target at its slot.
    // The four edge buttons of a container preview a quarter of it, the
    // buttons of the cross over a window half of that window.
    class ZRDockSlotButton : public ZRWidget {
        ZR_TYPED_OBJECT(ZRDockSlotButton, ZRWidget)

    public:
        std::string_view cssTypeName() const override { return "ZRDockSlotButton"; }
        bool startAnimationsDying() override;

        WidgetSafePtr target;
        DockSlot slot = DockSlot::Center;
        bool containerButton = false;
    };

    ZRDockContainer();
    ~ZRDockContainer() override;

    std::string_view cssTypeName() const override { return "ZRDockContainer"; }
    ZRWidget* getContentRoot() override { return &contentRoot; }
    void onResized(qk::Vec2T<int> oldSize) override;

    void dockWindowToSide(ZRDockWindow* window, DockSlot slot);
    static ZRDockContainer* getFirstDockContainerAncestor(ZRWidget* widget);
    static qk::RectT<int> getAnimStartRect(double fraction, qk::RectT<int> rect, DockSlot slot);
    // The edge buttons shown while a window is dragged over the container.
    void showDockContainerButtons();
    void hideDockContainerButtons();
    ZRDockSlotButton* getEdgeButton(DockSlot slot) const;
    // The outer layout faded out: the tree is emptied back to the content root.
    void onLayoutFadeAnimationStop(AnimationObject* animation, bool aborted);

    ZRDockSubLayout outerLayout;
    ZRDockSubLayout contentRoot;

private:
    ZRDockSubLayout* addColumn(ZRDockSubLayout* into, DockSlot slot);
    ZRDockSubLayout* wrapOuterChild(LayoutAxis axis);
    void addContainerButton(DockSlot slot, const qk::RectT<int>& area);
    WidgetSafePtrT<ZRDockSlotButton>* edgeButtonPtr(DockSlot slot);

    // Left, top, right, bottom.
    WidgetSafePtrT<ZRDockSlotButton> edgeButtons[4];
};

} // namespace zr
