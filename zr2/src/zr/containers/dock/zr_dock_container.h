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
    ZRDockContainer();
    ~ZRDockContainer() override;

    std::string_view cssTypeName() const override { return "ZRDockContainer"; }
    ZRWidget* getContentRoot() override { return &contentRoot; }
    void onResized(qk::Vec2T<int> oldSize) override;

    void dockWindowToSide(ZRDockWindow* window, DockSlot slot);
    static ZRDockContainer* getFirstDockContainerAncestor(ZRWidget* widget);
    static qk::RectT<int> getAnimStartRect(double fraction, qk::RectT<int> rect, DockSlot slot);

    ZRDockSubLayout outerLayout;
    ZRDockSubLayout contentRoot;

private:
    ZRDockSubLayout* addColumn(ZRDockSubLayout* into, DockSlot slot);
    ZRDockSubLayout* wrapOuterChild(LayoutAxis axis);
};

} // namespace zr
